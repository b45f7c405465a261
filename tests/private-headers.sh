#!/bin/sh
# usage: private-headers.sh CMAKE CXX SOURCE HEADER-DIR
# A hand build on a machine with qt6-base-dev but not its private headers:
# the configure stops in one line that names the package to install and the
# way to build without the tests, and that way works. The headers are hidden
# under an empty folder in a mount namespace of this test's own, so the
# machine's Qt is untouched and a kill leaves nothing mounted.
cmake=$1 cxx=$2 source=$3 headers=$4

if [ "${5:-}" != --hidden ]; then
    [ -d "$headers" ] || { echo "FAIL: no folder $headers to hide"; exit 1; }
    if [ "$(id -u)" -eq 0 ]; then
        # In a chroot whose / is no mount point of its own (a build chroot,
        # say) no mount namespace can be made private, and a mount made in
        # one that is not could reach the machine: there the test cannot run.
        unshare --mount --propagation private true 2>/dev/null || {
            echo "SKIP: no private mount namespace to hide the headers in (/ is no mount point here)"
            exit 77
        }
        exec unshare --mount --propagation private sh "$0" "$@" --hidden
    fi
    # Without root, a user namespace of its own may do; where none may be
    # made (inside a chroot, say), the test cannot run.
    unshare --user --map-root-user --mount true 2>/dev/null || {
        echo "SKIP: neither root nor a user namespace to hide the headers in"
        exit 77
    }
    exec unshare --user --map-root-user --mount --propagation private sh "$0" "$@" --hidden
fi

mount -t tmpfs -o ro,size=4k empty "$headers" || exit 1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0

status=0
"$cmake" -S "$source" -B "$work/tests" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=ON \
    >"$work/out" 2>"$work/err" || status=$?
errors=$(grep -c '^CMake Error' "$work/err")
line=$(grep -A1 '^CMake Error' "$work/err" | tail -n1)
if [ "$status" -eq 0 ]; then
    echo "FAIL: the configure passed without Qt's private headers"; failed=1
elif [ "$errors" -ne 1 ]; then
    echo "FAIL: $errors errors where one was wanted"; failed=1
elif ! printf '%s\n' "$line" | grep -q 'install qt6-base-private-dev, or .*-DBUILD_TESTING=OFF'; then
    echo "FAIL: its one line does not say what to do: $line"; failed=1
elif [ "$(grep -A2 '^CMake Error' "$work/err" | tail -n1)" != "" ]; then
    echo "FAIL: the message runs past one line"; failed=1
fi
[ "$failed" -eq 0 ] || cat "$work/err"

if ! "$cmake" -S "$source" -B "$work/program" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF \
        >"$work/out" 2>&1; then
    echo "FAIL: without the tests, the configure still fails"; cat "$work/out"; failed=1
fi
[ "$failed" -eq 0 ] && echo "without Qt's private headers: $line"
exit "$failed"
