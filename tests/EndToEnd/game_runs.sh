#!/usr/bin/env bash
# The whole program in a copy of the demo game folder: it starts, runs, and
# shuts down in order on a terminate signal; without its link file it fails.
set -u
game="$1"
source "$(dirname "$0")/common.sh"

# Waits while the game ($pid) runs until its log holds the text or the
# seconds are up, looking every step seconds (a tenth unless given).
wait_for_log() {
  local text="$1" polls step="${3:-0.1}" waited=0
  polls=$(awk -v limit="$2" -v step="$step" 'BEGIN { printf "%d", limit / step }')
  while ! grep -q "$text" "$work/out.txt" 2>/dev/null && [ "$waited" -lt "$polls" ] && kill -0 "$pid" 2>/dev/null; do
    sleep "$step"
    waited=$((waited + 1))
  done
}

# Runs the game with its log on, terminates it a while after the opening clip
# is ready (on a busy machine start-up can take far longer than that while),
# prints its exit status.
run_and_terminate() {
  (cd "$work/game" && KORDAVAN_LOG=1 exec ./kordavan >"$work/out.txt" 2>&1) &
  local pid=$!
  wait_for_log "is ready" 60
  sleep "${1:-2}"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  echo $?
}

# 1. A normal run ended by SIGTERM writes both files.
fresh
status=$(run_and_terminate 1)
judge_run "$status" "$work/out.txt"
[ "$status" = 0 ] || fail "terminated run exited with $status"
grep -q "CPAVIPlayer: Data.Video.intro.mpg is ready" "$work/out.txt" || fail "the game did not open with its clip"
[ "$(grep -c ' = ' "$work/game/config.cfg" 2>/dev/null)" = 14 ] || fail "config.cfg does not hold 14 settings"
head -n 1 "$work/game/config.cfg" | grep -q $'^fullScreen = 0\r$' || fail "config.cfg does not start with fullScreen in CR LF form"
grep -q $'^fire;Fire;LCtrl\r$' "$work/game/Actions.cfg" || fail "Actions.cfg was not written back"

end_case

# 2. Without the link file: the message, a failure status, nothing written.
fresh
rm -f "$work/game/play.url"
(cd "$work/game" && hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
[ "$status" != 0 ] || fail "a missing play.url must end with a failure status"
grep -q "Some files are corrupt" "$work/out.txt" || fail "the message is not on stderr"
[ ! -e "$work/game/config.cfg" ] || fail "config.cfg written without play.url"

end_case

# 3. Without bindings: the game shuts down by itself, says why, fails, and
#    leaves an empty Actions.cfg so that the next start runs.
fresh
rm -f "$work/game/Actions.cfg"
(cd "$work/game" && hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
[ "$status" != 0 ] || fail "a start without Actions.cfg must end with a failure status"
grep -q "Actions.cfg" "$work/out.txt" || fail "the player is not told that the bindings are missing"
[ -f "$work/game/Actions.cfg" ] && [ ! -s "$work/game/Actions.cfg" ] || fail "an empty Actions.cfg was not written"
[ -f "$work/game/config.cfg" ] || fail "config.cfg not written"
end_case

# 4. The scripts drive the program: main opens the menu, they talk, and main
#    ends the game by killing every task.
fresh
(cd "$work/game" && KORDAVAN_DEMO_FRAMES=30 KORDAVAN_LOG=1 hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
[ "$status" = 0 ] || fail "the scripted run exited with $status"
grep -q "main: the menu shows 7 buttons, 2 of them locked" "$work/out.txt" || fail "main and the menu did not exchange commands"
grep -q "main: release_all" "$work/out.txt" || fail "main did not receive release_all at shut-down"
[ -f "$work/game/config.cfg" ] || fail "config.cfg not written after the scripts ended the game"
! grep -q "CPAVIPlayer: Data.Video.intro.mpg is ready" "$work/out.txt" || fail "the unattended run showed the opening clip"
end_case

# 5. Mission 1 driven unattended: a new game starts at once, the level loads
#    from its file, the car drives through the first gate and the mission
#    script hears it; the shots it fires come from a weapons.dat that loaded
#    whole, and the run ends with the game.
fresh
(cd "$work/game" && KORDAVAN_DEMO_MISSION=30 KORDAVAN_LOG=1 hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
[ "$status" = 0 ] || fail "the unattended mission exited with $status"
grep -q "main: level1 begins" "$work/out.txt" || fail "mission 1 did not begin"
grep -q "Level: level1 loaded" "$work/out.txt" || fail "level1 did not load from its file"
grep -qE "CPWeaponsSystem: [0-9]+ shot definitions loaded, 0 refused" "$work/out.txt" || fail "weapons.dat did not load whole"
grep -q "level: checkpoint 1 passed" "$work/out.txt" || fail "the car did not pass the first checkpoint"
# The car may be destroyed on the way before its time is up (enemies come);
# the run then ends at once, saying so.
grep -qE "main: (30 seconds of the mission done|the unattended mission ended \(armour\))" "$work/out.txt" ||
  fail "the mission did not run its time: $(grep -a 'main:\|level:' "$work/out.txt" | tail -n 4 | tr '\n' '|')"
! grep -q "CPAVIPlayer: Data.Video.intro.mpg is ready" "$work/out.txt" || fail "the unattended mission showed the opening clip"
end_case

# 6. A screen width no screen can have: the game starts at the default width
#    and writes a width that works back.
fresh
printf 'screenWidth = 100000\r\nscreenHeight = 768\r\n' >"$work/game/config.cfg"
(cd "$work/game" && KORDAVAN_DEMO_FRAMES=30 KORDAVAN_LOG=1 hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
[ "$status" = 0 ] || fail "the run with an unusable width exited with $status"
grep -q "config.cfg: screenWidth = 100000 cannot be used; the default 640 is taken" "$work/out.txt" ||
  fail "the replaced width was not logged"
grep -q "main: 30 frames done" "$work/out.txt" || fail "the game did not run at the default width"
grep -q $'^screenWidth = 640\r$' "$work/game/config.cfg" || fail "the width written back is not the default"
grep -q $'^screenHeight = 768\r$' "$work/game/config.cfg" || fail "the usable height was not kept"
end_case

# 7. No graphics device at all (a video driver without OpenGL): the player is
#    told on stderr, the status says failure, and the screen settings that
#    failed are not saved.
fresh
printf 'screenWidth = 1024\r\nscreenHeight = 768\r\n+fullScreen\r\n' >"$work/game/config.cfg"
(cd "$work/game" && SDL_VIDEODRIVER=dummy hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
[ "$status" != 0 ] && [ "$status" != 124 ] || fail "a start without a graphics device exited with $status"
grep -q "Kordavan: The graphics device cannot be created at 1024x768" "$work/out.txt" ||
  fail "the player was not told about the graphics device"
grep -q $'^screenWidth = 640\r$' "$work/game/config.cfg" && grep -q $'^fullScreen = 0\r$' "$work/game/config.cfg" ||
  fail "the failed screen settings were saved back"
end_case

# 8. A player who binds "fire" to ";" by editing Actions.cfg keeps that key
#    through the game's rewrite of the file at exit.
fresh
printf 'fire;Fire;";"\r\nmenu;Menu;Esc\r\n' > "$work/game/Actions.cfg"
status=$(run_and_terminate 1)
judge_run "$status" "$work/out.txt"
[ "$status" = 0 ] || fail "the run with ; bound exited with $status"
grep -q $'^fire;Fire;";"\r$' "$work/game/Actions.cfg" || fail "the ; binding was lost: $(head -n 1 "$work/game/Actions.cfg")"
end_case

# 9. A main script that keeps its step busy without yielding, in each of the
#    ways a step can be kept busy: a terminate signal sent meanwhile still
#    ends the game in order, with both files written, within a moment. The
#    step is cut short with a script error that names it (on a very busy
#    machine its budget or its time may end it before the signal comes).
#    The step ends a tenth of a second after the signal and the game then
#    closes; the whole takes well under a second on an idle machine, and
#    must not take more than ENDED_WITHIN_MS however busy the machine.
ENDED_WITHIN_MS=10000
busy_kinds=(
  "while true do local t = {} for i = 1, 100 do t[i] = tostring(i) end end"
  "local a = string.rep('x', 10000000) local b = a .. a while true do local c = a .. a end"
  "local a = string.rep('x', 4000000) local t = {a, a, a, a} while true do local c = table.concat(t) end"
  "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9) local k = {} for i = 1, 300000 do k[i] = {} end while true do local t = {} end"
  "while true do GetSaves() end"
  "while true do InitLevel('level1') end"
)
for kind in "${busy_kinds[@]}"; do
  fresh
  mkdir -p "$work/game/Data/Scripts"
  printf 'print("main: looping")\n%s\n' "$kind" >"$work/game/Data/Scripts/main.lua"
  (cd "$work/game" && KORDAVAN_LOG=1 exec ./kordavan >"$work/out.txt" 2>&1) &
  pid=$!
  wait_for_log "main: looping" 60
  sleep 0.5
  signalled=$(date +%s%N)
  kill -TERM "$pid" 2>/dev/null
  # However busy the machine, the game ends on its own well within this.
  waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 600 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the game did not end within half a minute of the signal: $kind"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid"
  status=$?
  judge_run "$status" "$work/out.txt"
  ended_ms=$((($(date +%s%N) - signalled) / 1000000))
  echo "ended $ended_ms ms after the signal: $kind"
  [ "$ended_ms" -le "$ENDED_WITHIN_MS" ] || fail "the game ended $ended_ms ms after the signal: $kind"
  [ "$status" = 0 ] || fail "the run ended by a signal during a busy step exited with $status: $kind"
  grep -qE "main: (the game is ending: the script's step was cut short|the script ran past its instruction budget|the script's step ran past its time)" \
    "$work/out.txt" || fail "the busy script was not stopped with a script error naming it: $kind"
  [ "$(grep -c ' = ' "$work/game/config.cfg" 2>/dev/null)" = 14 ] || fail "config.cfg was not written: $kind"
  grep -q $'^fire;Fire;LCtrl\r$' "$work/game/Actions.cfg" || fail "Actions.cfg was not written back: $kind"
done
end_case

# 10. A script that loads models in a loop and keeps them: the scripts' memory
#     bound (lowered here) refuses the model that would cross it, the game runs
#     on, and the process stays small. One load a step: in the sanitizer build
#     a load takes a fifth of a second of processor time, and a step of a few
#     would meet the step's time, which is not what this case is about.
fresh
mkdir -p "$work/game/Data/Scripts"
cat >"$work/game/Data/Scripts/main.lua" <<'LUA'
local kept = 0
for i = 1, 2000 do
  if LoadRenderObject("backdrop.rdf", 0) then kept = kept + 1 end
  Update()
end
print("main: kept " .. kept .. " models")
for i = 1, 10 do Update() end
KillAllTasks()
LUA
(cd "$work/game" && KORDAVAN_SCRIPT_MEMORY=64 KORDAVAN_LOG=1 exec ./kordavan >"$work/out.txt" 2>&1) &
pid=$!
peak=0
waited=0
# A script cut short leaves the game waiting for a signal: no use waiting on.
while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$((HANG_LIMIT * 5))" ] &&
  ! grep -q "main: the script" "$work/out.txt" 2>/dev/null; do
  rss=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] && [ "$rss" -gt "$peak" ] && peak=$rss
  sleep 0.2
  waited=$((waited + 1))
done
kill -KILL "$pid" 2>/dev/null
wait "$pid"
status=$?
judge_run "$status" "$work/out.txt"
echo "the models' run peaked at $((peak / 1024)) MB"
[ "$status" = 0 ] || fail "the run that kept models exited with $status"
grep -qE "main: (no object made: all scripts hold|CPGameObject - .* refused: it takes)" "$work/out.txt" ||
  fail "the model past the bound was not refused"
grep -qE "main: kept [0-9]+ models" "$work/out.txt" || fail "the script did not run on past the refusals"
[ "$peak" -lt 1048576 ] || fail "the game grew to $((peak / 1024)) MB"
end_case

# 11. A main script that loads levels, saves games, or both, one call after
#     the other: each call counts what it takes, up to a tenth of the step's
#     time (lowered here to 0.2 s), and the step ends once the count passes
#     the step's time, every time. A level takes longer than its share, so
#     the loop of levels, and the mixed one, end after ten rounds or so; five
#     times that is allowed. Saves take less than their share and count
#     whole: the step runs its 0.2 s of processor time and a little waiting
#     for the disk. The game runs on and a signal ends it.
loop_kinds=(
  "levels|InitLevel('level1')"
  "saves|SaveGame('save1.sav')"
  "levels, saves and loads|InitLevel('level1') SaveGame('save1.sav') LoadGame('save1.sav')"
)
for entry in "${loop_kinds[@]}"; do
  what="${entry%%|*}"
  calls="${entry#*|}"
  fresh
  mkdir -p "$work/game/Data/Scripts"
  printf 'print("main: looping")\nlocal n = 0\nwhile true do %s n = n + 1 print("main: round " .. n) end\n' "$calls" \
    >"$work/game/Data/Scripts/main.lua"
  (cd "$work/game" && KORDAVAN_SCRIPT_STEP_MS=200 KORDAVAN_LOG=1 exec ./kordavan >"$work/out.txt" 2>&1) &
  pid=$!
  wait_for_log "main: looping" 60 0.01
  began=$(date +%s%N)
  wait_for_log "ran past its time" 60 0.05
  stopped_ms=$((($(date +%s%N) - began) / 1000000))
  sleep 0.5
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  judge_run "$status" "$work/out.txt"
  rounds=$(grep -c "main: round " "$work/out.txt")
  echo "the loop of $what was stopped after $rounds rounds, about $stopped_ms ms"
  [ "$status" = 0 ] || fail "the run of the loop of $what exited with $status"
  grep -q "main: the script's step ran past its time without yielding" "$work/out.txt" ||
    fail "the loop of $what was not stopped within a minute"
  if [ "$what" = saves ]; then
    [ "$stopped_ms" -le 10000 ] || fail "the loop of saves ran $stopped_ms ms"
  else
    [ "$rounds" -le 55 ] || fail "the loop of $what ran $rounds rounds"
  fi
done
end_case

# 12. An exploder set down 25 units from the parked car at the start of each
#     mission, north, east, south and west, runs to the car and blows itself
#     up within 25 seconds of the game's time: nothing round the start turns
#     it aside. The enemy's death reaches main, which joins the category
#     "level" for it.
fresh
mkdir -p "$work/game/Data/Scripts"
printf '%s\n' "main t_system main level" "jeep t_level action_listener interface" "level t_level level" \
  >"$work/game/Data/Scripts/list.dat"
cat >"$work/game/Data/Scripts/main.lua" <<'LUA'
local sides = { { "north", 0, 25 }, { "east", 25, 0 }, { "south", 0, -25 }, { "west", -25, 0 } }
for level = 1, 3 do
  for s = 1, 4 do
    InitLevel("level" .. level)
    StartLevel()
    for i = 1, 60 do Update() end
    while SetNextCommand(globalObject) do end
    local x, y = GetPlayerPosition()
    AddEnemy("boomer", x + sides[s][2], y + sides[s][3])
    local t = 0
    local reached = false
    while t < 25 and not reached do
      Update()
      t = t + GetDeltaTime()
      while SetNextCommand(globalObject) do
        reached = reached or GetCurrentCommand(globalObject) == "enemy_death"
      end
    end
    if reached then
      print("main: level" .. level .. " from the " .. sides[s][1] .. ": blew up at the car after " .. string.format("%.1f", t) .. " s")
    else
      print("main: level" .. level .. " from the " .. sides[s][1] .. ": did not reach the car")
    end
    StopLevel()
    DeleteLevel()
  end
end
KillAllTasks()
LUA
(cd "$work/game" && KORDAVAN_LOG=1 hang_timeout "$HANG_LIMIT" ./kordavan >"$work/out.txt" 2>&1)
status=$?
judge_run "$status" "$work/out.txt"
grep "main: level. from the" "$work/out.txt"
[ "$status" = 0 ] || fail "the exploders' run exited with $status"
[ "$(grep -c 'main: level. from the .*: blew up at the car' "$work/out.txt")" = 12 ] ||
  fail "an exploder did not reach the parked car: $(grep 'did not reach' "$work/out.txt" | tr '\n' ' ')"
end_case

finish 12
