# Sourced by test.sh: starts a private X server (Xvfb) on a free display
# number with openbox as window manager and xcompmgr as compositing manager,
# exports DISPLAY, and stops all three from private_x_stop. The start fails
# unless both managers run and hold the screen: openbox names itself on the
# root window (_NET_SUPPORTING_WM_CHECK), and xcompmgr owns the compositing
# manager selection _NET_WM_CM_S0.
#
# The compositor's process id is kept in the file named by
# QPX_COMPOSITOR_PIDFILE: a test that stops the compositor and starts it
# again writes the new one there, and private_x_stop ends whichever runs.

private_x_pids=()

# Whether the screen's compositing manager selection has an owner. No
# command-line tool prints a selection's owner, so libX11 is asked directly.
private_x_compositor_selection_owned() {
  python3 - <<'EOF'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(2)
owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_WM_CM_S0", 0))
x11.XCloseDisplay(display)
sys.exit(0 if owner else 1)
EOF
}

private_x_window_manager_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

private_x_start() {
  # Xvfb picks a free display number itself and writes it once it accepts
  # clients, so runs started side by side never race for the same number.
  # -noreset: the server would otherwise reset when the probe below, its
  # last client, disconnects, and refuse the window and compositing managers
  # that connect while it does.
  local fdfile
  fdfile=$(mktemp /tmp/qpx-xvfb-display.XXXXXX)
  Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp -noreset +extension Composite +extension RENDER \
    5>"$fdfile" >/tmp/qpx-xvfb-$$.log 2>&1 &
  private_x_pids+=($!)
  local n="" i
  # A loaded machine can take many seconds to start a server: wait up to 60 s.
  for i in $(seq 1 600); do
    n=$(head -n1 "$fdfile" 2>/dev/null | tr -dc 0-9)
    [ -n "$n" ] && break
    kill -0 "${private_x_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$fdfile"
  if [ -z "$n" ]; then
    echo "error: the private X server did not start (see /tmp/qpx-xvfb-$$.log)" >&2
    private_x_stop
    return 1
  fi
  export DISPLAY=":$n"
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "error: the private X server $DISPLAY does not answer" >&2
    private_x_stop
    return 1
  fi
  # openbox as installed, but for its Alt+Shift+wheel over any window (which
  # sends the window to another desktop): the program turns the mark with it.
  local openbox_rc=/tmp/qpx-openbox-rc-$n.xml
  local openbox_config=()
  if [ -f /etc/xdg/openbox/rc.xml ] &&
    sed '/<mousebind button="A-S-\(Up\|Down\)"/,/<\/mousebind>/d' /etc/xdg/openbox/rc.xml >"$openbox_rc"; then
    openbox_config=(--config-file "$openbox_rc")
  fi
  openbox --sm-disable "${openbox_config[@]}" >/tmp/qpx-openbox-$n.log 2>&1 &
  local openbox_pid=$!
  private_x_pids+=($openbox_pid)
  xcompmgr -n >/tmp/qpx-xcompmgr-$n.log 2>&1 &
  local xcompmgr_pid=$!
  export QPX_COMPOSITOR_PIDFILE=/tmp/qpx-xcompmgr-$n.pid
  echo "$xcompmgr_pid" >"$QPX_COMPOSITOR_PIDFILE"
  # Wait until the window manager and the compositor have taken the screen,
  # for at most 60 s of wall time (each check starts a process or two).
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if private_x_window_manager_running && private_x_compositor_selection_owned; then
      break
    fi
    kill -0 "$openbox_pid" 2>/dev/null && kill -0 "$xcompmgr_pid" 2>/dev/null || break
    sleep 0.1
  done
  local problems=()
  kill -0 "$openbox_pid" 2>/dev/null || problems+=("openbox is not running (see /tmp/qpx-openbox-$n.log)")
  kill -0 "$xcompmgr_pid" 2>/dev/null || problems+=("xcompmgr is not running (see /tmp/qpx-xcompmgr-$n.log)")
  private_x_window_manager_running || problems+=("no window manager holds the screen")
  private_x_compositor_selection_owned || problems+=("no compositing manager owns _NET_WM_CM_S0")
  if [ ${#problems[@]} -gt 0 ]; then
    echo "error: the private test desktop on $DISPLAY is incomplete:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    private_x_stop
    return 1
  fi
  echo "private X server on $DISPLAY (openbox pid $openbox_pid, xcompmgr pid $xcompmgr_pid owning _NET_WM_CM_S0)"
}

private_x_stop() {
  local pid
  if [ -n "${QPX_COMPOSITOR_PIDFILE:-}" ] && [ -f "$QPX_COMPOSITOR_PIDFILE" ]; then
    pid=$(cat "$QPX_COMPOSITOR_PIDFILE")
    # A compositor restarted by a test is not this shell's child, so it is
    # only signalled; waiting for it would fail and end test.sh with 127.
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
    fi
    rm -f "$QPX_COMPOSITOR_PIDFILE"
  fi
  for pid in "${private_x_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${private_x_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  private_x_pids=()
}
