/*
 * Takes the archive options out of a command's arguments and ties an archive recorder to the
 * session for as long as a Recording lives. The chosen path is shared by the whole process, so
 * takeOption has to run before path() or a Recording.
 */
#include "cli/cliarchive.h"
#include "archive/core/archiverecorder.h"
#include "archive/core/settingsarchive.h"
#include "cli/clicommand.h"
#include "cli/clisession.h"

namespace {
QString archivePath;
}

namespace CliArchive {

bool takeOption(QStringList &args, QString *error)
{
    const int at = args.indexOf(QStringLiteral("--archive"));
    if (at < 0)
        return true;
    // A following option is not taken as the name: "--archive --no-archive" is refused.
    if (at + 1 >= args.size() || args[at + 1].isEmpty() || args[at + 1].startsWith(QLatin1String("--"))) {
        *error = QStringLiteral("--archive needs a database file name");
        return false;
    }
    archivePath = args[at + 1];
    args.erase(args.begin() + at, args.begin() + at + 2);
    // The first pair is already gone, so one still found is a second.
    if (args.contains(QStringLiteral("--archive"))) {
        *error = QStringLiteral("--archive given twice");
        return false;
    }
    return true;
}

QString path()
{
    return archivePath.isEmpty() ? SettingsArchive::defaultPath() : archivePath;
}

bool takeNoArchive(QStringList &args)
{
    return args.removeAll(QStringLiteral("--no-archive")) > 0;
}

Recording::Recording(CliSession &session, bool on, const QString &sourceFile)
{
    // When off, no archive object is made and sourceFile is ignored.
    if (!on)
        return;
    archive = std::make_unique<SettingsArchive>(path());
    recorder = std::make_unique<ArchiveRecorder>(session.engine, session.model, session.data, archive.get());
    recorder->setSourceFile(sourceFile);
    // A failed store only warns; nothing here stops the command.
    QObject::connect(recorder.get(), &ArchiveRecorder::notStored, [](const QString &text) {
        cliError(QStringLiteral("warning: the snapshot was not stored in the settings archive %1 (%2)")
                     .arg(path(), text));
    });
}

Recording::~Recording() = default;

} // namespace CliArchive
