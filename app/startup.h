// How the program starts its window: on which platform, where that matters,
// and how it fails when it cannot show it, with a reason a teacher can act
// on, an ordinary failure status and no core dump.
#pragma once

#include <functional>
#include <string>
#include <vector>

// With no display at all, and no platform asked for that needs none (such as
// offscreen), says so in one Bulgarian line and exits with a failure status.
void exitUnlessDisplayReachable(int argc, char *argv[]);

// Around QApplication's construction: Qt's messages pass through as they are,
// and a fatal one ends the program with a failure status instead of an abort.
void installStartupMessages();
void removeStartupMessages();

// From then on, three warnings of Qt's AT-SPI bridge are dropped, and every
// other message passes as before. Newer screen readers and their library
// ask each program for its own bus address and subscribe to windows'
// destruction; Qt answers neither and says so on every such request, which
// a pupil's terminal, or a launcher's log, would fill with. Qt 6.4 also
// tells of every key it could not pass on to a screen reader once the
// accessibility bus is gone, as it is when the display is lost.
void dropUnansweredAtSpiRequests();

// The platform Qt is to be asked for, or nullptr to leave the choice to Qt.
// variable reads the environment, argv is the program's command line and
// qtVersion is the Qt the program is built with, as QT_VERSION gives it.
using EnvironmentVariable = std::function<const char *(const char *name)>;
const char *preferredPlatform(const EnvironmentVariable &variable, int argc,
                              const char *const argv[], int qtVersion);

// The command line QApplication is given: the program's own, with a
// -platform added when preferredPlatform names one. QApplication keeps a
// reference to the count and may take out the options it reads, so this
// must outlive it.
class PlatformArguments {
public:
    PlatformArguments(int argc, char *argv[]);
    PlatformArguments(const PlatformArguments &) = delete;
    PlatformArguments &operator=(const PlatformArguments &) = delete;
    int &argc() { return count; }
    char **argv() { return arguments.data(); }

private:
    int count;
    std::string option = "-platform";
    std::string platform;
    std::vector<char *> arguments;
};
