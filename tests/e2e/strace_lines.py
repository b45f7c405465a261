"""How keeps_nothing.py reads strace's lines, on real lines strace -f wrote:
a call that failed changes nothing, whether its line stands whole or another
thread split it in two; one that succeeded is a fault either way.

usage: strace_lines.py
"""

import sys

from keeps_nothing import reached_out

SOCKETS = {"/tmp/.X11-unix/X7"}

# (what, the trace's lines, the calls that must be reported)
CASES = [
    ("a failed mkdir",
     ['18856 mkdir("/root/.cache", 0700)       = -1 EEXIST (File exists)'], []),
    ("a failed mkdir split by another thread",
     ['18795 mkdir("/proc/nope1", 0777 <unfinished ...>',
      '18794 openat(AT_FDCWD, "/etc/ld.so.cache", O_RDONLY|O_CLOEXEC) = 3',
      '18795 <... mkdir resumed>)              = -1 ENOENT (No such file or directory)'], []),
    ("a failed unlink split by another thread's split call",
     ['18795 unlink("/proc/nope" <unfinished ...>',
      '18794 mkdir("/proc/nope10", 0777 <unfinished ...>',
      '18795 <... unlink resumed>)             = -1 ENOENT (No such file or directory)',
      '18794 <... mkdir resumed>)              = -1 ENOENT (No such file or directory)'], []),
    ("a mkdir that succeeded",
     ['18856 mkdir("/tmp/zz18851", 0777)       = 0'],
     ['mkdir("/tmp/zz18851", 0777)       = 0']),
    ("a mkdir that succeeded, split",
     ['18795 mkdir("/tmp/zz1", 0777 <unfinished ...>',
      '18794 openat(AT_FDCWD, "/etc/ld.so.cache", O_RDONLY|O_CLOEXEC) = 3',
      '18795 <... mkdir resumed>)              = 0'],
     ['mkdir("/tmp/zz1", 0777)              = 0']),
    ("a mkdir whose result the trace never gave",
     ['18795 mkdir("/tmp/zz1", 0777 <unfinished ...>'], ['mkdir("/tmp/zz1", 0777']),
    ("a file opened for writing, and /dev/null",
     ['18851 openat(AT_FDCWD, "/dev/null", O_WRONLY|O_CREAT|O_TRUNC, 0666) = 3',
      '18851 openat(AT_FDCWD, "/tmp/zzf18851", O_WRONLY|O_CREAT|O_TRUNC, 0666) = 3'],
     ['openat(AT_FDCWD, "/tmp/zzf18851", O_WRONLY|O_CREAT|O_TRUNC, 0666) = 3']),
    ("the X server's socket, and another",
     ['18851 connect(4, {sa_family=AF_UNIX, sun_path="/tmp/.X11-unix/X7"}, 20) = 0',
      '18851 connect(5, {sa_family=AF_UNIX, sun_path=@"/tmp/.ICE-unix/1"}, 19) = 0'],
     ['connect(5, {sa_family=AF_UNIX, sun_path=@"/tmp/.ICE-unix/1"}, 19) = 0']),
]


def main():
    wrong = []
    for what, lines, wanted in CASES:
        calls, faults = reached_out([line + "\n" for line in lines], SOCKETS)
        if faults != wanted:
            wrong.append("%s: reported %r, not %r" % (what, faults, wanted))
        if calls != len([l for l in lines if "resumed>" not in l]):
            wrong.append("%s: %d calls counted" % (what, calls))
    for line in wrong:
        print("FAIL:", line)
    print("FAIL" if wrong else "PASS")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
