# Sourced by test.sh after scripts/private-x.sh: starts two nested Weston
# compositors on the private X server (x11 backend, pixman renderer, debug
# protocol for weston-screenshooter), one at output scale 1 with Xwayland,
# one at output scale 2, each with its sockets in a runtime folder of its
# own, and stops them from private_wayland_stop. Nothing of the user's
# session is touched: WAYLAND_DISPLAY and XDG_RUNTIME_DIR are not set here;
# the Wayland test suites take the QPX_ variables exported below.
#
#   QPX_WAYLAND_RUNTIME_DIR     the runtime folder that holds both sockets
#   QPX_WAYLAND_DISPLAY         the socket of the compositor at scale 1
#   QPX_WAYLAND_DISPLAY_SCALE2  the socket of the compositor at scale 2
#   QPX_XWAYLAND_DISPLAY        the X display of the first one's Xwayland
#   QPX_WESTON_WINDOW, QPX_WESTON_WINDOW_SCALE2
#                               the X windows on the private X server that
#                               show the outputs (input goes in through them)

private_wayland_pids=()

# Starts one compositor: socket name, scale, width and height of its output
# in logical pixels (its X window is as many device pixels times the scale),
# and extra options; sets private_wayland_window to its X window id once its
# socket accepts clients. (Not run in a subshell: the process id it keeps
# must reach private_wayland_stop.)
private_wayland_start_one() {
  local socket=$1 scale=$2 width=$3 height=$4
  shift 4
  local log="$QPX_WAYLAND_RUNTIME_DIR/$socket.log"
  XDG_RUNTIME_DIR="$QPX_WAYLAND_RUNTIME_DIR" weston --backend=x11-backend.so --use-pixman --debug --no-config \
    --socket="$socket" --scale="$scale" --width="$width" --height="$height" --idle-time=0 --log="$log" "$@" \
    >/dev/null 2>&1 &
  private_wayland_pids+=($!)
  local pid=$! deadline=$((SECONDS + 60)) window=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    window=$(sed -n 's/.*x11 output [0-9]*x[0-9]*, window id \([0-9]*\).*/\1/p' "$log" 2>/dev/null | head -n1)
    [ -n "$window" ] && [ -S "$QPX_WAYLAND_RUNTIME_DIR/$socket" ] && grep -q "launching.*weston-desktop-shell" "$log" &&
      break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ] || [ ! -S "$QPX_WAYLAND_RUNTIME_DIR/$socket" ]; then
    echo "error: the nested Weston $socket did not start (see $log)" >&2
    return 1
  fi
  private_wayland_window=$window
}

private_wayland_start() {
  QPX_WAYLAND_RUNTIME_DIR=$(mktemp -d /tmp/qpx-wayland.XXXXXX)
  chmod 700 "$QPX_WAYLAND_RUNTIME_DIR"
  export QPX_WAYLAND_RUNTIME_DIR
  local window window2
  private_wayland_start_one qpx-wayland-1 1 1024 768 --xwayland || { private_wayland_stop; return 1; }
  window=$private_wayland_window
  private_wayland_start_one qpx-wayland-2 2 700 540 || { private_wayland_stop; return 1; }
  window2=$private_wayland_window
  # Xwayland takes the first free X display number; weston names it.
  local display
  display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$QPX_WAYLAND_RUNTIME_DIR/qpx-wayland-1.log" |
    head -n1)
  if [ -z "$display" ]; then
    echo "error: the nested Weston started no Xwayland (see $QPX_WAYLAND_RUNTIME_DIR/qpx-wayland-1.log)" >&2
    private_wayland_stop
    return 1
  fi
  export QPX_WAYLAND_DISPLAY=qpx-wayland-1 QPX_WAYLAND_DISPLAY_SCALE2=qpx-wayland-2
  export QPX_XWAYLAND_DISPLAY="$display" QPX_WESTON_WINDOW="$window" QPX_WESTON_WINDOW_SCALE2="$window2"
  echo "nested Weston on $QPX_WAYLAND_RUNTIME_DIR/$QPX_WAYLAND_DISPLAY (scale 1, Xwayland $display) and $QPX_WAYLAND_DISPLAY_SCALE2 (scale 2)"
}

private_wayland_stop() {
  local pid
  for pid in "${private_wayland_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${private_wayland_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  private_wayland_pids=()
  if [ -n "${QPX_WAYLAND_RUNTIME_DIR:-}" ] && [ -d "$QPX_WAYLAND_RUNTIME_DIR" ]; then
    rm -rf "$QPX_WAYLAND_RUNTIME_DIR"
  fi
  unset QPX_WAYLAND_RUNTIME_DIR QPX_WAYLAND_DISPLAY QPX_WAYLAND_DISPLAY_SCALE2 QPX_XWAYLAND_DISPLAY
  unset QPX_WESTON_WINDOW QPX_WESTON_WINDOW_SCALE2
}
