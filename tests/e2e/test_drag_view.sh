#!/usr/bin/env bash
# What a drag shows before the release, on the real program: a box dragged over a picture of
# single-pixel detail, looked at on a screenshot while the button is held (the loupe's
# magnified blocks, its frame, the outline in it, the label's plate and text), and again after
# the release, when all of it is gone.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

# "R,G,B" of one pixel of a picture file.
file_pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 rgb:- | od -An -tu1 | awk '{print $1","$2","$3}'
}

start_display
# A 400 x 300 checkerboard of single pixels, black where x + y is even, with one red and one
# blue pixel near where the drag ends.
picture=$E2E_TMP/images/pixels.png
convert -size 400x300 pattern:gray50 -type TrueColor -fill red -draw 'point 203,152' \
  -fill blue -draw 'point 195,146' "$picture" 2>/dev/null || fail "convert"
start_editor
load_picture pixels.png

# A box from (150, 100) to (200, 150) in picture coordinates, the button held at its end. The
# cursor is right of and below the picture's middle, so the loupe sits in the top-left corner:
# its frame 4 pixels in, its 31 x 31 blocks of 4 x 4 from (5, 5), block (i, j) showing the
# picture pixel (185 + i, 135 + j), the cursor's pixel (200, 150) as block (15, 15).
hold_drag 450 110 500 160
held=$E2E_TMP/held.png
import -silent -window root -crop "800x600+$CLIENT_X+$CLIENT_Y" +repage "$held"
xdotool mouseup 1
sleep 0.3
after=$E2E_TMP/after.png
import -silent -window root -crop "800x600+$CLIENT_X+$CLIENT_Y" +repage "$after"
[ -n "${E2E_KEEP:-}" ] && cp "$held" "$after" "$E2E_KEEP"/

# Picture coordinates to client coordinates; a loupe block's pixel to client coordinates.
shown() { file_pixel "$1" $((300 + $2)) $((10 + $3)); }
block() { file_pixel "$1" $((300 + 5 + 4 * ($2 - 185) + $4)) $((10 + 5 + 4 * ($3 - 135) + $5)); }

# The loupe's blocks: each corner pixel of a block is the picture pixel it stands for.
for point in "190 140" "191 140" "190 141" "203 152" "195 146" "186 136" "214 164" "187 160"; do
  set -- $point
  want=$(file_pixel "$picture" "$1" "$2")
  for corner in "0 0" "3 0" "0 3" "3 3"; do
    got=$(block "$held" "$1" "$2" $corner)
    [ "$got" = "$want" ] || fail "loupe block for ($1, $2) at ($corner) shows $got, not $want"
  done
done
# Its frame, and the outline's dark line in it: the box's bottom edge, row 150.
[ "$(shown "$held" 4 60)" = "0,0,0" ] || fail "no frame on the loupe's left side"
[ "$(shown "$held" 129 60)" = "0,0,0" ] || fail "no frame on the loupe's right side"
[ "$(block "$held" 190 150 1 1)" = "0,0,0" ] || fail "no outline in the loupe"
[ "$(block "$held" 190 151 1 1)" = "255,255,255" ] || fail "no light line in the loupe"
# The label, above and right of the cursor: a light plate (a black pixel under it shows
# light) with dark text on it, within 150 pixels.
plate=$(shown "$held" 215 135)
case $plate in 0,0,0 | 255,255,255) fail "no plate above right of the cursor: $plate" ;; esac
dark=$(convert "$held" -crop "150x12+$((300 + 214))+$((10 + 120))" -depth 8 rgb:- |
  od -An -tu1 -v -w3 | awk '$1 < 100 && $2 < 100 { n++ } END { print n + 0 }')
[ "$dark" -gt 0 ] || fail "no text on the label"

# After the release the picture shows again where the loupe and the label were, and the box
# (columns and rows 151 to 199) is brightened.
for point in "4 60" "60 60" "129 129" "215 135" "250 130"; do
  set -- $point
  want=$(file_pixel "$picture" "$1" "$2")
  [ "$(shown "$after" "$1" "$2")" = "$want" ] || fail "($1, $2) still differs after the release"
done
[ "$(shown "$after" 160 120)" = "$(brightened 0,0,0)" ] || fail "the box was not made: $(shown "$after" 160 120)"

text=$(read_code_editor)
[ "$text" = "ZonemapGadget_AddArea(#AreaGadget,#AreaID,150,100,50,50)" ] ||
  fail "code editor holds: $text"
close_editor
echo "1 passed, 0 failed"
