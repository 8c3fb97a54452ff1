#!/usr/bin/env bash
# The whole program played unattended from a plan, headless: the menu plan
# runs through the real game and ends it with a success status; a broken
# plan and a step out of time end it at once with a failure status and a
# message naming the line.
set -u
game="$1"
plans="$(cd "$2" && pwd)"
source "$(dirname "$0")/common.sh"

# Plays a plan; the status is left in $status, the output in out.txt.
play() {
  (cd "$work/game" && KORDAVAN_AUTOPLAY="$1" KORDAVAN_LOG=1 hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
  status=$?
  judge_run "$status" "$work/out.txt"
}

# 1. The menu plan: the clip is skipped by a key, New game starts mission 1,
#    fire is held and let go, Esc goes back to the menu, Quit ends the game.
fresh
play "$plans/menu.plan"
[ "$status" = 0 ] || fail "the menu plan exited with $status: $(grep 'Autoplay' "$work/out.txt" | tail -n 3)"
grep -q "CPAVIPlayer: Data.Video.intro.mpg is ready" "$work/out.txt" || fail "the opening clip did not play"
for line in "main: the opening clip was skipped" "main: chosen new" "main: level1 begins" \
  "Autoplay: line [0-9]*: release action fire" "main: the level was left" "main: chosen quit" \
  "Autoplay: .*menu.plan is done; the game closes"; do
  grep -q "$line" "$work/out.txt" || fail "not in the log: $line"
done
# A failing script logs its error with its place: [string "<script>"]:<line>.
! grep -aq 'Script Error\|\[string "' "$work/out.txt" || fail "a script failed: $(grep -a 'Script Error\|\[string "' "$work/out.txt" | head -n 3)"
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

# 4. One key press reaches one screen: Esc pressed in the frame the last
#    checkpoint of mission 1 is passed closes the result that comes up in
#    that frame, and nothing more: the menu after it stays up.
fresh
play "$plans/escape.plan"
[ "$status" = 0 ] || fail "the escape plan exited with $status: $(grep 'Autoplay' "$work/out.txt" | tail -n 3)"
[ "$(grep -c 'main: mission 1 complete' "$work/out.txt")" = 1 ] || fail "mission 1 was not won once"
[ "$(grep -c 'main: the menu shows' "$work/out.txt")" = 2 ] || fail "the menu did not come up once after the result"
! grep -q "main: chosen quit" "$work/out.txt" || fail "the menu heard the Esc too"
! grep -aq 'Script Error\|\[string "' "$work/out.txt" || fail "a script failed"
end_case

finish 4
