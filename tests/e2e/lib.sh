# Helpers for the end-to-end tests: an Xvfb display, the real editor in it, and a person's
# mouse and keyboard through xdotool. Source it with EDITOR_BIN and SEND_CLOSE set; with
# E2E_WM naming a window manager (openbox, icewm) the display runs that manager. With
# E2E_WM=weston the editor's X display is the Xwayland of a Weston compositor that runs in the
# Xvfb display (see start_weston).
set -euo pipefail

EDITOR_BIN=$(realpath "$EDITOR_BIN")
SEND_CLOSE=$(realpath "$SEND_CLOSE")
E2E_TMP=$(mktemp -d)
# Qt warns on stderr when the runtime directory is not set, as in a bare CI shell.
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$E2E_TMP/work" "$E2E_TMP/images"
E2E_WM=${E2E_WM:-}
# The display of the person's screen, mouse and keyboard: the editor's own unless it runs in a
# compositor (see start_weston).
SCREEN_DISPLAY=
XVFB_PID=
WM_PID=
WESTON_PID=
EDITOR_PID=
# Where the main window's client area lies on the screen (set by start_editor).
CLIENT_X=0
CLIENT_Y=0
CLIENT_SCALE=1  # screen pixels per client pixel, as QT_SCALE_FACTOR makes them (1.25 too)

# How far the picture control's tint moves red, green and blue, read from its source, and a
# colour "R,G,B" brightened by it.
TINT_STEP=$(sed -n 's/^inline constexpr int kTintStep = \([0-9]*\);$/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../../zonemap/internal/tint.h")
[ -n "$TINT_STEP" ] || { echo "FAIL: no tint step in zonemap/internal/tint.h" >&2; exit 1; }
brightened() {
  local r g b
  IFS=, read -r r g b <<<"$1"
  echo "$((r + TINT_STEP > 255 ? 255 : r + TINT_STEP)),$((g + TINT_STEP > 255 ? 255 : g + TINT_STEP)),$((b + TINT_STEP > 255 ? 255 : b + TINT_STEP))"
}

cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ -n "$WESTON_PID" ]; then
    kill "$WESTON_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
  fi
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

# Says what failed, with what the editor and the display server printed, so that a failure
# seen once in CI can be told apart: a program that ended, or a display that went away.
fail() {
  local name
  echo "FAIL: $*" >&2
  for name in editor xvfb; do
    [ -s "$E2E_TMP/$name.out" ] && sed "s/^/  $name: /" "$E2E_TMP/$name.out" >&2
  done
  if [ -n "$XVFB_PID" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then
    echo "  the display server has ended" >&2
  fi
  exit 1
}

# Starts Xvfb on a free display number and exports DISPLAY; then the window manager, if any.
# A display whose manager does not come up is thrown away and made again (three tries): the
# managers are not ours, and one start in many has been seen never to come up.
start_display() {
  local try
  if [ "$E2E_WM" = weston ]; then
    start_weston
    return
  fi
  for try in 1 2 3; do
    start_xvfb
    [ -z "$E2E_WM" ] && return
    start_window_manager && return
    echo "note: $E2E_WM did not start (try $try); its output and the server's:" >&2
    sed 's/^/  /' "$E2E_TMP/wm.out" "$E2E_TMP/xvfb.out" >&2
    kill "$WM_PID" "$XVFB_PID" 2>/dev/null || true
    wait "$WM_PID" "$XVFB_PID" 2>/dev/null || true
    WM_PID= XVFB_PID=
  done
  fail "$E2E_WM did not start"
}

# start_xvfb [WIDTHxHEIGHT]
# -noreset: an X server resets when its last client leaves and refuses connections meanwhile, so
# an editor started as the previous one (or an xdotool) left could find no display.
start_xvfb() {
  local fifo="$E2E_TMP/displayfd" number
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 3>"$fifo" >"$E2E_TMP/xvfb.out" 2>&1 &
  XVFB_PID=$!
  read -r -t 20 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$number"
  SCREEN_DISPLAY=$DISPLAY
}

# An X display name that no server answers at: a number with no socket.
unused_display() {
  local number
  for number in $(seq 700 799); do
    [ -e "/tmp/.X11-unix/X$number" ] || {
      echo ":$number"
      return
    }
  done
  fail "no unused display number"
}

# Starts Weston with Xwayland and its stock settings, and exports DISPLAY for its X server,
# which Weston starts at the first X client; its window manager frames and places X windows
# itself, away from the screen's corner. Weston runs as a window of an Xvfb display, which
# stands for the screen: the person's mouse and keyboard (xdotool) and what the person sees
# (screenshots) are there, SCREEN_DISPLAY, and reach the editor through Weston as a real
# mouse's would. (Weston's headless output has no input a test can drive, and synthetic
# pointer motion inside Xwayland ends that X server.)
start_weston() {
  command -v weston >/dev/null || fail "no weston"
  command -v Xwayland >/dev/null || fail "no Xwayland"
  # A strip of screen right of and below Weston's output, for the pointer to come from.
  start_xvfb 1300x1044
  SCREEN_DISPLAY=$DISPLAY
  # Xvfb has made the X socket folder, which Weston needs.
  rm -rf "$E2E_TMP/home"
  mkdir -p "$E2E_TMP/home"
  (export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" &&
    exec weston --backend=x11-backend.so --use-pixman --output-count=1 --width=1280 \
      --height=1024 --xwayland --socket=wayland-e2e --idle-time=0 --log="$E2E_TMP/weston.log") \
    </dev/null >"$E2E_TMP/wm.out" 2>&1 &
  WESTON_PID=$!
  local number= deadline=$((SECONDS + 20))
  while [ -z "$number" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$WESTON_PID" 2>/dev/null; do
    number=$(sed -n 's/.*xserver listening on display :\([0-9]*\).*/\1/p' "$E2E_TMP/weston.log" \
      2>/dev/null | head -n 1 || true)
    [ -n "$number" ] || sleep 0.1
  done
  [ -n "$number" ] || fail "weston did not start: $(cat "$E2E_TMP/wm.out" "$E2E_TMP/weston.log" 2>/dev/null)"
  export DISPLAY=":$number"
  # A Wayland session as a desktop has it: the editor must still choose X11.
  export WAYLAND_DISPLAY=wayland-e2e XDG_SESSION_TYPE=wayland
  # Xwayland comes up at the first connection, Weston's window manager right after it.
  local ready=
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && ready=1 && break
    sleep 0.1
  done
  # Weston follows the pointer once it has come in over its output's window (a pointer that
  # was there from the start is not seen, and a click would land at Weston's start point).
  person mousemove 1290 1034
  sleep 0.2
  person mousemove 640 1000
  sleep 0.2
  [ -n "$ready" ] && return
  fail "Xwayland did not start: $(cat "$E2E_TMP/wm.out" "$E2E_TMP/weston.log" 2>/dev/null)"
}

# Sets CLIENT_X and CLIENT_Y from the screen (Weston) with FINDER, a command that prints
# "X Y", once it finds the same place twice: the window shows whole and still.
locate_with() {
  local place= last=
  # The pointer to the output's corner, where it covers none of the window.
  person mousemove 1275 1019
  sleep 0.1
  for _ in $(seq 50); do
    place=$("$1") || place=
    [ -n "$place" ] && [ "$place" = "$last" ] && break
    last=$place
    sleep 0.2
  done
  [ -n "$place" ] || fail "the window is not on the screen"
  read -r CLIENT_X CLIENT_Y <<<"$place"
}

locate_client() {
  locate_with find_client_on_screen
}

# A native Wayland window cannot be asked of X: see find_native_client_on_screen.
locate_native_client() {
  locate_with find_native_client_on_screen
}

# Drags the main window by its title bar by DX DY on the screen (Weston), as a person moves a
# window, and finds its client area again.
move_window() {
  local x=$((CLIENT_X + 400)) y=$((CLIENT_Y - 12)) old_x=$CLIENT_X old_y=$CLIENT_Y
  person mousemove --sync $x $y mousedown 1
  sleep 0.2
  person mousemove $((x + $1 / 2)) $((y + $2 / 2))
  sleep 0.1
  person mousemove $((x + $1)) $((y + $2))
  sleep 0.2
  person mouseup 1
  sleep 0.3
  locate_client
  [ "$CLIENT_X $CLIENT_Y" = "$((old_x + $1)) $((old_y + $2))" ] ||
    fail "the window went from ($old_x, $old_y) to ($CLIENT_X, $CLIENT_Y), not by ($1, $2)"
}

# Where the client area of the main window lies on the screen, found the way a person finds
# it, by looking: "X Y" of the top-left corner of the first 10 rows of 800 pixels in the
# window's background colour, read at client (799, 0) through X (Weston's frame draws no
# such rows).
find_client_on_screen() {
  local background
  background=$(import -silent -window "$WINDOW" -crop 1x1+799+0 -depth 8 rgb:- | od -An -tu1 |
    awk '{print $1, $2, $3}')
  DISPLAY=$SCREEN_DISPLAY import -silent -window root -depth 8 "rgb:$E2E_TMP/screen.rgb"
  read -r width height < <(xdpyinfo -display "$SCREEN_DISPLAY" |
    awk '/dimensions:/ {split($2, size, "x"); print size[1], size[2]}')
  python3 - "$E2E_TMP/screen.rgb" "$width" "$height" $background <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
width, height = int(sys.argv[2]), int(sys.argv[3])
row = bytes(map(int, sys.argv[4:7])) * 800
for y in range(height - 10):
    line = data[y * width * 3:(y + 1) * width * 3]
    x = line.find(row)
    while x >= 0:
        start = (y * width + x // 3) * 3
        if x % 3 == 0 and all(data[start + dy * width * 3:start + dy * width * 3 + 2400] == row
                              for dy in range(10)):
            print(x // 3, y)
            sys.exit(0)
        x = line.find(row, x + 1)
sys.exit(1)
PYTHON
}

# Where the client area of a native Wayland window lies on the screen: the code editor's white
# inside begins at client (11, 11), inside its one-pixel frame, and no other 200 white pixels
# in a row stand on Weston's screen.
find_native_client_on_screen() {
  DISPLAY=$SCREEN_DISPLAY import -silent -window root -depth 8 "rgb:$E2E_TMP/screen.rgb"
  python3 - "$E2E_TMP/screen.rgb" 1300 <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
width = int(sys.argv[2])
row = b"\xff" * 3 * 200
y, x = 0, data.find(row)
while x >= 0:
    y, column = divmod(x // 3, width)
    if x % 3 == 0 and data[x - width * 3:x - width * 3 + 3] != b"\xff\xff\xff":
        print(column - 11, y - 11)
        sys.exit(0)
    x = data.find(row, x + 3)
sys.exit(1)
PYTHON
}

# Starts $E2E_WM with its stock settings (an empty home folder); succeeds once it manages the
# screen, fails when it exits or has not within 10 s.
start_window_manager() {
  command -v "$E2E_WM" >/dev/null || fail "no window manager '$E2E_WM'"
  rm -rf "$E2E_TMP/home"
  mkdir -p "$E2E_TMP/home"
  (export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" &&
    exec "$E2E_WM") >"$E2E_TMP/wm.out" 2>&1 &
  WM_PID=$!
  local deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$WM_PID" 2>/dev/null; do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
  return 1
}

# Starts the editor with its current directory at $E2E_TMP/work, so that the file dialog
# opens in $E2E_TMP/images; waits for its window and sets WINDOW.
start_editor() {
  (cd "$E2E_TMP/work" && exec "$EDITOR_BIN") >"$E2E_TMP/editor.out" 2>&1 &
  EDITOR_PID=$!
  WINDOW=$(wait_window "Zonemap Editor")
  [ -z "$E2E_WM" ] || wait_framed "$WINDOW"
  if [ "$E2E_WM" = weston ]; then
    locate_client
  else
    read -r CLIENT_X CLIENT_Y _ < <(client_geometry "$WINDOW")
  fi
}

# Waits until the window manager has put a frame around this window (Weston's sets no frame
# extents: there the window has been put into a frame window).
wait_framed() {
  local root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  for _ in $(seq 100); do
    if [ "$E2E_WM" = weston ]; then
      [ $(($(xwininfo -id "$1" -tree | awk '/Parent window id:/ {print $4}'))) -ne $((root)) ] &&
        return
    else
      xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && return
    fi
    sleep 0.1
  done
  fail "window $1 got no frame"
}

# "X Y WIDTH HEIGHT" of a window's client area on the screen.
client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}

# "X Y WIDTH HEIGHT" of a window's outer frame: the ancestor that is a child of the root
# window (the window itself when no window manager framed it).
outer_geometry() {
  local id=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while parent=$(xwininfo -id "$id" -tree | awk '/Parent window id:/ {print $4}') &&
    [ -n "$parent" ] && [ $((parent)) -ne $((root)) ]; do
    id=$parent
  done
  client_geometry "$id"
}

# Waits for a window with this title to appear and prints its id. Under a window manager it
# also waits for the manager to give the window the keyboard focus, so that typing reaches it.
wait_window() {
  local id
  # Generous: a first start on a busy machine can take seconds.
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window '$1'"
  if [ -n "$E2E_WM" ]; then
    for _ in $(seq 100); do
      [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && break
      sleep 0.1
    done
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] || fail "window '$1' got no focus"
  fi
  echo "$id"
}

# Waits until no window with this title is visible.
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' stayed open"
}

# The person's mouse and keyboard: xdotool on the screen's display.
person() {
  DISPLAY=$SCREEN_DISPLAY xdotool "$@"
}

# The screen pixel of client pixel (X, Y) of the main window: the one under the client pixel's
# centre, under a scale factor of 2 the one on its right and bottom half.
screen_point() {
  awk -v x="$1" -v y="$2" -v s="$CLIENT_SCALE" -v cx="$CLIENT_X" -v cy="$CLIENT_Y" '
    function floor(v) { return v < int(v) ? int(v) - 1 : int(v) }
    BEGIN { print cx + floor((x + 0.5) * s), cy + floor((y + 0.5) * s) }'
}

# Mouse actions at client coordinates of the main window.
click_at() {
  person mousemove --sync $(screen_point "$1" "$2") click 1
  sleep 0.2
}
# (--sync waits for the pointer to move, so it is only used where it surely does.)
drag() {
  hold_drag "$@"
  person mouseup 1
  sleep 0.3
}

# Presses at one client point and moves to another, leaving the button down: the outline of
# a gesture in progress shows then.
hold_drag() {
  person mousemove --sync $(screen_point "$1" "$2") mousedown 1
  sleep 0.1
  person mousemove $(screen_point $((($1 + $3) / 2)) $((($2 + $4) / 2)))
  sleep 0.05
  person mousemove $(screen_point "$3" "$4")
  sleep 0.3
}

# load_picture FILE [GADGET]: "Bild laden": types FILE into the dialog, which opens in
# ../images, and accepts the prompt's "#AreaGadget", or types GADGET over it.
load_picture() {
  click_at 50 345
  wait_window "Bild laden" >/dev/null
  sleep 0.5
  person type --delay 20 "$1"
  person key Return
  wait_gone "Bild laden"
  wait_window "GadgetID" >/dev/null
  sleep 0.3
  if [ -n "${2:-}" ]; then
    person key ctrl+a
    person type --delay 20 "$2"
  fi
  person key Return
  wait_gone "GadgetID"
  sleep 0.5
}

# The code editor's whole text, copied to the clipboard as a person would.
read_code_editor() {
  click_at 135 110
  person key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null || true
}

# The colour of one pixel at client coordinates of the main window as "R,G,B".
pixel_at() {
  local x y
  read -r x y <<<"$(screen_point "$1" "$2")"
  DISPLAY=$SCREEN_DISPLAY import -silent -window root -crop "1x1+$x+$y" -depth 8 rgb:- |
    od -An -tu1 | awk '{print $1","$2","$3}'
}

# Sends a close request and waits for the editor to end; fails unless it exits with 0.
close_editor() {
  "$SEND_CLOSE" "$WINDOW"
  editor_ends "a close request"
}

# Waits for the editor to end after WHAT; fails unless it ends within 10 s with exit code 0,
# having printed nothing.
editor_ends() {
  for _ in $(seq 100); do
    kill -0 "$EDITOR_PID" 2>/dev/null || break
    sleep 0.1
  done
  ! kill -0 "$EDITOR_PID" 2>/dev/null || fail "editor still runs after $1"
  local status=0
  wait "$EDITOR_PID" || status=$?
  EDITOR_PID=
  [ "$status" -eq 0 ] || fail "editor exited with $status after $1"
  [ ! -s "$E2E_TMP/editor.out" ] || fail "editor printed: $(cat "$E2E_TMP/editor.out")"
}
