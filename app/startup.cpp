#include "startup.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <strings.h>

namespace {

bool isSet(const EnvironmentVariable &variable, const char *name)
{
    const char *value = variable(name);
    return value && *value;
}

bool platformAskedFor(const EnvironmentVariable &variable, int argc, const char *const argv[])
{
    if (isSet(variable, "QT_QPA_PLATFORM"))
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

QtMessageHandler beforeAtSpiFilter = nullptr;

// Whole texts, so that any other word of the bridge, on a failure of its
// own, still shows.
bool unansweredAtSpiRequest(const QMessageLogContext &context, const QString &message)
{
    // Once the accessibility bus is gone (the display lost, the bus ended),
    // Qt 6.4 says so for every key still on its way to a screen reader, and
    // hands the key to the window as usual: nothing is lost, and the
    // reason, if any, is told by what ends the program.
    if (message.startsWith(QLatin1String("QSpiApplication::keyEventError "))
        && message.contains(QLatin1String("\"org.freedesktop.DBus.Error.Disconnected\"")))
        return true;
    if (!context.category || std::strcmp(context.category, "qt.accessibility.atspi") != 0)
        return false;
    return message
            == QLatin1String(R"(AtSpiAdaptor::applicationInterface does not implement )"
                             R"("GetApplicationBusAddress" "/org/a11y/atspi/accessible/root")")
        || message == QLatin1String(R"(Subscription string not handled: "Window:Destroy:")");
}

void atSpiFilter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!unansweredAtSpiRequest(context, message))
        beforeAtSpiFilter(type, context, message);
}

// XDG_CURRENT_DESKTOP is a list, such as "ubuntu:GNOME", compared without
// regard to case as Qt compares it.
bool onGnome(const EnvironmentVariable &variable)
{
    const char *desktops = variable("XDG_CURRENT_DESKTOP");
    std::string_view rest = desktops ? desktops : "";
    while (!rest.empty()) {
        const std::string_view desktop = rest.substr(0, rest.find(':'));
        if (desktop.size() == 5 && strncasecmp(desktop.data(), "GNOME", 5) == 0)
            return true;
        rest.remove_prefix(std::min(rest.size(), desktop.size() + 1));
    }
    return false;
}

} // namespace

// Before 6.8, Qt's Wayland platform on GNOME, which draws no title bars,
// draws a generic one of its own: it cuts the caption short, offers minimize
// (a window GNOME gives no way back to) and maximize, ignores the dark style,
// and mutter places the window by its own rule. Through XWayland, mutter
// draws GNOME's own title bar and the program centres the window, at the
// one cost of a blurred window under GNOME's fractional scaling. Wayland
// stays second, for a session whose X server is named but cannot be reached.
// Register of workarounds (docs/workarounds.md): "GNOME on Wayland before
// Qt 6.8".
const char *preferredPlatform(const EnvironmentVariable &variable, int argc,
                              const char *const argv[], int qtVersion)
{
    const char *session = variable("XDG_SESSION_TYPE");
    const bool waylandSession =
        (session && std::string_view(session) == "wayland") || isSet(variable, "WAYLAND_DISPLAY");
    if (platformAskedFor(variable, argc, argv) || !waylandSession || !onGnome(variable)
        || !isSet(variable, "DISPLAY") || qtVersion >= QT_VERSION_CHECK(6, 8, 0))
        return nullptr;
    return "xcb;wayland";
}

// Passed on the command line rather than in QT_QPA_PLATFORM: the choice is
// for this window alone, while the environment would pass it on to every
// process started from the program, Qt's own helpers included, and leave a
// Qt 6.8 program started from it on XWayland too.
PlatformArguments::PlatformArguments(int argc, char *argv[])
    : count(argc), arguments(argv, argv + argc)
{
    if (const char *name = preferredPlatform(std::getenv, argc, argv, QT_VERSION)) {
        platform = name;
        arguments.push_back(option.data());
        arguments.push_back(platform.data());
        count += 2;
    }
    arguments.push_back(nullptr);
}

void exitUnlessDisplayReachable(int argc, char *argv[])
{
    // Qt would only find out after loading its X11 plugin, and then tell of
    // plugins rather than of the missing display that a pupil's launcher or
    // a teacher at a terminal needs to hear about.
    if (isSet(std::getenv, "DISPLAY") || isSet(std::getenv, "WAYLAND_DISPLAY")
        || platformAskedFor(std::getenv, argc, argv))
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

void dropUnansweredAtSpiRequests()
{
    beforeAtSpiFilter = qInstallMessageHandler(atSpiFilter);
}
