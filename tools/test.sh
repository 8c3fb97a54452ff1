#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer; then
# every file reader's fuzz program runs for a few seconds (tools/fuzz.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/tools/install-deps.sh"

export SDL_VIDEODRIVER=offscreen
export ALSOFT_DRIVERS=null
export KORDAVAN_TESTING=1
if [ "$jobs" -le 2 ]; then
  export LP_NUM_THREADS=2
fi

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

if [ "${KORDAVAN_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORDAVAN_SANITIZE=ON
  cmake --build "$root/build-sanitize"
  # Mesa's drivers keep allocations until exit; our own leaks are still reported.
  export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"
fi

if [ "${KORDAVAN_SKIP_FUZZ:-0}" != "1" ]; then
  # Seeded from the demo folder the normal build made above.
  KORDAVAN_FUZZ_JOBS="$(( jobs < 4 ? jobs : 4 ))" bash "$root/tools/fuzz.sh" "${KORDAVAN_FUZZ_SECONDS:-5}"
fi
