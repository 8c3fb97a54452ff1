#!/usr/bin/env bash
# A long soak of the release build: the game played again and again,
# several plays at once on a busy machine, with glibc's heap checks on,
# every output kept. It looks for faults that show only now and then: a
# play that dies by a signal, hangs or prints a heap message fails, and
# what it left (output, log files, a backtrace of every thread from its
# core) is kept beside the outputs.
#
# Usage: tools/soak.sh [plays (48)] [at once (8)] [build folder (build)]
# The plays take turns, eight kinds: the campaign and the pause plan
# headless; the same two in a window of an X server (Xvfb, GLX); mission 1
# lost on time and tried again by a plan while x_player.sh drives, fires and
# pauses through X; and three in eight as a player plays, with no plan and
# no test switch: x_player.sh clicks through the menus, plays mission 1 on
# easy five times over, tried again when lost, and pauses often.
# Outputs go to $SOAK_OUT (build/soak-<date>); a summary ends the run.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
plays="${1:-48}"
jobs="${2:-8}"
build="$(cd "${3:-$root/build}" && pwd)"
out="${SOAK_OUT:-$build/soak-$(date +%Y%m%d-%H%M%S)}"
mkdir -p "$out"
export KORDAVAN_E2E_LOGS="$out/outputs" KORDAVAN_E2E_EVIDENCE="$out/evidence"
kinds=("campaign offscreen" "retries xalone" "pauses offscreen" "retries xplayer" "retries xalone" "campaign x"
  "pauses x" "retries xalone")

play() {
  local n="$1" plan mode
  read -r plan mode <<<"${kinds[n % ${#kinds[@]}]}"
  local env=""
  [ "$mode" = xplayer ] && env="KORDAVAN_LEVEL_TIME=20"
  if [ "$mode" = offscreen ]; then
    SOAK_GAME_ENV="$env" bash "$root/tests/EndToEnd/soak_play.sh" "$build/game" "$root/tests/autoplay/$plan.plan" "$n" "$mode"
  else
    SOAK_GAME_ENV="$env" xvfb-run -n "$((100 + n % 5000))" -s '-screen 0 1024x768x24' \
      bash "$root/tests/EndToEnd/soak_play.sh" "$build/game" "$root/tests/autoplay/$plan.plan" "$n" "$mode"
  fi
  echo "exit $?"
}
export -f play
export root build
started=$(date +%s)
for n in $(seq 1 "$plays"); do
  echo "$n"
done | xargs -P "$jobs" -I{} bash -c "$(declare -p kinds); play {} >\"$out/play-{}.txt\" 2>&1"
took=$(($(date +%s) - started))

passed=$(grep -l '^exit 0$' "$out"/play-*.txt | wc -l)
unfinished=$(grep -l '^exit 3$' "$out"/play-*.txt | wc -l)
failed=$(grep -l '^exit 1$' "$out"/play-*.txt | wc -l)
pauses=$(cat "$out"/play-*.txt | grep -o '[0-9]* pauses,' | awk '{ s += $1 } END { print s + 0 }')
{
  echo "soak of $plays plays, $jobs at once, $took s (load at the end: $(cut -d' ' -f1-3 /proc/loadavg))"
  echo "$passed plays ran their plan through, $unfinished ended it early (a lost mission, a key that came at the wrong time), $failed failed"
  echo "$pauses pauses in all"
  grep -h "FAIL" "$out"/play-*.txt
} | tee "$out/summary.txt"
[ "$failed" = 0 ]
