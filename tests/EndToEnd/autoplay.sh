#!/usr/bin/env bash
# The whole program played unattended from a plan, headless: the menu plan
# runs through the real game and ends it with a success status; a broken
# plan and a step out of time end it at once with a failure status and a
# message naming the line.
set -u
game="$1"
plans="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORDAVAN_TESTING=1
# Mesa keeps allocations until exit; leaks of our own are caught by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
failures=0
case_failed=0
fail() { echo "FAIL: $*"; case_failed=1; }
end_case() { failures=$((failures + case_failed)); case_failed=0; }

fresh() {
  rm -rf "$work/game"
  cp -r "$game" "$work/game"
  rm -f "$work/game/config.cfg"
  rm -rf "$work/game/Data/Saves"
  mkdir "$work/game/Data/Saves"
}

# Plays a plan; the status is left in $status, the output in out.txt.
play() {
  (cd "$work/game" && KORDAVAN_AUTOPLAY="$1" KORDAVAN_LOG=1 timeout 300 ./kordavan >"$work/out.txt" 2>&1)
  status=$?
}

# 1. The menu plan: the clip is skipped by a key, New game starts the drive,
#    fire is held and let go, Esc goes back to the menu, Quit ends the game.
fresh
play "$plans/menu.plan"
[ "$status" = 0 ] || fail "the menu plan exited with $status: $(grep 'Autoplay' "$work/out.txt" | tail -n 3)"
grep -q "CPAVIPlayer: Data.Video.intro.mpg is ready" "$work/out.txt" || fail "the opening clip did not play"
for line in "main: the opening clip was skipped" "main: chosen new" "main: the test drive begins" \
  "Autoplay: line [0-9]*: release action fire" "main: the test drive ends" "main: chosen quit" \
  "Autoplay: .*menu.plan is done; the game closes"; do
  grep -q "$line" "$work/out.txt" || fail "not in the log: $line"
done
! grep -q "Script Error" "$work/out.txt" || fail "a script failed: $(grep -A 2 'Script Error' "$work/out.txt" | head -n 3)"
[ "$(grep -c 'main: chosen' "$work/out.txt")" = 2 ] || fail "the menu was not chosen from exactly twice"
[ -f "$work/game/config.cfg" ] || fail "the game did not shut down in order"
end_case

# 2. A broken plan is refused whole: the game closes at once, fails, and
#    says which line is wrong.
fresh
printf 'wait screen mainmenu\nclick\n' >"$work/broken.plan"
play "$work/broken.plan"
[ "$status" = 2 ] || fail "a broken plan exited with $status"
grep -q "broken.plan: line 2: click takes a button" "$work/out.txt" || fail "the bad line was not named"
! grep -q "main: the menu is ready" "$work/out.txt" || fail "the game played on without its plan"
[ -f "$work/game/config.cfg" ] || fail "the game did not shut down in order"
end_case

# 3. A step that waits past its timeout fails the run, naming the step.
fresh
printf '# nothing of that name ever shows\nwait screen nowhere timeout 2\n' >"$work/stuck.plan"
play "$work/stuck.plan"
[ "$status" = 2 ] || fail "a step out of time exited with $status"
grep -q 'stuck.plan line 2 (wait screen nowhere timeout 2): no screen "nowhere" became active within 2 s' \
  "$work/out.txt" || fail "the step out of time was not named: $(grep Autoplay "$work/out.txt" | tail -n 2)"
end_case

cases=3
if [ "$failures" -eq 0 ]; then
  echo "$cases passed, 0 failed"
  exit 0
fi
echo "$((cases - failures)) passed, $failures failed"
exit 1
