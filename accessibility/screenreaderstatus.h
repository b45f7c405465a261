// Hears a screen reader that is turned on after the program started.
//
// A screen reader turned on mid-lesson (by its key, or by a teacher) tells
// programs so through the accessibility bus's status, org.a11y.Status on
// the session bus, and a program's AT-SPI bridge then comes up on the
// accessibility bus. Qt 6.4 (Debian 12, Ubuntu 24.04) reads that status
// once, as its bridge starts, and never again: a program started before
// the screen reader stayed silent to it for the rest of the lesson, and to
// the screen reader restarted. Here Qt's bridge is asked to read the
// status again whenever it changes, as Qt 6.8 does by itself.
#pragma once

namespace accessibility {

// Once, after the application object exists and before anything asks
// whether accessibility is active: the window's first control does.
void followScreenReaderStatus();

} // namespace accessibility
