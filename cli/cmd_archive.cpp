// "vtan-cli archive": the settings archive the program and read/write keep.
#include "archive/core/settingsarchive.h"
#include "cli/cliarchive.h"
#include "cli/clicommand.h"
#include "files/core/csvwriter.h"
#include "files/core/filewrite.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Prints the reason itself, so callers only return their exit code.
bool openArchive(SettingsArchive &archive)
{
    if (archive.open())
        return true;
    cliError(QStringLiteral("archive: cannot open the settings archive %1: %2")
                 .arg(QDir::toNativeSeparators(archive.path()), archive.lastError()));
    return false;
}

bool snapshotWithImage(SettingsArchive &archive, const QString &idText, SettingsArchive::Snapshot *s)
{
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    // Snapshot numbers start at 1 here. Text that is not a number, 0 and negative values are
    // turned away before the database is asked.
    if (!ok || id <= 0) {
        cliError(QStringLiteral("archive: \"%1\" is not a snapshot number").arg(idText));
        return false;
    }
    if (!archive.snapshot(id, s)) {
        cliError(QStringLiteral("archive: no snapshot %1 in %2").arg(id).arg(QDir::toNativeSeparators(archive.path())));
        return false;
    }
    // A record of a failed write check exists in the archive but has an empty image. Export and
    // diff both need settings, so it is refused here for the two of them.
    if (s->image.isEmpty()) {
        cliError(QStringLiteral("archive: snapshot %1 records a failed write check and holds no settings").arg(id));
        return false;
    }
    return true;
}

int runList(const QStringList &args)
{
    // A leading dash is refused so that a mistyped option is reported as a usage error instead of
    // being looked up as a serial number.
    if (args.size() > 1 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-')))) {
        cliError(QStringLiteral("archive list takes at most one serial number; see \"vtan-cli archive --help\""));
        return CliUsage;
    }
    SettingsArchive archive(CliArchive::path());
    if (!openArchive(archive))
        return CliFailed;
    // value(0) yields an empty string when no serial number was given, where first() would need a
    // non-empty list.
    const QVector<SettingsArchive::Snapshot> list = archive.snapshots(args.value(0));
    QString out = CsvWriter::line({QStringLiteral("id"), QStringLiteral("serial"), QStringLiteral("model"),
                                   QStringLiteral("firmware"), QStringLiteral("time"), QStringLiteral("operation"),
                                   QStringLiteral("user"), QStringLiteral("file"), QStringLiteral("note"),
                                   QStringLiteral("differing")}) + QLatin1Char('\n');
    // The firmware number holds the major part in thousands and the rest in three padded digits:
    // 4007 gives 4007 / 1000 = 4 and 4007 % 1000 = 7, printed as 4.007. A negative differing count
    // means there is no previous snapshot to compare with, and the field stays empty rather than
    // showing 0, which would mean no difference.
    for (const SettingsArchive::Snapshot &s : list)
        out += CsvWriter::line({QString::number(s.id), s.serial, s.model,
                                QStringLiteral("%1.%2").arg(s.firmware / 1000).arg(s.firmware % 1000, 3, 10, QLatin1Char('0')),
                                s.time.toString(Qt::ISODate), SettingsArchive::operationName(s.operation), s.user,
                                s.file, s.note, s.differing < 0 ? QString() : QString::number(s.differing)})
               + QLatin1Char('\n');
    cliOut(out);
    return CliOk;
}

int runExport(const QStringList &arguments)
{
    QStringList args = arguments;
    // The option may stand before or after the ID. "12 --out f.vdat" leaves just "12" in args. An
    // --out without a value leaves out empty, and a second --out stays in args; both end in the
    // usage error below.
    const int at = args.indexOf(QStringLiteral("--out"));
    QString out;
    if (at >= 0 && at + 1 < args.size()) {
        out = args[at + 1];
        args.erase(args.begin() + at, args.begin() + at + 2);
    }
    if (out.isEmpty() || args.size() != 1) {
        cliError(QStringLiteral("archive export takes ID --out FILE.vdat; see \"vtan-cli archive --help\""));
        return CliUsage;
    }
    SettingsArchive archive(CliArchive::path());
    SettingsArchive::Snapshot s;
    // The order relies on short-circuit evaluation: no snapshot is asked for unless the archive
    // opened. Both helpers have already printed their message when they return false.
    if (!openArchive(archive) || !snapshotWithImage(archive, args.first(), &s))
        return CliFailed;
    // The stored image is written unchanged, which is what makes the export byte for byte a
    // settings file.
    const FileWrite::Result written = FileWrite::write(out, s.image);
    if (!written.ok()) {
        cliError(QStringLiteral("archive: cannot write %1: %2").arg(out, written.reason));
        return CliFailed;
    }
    return CliOk;
}

int runArchiveDiff(const QStringList &args)
{
    if (args.size() != 2) {
        cliError(QStringLiteral("archive diff takes two snapshot numbers; see \"vtan-cli archive --help\""));
        return CliUsage;
    }
    SettingsArchive archive(CliArchive::path());
    SettingsArchive::Snapshot a, b;
    // The first ID becomes a.vdat and the second b.vdat, so the comparison keeps the order the
    // user gave.
    if (!openArchive(archive) || !snapshotWithImage(archive, args[0], &a) || !snapshotWithImage(archive, args[1], &b))
        return CliFailed;
    // The images are settings files: "diff" compares them as it compares files.
    QTemporaryDir dir;
    const QString fileA = dir.filePath(QStringLiteral("a.vdat"));
    const QString fileB = dir.filePath(QStringLiteral("b.vdat"));
    // The directory is tested before the writes, since without it the two paths lead nowhere
    // useful.
    if (!dir.isValid() || !FileWrite::write(fileA, a.image).ok() || !FileWrite::write(fileB, b.image).ok()) {
        cliError(QStringLiteral("archive: no room for the temporary settings files"));
        return CliFailed;
    }
    // Looks the command up in the registry and passes its exit code through, so differing values
    // give 1 as they do for files. The temporary directory is removed when this function returns,
    // so the comparison has to be finished by then; run() is called directly for that reason.
    for (const CliCommand *c : cliCommands())
        if (QLatin1String(c->name) == QLatin1String("diff"))
            return c->run({fileA, fileB});
    return CliFailed;
}

int runArchive(const QStringList &arguments)
{
    // A copy, because takeFirst() changes the list. Without any argument the name stays empty,
    // matches no action and ends in the usage error.
    QStringList args = arguments;
    const QString what = args.isEmpty() ? QString() : args.takeFirst();
    if (what == QLatin1String("list"))
        return runList(args);
    if (what == QLatin1String("export"))
        return runExport(args);
    if (what == QLatin1String("diff"))
        return runArchiveDiff(args);
    cliError(QStringLiteral("archive: say list, export or diff; see \"vtan-cli archive --help\""));
    return CliUsage;
}

// Constructing this static object at program start is what makes the command known. The subcommand
// name is already stripped when runArchive gets its arguments, so the first one is list, export or
// diff.
const CliCommand archiveCommand(
    "archive", "archive list [SERIAL] | archive export ID --out FILE.vdat | archive diff ID1 ID2",
    "The settings archive: every settings set read from a controller or written\n"
    "to it (with a passing write check) by the program or by \"vtan-cli read\" and\n"
    "\"write\", per serial number. A set identical to the controller's previous\n"
    "one is not stored again; a failed write check leaves a record without settings.\n"
    "  list [SERIAL]        CSV, one line per snapshot, oldest first:\n"
    "                       id,serial,model,firmware,time,operation,user,file,note,differing\n"
    "                       operation: read, written or check-failed; time in UTC;\n"
    "                       differing: settings that differ from the controller's\n"
    "                       previous snapshot (empty for its first)\n"
    "  export ID --out FILE a snapshot as a settings file (.vdat), byte for byte the\n"
    "                       file the program saves for the same settings\n"
    "  diff ID1 ID2         the settings that differ, as \"vtan-cli diff\" prints them\n"
    "The database is the program's (see \"vtan_manager_settings.conf\", group\n"
    "ArchiveGroup, key ArchivePath) unless the global option --archive FILE names another.\n"
    "Exit codes: 0 done (diff: same values), 1 failed or (diff) values differ,\n"
    "2 usage error.",
    runArchive);

} // namespace
