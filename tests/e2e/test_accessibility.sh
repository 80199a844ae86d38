#!/usr/bin/env bash
# What a screen reader hears: the editor's window read through AT-SPI (a D-Bus session and the
# accessibility bus of its own), after a picture was loaded and one box drawn. The option
# buttons are radio buttons, the "Area ID" field is named by its label, the code editor and the
# picture have German names, and the picture's description says what it shows.
EDITOR_BIN=$1
SEND_CLOSE=$2
source "$(dirname "$0")/lib.sh"
PYTHON=/usr/bin/python3 # Debian's, which has pyatspi
"$PYTHON" -c "import pyatspi" 2>/dev/null || fail "no python3-pyatspi"

{
  read -r DBUS_SESSION_BUS_ADDRESS
  read -r DBUS_PID
} < <(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no D-Bus session"
export DBUS_SESSION_BUS_ADDRESS
trap 'kill "$DBUS_PID" 2>/dev/null || true; cleanup' EXIT

start_xvfb 1100x800
# The accessibility bus and its registry come up at the first question; Qt looks for them
# when it starts. Qt speaks to them when a screen reader is on, or always with this:
"$PYTHON" -c "import pyatspi; pyatspi.Registry.getDesktop(0).childCount" ||
  fail "no accessibility bus"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
convert -size 40x30 xc:'rgb(100,110,120)' "$E2E_TMP/images/grey.png" 2>/dev/null || fail "convert"
start_editor
load_picture grey.png
drag 310 20 330 30

"$PYTHON" - <<'PYTHON' || fail "the window as assistive technology reads it"
import sys, time
import pyatspi

def window():
    for _ in range(50):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "zonemap-editor" and app.childCount:
                return app.getChildAtIndex(0)
        time.sleep(0.1)
    sys.exit("the editor is not on the accessibility bus")

def describe(node):
    checked = node.getState().contains(pyatspi.STATE_CHECKED)
    labels = [target.name for relation in node.getRelationSet()
              if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for target in (relation.getTarget(i) for i in range(relation.getNTargets()))]
    return (node.getRoleName(), node.name, node.description, checked, labels)

expected = [
    ("text", "Codezeilen", "", False, []),
    ("radio button", "Box", "", True, []),
    ("radio button", "Kreis", "", False, []),
    ("label", "Area ID", "", False, []),
    ("text", "Area ID", "", False, ["Area ID"]),
    ("push button", "Bild laden", "", False, []),
    ("radio button", "Erstellen", "", True, []),
    ("radio button", "Bewegen", "", False, []),
    ("radio button", "Löschen", "", False, []),
    ("image", "Bild", "grey.png, 40 × 30 Pixel, 1 Bereich", False, []),
]
seen = [describe(child) for child in window()]
if seen != expected:
    for line in seen:
        print("  read:", line)
    sys.exit(1)
PYTHON
close_editor
echo "1 passed, 0 failed"
