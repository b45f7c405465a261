/*
 * Sets up the arguments, the application and the translator before building the window, then
 * returns the event loop's exit code.
 */
#include "desktopentry.h"
#include "mainwindow.h"
#include "qttranslations.h"
#include "startup.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    exitUnlessDisplayReachable(argc, argv);
    // Must outlive the application, which keeps referring to these arguments.
    PlatformArguments arguments(argc, argv);
    installStartupMessages();
    QApplication app(arguments.argc(), arguments.argv());
    removeStartupMessages();
    nameDesktopEntry();
    // Installing takes no ownership, so the translator lives here until the event loop ends.
    QTranslator qtTexts;
    if (loadQtTranslations(qtTexts))
        QCoreApplication::installTranslator(&qtTexts);

    MainWindow window;
    window.show();
    return app.exec();
}
