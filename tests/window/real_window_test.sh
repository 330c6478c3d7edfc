#!/usr/bin/env bash
# The program in a real window under Xvfb and openbox: it opens at the right size with its frame centred on the
# screen, takes keyboard input, reports a bad number in the error box, and ends with status 0 when Alt+F4 closes
# it. Started again through a symbolic link, its error box is captioned after the link's name.
# Usage: real_window_test.sh <path of the kelvor program>
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x_session.sh"

if missing=$(x_session_missing); then
  echo "skipped: $missing is not installed (scripts/setup installs it)"
  exit 77
fi
command -v xwininfo >/dev/null 2>&1 || { echo "skipped: xwininfo is not installed (scripts/setup installs it)"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

# Twice the offset of the window's frame centre from the centre of the screen's work area, as "dx dy": whole
# numbers, so that a half pixel counts.
frame_centre_offset() {
  local info x y w h left right top bottom wx wy ww wh
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
  read -r wx wy ww wh _ < <(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ,)
  [ -n "${bottom:-}" ] && [ -n "${wh:-}" ] || return 1
  echo "$((2 * (x - left) + w + left + right - 2 * wx - ww)) $((2 * (y - top) + h + top + bottom - 2 * wy - wh))"
}
# Within 2 pixels of the centre in both directions.
frame_centred() {
  local dx dy
  read -r dx dy < <(frame_centre_offset "$1") || return 1
  [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ]
}

# Starts the program as $1, waits for its window, types abc into eD1 and expects the error box captioned $2;
# after OK the window is active again, and Alt+F4 ends the program with status 0.
report_bad_number_and_close() {
  local started=$1 title=$2 window program_pid status
  "$started" &
  program_pid=$!
  wait_for 100 xdotool search --onlyvisible --name '^Kelvor V1\.0 Demo$' ||
    fail "no window named Kelvor V1.0 Demo (program running: $(kill -0 $program_pid 2>/dev/null && echo yes || echo no))"
  window=$(xdotool search --onlyvisible --name '^Kelvor V1\.0 Demo$' | head -n 1)
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
  [ "$geometry" = "617x573" ] || fail "client size $geometry, not 617x573"
  xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the window manager may maximise it"
  echo "window $window: $geometry, no maximise"
  wait_for 50 frame_centred "$window" ||
    fail "the frame's centre is off the work area's by $(frame_centre_offset "$window" | awk '{print $1 / 2 ", " $2 / 2}') px"
  echo "frame centred on the screen's work area"

  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  sleep 0.3
  # The focus starts on "Расчет": three Tabs reach eD1, whose text the typing replaces.
  xdotool key --delay 50 Tab Tab Tab
  xdotool type --delay 50 abc
  xdotool key Return
  wait_for 50 xdotool search --onlyvisible --name "^${title}\$" || fail "no error box captioned $title"
  echo "error box captioned $title"
  xdotool key Return
  wait_for 50 bash -c "! xdotool search --onlyvisible --name '^${title}\$'" || fail "the error box stayed open"

  # After OK the window that was active is active again.
  wait_for 50 bash -c "[ \"\$(xdotool getactivewindow)\" = $window ]" || fail "the window was not active after the box (active: $(xdotool getactivewindow 2>&1); visible: $(xdotool search --onlyvisible --name . 2>/dev/null | tr '\n' ' '))"
  xdotool key alt+F4
  for _ in $(seq 1 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && { kill "$program_pid"; fail "Alt+F4 did not end the program"; }
  wait "$program_pid"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  echo "closed by Alt+F4 with status 0"
}

X_SCREEN_SIZE=1280x1024
x_session_start
link_folder=$(mktemp -d)
trap 'x_session_stop; rm -rf "$link_folder"' EXIT

# The application's title for a lower-case program name.
report_bad_number_and_close "$program" "$(basename "$program" | cut -d. -f1)"
# The title comes from the name the program was started by, not from the file a link leads to.
ln -s "$program" "$link_folder/LinkName.Bin"
report_bad_number_and_close "$link_folder/LinkName.Bin" Linkname
