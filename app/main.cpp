#include "desktopentry.h"
#include "qttranslations.h"
#include "startup.h"

#include "accessibility/accessibility.h"
#include "accessibility/announcer.h"
#include "accessibility/applicationbus.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    exitUnlessDisplayReachable(argc, argv);
    PlatformArguments arguments(argc, argv);
    installStartupMessages();
    QApplication app(arguments.argc(), arguments.argv());
    removeStartupMessages();
    dropUnansweredAtSpiRequests();
    nameDesktopEntry();
    QTranslator qtTexts;
    if (loadQtTranslations(qtTexts))
        QCoreApplication::installTranslator(&qtTexts);

    accessibility::install();
    accessibility::offerApplicationBus();
    MainWindow window;
    Announcer announcer(window);
    window.show();
    return app.exec();
}
