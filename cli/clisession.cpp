#include "cli/clisession.h"
#include "cli/clicommand.h"
#include "cli/clitrace.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int kQuietLimitMs = 30000;   // no request sent or answered for this long: give up

void toStderr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

bool parseInt(const QString &text, int lo, int hi, int *out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}
} // namespace

// ---- CliHost ----

void CliHost::messageBox(Box kind, const QString &title, const QString &text)
{
    ++activity;
    RecordingExchangeHost::messageBox(kind, title, text);
    if (line_open) {
        toStderr(QStringLiteral("\n"));
        line_open = false;
    }
    if (kind != Box::About)
        cliError(QStringLiteral("%1: %2").arg(title, text));
}

void CliHost::progressStart(const QString &label, int maximum)
{
    ++activity;
    RecordingExchangeHost::progressStart(label, maximum);
    what = label;
    printProgress();
}

void CliHost::progressStep(int value)
{
    ++activity;
    const int before = progress_maximum > 0 ? progress_value * 10 / progress_maximum : 0;
    RecordingExchangeHost::progressStep(value);
    const int after = progress_maximum > 0 ? progress_value * 10 / progress_maximum : 0;
    // On a terminal the line follows every step; in a log one line per tenth.
    if (isatty(fileno(stderr)) || after != before)
        printProgress();
}

void CliHost::progressEnd()
{
    ++activity;
    if (progress_visible && line_open)
        toStderr(QStringLiteral("\n"));
    line_open = false;
    RecordingExchangeHost::progressEnd();
}

void CliHost::settingCorrected(int slot, int comboIndex)
{
    ++activity;
    RecordingExchangeHost::settingCorrected(slot, comboIndex);
}

void CliHost::clearStatusMessage()
{
    ++activity;   // the engine clears the status bar before every request
}

void CliHost::printProgress()
{
    const bool tty = isatty(fileno(stderr));
    toStderr(QStringLiteral("%1%2 %3/%4%5")
                 .arg(tty ? QStringLiteral("\r") : QString(), what)
                 .arg(progress_value)
                 .arg(progress_maximum)
                 .arg(tty ? QString() : QStringLiteral("\n")));
    line_open = tty;
}

// ---- CliSession ----

CliSession::CliSession()
{
    // Factory defaults as the window takes them: the built-in values.
    model.Default_Settings_Init();
    map.MB_Mas_Init();
    engine.setHost(&host);
    engine.setClient(&client);
    CliTrace::attach(engine);
    QObject::connect(&engine, &ExchangeEngine::chainFailed, [this] { ++failures; });
}

CliSession::~CliSession()
{
    if (client.state() != QModbusDevice::UnconnectedState)
        client.disconnectDevice();
}

bool CliSession::takeConnectionOptions(QStringList &args, CliConnection *c, QString *error)
{
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool known = a == QLatin1String("--port") || a == QLatin1String("--address")
                           || a == QLatin1String("--password");
        if (!known) {
            rest << a;
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        const QString v = args[++i];
        if (a == QLatin1String("--port")) {
            c->port = v;
        } else if (a == QLatin1String("--address")) {
            if (!parseInt(v, PortConfig::kMinAddress, PortConfig::kMaxAddress, &c->address)) {
                *error = QStringLiteral("--address must be 1 to 247, not \"%1\"").arg(v);
                return false;
            }
        } else if (!parseInt(v, 0, 9999, &c->password)) {
            *error = QStringLiteral("--password must be 0 to 9999, not \"%1\"").arg(v);
            return false;
        }
    }
    if (c->port.isEmpty()) {
        *error = QStringLiteral("--port is required");
        return false;
    }
    if (c->password < 0) {
        *error = QStringLiteral("--password is required");
        return false;
    }
    args = rest;
    return true;
}

bool CliSession::connectController(const CliConnection &c, QString *error)
{
    portName = c.port;
    PortConfig::s_port_settings port;
    port.port = c.port;
    port.mb_address = c.address;
    if (link.openPort(&client, port) != ControllerLink::OpenResult::Opened) {
        *error = QStringLiteral("cannot open serial port %1: %2").arg(c.port, client.errorString());
        return false;
    }
    engine.setServerAddress(c.address);
    link.entered_password = quint16(c.password);

    enum { Waiting, Matched, WrongPassword, OldFirmware } outcome = Waiting;
    QObject::connect(&link, &ControllerLink::passwordChecked, [&outcome](bool matched) {
        outcome = matched ? Matched : WrongPassword;
    });
    QObject::connect(&link, &ControllerLink::firmwareRefused, [&outcome] { outcome = OldFirmware; });
    const bool ran = run([this] { link.startIdentification(); }, QStringLiteral("connecting"), error);
    QObject::disconnect(&link, nullptr, nullptr, nullptr);
    if (!ran)
        return false;
    switch (outcome) {
    case Matched:
        return true;
    case WrongPassword:
        *error = QStringLiteral("wrong password: the controller refused access (%1)").arg(LinkText::accessDenied());
        return false;
    case OldFirmware:
        *error = LinkText::oldFirmware();
        return false;
    case Waiting:
        break;
    }
    *error = QStringLiteral("the connection sequence did not complete");
    return false;
}

bool CliSession::run(const std::function<void()> &start, const QString &what, QString *error)
{
    const int failedBefore = failures;
    start();

    QEventLoop loop;
    QTimer tick;
    QElapsedTimer quiet;
    quiet.start();
    qint64 seen = host.activity;
    bool timedOut = false;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (failures != failedBefore || !engine.busy()) {
            loop.quit();
            return;
        }
        if (host.activity != seen) {
            seen = host.activity;
            quiet.restart();
        }
        if (quiet.elapsed() > kQuietLimitMs) {
            timedOut = true;
            loop.quit();
        }
    });
    tick.start(20);
    if (failures == failedBefore && engine.busy())
        loop.exec();
    tick.stop();

    if (failures != failedBefore) {
        *error = QStringLiteral("%1 failed: no valid answer from the controller at address %2 on %3")
                     .arg(what)
                     .arg(engine.mb_server_address)
                     .arg(portName);
        return false;
    }
    if (timedOut) {
        *error = QStringLiteral("%1 stopped: nothing happened for %2 s").arg(what).arg(kQuietLimitMs / 1000);
        return false;
    }
    return true;
}
