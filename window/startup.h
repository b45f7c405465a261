// How the program fails when it cannot show its window: with a reason a
// teacher can act on, an ordinary failure status and no core dump.
#pragma once

// With no display at all, and no platform asked for that needs none (such as
// offscreen), says so in one Bulgarian line and exits with a failure status.
void exitUnlessDisplayReachable(int argc, char *argv[]);

// Around QApplication's construction: Qt's messages pass through as they are,
// and a fatal one ends the program with a failure status instead of an abort.
void installStartupMessages();
void removeStartupMessages();
