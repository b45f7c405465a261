// A D-Bus daemon of a test's own, for a test that talks to services of its
// own making: it listens in a folder of the test's and has no service
// folders, so that nothing on it is started by a call.
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

class TestBus {
public:
    // Starts it, listening in folder, where its configuration is written
    // too; gives its address, or nothing where it did not start.
    QString start(const QString &folder)
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                       .arg(folder)
                       .toUtf8());
        file.close();
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted())
            return {};
        while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {
        }
        return QString::fromUtf8(daemon.readLine()).trimmed();
    }

    void stop()
    {
        daemon.terminate();
        daemon.waitForFinished();
    }

    ~TestBus()
    {
        if (daemon.state() != QProcess::NotRunning)
            stop();
    }

private:
    QProcess daemon;
};
