#!/usr/bin/env bash
# One play of a soak (tools/soak.sh): a plan played once in a fresh copy of
# the game folder, with glibc's heap checks on, judged as the end-to-end
# runs are (common.sh: a signal, a hang or a heap message fails it and its
# evidence is kept). Its output is always kept, in $KORDAVAN_E2E_LOGS.
#
# Usage: soak_play.sh <game folder> <plan> <play number> [offscreen|x|xplayer|xalone]
# "x" plays in a window of the X server in $DISPLAY (Xvfb) through GLX;
# "xplayer" too, and while a mission runs x_player.sh presses the keys and
# moves and clicks the mouse through X: drives, fires, pauses and resumes.
# "xalone" runs no plan (the plan names the play only): x_player.sh plays
# the menus too, five missions of mission 1 on easy, tried again when lost.
# Extra environment for the game: $SOAK_GAME_ENV (words of VAR=value).
set -u
game="$1"
plan="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
number="$3"
mode="${4:-offscreen}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/common.sh"

name="$(basename "$plan" .plan)-$mode-$number"
fresh
# glibc checks every block it frees and fills freed and new memory with a
# pattern, so that a late write or a read of a freed block shows soon.
checks=(GLIBC_TUNABLES=glibc.malloc.check=3:glibc.malloc.perturb=165
  LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libc_malloc_debug.so.0)
[ "${SOAK_MALLOC_CHECKS:-1}" = 1 ] || checks=()
if [ "$mode" != offscreen ]; then
  export SDL_VIDEODRIVER=x11
  # Without a session bus SDL's start-up forks a bus launcher; glibc's
  # checking malloc keeps its own lock, which a fork while another thread
  # allocates leaves taken in the child, and the game waits for that child
  # for ever. A player's desktop has a bus: name none, and nothing forks.
  export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}"
fi
planned=(KORDAVAN_AUTOPLAY="$plan")
if [ "$mode" = xalone ]; then
  # As a player runs it: no plan, no test switch (the frame time is not
  # bounded), the rasteriser on two threads.
  planned=(-u KORDAVAN_TESTING LP_NUM_THREADS=2)
fi
# shellcheck disable=SC2086
(cd "$work/game" && hang_timeout "$HANG_LIMIT" env "${planned[@]}" "${checks[@]}" ${SOAK_GAME_ENV:-} KORDAVAN_LOG=1 \
  ./kordavan >"$work/$name.out" 2>&1) &
pid=$!
if [ "$mode" = xplayer ]; then
  bash "$here/x_player.sh" "$work/$name.out" "$pid" "$number" >"$work/$name-x.txt" 2>&1
elif [ "$mode" = xalone ]; then
  bash "$here/x_player.sh" "$work/$name.out" "$pid" "$number" alone 5 >"$work/$name-x.txt" 2>&1
fi
wait "$pid"
status=$?
judge_run "$status" "$work/$name.out"
[ "$status" = 0 ] || [ "$case_failed" = 1 ] || echo "the plan did not finish (status $status): $(grep -a 'Autoplay: /' "$work/$name.out" | tail -n 1)"
echo "$name: status $status, $(grep -ac 'main: paused' "$work/$name.out") pauses, $(grep -ac 'main: mission [0-9] complete' "$work/$name.out") missions won"
end_case
[ "$failures" = 0 ] || exit 1
[ "$status" = 0 ] || exit 3
! grep -q "x_player: gave up" "$work/$name-x.txt" 2>/dev/null || exit 3
exit 0
