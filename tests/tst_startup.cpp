// Which platform the program asks Qt for, from the session it starts in and
// the Qt it runs with; and the command line that carries the choice to Qt.
#include "app/startup.h"

#include <QHash>
#include <QLoggingCategory>
#include <QTest>

#include <vector>

// Checks three things without creating an application: the platform chosen from an environment, a
// command line and a Qt version; the argument list that carries this choice; and the filter on
// Qt's accessibility warnings. The choice is tested as a pure lookup, with each row's variables
// served from a hash, so the session running the test has no say in it. The argument test instead
// changes the real environment of the process. The filter test puts its own message handler
// underneath and looks at what still arrives there.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void platform_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("qtVersion");
        QTest::addColumn<QString>("platform"); // empty: Qt's own pick

        // The baseline session, in which versions before 6.8 expect the xcb choice. Most later
        // rows change one thing in it, so a failure points at the condition that broke.
        const QStringList gnome{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME",
                                "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"};
        const QString xcbFirst = "xcb;wayland";
        QTest::newRow("GNOME on Wayland, Qt 6.4") << gnome << QStringList() << QT_VERSION_CHECK(6, 4, 2) << xcbFirst;
        QTest::newRow("last release before 6.8") << gnome << QStringList() << QT_VERSION_CHECK(6, 7, 3) << xcbFirst;
        QTest::newRow("Qt 6.8 draws GNOME's title bar") << gnome << QStringList() << QT_VERSION_CHECK(6, 8, 2) << "";
        // Versions compare as packed integers: 6.10.0 is 0x060A00, above 6.8.0 at 0x060800.
        // Compared as text, "6.10" would sort before "6.8" and wrongly expect a choice.
        QTest::newRow("6.10 is newer than 6.8") << gnome << QStringList() << QT_VERSION_CHECK(6, 10, 0) << "";
        // With no XDG_SESSION_TYPE, only WAYLAND_DISPLAY tells that this is Wayland. The desktop
        // is a colon-separated list, and GNOME is its second entry.
        QTest::newRow("Ubuntu's GNOME, known by its socket only")
            << QStringList{"XDG_CURRENT_DESKTOP=ubuntu:GNOME", "WAYLAND_DISPLAY=wayland-0",
                           "DISPLAY=:0"}
            << QStringList() << QT_VERSION_CHECK(6, 4, 2) << xcbFirst;
        QTest::newRow("desktop named in lower case")
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=gnome", "DISPLAY=:0"}
            << QStringList() << QT_VERSION_CHECK(6, 4, 2) << xcbFirst;
        // Set but empty differs from unset: the lookup returns a pointer to an empty string, not
        // null, and the expected choice is still made.
        QTest::newRow("an empty QT_QPA_PLATFORM chooses nothing")
            << gnome + QStringList{"QT_QPA_PLATFORM="} << QStringList() << QT_VERSION_CHECK(6, 4, 2) << xcbFirst;

        QTest::newRow("the user's QT_QPA_PLATFORM")
            << gnome + QStringList{"QT_QPA_PLATFORM=wayland"} << QStringList() << QT_VERSION_CHECK(6, 4, 2) << "";
        QTest::newRow("the user's -platform")
            << gnome << QStringList{"-platform", "wayland"} << QT_VERSION_CHECK(6, 4, 2) << "";
        QTest::newRow("the user's --platform")
            << gnome << QStringList{"--platform", "wayland"} << QT_VERSION_CHECK(6, 4, 2) << "";
        QTest::newRow("no X server at hand")
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME",
                           "WAYLAND_DISPLAY=wayland-0", "DISPLAY="}
            << QStringList() << QT_VERSION_CHECK(6, 4, 2) << "";
        QTest::newRow("GNOME on X11")
            << QStringList{"XDG_SESSION_TYPE=x11", "XDG_CURRENT_DESKTOP=GNOME", "DISPLAY=:0"}
            << QStringList() << QT_VERSION_CHECK(6, 4, 2) << "";
        QTest::newRow("KDE on Wayland")
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=KDE",
                           "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
            << QStringList() << QT_VERSION_CHECK(6, 4, 2) << "";
        // A list entry has to match as a whole; a prefix or substring test for GNOME would fail
        // here.
        QTest::newRow("a desktop whose name only starts with GNOME")
            << QStringList{"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME-Flashback",
                           "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
            << QStringList() << QT_VERSION_CHECK(6, 4, 2) << "";
    }

    void platform()
    {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(int, qtVersion);
        QFETCH(QString, platform);

        QHash<QByteArray, QByteArray> variables;
        // Split at the first '=' only, so a value may itself contain one. "DISPLAY=" is stored
        // with an empty value.
        for (const QString &assignment : environment)
            variables.insert(assignment.section('=', 0, 0).toUtf8(), assignment.section('=', 1).toUtf8());
        // Answers as getenv does: null for a missing name, otherwise a pointer into the hash,
        // valid because the hash no longer changes.
        const auto variable = [&](const char *name) -> const char * {
            const auto found = variables.constFind(name);
            return found == variables.cend() ? nullptr : found->constData();
        };
        std::vector<QByteArray> words{"continents-rivers"};
        for (const QString &argument : arguments)
            words.push_back(argument.toUtf8());
        // These pointers borrow the bytes held by words, which is therefore filled first and
        // outlives the call.
        std::vector<const char *> argv;
        for (const QByteArray &word : words)
            argv.push_back(word.constData());
        // Ends the array but is not counted: the count passed is words.size(), 3 for "-platform
        // wayland" after the program's name.
        argv.push_back(nullptr);

        const char *chosen = preferredPlatform(variable, int(words.size()), argv.data(),
                                               qtVersion);
        // A null pointer becomes a null QString, which compares equal to "", so either form of "no
        // choice" passes.
        QCOMPARE(QString::fromLatin1(chosen), platform);
    }

    // What QApplication is given: the program's own words, then the choice,
    // and the null pointer that ends every argv.
    void argumentsCarryTheChoice()
    {
        // Set before PlatformArguments is built, so that the expected choice does not hang on the
        // session the test runs in.
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("DISPLAY", ":0");
        qunsetenv("QT_QPA_PLATFORM");
        char program[] = "continents-rivers", option[] = "-reverse";
        char *argv[] = {program, option, nullptr};
        PlatformArguments arguments(2, argv);
        // Fixed when the test is compiled, so one build checks one side: four words before Qt 6.8,
        // two from then on.
        const bool chooses = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);

        QStringList given;
        for (int i = 0; i < arguments.argc(); ++i)
            given << arguments.argv()[i];
        QCOMPARE(given, QStringList({"continents-rivers", "-reverse"})
                            + (chooses ? QStringList({"-platform", "xcb;wayland"}) : QStringList()));
        QCOMPARE(arguments.argv()[arguments.argc()], nullptr);

        // Nothing reaches the environment that programs started from the
        // window would inherit.
        QVERIFY(qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
    }

    // Qt's words for two requests its AT-SPI bridge leaves unanswered are
    // dropped, and nothing else: not another warning of the bridge, not the
    // same words from elsewhere, not the request for another object.
    void atSpiFilter_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");

        const QString bridge = "qt.accessibility.atspi";
        const QString busAddress = R"(AtSpiAdaptor::applicationInterface does not implement )"
                                   R"("GetApplicationBusAddress" "/org/a11y/atspi/accessible/root")";
        const QString destroy = R"(Subscription string not handled: "Window:Destroy:")";
        QTest::newRow("the bus address asked of the program") << bridge << busAddress << false;
        QTest::newRow("windows' destruction subscribed to") << bridge << destroy << false;
        QTest::newRow("another subscription")
            << bridge << R"(Subscription string not handled: "Object:Unknown:")" << true;
        QTest::newRow("another request")
            << bridge
            << R"(AtSpiAdaptor::applicationInterface does not implement "GetLocale" "/org/a11y/atspi/accessible/root")"
            << true;
        QTest::newRow("the same words from elsewhere") << "qt.qpa.wayland" << destroy << true;
        const QString keyNotPassed = R"(QSpiApplication::keyEventError  "org.freedesktop.DBus.Error.%1" "%2")";
        // This row and the next share one sentence and category; only the D-Bus error filled in
        // decides whether it is dropped.
        QTest::newRow("a key not passed on, the accessibility bus gone")
            << "default" << keyNotPassed.arg("Disconnected", "Not connected to D-Bus server") << false;
        QTest::newRow("a key not passed on, a screen reader not answering")
            << "default" << keyNotPassed.arg("NoReply", "Did not receive a reply.") << true;
    }

    void atSpiFilter()
    {
        QFETCH(QString, category);
        QFETCH(QString, message);
        QFETCH(bool, shown);

        // Static because a message handler is a plain function pointer, and a lambda that captured
        // a local could not become one. It keeps its contents between rows, hence the clear.
        static QStringList passed;
        passed.clear();
        // Installed before the filter, so that what the filter lets through can arrive in passed.
        const QtMessageHandler testHandler = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { passed << text; });
        dropUnansweredAtSpiRequests();
        // QLoggingCategory keeps the pointer it is given without copying the text, so this array
        // must outlive the category.
        const QByteArray name = category.toLatin1();
        const QLoggingCategory from(name.constData());
        qCWarning(from, "%s", qPrintable(message));
        // Put back before the comparison, which returns from the function on failure and would
        // otherwise leave the row's handlers in place.
        qInstallMessageHandler(testHandler);

        QCOMPARE(passed, shown ? QStringList{message} : QStringList());
    }
};

QTEST_APPLESS_MAIN(TestStartup)
#include "tst_startup.moc"
