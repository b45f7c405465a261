#include "desktopentry.h"
#include "mainwindow.h"
#include "qttexts.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    exitUnlessDisplayReachable(argc, argv);
    installStartupMessages();
    QApplication app(argc, argv);
    removeStartupMessages();
    nameDesktopEntry();
    QtTextsInBulgarian qtTexts;
    QCoreApplication::installTranslator(&qtTexts);

    MainWindow window;
    window.show();
    return app.exec();
}
