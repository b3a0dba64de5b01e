// "vtan-cli read": all settings from a controller into a settings file.
#include "cli/cliarchive.h"
#include "cli/clicommand.h"
#include "cli/clisession.h"
#include "files/core/filewrite.h"
#include "files/core/settingsfile.h"

namespace {

// Reads all settings from a controller into the session's model and saves that model as a settings
// file. Arguments and the output path are checked before the link is opened, because the read can
// take minutes. A CliArchive::Recording object accompanies the session from before the connection
// until the end of the function. The file is written only after the whole read succeeded, so a
// read that breaks off leaves an existing file as it was.
int runRead(const QStringList &arguments)
{
    QStringList args = arguments;
    CliConnection conn;
    QString error;
    if (!CliSession::takeConnectionOptions(args, &conn, &error)) {
        cliError(QStringLiteral("read: %1; see \"vtan-cli read --help\"").arg(error));
        return CliUsage;
    }
    // Must come before the loop below, which refuses each word it does not know.
    const bool noArchive = CliArchive::takeNoArchive(args);
    QString out;
    bool blocks = false;
    for (int i = 0; i < args.size(); ++i) {
        // An --out without a value, or a second one after a file name was set, fails this test and
        // is reported as unexpected. An empty name gets through but is caught after the loop.
        if (args[i] == QLatin1String("--out") && i + 1 < args.size() && out.isEmpty()) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--blocks")) {
            blocks = true;
        } else {
            cliError(QStringLiteral("read: unexpected argument \"%1\"; see \"vtan-cli read --help\"").arg(args[i]));
            return CliUsage;
        }
    }
    if (out.isEmpty()) {
        cliError(QStringLiteral("read: --out FILE is required; see \"vtan-cli read --help\""));
        return CliUsage;
    }

    // Refused before the controller is read for minutes: a device or a FIFO
    // would be replaced by a regular file.
    const QString refused = FileWrite::refusedTarget(out);
    if (!refused.isEmpty()) {
        // The text can span two lines; replacing the break keeps the error on one, so "a" and "b"
        // on separate lines become "a: b".
        cliError(SettingsFile::cannotOpenText(out, refused).replace(QLatin1Char('\n'), QStringLiteral(": ")));
        return CliFailed;
    }

    CliSession session;
    // Needs a name, since an unnamed temporary would be destroyed at the end of the statement.
    // Declared after the session it refers to, it is destroyed before it.
    const CliArchive::Recording archiving(session, !noArchive);
    if (!session.connectController(conn, &error)) {
        cliError(error);
        return CliFailed;
    }
    // Has to be set before readAllSettings starts, as it selects how the registers are requested.
    session.engine.setBlockReading(blocks);
    // The lambda only starts the read; run returns once the exchange has ended, and on failure the
    // session's outcome gives the exit code.
    if (!session.run([&session] { session.engine.readAllSettings(); }, QStringLiteral("reading the settings"), &error)) {
        cliError(error);
        return CliSession::exitCode(session.outcome);
    }
    // Takes the values from the session's model, where the read has put them; slots that are not
    // exchanged keep the built-in values the model started with.
    const SettingsFile::Result saved = SettingsFile::save(out, session.model);
    if (!saved.ok()) {
        // The result is const and replace changes its string in place, so it works on a copy.
        cliError(QString(saved.message).replace(QLatin1Char('\n'), QStringLiteral(": ")));
        return CliFailed;
    }
    return CliOk;
}

const CliCommand readCommand(
    "read", "read (--port P | --host H[:PORT]) [--address N] --password N --out FILE [--blocks] [--no-archive]",
    "Read all settings of a controller and save them to a settings file (.vdat).\n"
    "Runs the window's connection sequence (identification, firmware check, password\n"
    "check), then reads every setting register one by one exactly as \"Читать\n"
    "настройки\" does, and saves the settings image. Slots the controller does not\n"
    "exchange (reserved) hold the program's built-in values.\n"
    "  --port P       serial port (COM5, ttyUSB0 or a device path)\n"
    "  --host H[:PORT]\n"
    "                 or a Modbus TCP gateway to the controller (port 502)\n"
    "  --address N    controller Modbus address 1..247 (default 10)\n"
    "  --password N   the controller's password 0..9999\n"
    "  --out FILE     the settings file to write; an existing file is replaced only\n"
    "                 when the new one was written completely (a link to one is\n"
    "                 written through; a device, FIFO or folder is refused)\n"
    "  --blocks       read each run of registers the program writes as one block\n"
    "                 (settings pages, protections, analog inputs) in one request,\n"
    "                 the rest one by one; a run the controller refuses is read\n"
    "                 again one register at a time. The same file, in less time\n"
    "                 on a slow line\n"
    "  --no-archive   do not store the settings in the settings archive (by default\n"
    "                 a completed read is stored there, as the program does)\n"
    "A progress line on standard error shows how far the read is.\n"
    "Exit codes: 0 saved, 1 failed (no answer, wrong password, old firmware, file\n"
    "not written; message on standard error), 2 usage error.",
    runRead);

} // namespace
