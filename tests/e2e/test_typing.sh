#!/usr/bin/env bash
# A person edits the code text: with a German keyboard, an accent typed with a dead key at the
# end of an area's line, a word dragged with the mouse from one line to another, a ";" typed
# after a line, and a line deleted and brought back with Ctrl+Z. Each move afterwards rewrites
# what the program wrote for its own area and keeps the person's text around it. The caret in
# an area's line outlines that area on the picture.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

start_display
DISPLAY=$SCREEN_DISPLAY setxkbmap de || fail "setxkbmap de"
convert -size 400x300 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null ||
  fail "convert"
start_editor
load_picture grey.png

drag 310 30 340 70                      # box 1: (10, 20) to (40, 60)
drag 310 130 340 170                    # box 2: (10, 120) to (40, 160)
drag 310 230 340 270                    # box 3: (10, 220) to (40, 260)

# "^" then "e" at the end of box 1's line: the compose table makes "ê" of them.
click_at 100 18
person key End dead_circumflex e
sleep 0.3
expected='ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)ê
ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,120,30,40)
ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,220,30,40)'
text=$(read_code_editor)
[ "$text" = "$expected" ] || fail "after the dead key the code editor holds:
$text"

# The first word of box 2's line, selected by a double click, dragged to the start of box 3's.
# Lines of the code editor stand 11 pixels apart, the first at 20; Ctrl+Home scrolls the text
# back to its start.
person key ctrl+Home
sleep 0.2
person mousemove --sync $((CLIENT_X + 40)) $((CLIENT_Y + 31)) click --repeat 2 1
sleep 1 # a press within the double-click time would be a third click, selecting the line
person mousedown 1
sleep 0.2
for step in 1 2 3 4 5 6; do
  person mousemove $((CLIENT_X + 40 - 5 * step)) $((CLIENT_Y + 31 + 2 * step))
  sleep 0.05
done
person mousemove $((CLIENT_X + 13)) $((CLIENT_Y + 42))
sleep 0.3
person mouseup 1
sleep 0.5
expected='ZonemapGadget_AddArea(#AreaGadget,#AreaID,10,20,30,40)ê
(#AreaGadget,#AreaID,10,120,30,40)
ZonemapGadget_AddAreaZonemapGadget_AddArea(#AreaGadget,#AreaID,10,220,30,40)'
text=$(read_code_editor)
[ "$text" = "$expected" ] || fail "after the drag and drop the code editor holds:
$text"

click_at 105 275                        # "Bewegen"
drag 320 40 321 41                      # box 1 by (1, 1)
drag 320 140 322 142                    # box 2 by (2, 2)
drag 320 240 323 243                    # box 3 by (3, 3)
expected='ZonemapGadget_AddArea(#AreaGadget,#AreaID,11,21,30,40)ê
ZonemapGadget_AddArea(#AreaGadget,#AreaID,12,122,30,40)
ZonemapGadget_AddAreaZonemapGadget_AddArea(#AreaGadget,#AreaID,13,223,30,40)'
text=$(read_code_editor)
[ "$text" = "$expected" ] || fail "after the moves the code editor holds:
$text"

# ";" at the end of box 2's line (Shift+comma on the German layout), then box 2 moved.
click_at 100 18
person key ctrl+Home Down End shift+comma
sleep 0.2
drag 322 142 323 143                    # box 2 by (1, 1)
# Box 1's line selected and deleted, brought back with Ctrl+Z, then box 1 moved.
click_at 100 18
person key ctrl+Home shift+Down Delete
sleep 0.2
person key ctrl+z
sleep 0.2
drag 321 41 322 42                      # box 1 by (1, 1)
expected='ZonemapGadget_AddArea(#AreaGadget,#AreaID,12,22,30,40)ê
ZonemapGadget_AddArea(#AreaGadget,#AreaID,13,123,30,40);
ZonemapGadget_AddAreaZonemapGadget_AddArea(#AreaGadget,#AreaID,13,223,30,40)'
text=$(read_code_editor)
[ "$text" = "$expected" ] || fail "after the semicolon, the undo and the moves the code editor holds:
$text"

# The caret put into box 2's line: box 2 is outlined in blue on the picture, the others not.
# The left side of each box, 30 pixels down: boxes 1, 2 and 3 stand at (12, 22), (13, 123)
# and (13, 223).
click_at 100 31
sleep 0.5
blue() { [[ $1 =~ ^([0-9]+),([0-9]+),([0-9]+)$ ]] && ((BASH_REMATCH[1] < 60 && BASH_REMATCH[3] > 180)); }
colour=$(pixel_at 313 163)
blue "$colour" || fail "box 2, whose line holds the caret, is not outlined: $colour"
for point in "312 62" "313 263"; do
  colour=$(pixel_at $point)
  blue "$colour" && fail "another box is outlined too, at client $point: $colour"
done

close_editor
echo "1 passed, 0 failed"
