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

# Runs a command as timeout(1) does: hang_timeout <seconds> <command...>. A
# command still running at its limit is a hung game: gdb attaches to it and
# writes where every thread stands into $work/hang-backtrace.txt (the
# sanitizer builds write no core), then SIGABRT ends it (a core where cores
# are written) and the status is 124.
hang_timeout() {
  local limit="$1"
  shift
  "$@" &
  local pid=$!
  (
    sleep "$limit" &
    nap=$!
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    wait "$nap"
    if kill -0 "$pid" 2>/dev/null; then
      touch "$work/hung.$pid"
      if command -v gdb >/dev/null; then
        timeout 300 gdb -batch -nx -p "$pid" -ex "thread apply all bt" >"$work/hang-backtrace.txt" 2>&1
      fi
      kill -ABRT "$pid" 2>/dev/null
      sleep 60 &
      nap=$!
      wait "$nap"
      kill -KILL "$pid" 2>/dev/null
    fi
  ) &
  local watchdog=$!
  wait "$pid"
  local status=$?
  kill -TERM "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
  if [ -e "$work/hung.$pid" ]; then
    rm -f "$work/hung.$pid"
    return 124
  fi
  return "$status"
}
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null KORDAVAN_TESTING=1
# Mesa keeps allocations until exit; leaks of our own are caught by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# A game that dies leaves its core in the game folder (the kernel's pattern
# here is a plain "core"), for the backtraces below; glibc's heap messages go
# to stderr, into the run's output.
ulimit -c unlimited 2>/dev/null
export LIBC_FATAL_STDERR_=1

# The evidence of a game run that died, hung or reported damage to its
# memory is kept here, one folder a run: its output, its log files, and
# where gdb can read the core, a backtrace of every thread.
evidence_root="${KORDAVAN_E2E_EVIDENCE:-$(cd "$game/.." && pwd)/e2e-evidence}"
runs_judged=0
# What glibc, the sanitizers and the stack protector print when memory was
# damaged (glibc's own lines end the process with SIGABRT).
HEAP_DAMAGE='(free|malloc|realloc|calloc|munmap_chunk|malloc_consolidate|_int_free|_int_malloc|tcache_thread_shutdown|malloc_check_get_size)\(\): |double free or corruption|corrupted size vs|corrupted double-linked list|memory corruption|stack smashing detected|Fatal glibc error|==[0-9]+==ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|runtime error: '

# Judges a game run by its exit status (as the shell saw it: 128 + a signal,
# 124 for a run that timeout ended) and its output. A run that ended by a
# signal it did not ask for, hung, or reported damage fails the case, and
# what it left is kept; the message names the signal and shows the last
# lines. Returns 1 for such a run.
#   judge_run <status> <output file>
judge_run() {
  local status="$1" out="$2" what=""
  runs_judged=$((runs_judged + 1))
  if [ "$status" = 124 ]; then
    what="hung (its time ran out; SIGABRT ended it after gdb took where its threads stood)"
  elif [ "$status" -gt 128 ]; then
    what="died by SIG$(kill -l "$((status - 128))" 2>/dev/null || echo "$((status - 128))")"
  fi
  local damage=""
  damage="$(grep -aE -m 3 "$HEAP_DAMAGE" "$out" 2>/dev/null)"
  if [ -n "$damage" ]; then
    what="${what:+$what, }reported damage: $(echo "$damage" | head -n 1)"
  fi
  if [ -z "$what" ]; then
    rm -f "$work"/game/core "$work"/game/core.* "$work/hang-backtrace.txt"
    return 0
  fi
  local kept
  kept="$evidence_root/$(basename "$0" .sh)-run$runs_judged-$(date +%Y%m%d-%H%M%S)-$$"
  mkdir -p "$kept"
  cp "$out" "$kept/" 2>/dev/null
  cp "$work"/game/*.log "$work"/game/config.cfg "$work"/game/Actions.cfg "$kept/" 2>/dev/null
  if [ -f "$work/hang-backtrace.txt" ]; then
    mv "$work/hang-backtrace.txt" "$kept/"
  fi
  local core
  for core in "$work"/game/core "$work"/game/core.*; do
    [ -f "$core" ] || continue
    if command -v gdb >/dev/null; then
      gdb -batch -nx -ex "echo === the thread the signal ended ===\\n" -ex "bt" \
        -ex "echo === every thread ===\\n" -ex "thread apply all bt" -ex "info sharedlibrary" \
        "$work/game/kordavan" "$core" >"$kept/backtrace.txt" 2>&1
    fi
    if [ -n "${KORDAVAN_E2E_KEEP_CORES:-}" ]; then
      mv "$core" "$kept/"
      cp "$work/game/kordavan" "$kept/"
    else
      rm -f "$core"
    fi
  done
  fail "the game $what; kept in $kept"
  echo "  its last lines:"
  tail -n 15 "$out" 2>/dev/null | sed 's/^/    /'
  if [ -f "$kept/hang-backtrace.txt" ]; then
    echo "  where the game thread stood:"
    sed -n '/^Thread 1 /,/^$/p' "$kept/hang-backtrace.txt" | grep '^#' | head -n 25 | sed 's/^/    /'
  elif [ -f "$kept/backtrace.txt" ]; then
    echo "  the thread that ended it:"
    sed -n '/^=== the thread the signal ended ===/,/^=== every thread ===/p' "$kept/backtrace.txt" |
      grep '^#' | head -n 25 | sed 's/^/    /'
  fi
  return 1
}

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
