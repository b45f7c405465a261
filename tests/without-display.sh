#!/bin/sh
# usage: without-display.sh PROGRAM
# The program cannot show its window, for two different reasons, and says
# which: with no display at all, one Bulgarian line; with a display whose
# platform plugin cannot load, Qt's own account of the plugin. Either way it
# fails with status 1: no abort, no core dump, no crash report.
program=$1
failed=0

fail() {
    echo "FAIL ($case): $1"
    echo "status $status, output:"
    printf '%s\n' "$output"
    failed=1
}

case="no display at all"
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "status"
[ "$(printf '%s\n' "$output" | wc -l)" -eq 1 ] || fail "more than one line"
printf '%s\n' "$output" | grep -qx 'continents-rivers: няма достъпен дисплей, прозорецът не може да се покаже' \
    || fail "the line"

# The X display named need not exist: the plugin fails before any connection.
case="a platform plugin that cannot load"
output=$(env -u WAYLAND_DISPLAY DISPLAY=:999 QT_QPA_PLATFORM=nonesuch "$program" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "status"
printf '%s\n' "$output" | grep -q 'platform plugin "nonesuch"' || fail "Qt does not name the plugin"
printf '%s\n' "$output" | grep -q 'no Qt platform plugin could be initialized' || fail "Qt's reason"
printf '%s\n' "$output" | grep -q 'дисплей' && fail "blames the display"

# A display that is named but not there: Qt says it cannot connect to it.
case="a display that cannot be reached"
output=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=/nonexistent/x:0 "$program" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "status"
printf '%s\n' "$output" | grep -q 'could not connect to display /nonexistent/x:0' || fail "Qt's reason"

[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
