#include "app/desktopentry.h"
#include "window/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QImage>
#include <QTest>

// Reads the tree that the install_tree test has just installed.
class TestDesktopEntry : public QObject {
    Q_OBJECT

    const QDir tree{qEnvironmentVariable("INSTALLED_TREE")};

private slots:
    // A compositor looks for "<desktop file name>.desktop", and a software
    // centre launches the entry its metainfo names. The program's name for
    // itself must be both: the one entry installed, and the one the metainfo,
    // written by hand, points at.
    void programNamesTheInstalledEntry()
    {
        nameDesktopEntry();
        const QString entry = QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
        const QStringList entries =
            QDir(tree.filePath(QStringLiteral("share/applications"))).entryList({QStringLiteral("*.desktop")});
        QCOMPARE(entries, QStringList{entry});

        const QStringList metainfo =
            QDir(tree.filePath(QStringLiteral("share/metainfo"))).entryList({QStringLiteral("*.xml")});
        QCOMPARE(metainfo.size(), 1);
        QFile file(tree.filePath(QStringLiteral("share/metainfo/") + metainfo.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString launchable;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("launchable"))
                launchable = xml.readElementText();
        }
        QCOMPARE(launchable, entry);
    }

    // The window's own icon, which the window manager draws in the title bar,
    // is the same picture the desktop shows for the installed entry.
    void windowShowsTheInstalledIcon()
    {
        nameDesktopEntry();
        const QImage installed(tree.filePath(QStringLiteral("share/icons/hicolor/32x32/apps/")
                                             + QGuiApplication::desktopFileName() + QStringLiteral(".png")));
        QVERIFY(!installed.isNull());

        MainWindow window;
        const QImage shown = window.windowIcon().pixmap(QSize(32, 32)).toImage();
        // Premultiplied, so that every fully transparent pixel compares equal
        // whatever colour the palette gives it.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
