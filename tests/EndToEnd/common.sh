# Shared by the end-to-end scripts: a scratch copy of the demo game folder,
# the headless environment, and the count of failed cases. Source it with the
# game folder in $game.
work="$(mktemp -d)"
# KORDAVAN_E2E_LOGS=<folder> keeps each run's log there (<script>-<file>).
keep_logs() {
  if [ -n "${KORDAVAN_E2E_LOGS:-}" ]; then
    mkdir -p "$KORDAVAN_E2E_LOGS"
    for log in "$work"/*.txt "$work"/*.out; do
      [ -f "$log" ] && cp "$log" "$KORDAVAN_E2E_LOGS/$(basename "$0" .sh)-$(basename "$log")"
    done
  fi
  rm -rf "$work"
}
trap keep_logs EXIT
# What a game run may take on the wall clock before it counts as hung. Only
# a hang meets it: the plans count the game's own time, and a busy machine
# plays the same game, only slower.
HANG_LIMIT=1200
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORDAVAN_TESTING=1
# Mesa keeps allocations until exit; leaks of our own are caught by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Counts failed cases (a case fails once however many of its checks fail).
failures=0
case_failed=0
fail() { echo "FAIL: $*"; case_failed=1; }
end_case() { failures=$((failures + case_failed)); case_failed=0; }

# A fresh copy of the game folder, without settings or saves.
fresh() {
  rm -rf "$work/game"
  cp -r "$game" "$work/game"
  rm -f "$work/game/config.cfg"
  rm -rf "$work/game/Data/Saves"
  mkdir "$work/game/Data/Saves"
}

# Says how the cases went and exits with the matching status.
finish() {
  local cases="$1"
  if [ "$failures" -eq 0 ]; then
    echo "$cases passed, 0 failed"
    exit 0
  fi
  echo "$((cases - failures)) passed, $failures failed"
  exit 1
}
