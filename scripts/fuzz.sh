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

# Each target's limits follow from the table of formats' bound for its
# reader: the most pixels a file of -max_len bytes may declare (picconv
# --bound). No single allocation may exceed that picture at 4 bytes a pixel
# (and 64 MB for the codecs' own tables and rows); the process may hold five
# such pictures (the picture, a codec's samples of four components) and 2 GB
# for the sanitizers, their quarantine and the fuzzer's corpus. A target
# whose bound at 64 KB would allow more than 64 megapixels is fed shorter
# inputs instead, so that its limits stay far below what a bomb takes: a
# small input that makes a large allocation is a finding.
picture_budget_pixels=$((64 << 20))
extension_of() {
  case "$1" in
    fuzz_bmp) echo bmp ;; fuzz_gif) echo gif ;; fuzz_icon) echo ico ;; fuzz_jpeg | fuzz_jpeg_blocks) echo jpg ;;
    fuzz_jpeg2000) echo jp2 ;; fuzz_metafile) echo emf ;; fuzz_netpbm) echo ppm ;; fuzz_pcx) echo pcx ;;
    fuzz_png) echo png ;; fuzz_psd) echo psd ;; fuzz_sgi) echo sgi ;; fuzz_targa) echo tga ;;
    fuzz_tiff) echo tif ;;
    # exiv2 reads the metadata of JPEG, PNG and TIFF files: JPEG's bound.
    fuzz_photo_metadata) echo jpg ;;
    *) echo "no extension known for $1" >&2; exit 1 ;;
  esac
}
# Sets max_len, malloc_limit_mb and rss_limit_mb for a target.
limits_for() {
  local extension pixels
  extension=$(extension_of "$1")
  max_len=65536
  while :; do
    pixels=$(ASAN_OPTIONS=detect_leaks=0 "$build/tools/picconv/picconv" --bound "$extension" "$max_len")
    [ "$pixels" -le "$picture_budget_pixels" ] || [ "$max_len" -le 2048 ] && break
    max_len=$((max_len / 2))
  done
  malloc_limit_mb=$((pixels * 4 / 1048576 + 64))
  rss_limit_mb=$((pixels * 4 * 5 / 1048576 + 2048))
}

# Compilations of a clean checkout are reused from earlier ones when ccache is there.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR=1
mkdir -p "$build"
# The same settings every time, so that a second run configures and builds nothing.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DQPX_SANITIZE=ON -DQPX_BUILD_FUZZ=ON -DQPX_BUILD_TESTS=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --target "${targets[@]}" picconv

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen

mkdir -p "$build/artifacts" "$build/logs"
failed=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  seeds="fuzz/corpus/$target"
  mkdir -p "$work" "$seeds"
  dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  log="$build/logs/$target.log"
  limits_for "$target"
  limits=(-rss_limit_mb="$rss_limit_mb" -malloc_limit_mb="$malloc_limit_mb" -timeout=20 -max_len="$max_len")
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
    printf '%-16s %s\n' "$target" "[max_len $max_len, malloc $malloc_limit_mb MB, rss $rss_limit_mb MB] $(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 | cut -c1-120)"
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
