#!/usr/bin/env bash
# With no font configured (an empty font configuration) the editor prints nothing, also when
# the context menus of the code editor and the "Area ID" field open and a picture is loaded
# through the file dialog and the prompt.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"

start_display
convert -size 40x30 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null || fail "convert"
cat >"$E2E_TMP/fonts.conf" <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig></fontconfig>
XML
export FONTCONFIG_FILE="$E2E_TMP/fonts.conf"
start_editor
for field in "135 110" "170 245"; do
  person mousemove --sync $(screen_point $field) click 3
  sleep 0.5
  person key Escape
  sleep 0.2
done
load_picture grey.png
drag 310 20 330 30
close_editor
echo "1 passed, 0 failed"
