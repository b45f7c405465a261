// Every caption stays readable whatever colour scheme the desktop runs: the
// window's pixels, rendered as a pupil sees them, must give each caption a
// contrast of at least 4.5:1 (WCAG AA for text) against its own background.
// The report area and the river list follow the desktop's scheme, all of it,
// so their text stays readable on their own fields; a chosen river takes the
// desktop's selection colours, as in every other program there.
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
    void optionCirclesKeepTheirLook();

private:
    // The desktop's scheme is the application's palette: the platform theme
    // sets it, and a desktop that changes schemes changes it while running.
    const QPalette lightScheme = QApplication::palette();
};

void TestDarkScheme::captionsReadable_data()
{
    QTest::addColumn<Scheme>("scheme");
    QTest::newRow("light") << Scheme::Light;
    QTest::newRow("dark at start") << Scheme::DarkAtStart;
    QTest::newRow("switched to dark while open") << Scheme::DarkAfterStart;
}

void TestDarkScheme::captionsReadable()
{
    QFETCH(Scheme, scheme);
    if (scheme == Scheme::DarkAtStart)
        QApplication::setPalette(darkScheme());
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (scheme == Scheme::DarkAfterStart)
        QApplication::setPalette(darkScheme());
    WindowControls c;
    c.find(window);
    const QImage image = window.grab().toImage();
    const qreal scale = image.devicePixelRatio();
    const auto inWindow = [&](const QWidget *widget, const QRect &area) {
        const QRect r(widget->mapTo(&window, area.topLeft()), area.size());
        return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toRect();
    };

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
    for (auto *option : c.options) {
        QStyleOptionButton button;
        button.initFrom(option);
        button.text = option->text();
        const QRect text = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &button, option);
        // The strip's top rows lie under the strip above.
        captions.emplace_back(option->text(), inWindow(option, text.adjusted(0, 4, 0, -1)));
    }
    const QRect report = c.text->viewport()->rect();
    captions.emplace_back(QStringLiteral("report area"),
                     inWindow(c.text->viewport(), report.adjusted(0, 0, 0, -report.height() / 2)));
    captions.emplace_back(QStringLiteral("river list"),
                     inWindow(c.rivers->viewport(), c.rivers->visualItemRect(c.rivers->item(3))));

    QStringList unreadable;
    for (const auto &[name, area] : captions) {
        const Caption caption = readCaption(image, area);
        if (caption.contrast() < 4.5)
            unreadable << QStringLiteral("%1: %2 on %3, %4:1")
                              .arg(name, QColor(caption.ink).name(), QColor(caption.background).name())
                              .arg(caption.contrast(), 0, 'f', 2);
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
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
