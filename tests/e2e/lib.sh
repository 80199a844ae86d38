# Helpers for the end-to-end tests: an Xvfb display, the real editor in it, and a person's
# mouse and keyboard through xdotool. Source it with EDITOR_BIN and SEND_CLOSE set.
set -euo pipefail

EDITOR_BIN=$(realpath "$EDITOR_BIN")
SEND_CLOSE=$(realpath "$SEND_CLOSE")
E2E_TMP=$(mktemp -d)
# Qt warns on stderr when the runtime directory is not set, as in a bare CI shell.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$E2E_TMP/work" "$E2E_TMP/images"
XVFB_PID=
EDITOR_PID=

cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display number and exports DISPLAY.
start_display() {
  local fifo="$E2E_TMP/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
}

# Starts the editor with its current directory at $E2E_TMP/work, so that the file dialog
# opens in $E2E_TMP/images; waits for its window and sets WINDOW.
start_editor() {
  (cd "$E2E_TMP/work" && exec "$EDITOR_BIN") >"$E2E_TMP/editor.out" 2>&1 &
  EDITOR_PID=$!
  WINDOW=$(wait_window "Zonemap Editor")
}

# Waits for a window with this title to appear and prints its id.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  fail "no window '$1'"
}

# Waits until no window with this title is visible.
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' stayed open"
}

# Mouse actions at client coordinates of the main window (its client area is at the screen's
# top-left corner: there is no window manager and no frame).
click_at() {
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.2
}
# (--sync waits for the pointer to move, so it is only used where it surely does.)
drag() {
  xdotool mousemove --sync "$1" "$2" mousedown 1
  sleep 0.1
  xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 ))
  sleep 0.05
  xdotool mousemove "$3" "$4"
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}

# The code editor's whole text, copied to the clipboard as a person would.
read_code_editor() {
  click_at 135 110
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null || true
}

# The colour of one screen pixel as "R,G,B".
pixel_at() {
  import -silent -window root -crop "1x1+$1+$2" -depth 8 rgb:- | od -An -tu1 | awk '{print $1","$2","$3}'
}

# Sends a close request and waits for the editor to end; fails unless it exits with 0.
close_editor() {
  "$SEND_CLOSE" "$WINDOW"
  local status=0
  wait "$EDITOR_PID" || status=$?
  EDITOR_PID=
  [ "$status" -eq 0 ] || fail "editor exited with $status"
  [ ! -s "$E2E_TMP/editor.out" ] || fail "editor printed: $(cat "$E2E_TMP/editor.out")"
}
