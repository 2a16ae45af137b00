#!/usr/bin/env bash
# Configures copies of the source tree, each with one include that reaches
# upward, and expects every configure to fail and name the offending file.
# A copy with nothing changed must configure, so a failure is the include's.
#   upward_include_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

copy_tree() {
  local dest=$1
  mkdir -p "$dest"
  # The sources and the build description; no build folders, tests or history.
  (cd "$source_dir" && tar -cf - --exclude=./build --exclude=./.git --exclude=./tests --exclude='./fuzz/corpus' .) |
    (cd "$dest" && tar -xf -)
}

configure() {
  cmake -S "$1" -B "$1/build" -G Ninja -DQPX_BUILD_TESTS=OFF >"$1/configure.log" 2>&1
}

copy_tree "$work/clean"
if ! configure "$work/clean"; then
  echo "FAIL: the unchanged copy does not configure" >&2
  cat "$work/clean/configure.log" >&2
  exit 1
fi

status=0
n=0
# file to change | include to add | what the message must name
cases=(
  'picture/model/Color.cpp|#include "picture/raster/raster.h"|picture/model/Color.cpp (room '"'"'picture/model'"'"')'
  'picture/io/saving.cpp|#include "../../gui/MessageService.h"|includes gui/MessageService.h'
  'undo/UndoStore.cpp|#include "compose/Placement.h"|'"undo/UndoStore.cpp (room 'undo')"
  'view/Zoomer.cpp|#include "mark/MarkWindow.h"|includes mark/MarkWindow.h'
)
for entry in "${cases[@]}"; do
  IFS='|' read -r file include expected <<<"$entry"
  copy="$work/case$((++n))"
  copy_tree "$copy"
  mkdir -p "$copy/compose"
  [ -e "$copy/compose/Placement.h" ] || echo '#pragma once' >"$copy/compose/Placement.h"
  printf '%s\n' "$include" >>"$copy/$file"
  if configure "$copy"; then
    echo "FAIL: $file with $include configured" >&2
    status=1
  elif ! grep -qF "Layer violation" "$copy/configure.log" || ! grep -qF "$expected" "$copy/configure.log"; then
    echo "FAIL: $file with $include failed without naming it:" >&2
    cat "$copy/configure.log" >&2
    status=1
  else
    echo "ok: $file with $include is refused"
  fi
done
exit $status
