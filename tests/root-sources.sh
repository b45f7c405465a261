#!/usr/bin/env bash
# Checks which Debian archives scripts/root takes from a machine's apt
# sources, one-line and deb822 alike, and that a machine with none is told
# so: each case is a small /etc written here and what scripts/root --sources
# prints for it.
set -uo pipefail
cd "$(dirname "$0")/.."
etc=$(mktemp -d)
trap 'rm -rf "$etc"' EXIT
failures=0

check() {  # check NAME EXPECTED: EXPECTED is the archives, or "error: TEXT"
    local name=$1 want=$2 got status=0
    got=$(RIVERS_ETC=$etc scripts/root --sources 2>&1) || status=$?
    got=$(echo $got)
    if [[ $want == error:* ]]; then
        [[ $status -ne 0 && $got == *"${want#error: }"* ]] || { echo "FAIL: $name: wanted an error with '${want#error: }', got status $status: $got"; failures=$((failures + 1)); return; }
    elif [[ $status -ne 0 || $got != "$want" ]]; then
        echo "FAIL: $name: wanted '$want', got status $status: $got"; failures=$((failures + 1)); return
    fi
    echo "ok: $name"
}
machine() {  # machine CODENAME: an empty /etc for that release
    rm -rf "${etc:?}"/*
    mkdir -p "$etc/apt/sources.list.d"
    echo "VERSION_CODENAME=$1" >"$etc/os-release"
}

machine bookworm
cat >"$etc/apt/sources.list" <<'EOF'
# deb http://commented.example/debian bookworm main
deb-src http://source.example/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://one.example/debian bookworm main contrib
deb http://security.example/debian-security bookworm-security main
EOF
echo "deb https://packages.example/apt cloud-sdk-bookworm main" >"$etc/apt/sources.list.d/other.list"
check "one-line, with options, comments and a source-only line" "http://one.example/debian http://security.example/debian-security"

machine trixie
cat >"$etc/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
URIs: http://disabled.example/debian
Suites: trixie
Components: main
Enabled: no

Types: deb
# a comment inside a stanza
URIs: http://security.example/debian-security
Suites: trixie-security
Components: main

Types: deb-src deb
URIs: http://deb822.example/debian
Suites: trixie trixie-updates
Components: main
EOF
check "deb822, a disabled stanza and security given first" "http://deb822.example/debian http://security.example/debian-security"

machine bookworm
printf 'Types: deb\nURIs: http://nodistro.example/node\nSuites: nodistro\nComponents: main\n' >"$etc/apt/sources.list.d/node.sources"
echo "deb https://packages.example/apt cloud-sdk-bookworm main" >"$etc/apt/sources.list.d/other.list"
check "only other archives" "error: no Debian archive"

machine bookworm
check "no sources at all" "error: no Debian archive"

[[ $failures -eq 0 ]] && echo "root sources: passed" || echo "root sources: $failures failed"
[[ $failures -eq 0 ]]
