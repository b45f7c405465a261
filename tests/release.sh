#!/bin/sh
# usage: release.sh CHANGELOG METAINFO PREFIX
# debian/changelog is where a release is written: its newest entry's version
# and date must be the metainfo's newest release, which software centres
# show, and the installed manual pages' own, which man prints at their foot.
changelog=$1 metainfo=$2 prefix=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(dpkg-parsechangelog -l "$changelog" -S Version) || exit 1
# The date as its author wrote it (Sat, 12 Dec 2026 20:00:00 +0000), not
# moved into another time zone.
set -- $(dpkg-parsechangelog -l "$changelog" -S Date)
date=$(date -u -d "$2 $3 $4" +%F) || exit 1
echo "debian/changelog: $version of $date"

newest=$(grep -m1 '<release ' "$metainfo")
[ "$(printf '%s' "$newest" | sed -n 's/.* version="\([^"]*\)".*/\1/p')" = "$version" ] \
    || fail "the metainfo's newest release is not $version: $newest"
[ "$(printf '%s' "$newest" | sed -n 's/.* date="\([^"]*\)".*/\1/p')" = "$date" ] \
    || fail "the metainfo's newest release is not of $date: $newest"

escaped=$(printf '%s' "$date" | sed 's/-/\\-/g')
heading_wanted=".TH CONTINENTS\\-RIVERS 1 $escaped \"continents\\-rivers $version\" "
for page in "$prefix/share/man/man1/continents-rivers.1.gz" "$prefix/share/man/bg/man1/continents-rivers.1.gz"; do
    heading=$(zcat "$page" | grep -m1 '^\.TH ') || { fail "no heading in $page"; continue; }
    case $heading in
        "$heading_wanted"*) ;;
        *) fail "$page is not of $version and $date: $heading" ;;
    esac
done
[ "$failures" -eq 0 ] && echo PASS
