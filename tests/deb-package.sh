#!/bin/sh
# usage: deb-package.sh CPACK BUILD_DIR OUTPUT_DIR X11_PLUGIN WAYLAND_PLUGIN COMPILE_OPTIONS
# Builds the Debian package afresh, as the README does, and checks it as a
# school's administrator would before installing it: lintian and
# hardening-check with nothing to report, what the program needs to start on
# X11 in Depends and Wayland's platform only recommended, the installed tree
# inside, and one version in the package, its changelog and its metainfo.
set -e
cpack=$1 build=$2 out=$3 x11_plugin=$4 wayland_plugin=$5 compile_options=$6
rm -rf "$out"
(cd "$build" && "$cpack" -G DEB -B "$out") >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
set -- "$out"/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: expected one .deb, found: $*"; exit 1; }
deb=$1
dpkg-deb --field "$deb" Package Version Depends Recommends
echo "size: $(stat -c %s "$deb") bytes"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
names() { dpkg-deb --field "$deb" "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//'; }
owner() { dpkg-query -S "$1" | sed 's/[:,].*//'; }
depends=$(names Depends)
recommends=$(names Recommends)
for package in fonts-liberation qt6-translations-l10n "$(owner "$x11_plugin")"; do
    printf '%s\n' "$depends" | grep -qx "$package" || fail "Depends lacks $package"
done
wayland=$(owner "$wayland_plugin")
printf '%s\n' "$recommends" | grep -qx "$wayland" || fail "Recommends lacks $wayland"
printf '%s\n' "$depends" | grep -qx "$wayland" && fail "Depends holds $wayland, which an X11 machine never loads"

# apt can install it here, from this release's own packages, and needs
# nothing it would only recommend.
if ! apt-get install --simulate --no-install-recommends "$deb" >"$out/apt.log" 2>&1; then
    fail "apt cannot install the package: $(grep ' : Depends: ' "$out/apt.log" || tail -n 3 "$out/apt.log")"
elif ! grep -q '^Inst continents-rivers ' "$out/apt.log"; then
    fail "apt would not install the package: $(tail -n 3 "$out/apt.log")"
fi

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in 'bin/continents-rivers' 'share/applications/.*\.desktop' 'share/metainfo/.*\.metainfo\.xml' \
            'share/icons/hicolor/32x32/apps/.*\.png' 'share/icons/hicolor/scalable/apps/.*\.svg' \
            'share/doc/continents-rivers/copyright' 'share/doc/continents-rivers/changelog\.gz' \
            'share/man/man1/continents-rivers\.1\.gz' 'share/man/bg/man1/continents-rivers\.1\.gz'; do
    printf '%s\n' "$contents" | grep -qx "\./usr/$path" || fail "package lacks /usr/$path"
done

# The version and the release date as the package, its changelog and its
# metainfo tell them.
tree=$out/tree
dpkg-deb --extract "$deb" "$tree"
changelog=$tree/usr/share/doc/continents-rivers/changelog.gz
if [ -f "$changelog" ]; then
    zcat "$changelog" >"$out/changelog"
    package_version=$(dpkg-deb --field "$deb" Version)
    changelog_version=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
    changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$out/changelog" -S Date)" +%F)
    newest_release=$(sed -n 's/.*<release \(.*\)>.*/\1/p' "$tree"/usr/share/metainfo/*.metainfo.xml | head -n1)
    metainfo_version=$(printf '%s\n' "$newest_release" | sed -n 's/.*version="\([^"]*\)".*/\1/p')
    metainfo_date=$(printf '%s\n' "$newest_release" | sed -n 's/.*date="\([^"]*\)".*/\1/p')
    echo "version: package $package_version, changelog $changelog_version ($changelog_date)," \
         "metainfo $metainfo_version ($metainfo_date)"
    [ "$changelog_version" = "$package_version" ] \
        || fail "the changelog's newest entry is $changelog_version, the package $package_version"
    [ "$metainfo_version" = "$package_version" ] \
        || fail "the metainfo's newest release is $metainfo_version, the package $package_version"
    [ "$metainfo_date" = "$changelog_date" ] \
        || fail "the metainfo dates $metainfo_version $metainfo_date, the changelog $changelog_date"
fi

# lintian's default profile; informational tags are shown, not failed on.
status=0
lintian --display-info --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || status=$?
cat "$out/lintian.log"
[ "$status" -eq 0 ] || fail "lintian exits with status $status: errors or warnings above"

# hardening-check on the packaged binary, on every line that a program built
# here can pass. Control flow protection needs every object linked to carry
# it, and Debian's C library start files (on 12 and 13) do not: Debian's own
# programs fail that line too. Branch protection is arm64's, asked for only
# where dpkg-buildflags gives it.
binary=$tree/usr/bin/continents-rivers
skip=
readelf --notes "$(c++ -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT' || skip=--nocfprotection
case $(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS) in
    *-mbranch-protection*) ;;
    *) hardening-check --help 2>&1 | grep -q -- --nobranchprotection && skip="$skip --nobranchprotection" ;;
esac
hardening-check --verbose $skip "$binary" >"$out/hardening.log" 2>&1 || true
cat "$out/hardening.log"
grep -q 'Immediate binding:' "$out/hardening.log" || fail "hardening-check did not run"
# hardening-check passes fortify when it finds one fortified call. A program
# whose copies all go into buffers whose size only the running program knows
# (Qt's and the standard library's containers) has none, which its manual
# calls a false alarm; then the compile options tell whether fortify is on.
false_alarm='Fortify Source functions: no, only unprotected functions found'
if grep -q "$false_alarm" "$out/hardening.log"; then
    case " $compile_options " in
        *" -D_FORTIFY_SOURCE="[1-9]" "*) echo "fortify: in the compile options ($compile_options)" ;;
        *) fail "fortify is not in the compile options ($compile_options)" ;;
    esac
fi
refused=$(grep ": no" "$out/hardening.log" | grep -v -e "$false_alarm" -e "(ignored)$" || true)
[ -z "$refused" ] || fail "hardening-check says no: $(printf '%s' "$refused" | sed 's/^ *//' | tr '\n' ';')"

[ "$failures" -eq 0 ]
