#!/usr/bin/env bash
# The editor natively on Wayland, in a Weston compositor, started as in a Wayland session
# without an X server: Qt draws the title bar, with a maximise box that the editor cannot take
# away. A click on it, Weston's own maximise and fullscreen shortcuts, then a load, a gesture
# and the close box: the window comes back to its size and place each time, the line is
# written, and the editor ends with exit code 0, having printed nothing; then once more with
# DISPLAY naming an X server that does not answer.
EDITOR_BIN=$1
SEND_CLOSE=$2
E2E_WM=weston
source "$(dirname "$0")/lib.sh"

start_display
convert -size 400x300 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null ||
  fail "convert"
# As in a Wayland session without an X server: no DISPLAY, and no platform chosen.
(cd "$E2E_TMP/work" && exec env -u DISPLAY -u QT_QPA_PLATFORM "$EDITOR_BIN") \
  >"$E2E_TMP/editor.out" 2>&1 &
EDITOR_PID=$!
locate_native_client
BACKGROUND=$(pixel_at 799 300)

# in_place: the 800 x 600 client area is where it was: the code editor's white inside begins
# at client (11, 11), and right of the frame's 3-pixel border the window has ended.
in_place() {
  [ "$(pixel_at 11 11)" = "255,255,255" ] && [ "$(pixel_at 10 11)" != "255,255,255" ] &&
    [ "$(pixel_at 804 300)" != "$BACKGROUND" ]
}

# still_there WHAT: after WHAT the editor runs and its window is back in place.
still_there() {
  sleep 0.5
  for _ in $(seq 50); do
    kill -0 "$EDITOR_PID" 2>/dev/null || editor_ends "$1" || true
    [ -n "$EDITOR_PID" ] || fail "the editor ended after $1"
    in_place && return
    sleep 0.1
  done
  fail "after $1 the window did not come back to its size and place"
}

# Qt's title bar is 30 pixels high over the client area; its maximise box is centred 37 pixels
# left of the client area's right edge, the close box 14.
click_at 763 -15
still_there "a click on the maximise box"
click_at 700 500
for keys in super+shift+m super+shift+f; do
  person key "$keys"
  still_there "Weston's $keys"
done

# poll_pixel X Y WHAT [!] COLOUR: waits up to 10 s until client pixel (X, Y) is (or, with !,
# is no longer) COLOUR; fails naming WHAT otherwise.
poll_pixel() {
  for _ in $(seq 100); do
    if [ "$4" = "!" ]; then
      [ "$(pixel_at "$1" "$2")" != "$5" ] && return
    else
      [ "$(pixel_at "$1" "$2")" = "$4" ] && return
    fi
    sleep 0.1
  done
  fail "$3"
}

# "Bild laden": the dialog opens over the window, in ../images with the focus in its file
# name box; then the prompt, and the picture at client (300, 10).
click_at 50 345
poll_pixel 450 300 "no file dialog" ! "$BACKGROUND"
sleep 0.5
person type --delay 20 grey.png
person key Return
sleep 1
person key Return
poll_pixel 310 20 "no picture" "100,110,120"
drag 310 30 340 70 # box: (10, 20) to (40, 60)
[ "$(pixel_at $((300 + 25)) $((10 + 40)))" = "$(brightened 100,110,120)" ] || fail "no brightened box"
# The copy reaches X through Weston's clipboard bridge, a moment later.
text=$(read_code_editor)
for _ in $(seq 10); do
  [ -z "$text" ] || break
  sleep 0.3
  text=$(xclip -o -selection clipboard 2>/dev/null || true)
done
[ "$text" = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)" ] ||
  fail "code editor holds: $text"

click_at 786 -15
editor_ends "a click on the close box"

# As in a Wayland session whose DISPLAY names an X server that does not answer: the editor
# opens on Wayland at once, without trying X11, and prints nothing.
(cd "$E2E_TMP/work" && exec env -u QT_QPA_PLATFORM DISPLAY="$(unused_display)" "$EDITOR_BIN") \
  >"$E2E_TMP/editor.out" 2>&1 &
EDITOR_PID=$!
locate_native_client
click_at 786 -15
editor_ends "a click on the close box, with DISPLAY naming no X server"
echo "1 passed, 0 failed"
