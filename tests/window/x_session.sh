# Sourced by the scripts that drive the real window: starts a private X server with a window manager, as on a
# desktop, and stops both on exit. The server runs with -noreset: otherwise it resets whenever its last client
# leaves, and a client that connects just then is refused. The screen is X_SCREEN_SIZE (1024x768 unless set).
# Needs Xvfb, openbox, xdotool and xprop (scripts/setup installs them).

x_session_missing() {
  local tool
  for tool in Xvfb openbox xdotool xprop; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool"; return 0; }
  done
  return 1
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1
  shift
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

x_window_manager_ready() {
  kill -0 "$X_WM_PID" 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}

x_session_start() {
  local n
  for n in $(seq 90 190); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then break; fi
  done
  export DISPLAY=":${n}"
  Xvfb "$DISPLAY" -screen 0 "${X_SCREEN_SIZE:-1024x768}x24" -nolisten tcp -noreset >"${X_SERVER_LOG:-/dev/null}" 2>&1 &
  X_SERVER_PID=$!
  trap x_session_stop EXIT
  wait_for 100 xprop -root || { echo "the X server on $DISPLAY did not start"; exit 1; }
  openbox >"${X_WM_LOG:-/dev/null}" 2>&1 &
  X_WM_PID=$!
  wait_for 100 x_window_manager_ready || { echo "openbox did not start"; exit 1; }
  # The check window exists a moment before openbox manages windows; give it that moment.
  sleep 0.5
}

x_session_stop() {
  [ -n "${X_WM_PID:-}" ] && kill "$X_WM_PID" 2>/dev/null
  [ -n "${X_SERVER_PID:-}" ] && kill "$X_SERVER_PID" 2>/dev/null
  wait 2>/dev/null
}
