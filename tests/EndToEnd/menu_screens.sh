#!/usr/bin/env bash
# The menu's screens in the whole program, headless, clicked and typed into
# through the player's own input path (the plan tests/autoplay/screens.plan)
# with a stand-in start-up script that only routes the menu to them: what
# they change is kept in config.cfg, Actions.cfg, the save slot and the score
# table, and no script fails on the way.
set -u
game="$1"
plans="$(cd "$2" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"

fresh
# Loose files come before the archive's: the stand-in takes main's place.
mkdir -p "$work/game/Data/Scripts"
cp "$here/menu_screens_main.lua" "$work/game/Data/Scripts/main.lua"
(cd "$work/game" && KORDAVAN_AUTOPLAY="$plans/screens.plan" KORDAVAN_LOG=1 hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
[ "$status" = 0 ] || fail "the screens plan exited with $status: $(grep 'Autoplay' "$work/out.txt" | tail -n 3)"
# A script that fails names its chunk ([string "name"]:line:) in the log.
! grep -aq 'Script Error\|\[string "' "$work/out.txt" || fail "a script failed: $(grep -a '\[string "' "$work/out.txt" | head -n 3)"
for line in "stand-in: the menu shows 7,2" "stand-in: options_closed" "stand-in: controls_closed" \
  "stand-in: saveload_closed saved:2" "stand-in: the menu shows 7,1" "stand-in: saveload_closed load:2" \
  "stand-in: slot 2 holds 'MISSION [0-9][0-9] - " "stand-in: scores_closed" \
  ", the best score is Ann 7000" "stand-in: chosen quit"; do
  grep -q "$line" "$work/out.txt" || fail "not in the log: $line"
done
# Kept for the next start: two steps down from the volume of 0.5, a step
# up from the mouse speed of 0, fire on F.
grep -q $'^soundVolume = 0.3\r$' "$work/game/config.cfg" || fail "config.cfg: $(grep soundVolume "$work/game/config.cfg")"
grep -q $'^mouse = 0.25\r$' "$work/game/config.cfg" || fail "config.cfg: $(grep mouse "$work/game/config.cfg")"
grep -q $'^fire;Fire;F\r$' "$work/game/Actions.cfg" || fail "fire is not on F in Actions.cfg"
grep -q $'^mine;Mine;Space\r$' "$work/game/Actions.cfg" || fail "the cancelled row changed"
[ -f "$work/game/Data/Saves/save2.sav" ] || fail "slot 2 was not written"
[ ! -f "$work/game/Data/Saves/save13.sav" ] || fail "the autosave was written by the screens"
end_case

finish 1
