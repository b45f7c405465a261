#!/usr/bin/env bash
# On a fresh minimal Debian, a user with neither root nor sudo runs
# scripts/start: it must end with status 1 and one line naming the apt-get
# command to run as root, dpkg-dev and Qt among its packages, having built
# and installed nothing. Needs root (scripts/root).
#   tests/no-sudo.sh [RELEASE]    bookworm unless told
set -uo pipefail
cd "$(dirname "$0")/.."
release=${1:-bookworm}

# Prints the status, the packages dpkg knows before and after, whether a
# build folder exists, then what the user saw.
got=$(scripts/root "$release" sh -c '
    useradd -m pupil && chown -R pupil: .
    before=$(dpkg-query -W | wc -l)
    runuser -u pupil -- scripts/start >/tmp/no-sudo.$$ 2>&1
    echo "status $?"
    echo "packages $before $(dpkg-query -W | wc -l)"
    [ -e build ] && echo "built" || echo "not built"
    cat /tmp/no-sudo.$$; rm -f /tmp/no-sudo.$$' 2>/dev/null)
echo "$got"

failures=0
expect() {  # expect WHAT PATTERN
    grep -q -E -- "$2" <<<"$got" || { echo "FAIL: $1"; failures=$((failures + 1)); }
}
expect "scripts/start ends with status 1" '^status 1$'
expect "nothing is installed" '^packages ([0-9]+) \1$'
expect "nothing is built" '^not built$'
expect "the one line names the apt-get command and dpkg-dev" '^[^ ]*install-deps: .*as root, run: apt-get .*install .*dpkg-dev'
# Qt and what the program recommends come from debian/control's lists.
expect "the one line names Qt and its Wayland platform" 'as root, run: .* qt6-base-dev .*qt6-wayland'
lines=$(sed -n '/^not built$\|^built$/,$p' <<<"$got" | tail -n +2 | wc -l)
[[ $lines -eq 1 ]] || { echo "FAIL: the user saw $lines lines, not one"; failures=$((failures + 1)); }
[[ $failures -eq 0 ]] && echo "no sudo: passed" || echo "no sudo: $failures failed"
[[ $failures -eq 0 ]]
