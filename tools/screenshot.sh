#!/usr/bin/env bash
# Makes docs/screenshot.png, the README's picture of the editor: the real program in an Xvfb
# display with a photo-like picture, four areas and one of them being moved. Run it again
# after a change of the look:  tools/screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$PWD/docs/screenshot.png
EDITOR_BIN=$build/app/zonemap-editor
SEND_CLOSE=$build/tests/e2e/send-close
source tests/e2e/lib.sh

start_display
# Sky, sun, hills and a house, softened by a little noise.
convert -size 480x330 gradient:'#6fa8dc'-'#d9ecf7' \( -size 480x230 gradient:'#6a9a3a'-'#2f5a1e' \) \
  -append -fill '#f6d55c' -draw 'circle 380,90 380,130' \
  -fill '#c0504d' -draw 'rectangle 60,260 200,380' -fill '#7f3f2a' -draw 'polygon 45,260 130,190 215,260' \
  -fill '#f2f2f2' -draw 'rectangle 90,290 130,330' -seed 11 -attenuate 0.4 +noise Gaussian \
  -blur 0x0.6 "$E2E_TMP/images/landschaft.png"
start_editor
load_picture landschaft.png

drag 350 260 510 400                    # the house
click_at 100 235                        # "Kreis"
drag 680 100 700 130                    # the sun
click_at 40 235                         # "Box"
drag 395 290 435 330                    # its window
click_at 100 235                        # "Kreis"
drag 620 470 670 510                    # a circle on the meadow
click_at 135 110                        # the code editor, shown from the start of its lines
xdotool key ctrl+Home
click_at 80 274                         # "Bewegen"
# The house being moved: its outline, numbers and loupe show while the button is held, and
# its line is marked in the code editor.
hold_drag 480 375 540 395
mkdir -p docs
import -silent -window root -crop "800x600+$CLIENT_X+$CLIENT_Y" +repage "$out"
xdotool mouseup 1
sleep 0.3
close_editor
echo "wrote $out"
