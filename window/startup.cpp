#include "startup.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

bool platformAskedFor(int argc, char *argv[])
{
    if (isSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
}

QtMessageHandler qtHandler = nullptr;

// A platform plugin that cannot start is fatal to Qt, which then aborts: the
// shell reports a crash and the system may keep a core dump, for what is a
// fault of the installation, not of the program. Qt's own words say what is
// wrong (no such plugin, a library it needs, a display it cannot reach), so
// they pass through unchanged.
void startupMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    qtHandler(type, context, message);
    if (type == QtFatalMsg)
        std::_Exit(EXIT_FAILURE);
}

} // namespace

void exitUnlessDisplayReachable(int argc, char *argv[])
{
    // Qt would only find out after loading its X11 plugin, and then tell of
    // plugins rather than of the missing display that a pupil's launcher or
    // a teacher at a terminal needs to hear about.
    if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || platformAskedFor(argc, argv))
        return;
    std::fputs("continents-rivers: няма достъпен дисплей, прозорецът не може да се покаже\n",
               stderr);
    std::exit(EXIT_FAILURE);
}

void installStartupMessages()
{
    qtHandler = qInstallMessageHandler(startupMessages);
}

void removeStartupMessages()
{
    qInstallMessageHandler(qtHandler);
}
