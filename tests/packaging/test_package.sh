#!/usr/bin/env bash
# Builds the Debian packages from BUILD_DIR with CPack into a temporary folder and checks them:
# their files and fields (dpkg-deb), lintian without errors, the manual page, the desktop entry
# and AppStream metadata, and the editor unpacked from its package into a temporary root,
# started under Xvfb until its window shows and closed again with exit code 0. The example
# program is built against the picture control unpacked from the development package with
# CMake, started and closed the same way. `cmake --install` with the build's own prefix goes
# into a DESTDIR and must give the same files, and a program built from them with pkg-config
# links. Nothing is installed into the machine's own folders.
# Usage: test_package.sh BUILD_DIR SEND_CLOSE EXAMPLE_DIR
set -euo pipefail

BUILD=$(realpath "$1")
SEND_CLOSE=$(realpath "$2")
EXAMPLE=$(realpath "$3")
TMP=$(mktemp -d)
XVFB_PID=
EDITOR_PID=
cleanup() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# run LOG COMMAND...: runs a command with its output in LOG, shown only when it fails.
run() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 && return 0
  cat "$log" >&2
  return 1
}

# Every file of the editor's package, relative to the prefix: the editor, its manual page and
# desktop files, nothing of the tests, benchmarks, fuzzers or tools.
EDITOR_FILES="bin/zonemap-editor
share/man/man1/zonemap-editor.1.gz
share/applications/org.example.ZonemapEditor.desktop
share/metainfo/org.example.ZonemapEditor.metainfo.xml
share/icons/hicolor/scalable/apps/zonemap-editor.svg
share/icons/hicolor/16x16/apps/zonemap-editor.png
share/icons/hicolor/22x22/apps/zonemap-editor.png
share/icons/hicolor/24x24/apps/zonemap-editor.png
share/icons/hicolor/32x32/apps/zonemap-editor.png
share/icons/hicolor/48x48/apps/zonemap-editor.png
share/icons/hicolor/64x64/apps/zonemap-editor.png
share/icons/hicolor/128x128/apps/zonemap-editor.png
share/icons/hicolor/256x256/apps/zonemap-editor.png
share/doc/zonemap-editor/copyright
share/doc/zonemap-editor/changelog.gz"
# Every file of the development package: the public headers alone, the static library, the
# CMake package and the pkg-config file.
MULTIARCH=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
BUILD_TYPE=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$BUILD/CMakeCache.txt" | tr A-Z a-z)
BUILD_TYPE=${BUILD_TYPE:-noconfig}
DEV_FILES="include/zonemap-control/zonemap/zonemap.h
include/zonemap-control/zonemap/pasted_lines.h
include/zonemap-control/gui/program.h
include/zonemap-control/imaging/program.h
lib/$MULTIARCH/libzonemap-control.a
lib/$MULTIARCH/cmake/ZonemapControl/ZonemapControlConfig.cmake
lib/$MULTIARCH/cmake/ZonemapControl/ZonemapControlConfigVersion.cmake
lib/$MULTIARCH/cmake/ZonemapControl/ZonemapControlTargets.cmake
lib/$MULTIARCH/cmake/ZonemapControl/ZonemapControlTargets-$BUILD_TYPE.cmake
lib/$MULTIARCH/pkgconfig/zonemap-control.pc
share/doc/libzonemap-control-dev/copyright
share/doc/libzonemap-control-dev/changelog.gz"
EXPECTED_FILES="$EDITOR_FILES
$DEV_FILES"

# The packages the editor needs at run time: the libraries it links (found by shlibdeps, so
# each carries a version) and what it loads: Qt's X11 platform plugin, the font, Qt's German
# translations.
LINKED="libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo libpng16-16
  libtiff6 libopenjp2-7"
LOADED="qt6-qpa-plugins fonts-liberation2 qt6-translations-l10n"

# same_files ROOT PREFIX: the regular files under ROOT are exactly EXPECTED_FILES in PREFIX.
same_files() {
  local root=$1 prefix=$2
  diff <(sed "s|^|$prefix/|" <<<"$EXPECTED_FILES" | sort) \
    <(cd "$root" && find . -type f -printf '/%P\n' | sort) >&2
}

# check_manpage ROOT PREFIX: the tree's manual page renders without a warning from man or
# groff (the way lintian renders it) and names the program.
check_manpage() {
  local page=$1$2/share/man/man1/zonemap-editor.1.gz
  [ -f "$page" ] || { fail "no manual page in $1"; return; }
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >"$TMP/man.out" 2>"$TMP/man.err" ||
    fail "man -l $page failed"
  [ ! -s "$TMP/man.err" ] || fail "man -l $page warns: $(cat "$TMP/man.err")"
  LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "$page has no NAME"
}

# check_metadata ROOT PREFIX: the desktop entry and metadata of an installed tree are valid,
# and the entry names a program and an icon that the tree holds, each PNG at its folder's size.
check_metadata() {
  local root=$1 share=$1$2/share desktop
  desktop=$share/applications/org.example.ZonemapEditor.desktop
  run "$TMP/desktop.log" desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  run "$TMP/appstream.log" appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml ||
    fail "appstreamcli validate in $root"
  run "$TMP/appstream-tree.log" appstreamcli validate-tree --no-net "$root" ||
    fail "appstreamcli validate-tree $root"
  [ -x "$root$2/bin/$(sed -n 's/^Exec=//p' "$desktop")" ] || fail "Exec names no installed program"
  local icon png size
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon '$icon'"
  for png in "$share"/icons/hicolor/*x*/apps/"$icon".png; do
    [ -f "$png" ] || continue
    size=$(basename "$(dirname "$(dirname "$png")")")
    file -b "$png" | grep -q "^PNG image data, ${size%x*} x ${size#*x}," ||
      fail "$png is not $size: $(file -b "$png")"
  done
}

# --- The package ---------------------------------------------------------------------------
run "$TMP/cpack.log" cpack --config "$BUILD/CPackConfig.cmake" -B "$TMP/out" || {
  fail "cpack"
  exit 1
}
DEB=$(echo "$TMP"/out/zonemap-editor_*.deb)
[ -f "$DEB" ] || { fail "no package in $TMP/out"; exit 1; }

# package_files DEB FILES: the package holds exactly FILES under /usr.
package_files() {
  diff <(sed 's|^|./usr/|' <<<"$2" | sort) \
    <(dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sort) >&2 ||
    fail "files of $(basename "$1")"
}
package_files "$DEB" "$EDITOR_FILES"

field() { dpkg-deb -f "$DEB" "$1"; }
depends=", $(field Depends),"
for pkg in $LINKED; do
  grep -q ", $pkg (>= [^)]*)," <<<"$depends" || fail "Depends lacks '$pkg (>= version)': $depends"
done
for pkg in $LOADED; do
  grep -q ", $pkg[ ,]" <<<"$depends" || fail "Depends lacks $pkg: $depends"
done
! grep -q -- '-dev[ ,]' <<<"$depends" || fail "Depends names a development package: $depends"
[ "$(field Package)" = zonemap-editor ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
# A summary line and a long description of its own.
[ "$(field Description | sed -n '2,$p' | grep -c '^ [^.]')" -ge 2 ] ||
  fail "Description: $(field Description)"

# One version everywhere: the package, its change log and its AppStream release.
version=$(field Version)
[[ $version =~ ^[0-9]+(\.[0-9]+)+$ ]] || fail "Version: $version"

# The development package: what a program needs to build against the static library.
DEV_DEB=$(echo "$TMP"/out/libzonemap-control-dev_*.deb)
[ -f "$DEV_DEB" ] || { fail "no development package in $TMP/out"; exit 1; }
package_files "$DEV_DEB" "$DEV_FILES"
dev_field() { dpkg-deb -f "$DEV_DEB" "$1"; }
[ "$(dev_field Package)" = libzonemap-control-dev ] || fail "Package: $(dev_field Package)"
[ "$(dev_field Section)" = libdevel ] || fail "Section: $(dev_field Section)"
[ "$(dev_field Architecture)" = "$(dpkg --print-architecture)" ] || fail "dev Architecture"
[ "$(dev_field Version)" = "$version" ] || fail "dev Version: $(dev_field Version)"
[ "$(dev_field Description | head -n 1)" != "$(field Description | head -n 1)" ] ||
  fail "both packages have the summary $(dev_field Description | head -n 1)"
depends=", $(dev_field Depends),"
for pkg in qt6-base-dev libjpeg-dev libpng-dev libtiff-dev libopenjp2-7-dev zlib1g-dev libxcb1-dev; do
  grep -q ", $pkg[ ,]" <<<"$depends" || fail "dev Depends lacks $pkg: $depends"
done
! grep -q ', zonemap-editor[ ,]' <<<"$depends" || fail "dev Depends names the editor: $depends"

# Both packages in one lintian run, which takes seconds to start.
run "$TMP/lintian.log" lintian --fail-on error --tag-display-limit 0 "$DEB" "$DEV_DEB" ||
  fail "lintian errors"
# The tags about manual pages are warnings, which --fail-on error lets through.
! grep -E '(no-manual-page|manpage-|groff-message)' "$TMP/lintian.log" >&2 ||
  fail "lintian on the manual page"

ROOT=$TMP/root
dpkg-deb -x "$DEB" "$ROOT"
dpkg-deb -x "$DEV_DEB" "$ROOT"
# The library without its debug data (twenty times its size), as Debian strips static libraries.
! objdump -h "$ROOT/usr/lib/$MULTIARCH/libzonemap-control.a" | grep -q '\.debug_' ||
  fail "the packaged static library holds debug data"
zcat "$ROOT/usr/share/doc/zonemap-editor/changelog.gz" | head -n 1 |
  grep -q "^zonemap-editor ($version) " || fail "change log's latest entry is not $version"
grep -q "<release version=\"$version\"" "$ROOT"/usr/share/metainfo/*.metainfo.xml ||
  fail "AppStream metadata has no release $version"
check_metadata "$ROOT" /usr
check_manpage "$ROOT" /usr

# --- The unpacked editor and the example built against the package, started and closed --------
export XDG_RUNTIME_DIR=$TMP/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkfifo "$TMP/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$TMP/displayfd" 2>/dev/null &
XVFB_PID=$!
read -r -t 20 number <"$TMP/displayfd" || { fail "Xvfb did not start"; exit 1; }
export DISPLAY=:$number
mkdir "$TMP/work"

# start_and_close TITLE COMMAND...: runs the command in $TMP/work until a window of this title
# shows, closes it, and expects exit code 0 and nothing printed.
start_and_close() {
  local title=$1 window= status=0
  shift
  (cd "$TMP/work" && exec "$@") >"$TMP/program.out" 2>&1 &
  EDITOR_PID=$!
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -n "$window" ]; then
    "$SEND_CLOSE" "$window"
    wait "$EDITOR_PID" || status=$?
    EDITOR_PID=
    [ "$status" -eq 0 ] || fail "'$title' exited with $status"
  else
    fail "no window '$title'"
  fi
  [ ! -s "$TMP/program.out" ] || fail "'$title' printed: $(cat "$TMP/program.out")"
}
start_and_close "Zonemap Editor" "$ROOT/usr/bin/zonemap-editor"

# The example, found by CMake in the unpacked package and in no other place.
run "$TMP/example.log" bash -c "cmake -S '$EXAMPLE' -B '$TMP/example' -G Ninja \
  -DCMAKE_PREFIX_PATH='$ROOT/usr' && cmake --build '$TMP/example'" ||
  fail "the example did not build against the package"
grep -qx "ZonemapControl_DIR:PATH=$ROOT/usr/lib/$MULTIARCH/cmake/ZonemapControl" \
  "$TMP/example/CMakeCache.txt" || fail "the example found another ZonemapControl: \
$(grep ZonemapControl_DIR "$TMP/example/CMakeCache.txt")"
convert -size 40x30 xc:'rgb(100,110,120)' "$TMP/work/grey.png"
start_and_close "Clickable picture" "$TMP/example/clickable-picture" grey.png

# --- cmake --install, with the build's prefix, into a DESTDIR ----------------------------------
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
DESTDIR=$TMP/destdir run "$TMP/install.log" cmake --install "$BUILD" || fail "cmake --install"
same_files "$TMP/destdir" "$prefix" || fail "files from cmake --install into $prefix"
check_metadata "$TMP/destdir" "$prefix"
check_manpage "$TMP/destdir" "$prefix"

# The example's source built with the flags pkg-config gives for that tree (the static library
# needs --static), which it finds from its own place.
export PKG_CONFIG_PATH=$TMP/destdir$prefix/lib/$MULTIARCH/pkgconfig
flags=$(pkg-config --cflags --libs --static zonemap-control) || fail "pkg-config zonemap-control"
grep -q -- "-I$TMP/destdir" <<<"$flags" || fail "pkg-config gives another tree: $flags"
run "$TMP/pkg-config.log" g++ -std=c++17 -o "$TMP/pkg-config-example" "$EXAMPLE/main.cpp" $flags ||
  fail "the example did not build with pkg-config"

if ((failures)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "packages $(basename "$DEB") and $(basename "$DEV_DEB"): files, fields, lintian, manual page," \
  "metadata, unpacked editor, the example built with CMake and pkg-config: all pass"
