#!/usr/bin/env bash
# Start-up time: from the program's start to the main menu's first frame,
# headless, the opening clip skipped by a key at once. Runs the built game
# several times from a scratch copy of its folder and prints each run and
# the median.
#
# Usage: tools/bench_startup.sh [game folder (build/game)] [runs (7)]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$(cd "${1:-$root/build/game}" && pwd)"
runs="${2:-7}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
rm -f "$work/game/config.cfg"
printf '%s\n' 'wait command main menu_ready' 'press Space' 'wait screen mainmenu' >"$work/startup.plan"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
times=()
for ((i = 0; i < runs; ++i)); do
  ms="$(cd "$work/game" && KORDAVAN_LOG=1 KORDAVAN_AUTOPLAY="$work/startup.plan" ./kordavan 2>&1 |
    grep -ao 'the screen mainmenu is up [0-9]* ms' | grep -o '[0-9]* ms' | grep -o '[0-9]*' || true)"
  [ -n "$ms" ] || { echo "run $((i + 1)): the main menu never came up"; exit 1; }
  echo "run $((i + 1)): ${ms} ms"
  times+=("$ms")
done
median="$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
echo "start-up to the main menu's first frame: median ${median} ms of ${runs} runs (load average $(cut -d' ' -f1 /proc/loadavg))"
