#!/usr/bin/env bash
# Installs what is missing, builds the Release build and starts the program.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
error: no display. Tarvik quillopix+ is a desktop program and needs a graphical session.
Run ./run.sh from a terminal inside your desktop session, or with an X server:
  ssh -X user@host        (X forwarding), or
  Xvfb :1 & DISPLAY=:1 ./run.sh   (a virtual screen, for trying it headless)
MSG
  exit 1
fi

scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQPX_BUILD_TESTS=OFF
cmake --build build/release --target quillopix
exec build/release/app/quillopix
