// "vtan-cli counters": the controller's operating counters as CSV, read by the
// same two engine states the window's "Прочитать" on the counters page runs.
#include "files/core/csvwriter.h"
#include "cli/clicommand.h"
#include "cli/clisession.h"
#include "logs/core/counters.h"

namespace {

// Reads the operating counters from a controller and prints them as CSV. A CounterExchange works
// on the session's engine, and its energyRead signal raises a flag that marks the read as
// complete. Connecting comes first, then readCounters inside the session's run. The rows are built
// from the session's data only when run succeeded and the flag is up, so a broken read prints no
// table.
int runCounters(const QStringList &arguments)
{
    QStringList args = arguments;
    CliConnection c;
    QString error;
    if (!CliSession::takeConnectionOptions(args, &c, &error)) {
        cliError(QStringLiteral("counters: %1; see \"vtan-cli counters --help\"").arg(error));
        return CliUsage;
    }
    // The connection options have been taken out of the list by now, so anything left is a word
    // this command does not know.
    if (!args.isEmpty()) {
        cliError(QStringLiteral("counters: unexpected argument \"%1\"; see \"vtan-cli counters --help\"")
                     .arg(args.first()));
        return CliUsage;
    }

    CliSession s;
    CounterExchange counters(s.engine);
    bool complete = false;
    // Connected before any exchange starts, so the signal cannot be missed.
    QObject::connect(&counters, &CounterExchange::energyRead, [&complete] { complete = true; });
    if (!s.connectController(c, &error)) {
        cliError(error);
        return CliFailed;
    }
    const QString what = QStringLiteral("reading the counters");
    if (!s.run([&] { counters.readCounters(); }, what, &error)) {
        cliError(error);
        return CliSession::exitCode(s.outcome);
    }
    // A successful run alone is not enough: without energyRead the values could be partly unread.
    // The message then carries the collected statuses, so "a" and "b" appear as "(a; b)".
    if (!complete) {
        cliError(QStringLiteral("%1 did not complete (%2)").arg(what, s.host.statuses.join(QStringLiteral("; "))));
        return CliFailed;
    }

    QString out = QStringLiteral("field,title,value,unit\n");
    QVector<Counters::Field> shown = Counters::fields();
    // The energy counter is not part of the list from fields(), so it is appended here and becomes
    // the last row.
    shown << Counters::energyField();
    for (const Counters::Field &f : shown) {
        // Titles and units hold Cyrillic text and must be decoded as UTF-8: "час" is six bytes
        // there and would turn into six wrong characters if read as Latin-1.
        const QStringList fields{QString::fromLatin1(f.objectName), QString::fromUtf8(f.title),
                                 Counters::text(f, s.data), QString::fromUtf8(f.unit)};
        out += CsvWriter::line(fields, CsvWriter::kPlain) + QLatin1Char('\n');
    }
    cliOut(out);
    return CliOk;
}

const CliCommand countersCommand(
    "counters", "counters (--port P | --host H[:PORT]) [--address N] --password N",
    "Read the controller's operating counters and print them as CSV.\n"
    "The connection sequence runs first (identification, firmware check, password\n"
    "check); then input registers 161..177 and 134..137 are read, as \"Прочитать\"\n"
    "on the counters page does.\n"
    "Columns: field,title,value,unit\n"
    "field is the counter's name in the window (Counter_hours, Start_OK, ...),\n"
    "title its caption there, value the unsigned count and unit \"час\", \"кВт*ч\"\n"
    "or empty.\n"
    "  --port P       serial port (COM5, ttyUSB0 or a device path)\n"
    "  --host H[:PORT]\n"
    "                 or a Modbus TCP gateway to the controller (port 502)\n"
    "  --address N    controller Modbus address 1..247 (default 10)\n"
    "  --password N   the controller's password 0..9999\n"
    "Exit codes: 0 printed, 1 failed (no answer, wrong password, old firmware;\n"
    "message on standard error), 2 usage error.",
    runCounters);

} // namespace
