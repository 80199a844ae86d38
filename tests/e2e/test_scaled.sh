#!/usr/bin/env bash
# The editor at twice the size (QT_SCALE_FACTOR=2): each picture pixel covers 2 x 2 screen
# pixels, and a press or release on any of them means that picture pixel, also on its right
# and bottom halves. A drag between such halves writes the exact line.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

# Room for the window of 1600 x 1200 screen pixels.
start_xvfb 1700x1300
convert -size 400x300 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null ||
  fail "convert"
export QT_SCALE_FACTOR=2
start_editor
[ "$(client_geometry "$WINDOW")" = "0 0 1600 1200" ] ||
  fail "client area $(client_geometry "$WINDOW") at twice the size"

# The screen pixel of client pixel (X, Y), on its right and bottom half.
half() { echo $((CLIENT_X + 2 * $1 + 1)) $((CLIENT_Y + 2 * $2 + 1)); }

# "Bild laden" at client (50, 345).
person mousemove --sync $(half 50 345) click 1
wait_window "Bild laden" >/dev/null
sleep 0.5
person type --delay 20 grey.png
person key Return
wait_gone "Bild laden"
wait_window "GadgetID" >/dev/null
sleep 0.3
person key Return
wait_gone "GadgetID"
sleep 0.5

# Picture (10, 20) to (40, 60): client (310, 30) to (340, 70).
person mousemove --sync $(half 310 30) mousedown 1
sleep 0.1
person mousemove $(half 325 50)
sleep 0.05
person mousemove $(half 340 70)
sleep 0.3
person mouseup 1
sleep 0.3

text=$(read_code_editor)
[ "$text" = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)" ] ||
  fail "code editor holds: $text"
close_editor
echo "1 passed, 0 failed"
