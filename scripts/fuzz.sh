#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs each
# for the given number of seconds (default 60), starting from its seed corpus
# in fuzz/corpus/<target>/ and its dictionary fuzz/<target>.dict when there
# is one. New inputs go to build/fuzz/corpus/<target>/, so the committed seeds
# stay as they are. Exits 1 when any target finds a crash, a sanitizer
# report, a leak, a hang or an allocation beyond the limits below; the input
# that shows it is kept in build/fuzz/artifacts/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#   scripts/fuzz.sh --merge [TARGET...]
# --merge adds to the committed seeds each input of the grown corpus that
# reaches code the seeds do not, so that later runs start where this one
# ended.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

merge=0
if [ "${1:-}" = --merge ]; then
  merge=1
  shift
  seconds=0
else
  seconds=${1:-60}
  shift || true
fi
build=build/fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

# The largest picture a reader may make is 400 megapixels of 4 bytes: no
# single allocation may exceed it, and the whole process may hold it twice
# (the picture and a codec's working copy of its samples) and a gigabyte for
# the sanitizers. Beyond that, the code took more than any legal picture needs.
picture_mb=1600
malloc_limit_mb=$picture_mb
rss_limit_mb=$((2 * picture_mb + 1024))

# Compilations of a clean checkout are reused from earlier ones when ccache is there.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR=1
mkdir -p "$build"
# The same settings every time, so that a second run configures and builds nothing.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQPX_SANITIZE=ON -DQPX_BUILD_FUZZ=ON -DQPX_BUILD_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
limits=(-rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$malloc_limit_mb" -timeout=20 -max_len=65536)

mkdir -p "$build/artifacts" "$build/logs"
failed=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  seeds="fuzz/corpus/$target"
  mkdir -p "$work" "$seeds"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  log="$build/logs/$target.log"
  if [ $merge = 1 ]; then
    before=$(find "$seeds" -type f | wc -l)
    if "$build/fuzz/$target" -merge=1 "${limits[@]}" "${dict[@]}" "$seeds" "$work" >"$log" 2>&1; then
      printf '%-16s %d seeds, %d added\n' "$target" "$(find "$seeds" -type f | wc -l)" \
        $(($(find "$seeds" -type f | wc -l) - before))
    else
      printf '%-16s merge FAILED, see %s\n' "$target" "$log"
      tail -20 "$log"
      failed+=("$target")
    fi
    continue
  fi
  if "$build/fuzz/$target" -max_total_time="$seconds" "${limits[@]}" "${dict[@]}" \
      -artifact_prefix="$build/artifacts/$target-" "$work" "$seeds" >"$log" 2>&1; then
    printf '%-16s %s\n' "$target" "$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 | cut -c1-120)"
  else
    printf '%-16s FAILED, see %s\n' "$target" "$log"
    tail -40 "$log"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets with findings: ${failed[*]}"
  exit 1
fi
