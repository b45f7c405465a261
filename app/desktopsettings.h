// What the desktop asks of every program's look, as the settings portal hands
// it over from GNOME's settings: the text scaling factor that GNOME's "Large
// Text" sets, and high contrast. Read before the window shows, where a portal
// already runs, and followed while the program runs.
//
// Only through the portal, over the session bus the program talks to anyway:
// reading GNOME's settings in place would open files of the user's, and the
// program reads none. GNOME's portals serve exactly those settings.
#pragma once

#include <QDBusVariant>
#include <QObject>

class QDBusConnection;

class DesktopSettings : public QObject {
    Q_OBJECT

public:
    // Asks the portal on the given bus; the session bus by default.
    explicit DesktopSettings(QObject *parent = nullptr);
    DesktopSettings(const QDBusConnection &bus, QObject *parent = nullptr);

    // 1 where no portal has answered, or none keeps the setting.
    qreal textScale() const { return m_textScale; }
    bool highContrast() const { return m_gnomeHighContrast || m_contrastPreferred; }

signals:
    void textScaleChanged(qreal factor);
    void highContrastChanged(bool on);

private slots:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void take(const QString &group, const QString &key, const QVariant &value);

    qreal m_textScale = 1;
    bool m_gnomeHighContrast = false;
    bool m_contrastPreferred = false;
};

// Whether a text scale is the program's to apply on this platform. On X11
// GNOME already hands it to every program in the screen's dots per inch,
// which Qt scales the window by; applied again, it would count twice.
bool textScaleAppliesTo(const QString &platformName);
