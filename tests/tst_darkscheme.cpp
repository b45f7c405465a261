// Every caption stays readable whatever colour scheme the desktop runs, with
// its high contrast on or off: the window's pixels, rendered as a pupil sees
// them, must give each caption a contrast of at least 7:1 (WCAG AAA for
// text) against its own background, and the focus a ring at least 2 pixels
// thick at 3:1 or more against what surrounds it. The report area and the
// river list follow the desktop's scheme, all of it, so their text stays
// readable on their own fields; a chosen river takes the desktop's selection
// colours, as in every other program there, as far as they stay readable,
// and is underlined besides, which tells it apart without colour.
#include "contrast.h"
#include "windowcontrols.h"

#include "window/mainwindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include <map>
#include <optional>
#include <vector>

namespace {

// What a reader sees in an area that holds one caption: its background, the
// colour most of the area shows, and its ink, the pixel that stands out most
// from that background (a glyph's core, past its anti-aliased edge).
struct Caption {
    QRgb background = 0;
    QRgb ink = 0;
    double contrast() const { return contrastRatio(QColor(background), QColor(ink)); }
};

Caption readCaption(const QImage &image, const QRect &area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    Caption caption;
    int most = 0;
    for (const auto &[colour, count] : counts)
        if (count > most)
            most = count, caption.background = colour;
    caption.ink = caption.background;
    for (const auto &[colour, count] : counts)
        if (contrastRatio(QColor(colour), QColor(caption.background)) > caption.contrast())
            caption.ink = colour;
    return caption;
}

// A dark scheme as desktops ship them (close to Breeze Dark): light text on
// dark windows, buttons and fields.
QPalette darkScheme()
{
    QPalette dark(QColor(49, 54, 59), QColor(42, 46, 50));
    dark.setColor(QPalette::Base, QColor(27, 30, 32));
    dark.setColor(QPalette::AlternateBase, QColor(35, 38, 41));
    dark.setColor(QPalette::Text, QColor(252, 252, 252));
    dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
    dark.setColor(QPalette::ButtonText, QColor(252, 252, 252));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(101, 101, 101));
    return dark;
}

enum class Scheme { Light, DarkAtStart, DarkAfterStart };
enum class Contrast { Own, HighAtStart, HighAfterStart };

// The program's own colours, as a pupil would name them.
const QColor lilac(192, 192, 255), orange(255, 192, 128), green(128, 255, 128), white(255, 255, 255);

// The window as a test looks at it, under a scheme and a contrast, with
// those that come after start switched to once the window shows.
struct Shown {
    MainWindow window;
    WindowControls c;
    QImage image;

    bool show(Scheme scheme, Contrast contrast)
    {
        if (scheme == Scheme::DarkAtStart)
            QApplication::setPalette(darkScheme());
        window.setHighContrast(contrast == Contrast::HighAtStart);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        if (scheme == Scheme::DarkAfterStart)
            QApplication::setPalette(darkScheme());
        if (contrast == Contrast::HighAfterStart)
            window.setHighContrast(true);
        c.find(window);
        return true;
    }
    void grab() { image = window.grab().toImage(); }
    // An area of a control, in the grabbed image's pixels.
    QRect inWindow(const QWidget *widget, const QRect &area) const
    {
        const qreal scale = image.devicePixelRatio();
        const QRect r(widget->mapTo(&window, area.topLeft()), area.size());
        return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toRect();
    }
    QColor at(const QWidget *widget, QPoint point) const
    {
        return image.pixelColor(inWindow(widget, QRect(point, QSize(1, 1))).topLeft());
    }
};

// A chosen option's circle under a scheme: its face (as the background) and
// its dot (as the ink); nothing when the window never showed.
std::optional<Caption> circleLook(const QPalette &scheme)
{
    QApplication::setPalette(scheme);
    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return std::nullopt;
    WindowControls c;
    c.find(window);
    c.options[1]->setChecked(true);
    QStyleOptionButton button;
    button.initFrom(c.options[1]);
    const QRect indicator =
        c.options[1]->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &button, c.options[1]);
    const QImage image = c.options[1]->grab(indicator).toImage();
    // The face fills the circle's inner ring, the dot its middle.
    const QPoint middle = image.rect().center();
    Caption look;
    look.ink = image.pixel(middle) | 0xff000000;
    look.background = image.pixel(middle.x(), middle.y() - image.height() / 2 + 3) | 0xff000000;
    return look;
}

} // namespace

class TestDarkScheme : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::setPalette(lightScheme); }
    void cleanup() { QApplication::setPalette(lightScheme); }

    void captionsReadable_data();
    void captionsReadable();
    void fillsFollowHighContrast();
    void focusRingsStandOut_data();
    void focusRingsStandOut();
    void chosenRiverUnderlined();
    void optionCirclesKeepTheirLook();

private:
    // The desktop's scheme is the application's palette: the platform theme
    // sets it, and a desktop that changes schemes changes it while running.
    const QPalette lightScheme = QApplication::palette();
};

void TestDarkScheme::captionsReadable_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<Contrast>("contrast");
    QTest::newRow("light") << Scheme::Light << Contrast::Own;
    QTest::newRow("dark at start") << Scheme::DarkAtStart << Contrast::Own;
    QTest::newRow("switched to dark while open") << Scheme::DarkAfterStart << Contrast::Own;
    QTest::newRow("light, high contrast") << Scheme::Light << Contrast::HighAtStart;
    QTest::newRow("dark, high contrast") << Scheme::DarkAtStart << Contrast::HighAtStart;
    QTest::newRow("high contrast switched on while open") << Scheme::Light << Contrast::HighAfterStart;
    QTest::newRow("dark, high contrast switched on while open") << Scheme::DarkAtStart << Contrast::HighAfterStart;
}

void TestDarkScheme::captionsReadable()
{
    QFETCH(Scheme, scheme);
    QFETCH(Contrast, contrast);
    Shown s;
    QVERIFY(s.show(scheme, contrast));
    // A chosen river, painted in the selection's colours.
    s.c.rivers->setCurrentRow(3);
    s.grab();
    const auto &window = s.window;
    const auto inWindow = [&s](const QWidget *widget, const QRect &area) { return s.inWindow(widget, area); };

    std::vector<std::pair<QString, QRect>> captions;
    for (auto *label : window.findChildren<QLabel *>()) {
        // The label's strip without its edge rows, which neighbours overlap.
        captions.emplace_back(label->text(), inWindow(label, label->rect().adjusted(2, 2, -2, -2)));
    }
    auto *frame = window.findChild<QGroupBox *>();
    QStyleOptionGroupBox box;
    box.initFrom(frame);
    box.text = frame->title();
    box.textAlignment = frame->alignment();
    box.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    captions.emplace_back(frame->title(),
                     inWindow(frame, frame->style()->subControlRect(QStyle::CC_GroupBox, &box,
                                                                    QStyle::SC_GroupBoxLabel, frame)));
    for (auto *option : s.c.options) {
        QStyleOptionButton button;
        button.initFrom(option);
        button.text = option->text();
        const QRect text = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &button, option);
        // The strip's top rows lie under the strip above.
        captions.emplace_back(option->text(), inWindow(option, text.adjusted(0, 4, 0, -1)));
    }
    const QRect report = s.c.text->viewport()->rect();
    captions.emplace_back(QStringLiteral("report area"),
                     inWindow(s.c.text->viewport(), report.adjusted(0, 0, 0, -report.height() / 2)));
    captions.emplace_back(QStringLiteral("river list"),
                     inWindow(s.c.rivers->viewport(), s.c.rivers->visualItemRect(s.c.rivers->item(5))));
    captions.emplace_back(QStringLiteral("chosen river"),
                     inWindow(s.c.rivers->viewport(), s.c.rivers->visualItemRect(s.c.rivers->item(3))));

    QStringList unreadable;
    for (const auto &[name, area] : captions) {
        const Caption caption = readCaption(s.image, area);
        if (caption.contrast() < 7)
            unreadable << QStringLiteral("%1: %2 on %3, %4:1")
                              .arg(name, QColor(caption.ink).name(), QColor(caption.background).name())
                              .arg(caption.contrast(), 0, 'f', 2);
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
}

// The program's own colours stay unless high contrast asks otherwise; then
// its fills are white, and its own colours come back when it is off again.
void TestDarkScheme::fillsFollowHighContrast()
{
    Shown s;
    QVERIFY(s.show(Scheme::Light, Contrast::Own));
    auto *heading = s.window.findChild<QLabel *>(QStringLiteral("Label1_0"));
    const auto fills = [&] {
        s.grab();
        return QList<QColor>{s.at(&s.window, QPoint(2, 2)), s.at(heading, QPoint(2, 2)),
                             s.at(s.c.options[0], QPoint(s.c.options[0]->width() - 3, 10))};
    };
    QCOMPARE(fills(), (QList<QColor>{lilac, orange, green}));
    s.window.setHighContrast(true);
    QCOMPARE(fills(), (QList<QColor>{white, white, white}));
    s.window.setHighContrast(false);
    QCOMPARE(fills(), (QList<QColor>{lilac, orange, green}));
}

void TestDarkScheme::focusRingsStandOut_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Scheme>("scheme");
    QTest::addColumn<Contrast>("contrast");
    QTest::addColumn<int>("thickness");
    for (const char *control : {"Text1_0", "List1_0", "Option1_2"}) {
        QTest::addRow("%s, light", control) << control << Scheme::Light << Contrast::Own << 2;
        QTest::addRow("%s, dark", control) << control << Scheme::DarkAtStart << Contrast::Own << 2;
        QTest::addRow("%s, high contrast", control) << control << Scheme::Light << Contrast::HighAfterStart << 3;
        QTest::addRow("%s, dark, high contrast", control) << control << Scheme::DarkAtStart << Contrast::HighAtStart << 3;
    }
}

// Along the middle of the focused control's left edge, from outside in: the
// ring is the run of pixels at least 3:1 from the colour just outside the
// control, and it must be as thick as asked for and stand in the same place
// on its right edge.
void TestDarkScheme::focusRingsStandOut()
{
    QFETCH(QString, control);
    QFETCH(Scheme, scheme);
    QFETCH(Contrast, contrast);
    QFETCH(int, thickness);
    Shown s;
    QVERIFY(s.show(scheme, contrast));
    auto *focused = s.window.findChild<QWidget *>(control);
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());
    s.grab();
    QVERIFY2(s.image.devicePixelRatio() == 1, "the ring is measured in whole pixels");
    const int middle = focused->height() / 2 + 2;
    const QPoint left = focused->mapTo(&s.window, QPoint(0, middle));
    const QPoint right = focused->mapTo(&s.window, QPoint(focused->width() - 1, middle));
    const QColor outside = s.image.pixelColor(left - QPoint(1, 0));
    const auto runFrom = [&](QPoint edge, int step) {
        int run = 0;
        while (run < 8 && contrastRatio(s.image.pixelColor(edge + QPoint(step * run, 0)), outside) >= 3)
            ++run;
        return run;
    };
    const int leftRun = runFrom(left, 1), rightRun = runFrom(right, -1);
    QVERIFY2(leftRun >= thickness && rightRun >= thickness,
             qPrintable(QStringLiteral("%1 thick on the left and %2 on the right, against %3 outside; %4 asked for")
                            .arg(leftRun)
                            .arg(rightRun)
                            .arg(outside.name())
                            .arg(thickness)));
}

// The chosen river is underlined: under its name runs a line of the name's
// own ink as long as the name is wide, which the name has not while another
// river is chosen. "Амур": its letters stand apart.
void TestDarkScheme::chosenRiverUnderlined()
{
    Shown s;
    QVERIFY(s.show(Scheme::Light, Contrast::Own));
    const auto longestInkRun = [&](int row) {
        s.grab();
        const QRect area = s.inWindow(s.c.rivers->viewport(), s.c.rivers->visualItemRect(s.c.rivers->item(row)));
        const QColor background(readCaption(s.image, area).background);
        int longest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int run = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                run = contrastRatio(s.image.pixelColor(x, y), background) >= 3 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    const int amur = 2;
    const int nameWidth = s.c.rivers->fontMetrics().horizontalAdvance(s.c.rivers->item(amur)->text());
    s.c.rivers->setCurrentRow(amur + 1);
    const int unchosen = longestInkRun(amur);
    s.c.rivers->setCurrentRow(amur);
    const int chosen = longestInkRun(amur);
    QVERIFY2(unchosen < nameWidth / 2 && chosen >= nameWidth - 2,
             qPrintable(QStringLiteral("the longest run of ink under a name %1 wide: %2 chosen, %3 not")
                            .arg(nameWidth)
                            .arg(chosen)
                            .arg(unchosen)));
}

// The option circles are drawn on the program's own green, so they keep the
// light face and dark dot they have under a light scheme instead of turning
// into black holes under a dark one.
void TestDarkScheme::optionCirclesKeepTheirLook()
{
    const std::optional<Caption> light = circleLook(lightScheme);
    QVERIFY2(light, "the window was never exposed under the light scheme");
    const std::optional<Caption> dark = circleLook(darkScheme());
    QVERIFY2(dark, "the window was never exposed under the dark scheme");
    QVERIFY2(light->contrast() >= 4.5,
             qPrintable(QColor(light->ink).name() + " on " + QColor(light->background).name()));
    QCOMPARE(QColor(dark->background), QColor(light->background));
    QCOMPARE(QColor(dark->ink), QColor(light->ink));
}

QTEST_MAIN(TestDarkScheme)
#include "tst_darkscheme.moc"
