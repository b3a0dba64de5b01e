// "vtan-cli log events|alarms": one of the controller's logs as CSV, read by
// the same engine states the window's log actions run.
#include "files/core/csvwriter.h"
#include "cli/clicommand.h"
#include "cli/clisession.h"
#include "logs/core/logreader.h"

namespace {

// Reads the event log or the alarm log from a controller and prints it as CSV. The log name is
// taken off the arguments first, then the connection options. A LogReader works on the session's
// engine and data, and its logRead signal marks the read as complete. The records are printed only
// when the session's run succeeded and that signal came, so a read that stopped halfway gives no
// table.
int runLog(const QStringList &arguments)
{
    QStringList args = arguments;
    // The name must come first and match exactly; "Events" or an option in this place is refused.
    if (args.isEmpty() || (args.first() != QLatin1String("events") && args.first() != QLatin1String("alarms"))) {
        cliError(QStringLiteral("log needs \"events\" or \"alarms\"; see \"vtan-cli log --help\""));
        return CliUsage;
    }
    // Only two names get past the test above, so whatever is not "events" is the alarm log.
    const LogBook::Log log = args.takeFirst() == QLatin1String("events") ? LogBook::Log::Event : LogBook::Log::Alarm;
    CliConnection c;
    QString error;
    if (!CliSession::takeConnectionOptions(args, &c, &error)) {
        cliError(QStringLiteral("log: %1; see \"vtan-cli log --help\"").arg(error));
        return CliUsage;
    }
    if (!args.isEmpty()) {
        cliError(QStringLiteral("log: unexpected argument \"%1\"; see \"vtan-cli log --help\"").arg(args.first()));
        return CliUsage;
    }

    CliSession s;
    LogReader reader(s.engine, s.data);
    bool complete = false;
    // Connected before the link is opened, so the end of the read cannot be missed.
    QObject::connect(&reader, &LogReader::logRead, [&complete] { complete = true; });
    if (!s.connectController(c, &error)) {
        cliError(error);
        return CliFailed;
    }
    const QString what = log == LogBook::Log::Event ? QStringLiteral("reading the event log")
                                                    : QStringLiteral("reading the alarm log");
    if (!s.run([&] { reader.start(log); }, what, &error)) {
        cliError(error);
        return CliSession::exitCode(s.outcome);
    }
    // Covers a run that returned true although logRead never came; the collected statuses are then
    // the only hint at the reason.
    if (!complete) {
        cliError(QStringLiteral("%1 did not complete (%2)").arg(what, s.host.statuses.join(QStringLiteral("; "))));
        return CliFailed;
    }

    QString out = QStringLiteral("entry,code,text,time,date\n");
    // A pointer to records held elsewhere, so the reader and the session must outlive the loop
    // that uses it.
    const s_log_record *records = reader.records(log);
    // Prints a row for every entry, used or not, so the output has a fixed length: with 50 entries
    // it is 51 lines including the header.
    for (int k = 0; k < LogBook::kEntries; ++k) {
        const s_log_record &r = records[k];
        // Entries are numbered from 1: k = 0 prints as 1 and k = 49 as 50.
        QStringList fields{QString::number(k + 1), QString::number(r.code())};
        // Code 0 marks an empty entry. Its three empty strings keep the row at five columns: k = 2
        // with code 0 gives 3, 0 and three empty fields.
        if (r.code() != 0)
            fields << LogBook::codeText(log, r.code()) << LogBook::timeText(r) << LogBook::dateText(r);
        else
            fields << QString() << QString() << QString();
        out += CsvWriter::line(fields, CsvWriter::kPlain) + QLatin1Char('\n');
    }
    cliOut(out);
    return CliOk;
}

const CliCommand logCommand(
    "log", "log events|alarms (--port P | --host H[:PORT]) [--address N] --password N",
    "Read the controller's event log or alarm log and print it as CSV.\n"
    "The connection sequence runs first (identification, firmware check, password\n"
    "check); then the 50 entries are read one by one, as \"Читать журнал событий\"\n"
    "and \"Читать журнал аварий\" do.\n"
    "Columns: entry,code,text,time,date\n"
    "entry is 1 to 50 in the controller's order, code the raw code, text the\n"
    "controller's name for it (empty for a code without a name), time hh:mm:ss and\n"
    "date dd-mm-yyyy. An empty entry (code 0) leaves text, time and date empty.\n"
    "  --port P       serial port (COM5, ttyUSB0 or a device path)\n"
    "  --host H[:PORT]\n"
    "                 or a Modbus TCP gateway to the controller (port 502)\n"
    "  --address N    controller Modbus address 1..247 (default 10)\n"
    "  --password N   the controller's password 0..9999\n"
    "A progress line on standard error shows how far the read is.\n"
    "Exit codes: 0 printed, 1 failed (no answer, wrong password, old firmware;\n"
    "message on standard error), 2 usage error.",
    runLog);

} // namespace
