// "vtan-cli write": a settings file into a controller, with the write check.
#include "cli/clicommand.h"
#include "cli/clisession.h"
#include "editors/core/settingscheck.h"
#include "files/core/settingsfile.h"
#include "model/settingsmodel.h"

namespace {

// Prints the conflicts and refuses; false when the set may go out.
bool refusedForConflicts(const QVector<SettingsCheck::Conflict> &conflicts, const QString &path)
{
    // The caller computes the conflicts, so one function serves both checks in runWrite: the one
    // on the file alone and the one that knows the controller's model.
    if (conflicts.isEmpty())
        return false;
    for (const SettingsCheck::Conflict &c : conflicts)
        cliError(QStringLiteral("%1: %2").arg(path, SettingsCheck::conflictLine(c)));
    cliError(QStringLiteral("write refused: the settings have %1 conflict(s) and nothing was written; "
                            "correct them or give --force to write them anyway").arg(conflicts.size()));
    return true;
}

// Prints the values outside their limits and refuses; false when there are none.
// Not even --force writes them: the controller would clamp them, the write
// check would fail and return it to its factory settings.
bool refusedForRange(SettingsModel &model, const QString &path)
{
    // Unlike the conflicts, these are computed here, because both callers need the same check on
    // whichever model they hold.
    const QVector<SettingsCheck::Conflict> outside = SettingsCheck::outOfRange(model);
    if (outside.isEmpty())
        return false;
    for (const SettingsCheck::Conflict &c : outside)
        cliError(QStringLiteral("%1: %2").arg(path, SettingsCheck::conflictLine(c)));
    cliError(QStringLiteral("write refused: %1 value(s) outside their limits and nothing was written; "
                            "correct them first (--force does not write them)").arg(outside.size()));
    return true;
}

// The stages run from cheap to costly: options, file, checks on the file alone, connection, checks
// on the connected model, then the write. A refusal returns at once, so a stage can rely on all
// earlier ones having passed.
int runWrite(const QStringList &arguments)
{
    // A working copy, because the recognised options are taken out of it step by step; what is
    // left must be the file name.
    QStringList args = arguments;
    CliConnection conn;
    QString error;
    if (!CliSession::takeConnectionOptions(args, &conn, &error)) {
        cliError(QStringLiteral("write: %1; see \"vtan-cli write --help\"").arg(error));
        return CliUsage;
    }
    // removeAll returns how many it removed, so a flag may stand anywhere and may be repeated.
    const bool force = args.removeAll(QStringLiteral("--force")) > 0;
    const bool blocks = args.removeAll(QStringLiteral("--blocks")) > 0;
    const bool writeBlocks = args.removeAll(QStringLiteral("--write-blocks")) > 0;
    const bool changes = args.removeAll(QStringLiteral("--changes")) > 0;
    // A misspelt flag ends here, since nothing has removed it: "a.vdat --forse" leaves two
    // arguments, and "--forse" alone fails the dash test.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        cliError(QStringLiteral("write takes one settings file; see \"vtan-cli write --help\""));
        return CliUsage;
    }
    const QString path = args.first();

    // The file is checked before anything is sent.
    const SettingsFile::Result file = SettingsFile::load(path);
    // The message may span several lines and is joined with ": " to make one error line. The copy
    // is needed because replace() changes its string in place and file is const.
    if (!file.ok()) {
        cliError(QStringLiteral("%1: %2").arg(path, QString(file.message).replace(QLatin1Char('\n'), QStringLiteral(": "))));
        return CliFailed;
    }
    if (!file.warningText().isEmpty())
        cliError(QStringLiteral("%1: %2").arg(path, file.warningText()));
    // Values out of range and assignment conflicts are known from the file
    // alone: refused before the port is opened.
    {
        // A temporary model, so the file can be judged before a session exists.
        SettingsModel checked;
        SettingsFile::apply(file, checked);
        // Stands outside the force test below, so --force bypasses the conflict check but not this
        // one.
        if (refusedForRange(checked, path))
            return CliFailed;
        // With --force the conflicts are not even computed, so none are printed either.
        if (!force && refusedForConflicts(SettingsCheck::checkImage(checked), path))
            return CliFailed;
    }

    CliSession session;
    // On CliFailed, finish() in main can still substitute 128 plus the signal number if a signal
    // stopped the command.
    if (!session.connectController(conn, &error)) {
        cliError(error);
        return CliFailed;
    }
    // Loaded after the connection, as a user opens a file once connected: the
    // password check has read the controller's password into the image, and
    // the file's values replace it like every other setting.
    SettingsFile::apply(file, session.model);
    // Checked again because this is the model that will be written, and it had contents of its own
    // before the file was applied.
    if (refusedForRange(session.model, path))
        return CliFailed;
    // Both modes are set before the operation starts. They are independent flags: one governs
    // reading, the other writing.
    session.engine.setBlockReading(blocks);
    session.engine.setBlockWriting(writeBlocks);
    // The model checks need the controller's model name.
    if (!force && refusedForConflicts(SettingsCheck::checkImage(session.model, session.data.modelName()), path))
        return CliFailed;
    // Empties what the connection stage may have left there, so the write starts with a clear
    // list.
    session.host.boxes.clear();
    // Nothing is sent on this line; the lambda just holds the choice between the two operations
    // until run() is given it. It refers to the session, so it must not outlive this function.
    const auto start = [&session, changes] {
        if (changes)
            session.engine.writeChanges();
        else
            session.engine.writeAllSettings();
    };
    // Three endings: a failure prints its reason, a comparison that found no difference says so,
    // and a normal write adds no message here.
    if (!session.run(start, QStringLiteral("writing the settings"), &error))
        cliError(error);
    else if (session.outcome.reason == ExchangeOutcome::Reason::NothingChanged)
        cliError(QStringLiteral("nothing written: the controller already holds every value of %1").arg(path));
    // The code comes from the recorded outcome, not from what run() returned. When nothing
    // differed the result is still 0, as the help promises.
    return CliSession::exitCode(session.outcome);
}

// A new flag needs an entry in the synopsis and the help and a removeAll() in runWrite; without
// the removal it would be refused as a surplus argument.
const CliCommand writeCommand(
    "write", "write FILE --port P [--address N] --password N [--force] [--blocks] [--write-blocks] [--changes]",
    "Write all settings of a settings file (.vdat) to a controller.\n\n"
    "Works exactly as the program's \"Записать\" does: connection sequence and\n"
    "password check, then every setting register one by one, the store command 28,\n"
    "a read-back of all settings and the write check. A damaged or foreign file\n"
    "is refused before anything is sent. Slots the file does not hold (older\n"
    "version) keep the built-in values.\n"
    "A set with conflicts (see \"vtan-cli check\") is refused and nothing is\n"
    "written: the assignment conflicts before the port is opened, the model\n"
    "conflicts once the controller has told its model. --force writes it anyway;\n"
    "as in the program, MPU feedback and power management are then switched off\n"
    "on a model that does not support them.\n"
    "A set holding a value outside its limits is always refused, --force or not,\n"
    "and the parameters are named: the controller would keep another value and\n"
    "the write check would return it to its factory settings.\n"
    "The file's parameter 6241 is written too: the controller's password becomes\n"
    "the one stored in the file, as with the window.\n"
    "\n"
    "WARNING: when the write check fails (the controller kept different values),\n"
    "the controller is returned to its FACTORY SETTINGS (command 24), as the window\n"
    "does. Its previous settings are then lost.\n"
    "\n"
    "  --port P       serial port (COM5, ttyUSB0 or a device path)\n"
    "  --address N    controller Modbus address 1..247 (default 10)\n"
    "  --password N   the controller's password 0..9999\n"
    "  --force        write a set with conflicts\n"
    "  --blocks       read back by blocks, as \"vtan-cli read --blocks\" does\n"
    "  --write-blocks write the runs that --blocks reads in one request each, as\n"
    "                 the program's \"Быстрая запись блоками\" does; a run the\n"
    "                 controller refuses is written again one register at a time\n"
    "  --changes      as the program's \"Записать изменения\": read all settings\n"
    "                 first (by blocks with --blocks), then write only the registers\n"
    "                 that differ, command 28 and the read-back with the check;\n"
    "                 nothing differs: nothing is written and the exit code is 0\n"
    "A progress line on standard error shows how far the write and read-back are.\n"
    "Exit codes: 0 written and the write check passed, 1 failed (damaged file, no\n"
    "answer, wrong password, conflicts without --force, values outside their\n"
    "limits, write check failed;\n"
    "message on standard error),\n"
    "2 usage error.",
    runWrite);

} // namespace
