// "vtan-cli monitor": the live measurements as CSV, one row per poll of the
// measurement block, through the same status poll the window's measurements
// view runs (input 101..160).
#include "cli/clicommand.h"
#include "cli/clisession.h"
#include "cli/clisignals.h"
#include "files/core/csvwriter.h"
#include "logs/core/measurements.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>


namespace {

// Polls the live measurements of a controller and prints a CSV row for each poll until the count
// is reached or a signal is caught. Each round starts a status poll inside the session's run; the
// measurementsPolled handler prints the row and sets two flags, which the loop then reads. The
// caught signal is looked at between polls, during the pause and after a failed run, so an
// interruption ends the program with CliOk. A lost link or an output that takes no more rows ends
// it with an error.
bool interrupted() { return CliSignals::caught() != 0; }

// False when standard output cannot take the row (a full disk).
bool printLine(const QStringList &fields)
{
    cliOut(CsvWriter::line(fields) + QLatin1Char('\n'));
    // A reader at the other end of a pipe sees each row when it is polled.
    return cliOutFlush();
}

// Waits ms, or less when interrupted.
void pause(int ms)
{
    // A local event loop instead of a sleep keeps Qt's events, such as those of the open link,
    // served during the wait.
    QEventLoop loop;
    QTimer done, watch;
    done.setSingleShot(true);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Looks for a caught signal every 50 ms, so even a pause of 3600 seconds ends shortly after
    // Ctrl+C.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
        if (interrupted())
            loop.quit();
    });
    done.start(ms);
    watch.start(50);
    loop.exec();
}

int runMonitor(const QStringList &arguments)
{
    QStringList args = arguments;
    CliConnection c;
    QString error;
    // Returns CliUsage itself, so a caller can print the message and leave in one statement.
    auto usageError = [](const QString &text) {
        cliError(QStringLiteral("monitor: %1; see \"vtan-cli monitor --help\"").arg(text));
        return CliUsage;
    };
    if (!CliSession::takeConnectionOptions(args, &c, &error))
        return usageError(error);
    double interval = 1.0;
    qint64 count = 0;   // 0: until interrupted
    // The connection options are already gone, so just these two are known here. If one is
    // repeated, the last value counts.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a != QLatin1String("--interval") && a != QLatin1String("--count"))
            return usageError(QStringLiteral("unexpected argument \"%1\"").arg(a));
        if (i + 1 >= args.size())
            return usageError(QStringLiteral("%1 needs a value").arg(a));
        // Steps over the value, so the loop does not take it for an option.
        const QString v = args[++i];
        bool ok = false;
        if (a == QLatin1String("--interval")) {
            interval = v.toDouble(&ok);
            if (!ok || !(interval >= 0.1 && interval <= 3600))
                return usageError(QStringLiteral("--interval must be 0.1 to 3600 seconds, not \"%1\"").arg(v));
        } else {
            count = v.toLongLong(&ok);
            if (!ok || count < 1)
                return usageError(QStringLiteral("--count must be a whole number from 1, not \"%1\"").arg(v));
        }
    }

    CliSession s;
    if (!s.connectController(c, &error)) {
        cliError(error);
        return CliFailed;
    }
    s.link.msr_view_active = true;
    bool polled = false;
    bool printed = true;
    // Runs while the session's run is active, so the time in the row is that of the reply and not
    // of the request.
    QObject::connect(&s.link, &ControllerLink::measurementsPolled, [&] {
        polled = true;
        printed = printLine(Measurements::csvRow(QDateTime::currentMSecsSinceEpoch(), s.data));
    });

    // Rows that go nowhere are not worth polling for: the failure is told on exit.
    if (!printLine(Measurements::csvHeader()))
        return CliFailed;
    // Adding 0.5 rounds to the nearest millisecond: 0.1006 s gives 101 and not 100. The upper
    // limit of 3600 s is 3600000 ms and fits an int.
    const int intervalMs = int(interval * 1000 + 0.5);
    qint64 rows = 0;
    while (!interrupted() && (count == 0 || rows < count)) {
        QElapsedTimer started;
        // Started before the poll, so that the time the poll takes can be subtracted from the
        // pause.
        started.start();
        // Must be cleared each round; otherwise the success of an earlier poll would hide one that
        // brought no row.
        polled = false;
        if (!s.run([&] { s.link.startStatusPoll(); }, QStringLiteral("polling the measurements"), &error)) {
            if (interrupted())
                break;   // Ctrl+C ends the rows; nothing was written to the controller
            cliError(QStringLiteral("link lost after %1 rows: %2").arg(rows).arg(error));
            return CliSession::exitCode(s.outcome);
        }
        if (!printed)
            return CliFailed;
        // The run can succeed without the signal having come; no row was printed then, so it must
        // not be counted.
        if (!polled) {
            cliError(QStringLiteral("link lost after %1 rows: the poll did not complete").arg(rows));
            return CliFailed;
        }
        ++rows;
        // Keeps the interval from one poll start to the next: at 1000 ms a poll of 300 ms is
        // followed by 700 ms, and one of 1200 ms by 0, as the difference would be negative. There
        // is no pause after the last row.
        if (count == 0 || rows < count)
            pause(int(std::max<qint64>(0, intervalMs - started.elapsed())));
    }
    return CliOk;
}

const CliCommand monitorCommand(
    "monitor", "monitor (--port P | --host H[:PORT]) [--address N] --password N [--interval SECONDS] [--count N]",
    "Print the live measurements as CSV, one row per poll of the measurement block.\n"
    "The connection sequence runs first (identification, firmware check, password\n"
    "check); then input registers 101..160 are polled, as the window does while\n"
    "measuring is on, until --count rows are printed or Ctrl+C.\n"
    "The header comes first: \"Время\", then every measurement of the page with\n"
    "its unit. Each row: the local time of the reply (ISO 8601 with milliseconds\n"
    "and offset), then every value in display units as the page shows it (\".\" as\n"
    "the decimal point).\n"
    "  --port P            serial port (COM5, ttyUSB0 or a device path)\n"
    "  --host H[:PORT]     or a Modbus TCP gateway to the controller (port 502)\n"
    "  --address N         controller Modbus address 1..247 (default 10)\n"
    "  --password N        the controller's password 0..9999\n"
    "  --interval SECONDS  time from one poll to the next, 0.1..3600 (default 1)\n"
    "  --count N           stop after N rows (default: until interrupted)\n"
    "Exit codes: 0 done or interrupted, 1 failed (no answer, wrong password, old\n"
    "firmware, link lost: the message comes after the rows already printed),\n"
    "2 usage error.",
    runMonitor);

} // namespace
