# Sourced by test.sh: starts a private X server (Xvfb) on a free display
# number with openbox as window manager and xcompmgr as compositing manager,
# exports DISPLAY, and stops all three from private_x_stop.

private_x_pids=()

private_x_start() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # -noreset: the server would otherwise reset when the probe below, its
  # last client, disconnects, and refuse the window and compositing managers
  # that connect while it does.
  Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp -noreset +extension Composite +extension RENDER >/tmp/qpx-xvfb-$n.log 2>&1 &
  private_x_pids+=($!)
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "error: the private X server :$n did not start" >&2
    return 1
  fi
  openbox --sm-disable >/tmp/qpx-openbox-$n.log 2>&1 &
  private_x_pids+=($!)
  xcompmgr -n >/tmp/qpx-xcompmgr-$n.log 2>&1 &
  private_x_pids+=($!)
  # Wait until the window manager and the compositor have taken the screen.
  for i in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
       xprop -root 2>/dev/null | grep -q '_NET_WM_CM_S0\|_XROOTPMAP_ID' ||
       [ "$i" -gt 30 ]; then
      break
    fi
    sleep 0.1
  done
  echo "private X server on $DISPLAY (openbox, xcompmgr)"
}

private_x_stop() {
  local pid
  for pid in "${private_x_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${private_x_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  private_x_pids=()
}
