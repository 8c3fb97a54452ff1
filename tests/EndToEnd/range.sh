#!/usr/bin/env bash
# The test range played unattended, headless (tests/autoplay/range.plan):
# every ready-made car fires at the scripted crates ahead of it, the second
# drops a mine, picks up the bonuses, drives into the pulse pad and spends
# a super charge, the last takes the time bonus and leaves the range while
# the game runs slowly. What each of these did is read from the log.
#
# Usage: range.sh <game folder> <plans folder>
set -u
game="$1"
plans="$(cd "$2" && pwd)"
source "$(dirname "$0")/common.sh"

fresh
started=$(date +%s)
(cd "$work/game" && KORDAVAN_AUTOPLAY="$plans/range.plan" KORDAVAN_LOG=1 hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
out="$work/out.txt"
echo "the range took $(($(date +%s) - started)) s"

# The line number of the first line of the log holding a text (0: none),
# from a line on.
line_of() {
  local found
  found="$(tail -n +"${2:-1}" "$out" | grep -an -m 1 -F -- "$1" | cut -d: -f1)"
  if [ -z "$found" ]; then
    echo 0
  else
    echo $((found + ${2:-1} - 1))
  fi
}

# 1. The plan ran to its end, every car in turn, without a script error.
[ "$status" = 0 ] || fail "the range plan exited with $status: $(grep -a 'Autoplay' "$out" | tail -n 3)"
! grep -aq 'Script Error\|\[string "' "$out" || fail "a script failed: $(grep -a 'Script Error\|\[string "' "$out" | head -n 3)"
for car in lgun mgun hmgun firethrower rlauncher plasma; do
  grep -aq "main: the range car carries $car" "$out" || fail "the range never fitted the car with $car"
done
end_case

# 2. The scripted crates log the hits: the light gun's, the rockets' "shot",
#    and one gauss beam through both crates, each damaged once.
[ "$(grep -ac '^target: damage' "$out")" -ge 6 ] || fail "the scripted targets logged $(grep -ac '^target: damage' "$out") hits"
grep -aq '^target: shot ' "$out" || fail "no rocket reached a scripted crate"
gauss="$(line_of 'main: the range car carries plasma')"
beam="$(tail -n +"$gauss" "$out" | grep -a '^target: damage' | head -n 2 | tr '\n' ' ')"
[ "$beam" = "target: damage 120.000000 target: damage 120.000000 " ] || fail "the beam did not damage both crates once: $beam"
end_case

# 3. The pick-ups: the money bonus adds 100, the armour and super bonuses are
#    taken, and the super charge fires the flash.
# A fresh game folder starts the range with no money.
grep -aq 'Bonus money_bonus: change_money 100.000000' "$out" ||
  fail "the money bonus did not add 100: $(grep -a 'change_money' "$out" | head -n 1)"
for line in "Bonus armor_bonus (armor) picked up" "Bonus super_bonus (super) picked up" \
  "Super weapon super: the screen is white" "Super weapon super: the flash is over"; do
  grep -aq "$line" "$out" || fail "not in the log: $line"
done
end_case

# 4. The pulse pad: the pulse goes off and the scripted board beside it
#    logs its damage, (10 - 6) * 8: the next line of the board's after the
#    pulse. Other lines of those frames (the drive's, another object the
#    pulse reaches) may come between.
pulse="$(line_of 'Pulse emp1 at (-19.0, -7.0)')"
if [ "$pulse" -gt 0 ]; then
  tail -n +"$pulse" "$out" | grep -a -m 1 '^target: ' | grep -aq '^target: damage 32\.0' ||
    fail "the pulse's damage did not reach the board: $(tail -n +"$pulse" "$out" | head -n 12 | tr '\n' '|')"
else
  fail "the pulse pad never fired"
fi
end_case

# 5. The mine rolls away and goes off after its lifetime of 30 s.
grep -aq 'Mine mine goes off at .* after 30\.0 s' "$out" || fail "the mine did not go off after its lifetime: $(grep -a '^Mine ' "$out")"
end_case

# 6. The time bonus slows the game to half speed; leaving the range drops
#    it and the game runs at full speed again before the menu is back.
half="$(line_of 'Bonus time_bonus: the game runs at half speed')"
dropped="$(line_of 'Bonus time_bonus dropped while slowing: the game runs at full speed again')"
left="$(line_of 'main: the level was left')"
[ "$half" -gt 0 ] || fail "the time bonus never slowed the game: $(grep -a '^Bonus time_bonus\|car at (' "$out" | tail -n 4)"
[ "$dropped" -gt "$half" ] && [ "$left" -gt "$dropped" ] ||
  fail "leaving the range did not bring back full speed first (lines $half, $dropped, $left)"
end_case

finish 6
