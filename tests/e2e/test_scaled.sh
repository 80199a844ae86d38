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

# Every client pixel taken on its right and bottom half.
CLIENT_SCALE=2

load_picture grey.png
# Picture (10, 20) to (40, 60): client (310, 30) to (340, 70).
drag 310 30 340 70

text=$(read_code_editor)
[ "$text" = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)" ] ||
  fail "code editor holds: $text"
close_editor
echo "1 passed, 0 failed"
