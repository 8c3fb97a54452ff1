#!/usr/bin/env bash
# The campaign played unattended through the player's own input, headless:
# tests/autoplay/campaign.plan plays the whole game (options, controls, a
# new easy game, the shop, missions 1 to 3 with a save into slot 2 and a
# load of it, the end, a name in the score table) and retry.plan loses
# mission 1 on time and tries it again from the autosave. A second start
# then shows that the options, the bindings and the scores were kept.
#
# Usage: campaign.sh <game folder> <plans folder> [retry]
# With "retry" only the short plan runs (the sanitizer build: mission 1).
# Exit status 77 (skipped): the game lacks a screen the campaign needs, or
# the drive lost a mission (after all that came before it went right).
set -u
game="$1"
plans="$(cd "$2" && pwd)"
mode="${3:-full}"
source "$(dirname "$0")/common.sh"

# Plays a plan; the status is left in $status, the output in $1.out.
play() {
  local name="$1"
  shift
  (cd "$work/game" && hang_timeout "$((HANG_LIMIT * 3))" env "$@" KORDAVAN_LOG=1 ./kordavan >"$work/$name.out" 2>&1)
  status=$?
  judge_run "$status" "$work/$name.out"
}

# A script that fails logs its error with the place: [string "<script>"]:<line>.
no_script_error() {
  ! grep -aq 'Script Error\|\[string "' "$1" || fail "a script failed: $(grep -a 'Script Error\|\[string "' "$1" | head -n 3)"
}

# 1. A lost mission 1 (its first checkpoint given 8 seconds) tried again.
fresh
play retry KORDAVAN_AUTOPLAY="$plans/retry.plan" KORDAVAN_LEVEL_TIME=8
out="$work/retry.out"
[ "$status" = 0 ] || fail "the retry plan exited with $status: $(grep -a 'Autoplay' "$out" | tail -n 3)"
no_script_error "$out"
for line in "main: the autosave is written for mission 1" 'main: slot 13 holds "Autosave"' \
  "main: mission 1 lost (time)" "main: retry from the autosave" "main: save13.sav loaded: mission 1" \
  "main: paused" "main: the level was left"; do
  grep -aq "$line" "$out" || fail "not in the log: $line"
done
[ "$(grep -ac 'main: level1 begins' "$out")" = 2 ] || fail "mission 1 did not begin twice"
end_case

if [ "$mode" = retry ]; then
  finish 1
fi

# 2. The whole campaign. It needs the menu's own screens (options, controls,
#    saveload, scores): a game without them cannot play it, and says so.
missing="$(grep -ao 'main: the game has no [a-z]* screen' "$out" | sed 's/main: the game has no //; s/ screen//' | tr '\n' ' ')"
if [ -n "$missing" ]; then
  echo "SKIPPED: the campaign needs the screens the game lacks: $missing"
  [ "$failures" -eq 0 ] && exit 77
  finish 1
fi
fresh
started=$(date +%s)
play campaign KORDAVAN_AUTOPLAY="$plans/campaign.plan"
took=$(($(date +%s) - started))
out="$work/campaign.out"
frames=$(grep -ao "main: release_all after [0-9]* frames" "$out" | grep -o "[0-9]*" | head -n 1)
awk -v t="$took" -v f="${frames:-0}" 'BEGIN { printf "the campaign took %d s, %d frames: %.1f frames a second\n", t, f, (t > 0 ? f / t : 0) }'
no_script_error "$out"
# The drive does not win every mission: now and then, mostly on a loaded
# machine, enemies pin the car or wear it down. A mission it loses stops the
# plan, which is reported and skipped, not failed, once everything before it
# went right.
lost="$(grep -ao 'main: mission [0-9] lost ([a-z]*)' "$out" | head -n 1)"
if [ -n "$lost" ]; then
  for line in "main: a new game begins (easy)" "shop: bought"; do
    grep -aq "$line" "$out" || fail "not in the log: $line"
  done
  case "$lost" in
    *"mission 1 "*) ;;
    *) grep -aq "main: mission 1 complete" "$out" || fail "not in the log: main: mission 1 complete" ;;
  esac
  grep -q "^fire;[^;]*;F" "$work/game/Actions.cfg" || fail "fire is not bound to F"
  grep -q "^soundVolume = 0\.4[^0-9]*$" "$work/game/config.cfg" || fail "the sound volume in config.cfg is not 0.4"
fi
if [ -n "$lost" ] && [ "$case_failed" = 0 ]; then
  echo "SKIPPED: the drive lost a mission, so the campaign could not go on: ${lost#main: }"
  exit 77
fi
[ "$status" = 0 ] || fail "the campaign plan exited with $status: $(grep -a 'Autoplay' "$out" | tail -n 3)"
[ "$(grep -ac 'main: mission [0-9] complete' "$out")" = 3 ] || fail "not three missions complete"
for line in "main: a new game begins (easy)" "shop: bought" 'main: slot 2 holds "MISSION 02 - ' \
  "main: save2.sav loaded: mission 2" "main: the last mission is done" "main: scores closed"; do
  grep -aq "$line" "$out" || fail "not in the log: $line"
done
# Slot 2, saved in mission 2's shop and loaded from the menu, gives back the
# money and the score that mission 1 ended with.
won1="$(grep -ao 'main: the result: won,1,[0-9]*,[0-9]*' "$out" | head -n 1 | cut -d, -f3,4)"
loaded="$(grep -ao 'main: save2.sav loaded: mission 2, money [0-9]*, score [0-9]*' "$out" | head -n 1)"
[ -n "$won1" ] && [ "$loaded" = "main: save2.sav loaded: mission 2, money ${won1%,*}, score ${won1#*,}" ] ||
  fail "the load of slot 2 did not give back mission 1's money and score (${won1:-none}): ${loaded:-not loaded}"
# Mission 1's result was left with Esc: Continue went on from mission 2's
# shop, with what mission 1 earned.
continued="$(grep -ao 'main: save13.sav loaded: mission [0-9]*, money [0-9]*, score [0-9]*' "$out" | head -n 1)"
[ "$continued" = "main: save13.sav loaded: mission 2, money ${won1%,*}, score ${won1#*,}" ] ||
  fail "Continue after a won mission left with Esc did not go on from mission 2 (${won1:-none}): ${continued:-not loaded}"
grep -q "^fire;[^;]*;F" "$work/game/Actions.cfg" || fail "fire is not bound to F: $(grep '^fire' "$work/game/Actions.cfg")"
# One step down from the default half volume.
grep -q "^soundVolume = 0\.4[^0-9]*$" "$work/game/config.cfg" ||
  fail "the sound volume in config.cfg is not 0.4: $(grep '^soundVolume' "$work/game/config.cfg")"
# The shop's refills, for the README.
grep -ao "refilled in [0-9.]* ms" "$out" | sort -t' ' -k3 -n | tail -n 1

# 3. The next start keeps the scores: the table read from scores.dat holds
#    the name typed at the end.
printf '%s\n' 'wait command main menu_ready' 'press Space' 'wait screen mainmenu' 'click scores' \
  'wait screen scores' 'press Esc' 'wait command main scores_closed' 'wait screen mainmenu' \
  'click quit mainmenu' >"$work/table.plan"
play table KORDAVAN_AUTOPLAY="$work/table.plan"
[ "$status" = 0 ] || fail "the second start exited with $status: $(grep -a 'Autoplay' "$work/table.out" | tail -n 3)"
# The score is what the drive's kills paid: a score above the table's last
# row (200 in the table a new game folder starts with) takes a place and the
# name typed; one at or below it takes none, and the name goes nowhere.
score="$(grep -ao 'main: the scores screen opens (new:[0-9]*)' "$out" | grep -o '[0-9]*' | tail -n 1)"
echo "the campaign scored ${score:-nothing}"
if [ "${score:-0}" -gt 200 ]; then
  grep -aq "main: score [0-9]*\. Tester ${score}\$" "$work/table.out" || fail "the name typed is not in scores.dat"
else
  ! grep -aq "main: score [0-9]*\. Tester " "$work/table.out" || fail "a score of ${score:-0} took a place in the table"
fi
end_case

finish 2
