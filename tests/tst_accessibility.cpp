#include "oracle.h"

#include "accessibility/accessibility.h"
#include "accessibility/announcer.h"
#include "window/mainwindow.h"

#include <QAccessible>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QRadioButton>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

QAccessibleInterface *accessible(const MainWindow &window, const QString &name)
{
    QObject *control = name.isEmpty() ? const_cast<MainWindow *>(&window)
                                      : window.findChild<QObject *>(name);
    return control ? QAccessible::queryAccessibleInterface(control) : nullptr;
}

QStringList related(QAccessibleInterface *control, QAccessible::Relation relation)
{
    QStringList names;
    for (const auto &[other, kind] : control->relations(relation))
        names << other->object()->objectName();
    names.sort();
    return names;
}

// The labels a screen reader pairs with a control. Qt's item views report no
// relations of their own, so for the river list the pairing comes from the
// label's side, as "label for"; the buddy gives both sides elsewhere.
QStringList labelsOf(const MainWindow &window, QAccessibleInterface *control)
{
    QStringList labels = related(control, QAccessible::Label);
    for (auto *label : window.findChildren<QLabel *>()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
        if (related(iface, QAccessible::Labelled).contains(control->object()->objectName())
            && !labels.contains(label->objectName()))
            labels << label->objectName();
    }
    return labels;
}

// The controls under the window as a screen reader walking down from it
// meets them, by object name: the window's children and the frame's.
QStringList walk(QAccessibleInterface *node)
{
    QStringList seen;
    for (int index = 0; index < node->childCount(); ++index) {
        QAccessibleInterface *child = node->child(index);
        seen << child->object()->objectName();
        if (child->role() == QAccessible::Grouping)
            seen << walk(child);
    }
    return seen;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { accessibility::install(); }
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void treeHoldsWhatIsShown();
    void choicesShowInStates();
    void riverListGivesEveryRow();
    void descriptionsWithoutListener();
    void reportCharactersStandWhereDrawn();
    void reportFormatByRun_data();
    void reportFormatByRun();
    void reportFormatOfAWord();
    void controlsStandWhereDrawn();

private:
    MainWindow *window = nullptr;
    bool wasActive = false;
};

// The window as the program shows it, with what a screen reader is told of
// it.
void TestAccessibility::init()
{
    wasActive = QAccessible::isActive();
    window = new MainWindow;
    new Announcer(*window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// A test that turned a screen reader on leaves it as it found it.
void TestAccessibility::cleanup()
{
    delete window;
    window = nullptr;
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(wasActive);
}

void TestAccessibility::controls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("labelledBy");
    QTest::addColumn<QStringList>("labelFor");
    QTest::addColumn<bool>("focusable");
    QTest::addColumn<bool>("readOnly");

    const QStringList none;
    QTest::newRow("window") << "" << QAccessible::Window
                            << "www.example.org - География - плавателни реки" << none << none << false
                            << false;
    QTest::newRow("report area") << "Text1_0" << QAccessible::EditableText << "Справка" << none << none
                                 << true << true;
    QTest::newRow("heading") << "Label1_0" << QAccessible::StaticText
                             << "География - континенти и реки" << none << none << false << true;
    QTest::newRow("rivers label") << "Label1_1" << QAccessible::StaticText << "Реки" << none
                                  << QStringList{"List1_0"} << false << true;
    QTest::newRow("river list") << "List1_0" << QAccessible::List << "Реки" << QStringList{"Label1_1"}
                                << none << true << false;
    QTest::newRow("continents") << "Frame1" << QAccessible::Grouping << "Континенти" << none
                                << QStringList{"Option1_0", "Option1_1", "Option1_2", "Option1_3",
                                               "Option1_4", "Option1_5"}
                                << false << false;
    for (std::size_t code = 0; code < expectedContinents.size(); ++code)
        QTest::addRow("%s", expectedContinents[code].data())
            << QStringLiteral("Option1_%1").arg(code) << QAccessible::RadioButton << q(expectedContinents[code])
            << QStringList{"Frame1"} << none << true << false;
}

void TestAccessibility::controls()
{
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QFETCH(QStringList, labelledBy);
    QFETCH(QStringList, labelFor);
    QFETCH(bool, focusable);
    QFETCH(bool, readOnly);

    QAccessibleInterface *iface = accessible(*window, control);
    QVERIFY(iface && iface->isValid());

    QCOMPARE(iface->role(), role);
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(labelsOf(*window, iface), labelledBy);
    QCOMPARE(related(iface, QAccessible::Labelled), labelFor);
    const QAccessible::State state = iface->state();
    QCOMPARE(bool(state.focusable), focusable);
    QCOMPARE(bool(state.readOnly), readOnly);
    QVERIFY(!state.invisible);
    QVERIFY(!state.checked);
    QVERIFY(!state.selected);
}

void TestAccessibility::treeHoldsWhatIsShown()
{
    QAccessibleInterface *root = accessible(*window, {});

    QStringList seen = walk(root);
    seen.sort();
    QCOMPARE(seen, QStringList({"Frame1", "Label1_0", "Label1_1", "List1_0", "Option1_0", "Option1_1",
                                "Option1_2", "Option1_3", "Option1_4", "Option1_5", "Text1_0"}));

    // A screen reader finds a control's place among its siblings by asking
    // the parent; the answers must agree with the children themselves.
    for (int index = 0; index < root->childCount(); ++index) {
        QAccessibleInterface *child = root->child(index);
        QCOMPARE(child->parent(), root);
        QCOMPARE(root->indexOfChild(child), index);
    }
    QCOMPARE(root->indexOfChild(accessible(*window, QStringLiteral("List1_1"))), -1);

    // A screen reader counts a continent's place among the six in the order
    // the frame gives them, which must be the order they stand in.
    QAccessibleInterface *frame = accessible(*window, QStringLiteral("Frame1"));
    QStringList column;
    for (int index = 0; index < frame->childCount(); ++index) {
        column << frame->child(index)->text(QAccessible::Name);
        QCOMPARE(frame->indexOfChild(frame->child(index)), index);
    }
    QCOMPARE(column, QStringList({"Австралия", "Азия", "Африка", "Европа", "Северна Америка",
                                  "Южна Америка"}));
}

void TestAccessibility::choicesShowInStates()
{
    auto *rivers = window->findChild<QListWidget *>(QStringLiteral("List1_0"));
    auto *europe = window->findChild<QRadioButton *>(QStringLiteral("Option1_3"));
    QAccessibleInterface *list = accessible(*window, QStringLiteral("List1_0"));
    QAccessibleInterface *europeButton = accessible(*window, QStringLiteral("Option1_3"));
    QAccessibleInterface *asiaButton = accessible(*window, QStringLiteral("Option1_1"));

    QTest::mouseClick(europe, Qt::LeftButton);
    QVERIFY(europeButton->state().checked);
    QVERIFY(!asiaButton->state().checked);
    QCOMPARE(list->tableInterface()->selectedCellCount(), 1);
    QAccessibleInterface *selected = list->tableInterface()->selectedCells().first();
    QCOMPARE(selected->text(QAccessible::Name), QStringLiteral("Шелда"));
    QVERIFY(selected->state().selected);

    // Урал at 70 belongs to Asia: the choice moves to Asia's button.
    rivers->scrollToItem(rivers->item(70));
    QTest::mouseClick(rivers->viewport(), Qt::LeftButton, {},
                      rivers->visualItemRect(rivers->item(70)).center());
    QVERIFY(asiaButton->state().checked);
    QVERIFY(!europeButton->state().checked);
    selected = list->tableInterface()->selectedCells().first();
    QCOMPARE(selected->text(QAccessible::Name), QStringLiteral("Урал"));
    QCOMPARE(selected->tableCellInterface()->rowIndex(), 70);
}

// The list's rows as a screen reader walks and queries them: all eighty,
// each the same object every time it is asked for, in the list's order, and
// told apart by state whether it shows, is chosen or is current.
void TestAccessibility::riverListGivesEveryRow()
{
    auto *rivers = window->findChild<QListWidget *>(QStringLiteral("List1_0"));
    QAccessibleInterface *list = accessible(*window, QStringLiteral("List1_0"));
    QAccessibleTableInterface *table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(list->childCount(), 80);
    QCOMPARE(table->rowCount(), 80);
    QCOMPARE(table->columnCount(), 1);

    QStringList names;
    for (int row = 0; row < list->childCount(); ++row) {
        QAccessibleInterface *river = list->child(row);
        QVERIFY(river && river->isValid());
        QCOMPARE(list->child(row), river);
        QCOMPARE(table->cellAt(row, 0), river);
        QCOMPARE(list->indexOfChild(river), row);
        QCOMPARE(river->parent(), list);
        QCOMPARE(river->role(), QAccessible::ListItem);
        QCOMPARE(river->tableCellInterface()->rowIndex(), row);
        QCOMPARE(river->tableCellInterface()->table(), list);
        names << river->text(QAccessible::Name);
    }
    QStringList expected;
    for (const std::string &name : expectedRivers())
        expected << q(name);
    QCOMPARE(names, expected);
    QVERIFY(!list->child(80) && !list->child(-1));

    // The first row shows and the last is scrolled out of view.
    QVERIFY(!list->child(0)->state().invisible);
    QVERIFY(list->child(79)->state().invisible);

    // The toggle action chooses, as a click does, and never takes a chosen
    // river away.
    QAccessibleInterface *uralEurope = list->child(71);
    QVERIFY(uralEurope->actionInterface());
    uralEurope->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(uralEurope->state().selected);
    QCOMPARE(table->selectedRows(), QList<int>{71});
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface *>{uralEurope});
    QVERIFY(accessible(*window, QStringLiteral("Option1_3"))->state().checked);
    uralEurope->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!table->unselectRow(71));
    QVERIFY(uralEurope->state().selected);

    rivers->setCurrentRow(70);
    QVERIFY(list->child(70)->state().focused);
    QVERIFY(!uralEurope->state().focused);
    QCOMPARE(list->focusChild(), list->child(70));

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Orca 47 and later count rows by these, and without them only the rows
    // that show.
    const auto attributes = [](QAccessibleInterface *iface) {
        auto *given = iface->attributesInterface();
        return given ? given->attributeValue(QAccessible::Attribute::Custom).value<QHash<QString, QString>>()
                     : QHash<QString, QString>();
    };
    QCOMPARE(attributes(list).value("setsize"), "80");
    QCOMPARE(attributes(uralEurope).value("posinset"), "72");
    QCOMPARE(attributes(uralEurope).value("setsize"), "80");
    QCOMPARE(attributes(list->child(0)).value("posinset"), "1");
#endif
}

// With no screen reader listening nothing is sent, yet one that starts
// later reads every description as true.
void TestAccessibility::descriptionsWithoutListener()
{
    QVERIFY(!QAccessible::isActive());
    auto *rivers = window->findChild<QListWidget *>(QStringLiteral("List1_0"));
    rivers->scrollToItem(rivers->item(70));
    QTest::mouseClick(rivers->viewport(), Qt::LeftButton, {}, rivers->visualItemRect(rivers->item(70)).center());

    const QString asia = q(expectedLessons[1]);
    QCOMPARE(accessible(*window, QStringLiteral("Option1_1"))->text(QAccessible::Description), asia);
    // Orca 48 and later, on Qt 6.8 and later, speak a row's text and would
    // say a description's lesson a second time.
    const QString riverLesson =
        QT_VERSION < QT_VERSION_CHECK(6, 8, 0) ? q(expectedContinents[1]) + ". " + asia : QString();
    QCOMPARE(accessible(*window, QStringLiteral("List1_0"))->child(70)->text(QAccessible::Description), riverLesson);
    QCOMPARE(accessible(*window, QStringLiteral("List1_0"))->child(71)->text(QAccessible::Description), QString());
    QCOMPARE(accessible(*window, QStringLiteral("Option1_3"))->text(QAccessible::Description), QString());
    // A braille display shows a row's text: the chosen river with what it
    // led to, any other its name alone.
    const auto shown = [&](int row) {
        QAccessibleTextInterface *text = accessible(*window, QStringLiteral("List1_0"))->child(row)->textInterface();
        return text ? text->text(0, text->characterCount()) : QStringLiteral("no text");
    };
    QCOMPARE(shown(70), q(expectedRivers()[70]) + ", " + q(expectedContinents[1]) + ". " + asia);
    QCOMPARE(shown(71), q(expectedRivers()[71]));

    // Qt's own interface for the report area reads the widget's own
    // description: it is left alone until a screen reader starts, and true
    // from then on.
    auto *report = window->findChild<QWidget *>(QStringLiteral("Text1_0"));
    QCOMPARE(report->accessibleDescription(), QString());
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QCOMPARE(accessible(*window, QStringLiteral("Text1_0"))->text(QAccessible::Description),
             q(expectedReportDescription));
}

// A magnifier follows the caret by asking where the character at it stands:
// down the whole report, scrolling included, that is where the area draws
// its caret, and the letter there is drawn inside it.
void TestAccessibility::reportCharactersStandWhereDrawn()
{
    auto *report = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1_0"));
    // Europe's report is longer than the area shows.
    QTest::mouseClick(window->findChild<QRadioButton *>(QStringLiteral("Option1_3")), Qt::LeftButton);
    report->setFocus();
    QAccessibleTextInterface *text = accessible(*window, QStringLiteral("Text1_0"))->textInterface();
    QVERIFY(text);
    const QPalette::ColorRole paper = report->viewport()->backgroundRole();

    const int lines = report->document()->blockCount() - 1;  // the report ends in a line end
    QCOMPARE(lines, 22);
    for (int line = 0; line < lines; ++line) {
        const int offset = text->cursorPosition();
        QCOMPARE(offset, report->textCursor().block().position());
        const QRect caret = report->cursorRect();
        QVERIFY2(report->viewport()->rect().contains(caret), qPrintable(QString::number(line)));
        const QRect place = text->characterRect(offset);
        const QRect drawn(report->viewport()->mapToGlobal(caret.topLeft()), caret.size());
        QCOMPARE(place.left(), drawn.left());
        QVERIFY2(place.top() <= drawn.center().y() && drawn.center().y() <= place.bottom(),
                 qPrintable(QStringLiteral("line %1 given at y %2 to %3, drawn at %4 to %5")
                                .arg(line)
                                .arg(place.top())
                                .arg(place.bottom())
                                .arg(drawn.top())
                                .arg(drawn.bottom())));

        // The line's first letter is drawn within the place given for it.
        const QImage shot = report->viewport()->grab().toImage();
        const QRect letter(report->viewport()->mapFromGlobal(place.topLeft()), place.size());
        QVERIFY2(letter.width() > 0, qPrintable(text->text(offset, offset + 1)));
        int ink = 0;
        for (int y = letter.top(); y <= letter.bottom(); ++y)
            for (int x = letter.left(); x <= letter.right(); ++x)
                ink += shot.pixelColor(x, y) != report->palette().color(paper);
        QVERIFY2(ink > 0, qPrintable(QStringLiteral("line %1: nothing drawn where %2 is given")
                                         .arg(line)
                                         .arg(text->text(offset, offset + 1))));
        QTest::keyClick(report, Qt::Key_Down);
    }
    // The first line has scrolled out of view above the area, and is given
    // there.
    QVERIFY(text->characterRect(0).bottom() < report->viewport()->mapToGlobal(QPoint(0, 0)).y());
    QCOMPARE(text->offsetAtPoint(text->characterRect(text->cursorPosition() - 3).center()),
             text->cursorPosition() - 3);
}

// What Orca reads when asked for the formatting: the format of the run an
// offset is in, with the run's extent in the report's offsets. The
// statement's first line is 79 characters, its second 47, the whole 1205,
// the last line 49 and its line end the last character.
void TestAccessibility::reportFormatByRun_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("given");

    const QString plain = QStringLiteral("font-family:\"Times New Roman\";font-size:12pt;font-weight:normal;"
                                         "font-style:normal;text-line-through-type:none;text-position:baseline;text-align:left;");
    QTest::newRow("first character") << 0 << 0 << 79 << plain;
    QTest::newRow("in the first line") << 40 << 0 << 79 << plain;
    QTest::newRow("its line end, a run of its own") << 79 << 79 << 80 << plain;
    QTest::newRow("second line") << 80 << 80 << 127 << plain;
    QTest::newRow("last line") << 1180 << 1155 << 1204 << plain;
    QTest::newRow("last character") << 1204 << 1204 << 1205 << plain;
    QTest::newRow("end of the text, as the last") << 1205 << 1204 << 1205 << plain;
    QTest::newRow("the length, as the last") << -1 << 1204 << 1205 << plain;
    QTest::newRow("the caret, at the start") << -2 << 0 << 79 << plain;
    QTest::newRow("past the end") << 1206 << -1 << -1 << QString();
    QTest::newRow("before the start") << -3 << -1 << -1 << QString();
}

void TestAccessibility::reportFormatByRun()
{
    QFETCH(int, offset);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, given);
    QAccessibleTextInterface *text = accessible(*window, QStringLiteral("Text1_0"))->textInterface();
    QCOMPARE(text->characterCount(), 1205);
    int from = -9, to = -9;
    QCOMPARE(text->attributes(offset, &from, &to), given);
    QCOMPARE(from, start);
    QCOMPARE(to, end);
}

// A word of its own format is a run of its own, and gives its own format,
// colour included, not the area's font: "География" in the second line.
void TestAccessibility::reportFormatOfAWord()
{
    auto *report = window->findChild<QPlainTextEdit *>(QStringLiteral("Text1_0"));
    QTextCursor word(report->document());
    word.setPosition(97);
    word.setPosition(106, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    format.setForeground(QColor(200, 0, 30));
    word.mergeCharFormat(format);

    QAccessibleTextInterface *text = accessible(*window, QStringLiteral("Text1_0"))->textInterface();
    int start = -9, end = -9;
    QCOMPARE(text->attributes(100, &start, &end),
             QStringLiteral("font-family:\"Times New Roman\";font-size:12pt;font-weight:bold;font-style:italic;"
                            "text-line-through-type:none;text-position:baseline;color:rgb(200,0,30);text-align:left;"));
    QCOMPARE(start, 97);
    QCOMPARE(end, 106);
    text->attributes(96, &start, &end);
    QCOMPARE(start, 80);
    QCOMPARE(end, 97);
    QVERIFY(text->attributes(106, &start, &end).contains(QLatin1String("font-weight:normal;")));
    QCOMPARE(start, 106);
    QCOMPARE(end, 127);
}

// Every control, and every river row that shows, is given where it is drawn.
// Where a screen reader or a magnifier is told each control stands: the
// window's own form, in pixels of the window at the normal text size, and
// for the rivers, where a click would choose the river it names.
void TestAccessibility::controlsStandWhereDrawn()
{
    const QHash<QString, QRect> places{
        {QStringLiteral("Label1_0"), QRect(72, 0, 305, 25)},
        {QStringLiteral("Frame1"), QRect(56, 32, 161, 129)},
        {QStringLiteral("Option1_0"), QRect(64, 56, 145, 19)},
        {QStringLiteral("Option1_1"), QRect(64, 72, 145, 19)},
        {QStringLiteral("Option1_2"), QRect(64, 88, 145, 19)},
        {QStringLiteral("Option1_3"), QRect(64, 104, 145, 19)},
        {QStringLiteral("Option1_4"), QRect(64, 120, 145, 19)},
        {QStringLiteral("Option1_5"), QRect(64, 136, 145, 19)},
        {QStringLiteral("Label1_1"), QRect(232, 40, 153, 25)},
        {QStringLiteral("List1_0"), QRect(232, 64, 153, 99)},
        {QStringLiteral("Text1_0"), QRect(8, 176, 449, 177)},
    };
    const QPoint corner = window->mapToGlobal(QPoint(0, 0));
    for (auto place = places.cbegin(); place != places.cend(); ++place) {
        QAccessibleInterface *control = accessible(*window, place.key());
        QVERIFY2(control, qPrintable(place.key()));
        QCOMPARE(control->rect().translated(-corner), place.value());
    }

    auto *rivers = window->findChild<QListWidget *>(QStringLiteral("List1_0"));
    rivers->scrollToItem(rivers->item(70));
    QAccessibleInterface *list = accessible(*window, QStringLiteral("List1_0"));
    QWidget *view = rivers->viewport();
    const QRect inView(view->mapToGlobal(QPoint(0, 0)), view->size());
    int shown = 0;
    for (int row = 0; row < rivers->count(); ++row) {
        QAccessibleInterface *river = list->child(row);
        if (river->state().invisible)
            continue;
        ++shown;
        // Its first and last pixels in sight, one pixel off and they would
        // be another river's or the frame's. A click may scroll the list to
        // show the whole river, so each is asked for anew.
        for (const auto corner : {&QRect::topLeft, &QRect::bottomRight}) {
            const QPoint pixel = ((river->rect() & inView).*corner)();
            QCOMPARE(list->childAt(pixel.x(), pixel.y()), river);
            // Clicked on the window, which hands it to whatever it shows there.
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(pixel));
            QCOMPARE(rivers->currentRow(), row);
        }
    }
    QVERIFY(shown > 1);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
