#!/bin/sh
# usage: manual-page.sh PREFIX
# Every installed manual page of the program renders without a warning, both
# as man shows it (in UTF-8, as lintian runs it) and through groff with all
# of its warnings on; and each names the program in its NAME section, which
# whatis and apropos read.
prefix=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

pages=$(find "$prefix/share/man" -name 'continents-rivers.1.gz' | sort)
for language in '' 'bg/'; do
    printf '%s\n' "$pages" | grep -qx "$prefix/share/man/${language}man1/continents-rivers.1.gz" \
        || fail "no manual page in $prefix/share/man/${language}man1"
done
for page in $pages; do
    echo "$page"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" >"$scratch/page" 2>"$scratch/man.log" \
        || fail "man exits with status $? on $page"
    grep -q 'continents-rivers' "$scratch/page" || fail "man shows nothing of $page"
    zcat "$page" | groff -k -man -Tutf8 -ww -z >"$scratch/groff.log" 2>&1 \
        || fail "groff exits with status $? on $page"
    # The two read the page the same way, so one fault is one warning.
    warnings=$(cat "$scratch/man.log" "$scratch/groff.log" | sort -u)
    [ -z "$warnings" ] || fail "warnings on $page: $warnings"
    LC_ALL=C.UTF-8 lexgrog "$page" | grep -q ': "continents-rivers - .' \
        || fail "whatis finds no description in $page: $(LC_ALL=C.UTF-8 lexgrog "$page")"
done
[ "$failures" -eq 0 ]
