#!/usr/bin/env bash
# The editor at 125 % (QT_SCALE_FACTOR=1.25), where the picture's place (300, 10) falls on half
# a device pixel: a click on a screen pixel of the picture writes the picture pixel that the
# screen shows there, whichever of the five screen pixels that four picture pixels share it is,
# at the picture's corner, inside it and at its far edges. The picture's colours say where each
# of its pixels is: red x, green y.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

start_xvfb 1100x800
python3 - "$E2E_TMP/images/coded.ppm" <<'PYTHON' || fail "picture"
import sys
width, height = 200, 150
pixels = bytearray(b"P6 %d %d 255\n" % (width, height))
for y in range(height):
    for x in range(width):
        pixels += bytes((x, y, 77))
open(sys.argv[1], "wb").write(pixels)
PYTHON
convert "$E2E_TMP/images/coded.ppm" "$E2E_TMP/images/coded.png" 2>/dev/null || fail "convert"
export QT_SCALE_FACTOR=1.25
start_editor
CLIENT_SCALE=1.25
load_picture coded.png
DISPLAY=$SCREEN_DISPLAY import -silent -window root -depth 8 "rgb:$E2E_TMP/screen.rgb"

# Screen pixels from the picture's first, at client (300, 10) times 1.25 rounded up: (375, 13);
# each residue of 5 along both axes, and the last screen pixel of the picture (624, 199).
points=$(for offset in "0 0" "1 1" "2 2" "3 3" "4 4" "6 8" "13 17" "29 44" "52 91" "249 186"; do
  read -r dx dy <<<"$offset"
  echo $((CLIENT_X + 375 + dx)) $((CLIENT_Y + 13 + dy))
done)
while read -r x y; do
  person mousemove --sync "$x" "$y" click 1
  sleep 0.2
done <<<"$points"

text=$(read_code_editor)
python3 - "$E2E_TMP/screen.rgb" 1100 "$text" "$points" <<'PYTHON' || fail "positions"
import sys
screen, width = open(sys.argv[1], "rb").read(), int(sys.argv[2])
lines, points = sys.argv[3].splitlines(), sys.argv[4].splitlines()
if len(lines) != len(points):
    sys.exit("%d lines for %d clicks: %s" % (len(lines), len(points), sys.argv[3]))
wrong = 0
for line, point in zip(lines, points):
    x, y = map(int, point.split())
    red, green, blue = screen[(y * width + x) * 3:(y * width + x) * 3 + 3]
    written = line[line.index("(") + 1:-1].split(",")[2:4]
    if blue != 77 or written != [str(red), str(green)]:
        print("screen (%d, %d) shows %d, %d, %d; the line: %s" % (x, y, red, green, blue, line))
        wrong += 1
sys.exit(1 if wrong else 0)
PYTHON
close_editor
echo "1 passed, 0 failed"
