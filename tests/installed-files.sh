#!/bin/sh
# usage: installed-files.sh PREFIX
# The desktop entry, the metainfo, the icons and the program must name each
# other, or a desktop shows the program without its name or its icon.
prefix=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

set -- "$prefix"/share/applications/*.desktop
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: expected one desktop entry, found: $*"; exit 1; }
entry=$1
id=$(basename "$entry" .desktop)
echo "desktop entry: $id"

key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Icon)" = "$id" ] || fail "Icon=$(key Icon), not $id"
program=$(key Exec)
[ -x "$prefix/bin/$program" ] || fail "Exec=$program is not an installed program"
# Qt on X11 names the window's class after the program file; GNOME matches
# windows to entries by it.
[ "$(key StartupWMClass)" = "$program" ] || fail "StartupWMClass=$(key StartupWMClass), not $program"

icons=$prefix/share/icons/hicolor
file "$icons/32x32/apps/$id.png" | grep -q 'PNG image data, 32 x 32' \
    || fail "no 32x32 PNG icon named $id"
file "$icons/scalable/apps/$id.svg" | grep -q 'SVG' || fail "no scalable icon named $id"
# A desktop picks either icon by size, so they must show the same picture.
# The SVG is the PNG's pixels as squares on the pixel grid
# (packaging/trace-icon), so a renderer has no edge to anti-alias at 32x32:
# within 1% RMSE, alpha included (ImageMagick 6 leaves alpha out by default,
# 7 counts it). A hand-drawn SVG of the same hamburger is 6.6% off, a
# mirrored one 8.6%, a slight change of hue 6.2%.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rsvg-convert -w 32 -h 32 "$icons/scalable/apps/$id.svg" -o "$scratch/svg.png" \
    || fail "the scalable icon does not render"
difference=$(compare -channel RGBA -metric RMSE "$icons/32x32/apps/$id.png" "$scratch/svg.png" null: 2>&1 \
    | sed -n 's/.*(\(.*\)).*/\1/p')
awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.01) }' \
    || fail "the PNG and SVG icons differ (RMSE ${difference:-unknown})"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [ -f "$metainfo" ]; then
    tag() { sed -n "s|.*<$1[^>]*>\(.*\)</$1>.*|\1|p" "$metainfo"; }
    [ "$(tag id)" = "$id" ] || fail "metainfo id $(tag id), not $id"
    [ "$(tag launchable)" = "$id.desktop" ] || fail "metainfo launchable $(tag launchable), not $id.desktop"
    [ "$(tag binary)" = "$program" ] || fail "metainfo binary $(tag binary), not $program"
    grep -q "^$(tag project_license) License" "$prefix/share/doc/$program/copyright" \
        || fail "installed licence is not the metainfo's $(tag project_license)"
else
    fail "no metainfo named $id"
fi

[ "$failures" -eq 0 ]
