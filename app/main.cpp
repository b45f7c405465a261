/*
 * Starts the program in a fixed order: startup checks, QApplication, accessibility, then the
 * window, shown once the desktop's settings are applied.
 */
#include "desktopentry.h"
#include "desktopsettings.h"
#include "qttranslations.h"
#include "startup.h"

#include "accessibility/accessibility.h"
#include "accessibility/announcer.h"
#include "accessibility/applicationbus.h"
#include "accessibility/screenreaderstatus.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    exitUnlessDisplayReachable(argc, argv);
    // Declared before app so as to outlive it: QApplication keeps references to argc and argv.
    PlatformArguments arguments(argc, argv);
    installStartupMessages();
    QApplication app(arguments.argc(), arguments.argv());
    // Must precede the next call: putting the earlier handler back later would displace its
    // filter.
    removeStartupMessages();
    dropUnansweredAtSpiRequests();
    nameDesktopEntry();
    QTranslator qtTexts;
    if (loadQtTranslations(qtTexts))
        QCoreApplication::installTranslator(&qtTexts);

    accessibility::followScreenReaderStatus();
    accessibility::install();
    accessibility::offerApplicationBus(&app);
    MainWindow window;
    Announcer announcer(window);
    DesktopSettings desktop;
    // Any signal sent during construction came before the connection below, so the current value
    // is read here.
    window.setHighContrast(desktop.highContrast());
    QObject::connect(&desktop, &DesktopSettings::highContrastChanged, &window, &MainWindow::setHighContrast);
    if (textScaleAppliesTo(QGuiApplication::platformName())) {
        window.setTextScale(desktop.textScale());
        QObject::connect(&desktop, &DesktopSettings::textScaleChanged, &window, &MainWindow::setTextScale);
    }
    window.show();
    return app.exec();
}
