#!/usr/bin/env bash
# Kills runs of scripts/root with SIGKILL to their process group, while the
# command runs and while the root is being unpacked, and checks that the
# machine is left as it was: no process of the run, no mount of it in any
# mount namespace, the machine's /dev unchanged; that the next run works
# and removes the folder the killed one left, but none it did not make nor
# one with a mount under it. Needs root and the release's
# tarball (scripts/root makes it on first use).
#   tests/root-safety.sh [RELEASE]    bookworm unless told
set -euo pipefail
cd "$(dirname "$0")/.."
release=${1:-bookworm}
runs=${RIVERS_ROOTS:-/var/cache/continents-rivers/roots}/runs
token=root-safety-$$-$RANDOM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# What a run could change in the machine's /dev: its entries and its mounts.
dev_state() { ls -A /dev; findmnt -rn -o TARGET,SOURCE,FSTYPE | awk '$1 ~ "^/dev(/|$)"'; }

# Processes still in the killed session, or inside or holding its folder.
leftover_processes() {  # leftover_processes SESSION FOLDER
    ps -e -o pid=,sid= | awk -v s="$1" '$2 == s {print $1 " in the session"}'
    find /proc -mindepth 2 -maxdepth 2 \( -name root -o -name cwd \) -lname "$2/*" -printf '%h in the run folder\n' 2>/dev/null | sort -u
    return 0
}

# Mounts under a run's folder, as any process on the machine sees them.
leftover_mounts() {  # leftover_mounts FOLDER
    { cat /proc/[0-9]*/mountinfo 2>/dev/null || true; } | awk -v d="$1/" 'index($5, d) == 1 {print $5}' | sort -u
}

new_folder() {  # new_folder BEFORE: a run folder that is not in BEFORE
    local dir
    for dir in "$runs/$release".*; do
        [[ -d $dir && " $1 " != *" $dir "* ]] && { echo "$dir"; return; }
    done
    return 0
}

# Starts a run in a session of its own, waits until WHEN, kills the session;
# sets the session's id and the folder the killed run left.
session= folder=
kill_run() {  # kill_run WHEN
    local when=$1 before waited=0
    folder=
    before=$(echo "$runs/$release".*)
    rm -f "/tmp/$token.ready"
    # The command mounts, writes in /dev and starts a daemon, which leaves
    # the session, as a desktop's buses do; then it says it is ready through
    # the machine's /tmp, which the root shares.
    setsid scripts/root "$release" sh -c "mount -t tmpfs $token /mnt; touch /dev/$token;
        setsid sleep 1000 & touch /tmp/$token.ready; exec sleep 1000" >/dev/null 2>&1 &
    session=$!
    while :; do
        folder=$(new_folder "$before")
        case $when in
            unpacking) [[ -n $folder && -d $folder/root/usr && ! -e /tmp/$token.ready ]] && break ;;
            running) [[ -e /tmp/$token.ready ]] && break ;;
        esac
        kill -0 "$session" 2>/dev/null || { fail "$when: the run ended before it could be killed"; return 1; }
        ((waited++ < 1200)) || { fail "$when: the run did not reach that point in 60s"; return 1; }
        sleep 0.05
    done
    if [[ $when == running && -z $(leftover_mounts "$folder") ]]; then
        fail "running: the run's mounts cannot be seen, so their absence proves nothing"
    fi
    kill -KILL -- "-$session"
    wait "$session" 2>/dev/null || true
    # Processes die at once on SIGKILL; a namespace's last ones may take a
    # moment to be reaped by the kernel.
    for ((waited = 0; waited < 50; waited++)); do
        [[ -z $(leftover_processes "$session" "$folder") ]] && break
        sleep 0.1
    done
}

for when in running unpacking; do
    failed_before=$failures
    dev_before=$(dev_state)
    kill_run "$when" || continue
    left=$(leftover_processes "$session" "$folder")
    [[ -z $left ]] || fail "$when: processes left: $(echo $left)"
    left=$(leftover_mounts "$folder")
    [[ -z $left ]] || fail "$when: mounts left: $(echo $left)"
    [[ $(dev_state) == "$dev_before" ]] || fail "$when: /dev changed: $(diff <(echo "$dev_before") <(dev_state) | tr '\n' ' ')"
    [[ -d $folder ]] || fail "$when: the killed run left no folder, so its removal is not tried"
    scripts/root "$release" true >/dev/null 2>&1 || fail "$when: the next run failed"
    [[ ! -e $folder ]] || fail "$when: the next run left the killed run's folder $folder"
    [[ $failures -gt $failed_before ]] || echo "ok: killed while $when, nothing left, the next run cleaned up"
done
rm -f "/tmp/$token.ready"

# A folder scripts/root did not make is never removed, even in its runs folder.
stranger=$(mktemp -d "$runs/$release.stranger.XXXXXX")
scripts/root "$release" true >/dev/null 2>&1 || fail "a run beside a stranger's folder failed"
[[ -d $stranger ]] || fail "a run removed a folder it did not make: $stranger"
rmdir "$stranger" 2>/dev/null || true

# Nor one with something mounted under it, though marked as a killed run's:
# the mount lives in a namespace of this check's own, where the run is
# started, so that a kill leaves it nowhere.
mounted=$(mktemp -d "$runs/$release.mounted.XXXXXX")
echo "made by a killed run" >"$mounted/made-by-scripts-root"
mkdir "$mounted/mnt"
said=$(unshare --mount --propagation private sh -c '
    mount -t tmpfs kept "$1/mnt" && touch "$1/mnt/kept" || exit 1
    scripts/root "$2" true 2>&1 >/dev/null
    [ -e "$1/mnt/kept" ] || echo "the file under the mount is gone"' sh "$mounted" "$release")
[[ $said == *"not emptying $mounted: mounted under it: $mounted/mnt"* ]] \
    || fail "a run did not refuse a folder with a mount under it: $said"
[[ $said != *"file under the mount is gone"* ]] || fail "a run removed a file through a mount point"
rm -rf --one-file-system "$mounted"

[[ $failures -eq 0 ]] && echo "root safety: passed" || echo "root safety: $failures failed"
[[ $failures -eq 0 ]]
