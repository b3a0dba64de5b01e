/*
 * Turns the exchange engine's asynchronous chains into blocking calls for the command line. A
 * local event loop polls until the chain ends, fails, goes quiet or is stopped by a signal.
 * Meanwhile the host prints progress and boxes on standard error and advances a counter that the
 * loop reads as a sign of life. The tally watches the same requests and counts what the controller
 * confirmed, so a stopped command can say what was written or stored. A session opens its link
 * first, then sets address and password, identifies the controller, and runs further operations
 * through run(), which leaves the result in outcome.
 */
#include "cli/clisession.h"
#include "cli/clicommand.h"
#include "cli/clisignals.h"
#include "cli/clitrace.h"
#include "link/core/netconfig.h"
#include "link/core/registermap.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int kQuietLimitMs = 30000;   // no request sent or answered for this long: give up
constexpr int kStopLimitMs = 10000;    // after a signal: longer than any request with its retries

void toStderr(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Both bounds are inclusive. On failure *out keeps its old value, so a rejected text such as "12x"
// does not disturb the option's default.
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
    // A progress line on a terminal has no newline yet; without this the message would be glued to
    // its end.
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
    // Integer tenths of the maximum, taken before and after the step. With a maximum of 50, going
    // from 4 to 5 changes 40/50 = 0 into 50/50 = 1 and prints a log line; 5 to 6 stays at 1 and
    // prints none. The test for a maximum above 0 avoids a division by zero.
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
    // Only a terminal leaves the line open; in a log each progress line already ended with its own
    // newline.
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

void CliHost::writeMayBePartial()
{
    ++activity;
    if (line_open) {
        toStderr(QStringLiteral("\n"));
        line_open = false;
    }
    cliError(LinkText::partialWrite());
}

void CliHost::printProgress()
{
    // On a terminal the carriage return makes each call overwrite the previous text, and line_open
    // records that a newline is still owed to whatever is printed next.
    const bool tty = isatty(fileno(stderr));
    toStderr(QStringLiteral("%1%2 %3/%4%5")
                 .arg(tty ? QStringLiteral("\r") : QString(), what)
                 .arg(progress_value)
                 .arg(progress_maximum)
                 .arg(tty ? QString() : QStringLiteral("\n")));
    line_open = tty;
}

// ---- WriteTally ----

void WriteTally::requestSent(const QModbusDataUnit &unit, bool write, int serverAddress, RtuReply *reply)
{
    if (trace)
        trace->requestSent(unit, write, serverAddress, reply);
    // Reads are not counted, and a reply that has already finished will not emit finished again,
    // so there is nothing to wait for.
    if (!write || !reply || reply->isFinished())
        return;
    const bool command = unit.startAddress() == RegisterMap::kCommandAddress;
    // Command 28 counts as the store only as a single value written to the command address. Any
    // write there adds 0 registers, while a write of 4 values elsewhere adds 4 once it is answered
    // without error.
    const bool store = command && unit.valueCount() == 1 && unit.value(0) == 28;
    const int registers = command ? 0 : int(unit.valueCount());
    // Counting waits for the answer, since a request merely sent proves nothing about the
    // controller. The two numbers are captured by value because unit is a reference that need not
    // outlive this call.
    QObject::connect(reply, &RtuReply::finished, reply, [this, reply, store, registers] {
        if (reply->error() != QModbusDevice::NoError)
            return;
        written += registers;
        stored = stored || store;
    });
}

void WriteTally::frameDropped(const QByteArray &frame, bool answer)
{
    if (trace)
        trace->frameDropped(frame, answer);
}

// ---- CliSession ----

CliSession::CliSession()
{
    CliSignals::install();
    // Factory defaults as the window takes them: the built-in values.
    model.Default_Settings_Init();
    map.MB_Mas_Init();
    engine.setHost(&host);
    engine.setClient(&client);
    // The trace must have been opened before the session is constructed: observer() returns null
    // until then, and the tally passes nothing on.
    tally.trace = CliTrace::observer(&traceOwner);
    engine.setObserver(&tally);
}

CliSession::~CliSession()
{
    if (client.state() != QModbusDevice::UnconnectedState)
        client.disconnectDevice();
    network.close();
}

// args is replaced only on success, so a failed parse leaves the list whole, though *c may already
// hold the values parsed before the bad one. When an option is repeated, the last value wins.
bool CliSession::takeConnectionOptions(QStringList &args, CliConnection *c, QString *error)
{
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool known = a == QLatin1String("--port") || a == QLatin1String("--host")
                           || a == QLatin1String("--address") || a == QLatin1String("--password");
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
        } else if (a == QLatin1String("--host")) {
            if (!NetConfig::parseEndpoint(v, NetConfig::kDefaultPort, &c->host, &c->tcpPort)) {
                *error = QStringLiteral("--host must be HOST or HOST:PORT with PORT 1 to 65535, not \"%1\"").arg(v);
                return false;
            }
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
    // Equal emptiness means both or neither were given. An empty value counts as not given, and
    // port alone then tells which of the two messages fits.
    if (c->port.isEmpty() == c->host.isEmpty()) {
        *error = c->port.isEmpty() ? QStringLiteral("--port or --host is required")
                                   : QStringLiteral("give --port or --host, not both");
        return false;
    }
    // The default of -1 marks a missing password, because 0 is a valid one.
    if (c->password < 0) {
        *error = QStringLiteral("--password is required");
        return false;
    }
    args = rest;
    return true;
}

bool CliSession::connectController(const CliConnection &c, QString *error)
{
    if (!openLink(c, error))
        return false;
    // Address and password have to be in place before run() starts the sequence that uses them.
    engine.setServerAddress(c.address);
    link.entered_password = quint16(c.password);
    // Identification, then the password check: the last outcome tells.
    if (!run([this] { link.startIdentification(); }, QStringLiteral("connecting"), error))
        return false;
    // run() keeps the outcome of the last chain. If that is not the password check, the sequence
    // ended early, and a successful identification alone must not count as a connection.
    if (outcome.chain == ExchangeOutcome::Chain::PasswordCheck)
        return true;
    outcome = {outcome.chain, ExchangeOutcome::Result::Failed, ExchangeOutcome::Reason::None};
    *error = QStringLiteral("the connection sequence did not complete");
    return false;
}

bool CliSession::openLink(const CliConnection &c, QString *error)
{
    if (!c.host.isEmpty()) {
        portName = NetConfig::endpoint(c.host, c.tcpPort);
        // The constructor gave the engine the serial client; a gateway connection swaps it for the
        // TCP client before anything is sent.
        engine.setClient(&tcpClient);
        QEventLoop wait;
        QObject::connect(&network, &NetworkLink::opened, &wait, &QEventLoop::quit);
        QObject::connect(&network, &NetworkLink::failed, &wait, &QEventLoop::quit);
        network.open(c.host, c.tcpPort);
        // If open() already succeeded or failed, its signal came before exec(), where quit() has
        // no effect, and the loop would wait for an event that is past. The loop runs only while
        // the attempt is pending, and isOpen() then decides the result.
        if (network.opening())
            wait.exec();
        if (network.isOpen())
            return true;
        *error = QStringLiteral("cannot connect to %1: %2").arg(portName, network.detail());
        return false;
    }
    portName = c.port;
    PortConfig::s_port_settings port;
    port.port = c.port;
    port.mb_address = c.address;
    if (link.openPort(&client, port) != ControllerLink::OpenResult::Opened) {
        QString reason = client.errorString();
        // Qt says "Permission error while locking the device" when another
        // program holds the port's lock; a port the user may not open at all
        // is not readable and writable to him.
        const auto *serial = qobject_cast<const QSerialPort *>(client.device());
        if (serial && serial->error() == QSerialPort::PermissionError
            && ::access(QFile::encodeName(c.port).constData(), R_OK | W_OK) == 0)
            reason = QStringLiteral("the port is in use by another program (%1)").arg(reason);
        *error = QStringLiteral("cannot open serial port %1: %2").arg(c.port, reason);
        return false;
    }
    return true;
}

// A stop by signal outranks the outcome, e.g. 128 + 2 = 130 for SIGINT. An outcome without a chain
// counts as failed even if it reads as done, since no operation ran.
int CliSession::exitCode(const ExchangeOutcome &o)
{
    if (CliSignals::stopped())
        return CliSignals::exitCode();
    return o.done() && o.chain != ExchangeOutcome::Chain::None ? CliOk : CliFailed;
}

// The order of the tests matters: after a store, written is normally above 0 too, so stored must
// be asked first or the text would deny the store. The counts cover the whole session, as run()
// does not reset them.
QString CliSession::interruptedText() const
{
    const QString text = QStringLiteral("stopped by %1 after the request on the line was answered")
                             .arg(CliSignals::name(CliSignals::caught()));
    if (tally.stored)
        return text + QStringLiteral("; the settings were written and stored (command 28), but their read-back "
                                     "and the write check did not finish");
    if (tally.written > 0)
        return text + QStringLiteral("; %1 setting register(s) were written, but the store command 28 was not sent: "
                                     "nothing was stored in the controller").arg(tally.written);
    return text + QStringLiteral("; nothing was written to the controller");
}

// Done gives an empty text. Refused leaves the first switch, so that the reason picks the message;
// a reason without its own text is shown by name.
QString CliSession::describe(const ExchangeOutcome &o, const QString &what) const
{
    using R = ExchangeOutcome::Reason;
    switch (o.result) {
    case ExchangeOutcome::Result::Done:
        return QString();
    case ExchangeOutcome::Result::WriteCheckFailed:
        return QStringLiteral("write check failed: the values read back differ from the ones written; "
                              "the controller was told to return to its factory settings");
    case ExchangeOutcome::Result::Failed:
        return QStringLiteral("%1 failed: no valid answer from the controller at address %2 on %3 (%4)")
            .arg(what)
            .arg(engine.mb_server_address)
            .arg(portName, QString::fromLatin1(ExchangeOutcome::name(o.reason)));
    case ExchangeOutcome::Result::Refused:
        break;
    }
    switch (o.reason) {
    case R::WrongPassword:
        return QStringLiteral("wrong password: the controller refused access (%1)").arg(LinkText::accessDenied());
    case R::OldFirmware:
        return LinkText::oldFirmware();
    case R::NotConnected:
        return QStringLiteral("%1 refused: %2").arg(what, LinkText::notConnected());
    case R::AccessDenied:
        return QStringLiteral("%1 refused: %2").arg(what, LinkText::accessDenied());
    case R::Busy:
        return QStringLiteral("%1 refused: %2").arg(what, LinkText::busy());
    default:
        return QStringLiteral("%1 refused (%2)").arg(what, QString::fromLatin1(ExchangeOutcome::name(o.reason)));
    }
}

bool CliSession::run(const std::function<void()> &start, const QString &what, QString *error)
{
    // Clearing the outcome lets the end of this function recognise an operation that never
    // finished a chain: its chain is still None.
    outcome = {};
    if (CliSignals::caught()) {   // between two operations: the next one does not start
        CliSignals::markStopped();
        *error = interruptedText();
        return false;
    }
    bool failed = false;
    // Connected before start(), because a chain may end inside that call and its outcome would be
    // missed. One operation may run several chains, so outcome holds the latest while failed
    // remembers a failure in any of them. The lambda refers to a local variable and must be
    // disconnected before returning.
    const QMetaObject::Connection seen = QObject::connect(
        &engine, &ExchangeEngine::chainFinished, [this, &failed](const ExchangeOutcome &o) {
            outcome = o;
            failed = failed || o.result == ExchangeOutcome::Result::Failed;
        });
    start();

    QEventLoop loop;
    QTimer tick;
    QElapsedTimer quiet;
    quiet.start();
    qint64 seenActivity = host.activity;
    bool timedOut = false;
    bool stopping = false;
    QElapsedTimer stopClock;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // A signal matters here only while work remains. If the chain has just ended, the
        // operation keeps its ordinary result and the next run() refuses to start.
        if (CliSignals::caught() && !failed && engine.busy()) {
            if (!stopping) {
                // Holds every further write and ignores read replies: the chain
                // ends with the request on the line, and nothing more is sent.
                stopping = true;
                engine.setUpdateInProgress(true);
                stopClock.start();
                if (engine.requestInFlight())
                    cliError(QStringLiteral("%1: stopping once the request on the line is answered")
                                 .arg(CliSignals::name(CliSignals::caught())));
            }
            // Without a request in flight this quits on the very tick that noticed the signal;
            // otherwise it waits for the answer, but no longer than 10 s. The return below keeps
            // the quiet limit out of this phase.
            if (!engine.requestInFlight() || stopClock.elapsed() > kStopLimitMs) {
                CliSignals::markStopped();
                loop.quit();
            }
            return;
        }
        // Polls busy() instead of quitting at chainFinished, since another chain may follow the
        // one that ended.
        if (failed || !engine.busy()) {
            loop.quit();
            return;
        }
        // The limit applies to silence, not to total duration: a transfer of several minutes
        // passes as long as the counter moves at least once every 30 s.
        if (host.activity != seenActivity) {
            seenActivity = host.activity;
            quiet.restart();
        }
        if (quiet.elapsed() > kQuietLimitMs) {
            timedOut = true;
            loop.quit();
        }
    });
    // The signal handler only sets a flag and cannot wake the loop, so a 20 ms tick looks at it.
    tick.start(20);
    if (!failed && engine.busy())
        loop.exec();
    tick.stop();
    QObject::disconnect(seen);

    // Tested before the other endings: a chain cut short may have left an earlier chain's good
    // outcome, which must not be reported as success.
    if (CliSignals::stopped()) {
        outcome = {outcome.chain, ExchangeOutcome::Result::Failed, ExchangeOutcome::Reason::None};
        *error = interruptedText();
        return false;
    }

    if (timedOut && !failed) {
        outcome = {outcome.chain, ExchangeOutcome::Result::Failed, ExchangeOutcome::Reason::NoReply};
        *error = QStringLiteral("%1 stopped: nothing happened for %2 s").arg(what).arg(kQuietLimitMs / 1000);
        return false;
    }
    if (outcome.chain == ExchangeOutcome::Chain::None) {
        outcome.result = ExchangeOutcome::Result::Failed;
        *error = QStringLiteral("%1 did not start").arg(what);
        return false;
    }
    if (!outcome.done()) {
        *error = describe(outcome, what);
        return false;
    }
    return true;
}
