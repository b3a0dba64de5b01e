#pragma once
// vtan-cli and the settings archive: the global option "--archive FILE" (another
// database file than the window's), "--no-archive" of read and write, and the
// recording of a session's snapshots.
#include <QString>
#include <QStringList>
#include <memory>

class CliSession;
class SettingsArchive;
class ArchiveRecorder;

namespace CliArchive {

// Takes "--archive FILE" out of args, wherever it stands. False with a message
// when FILE is missing or the option is given twice.
bool takeOption(QStringList &args, QString *error);
// The database file: the option's, else the window's (SettingsArchive::defaultPath()).
QString path();
// Takes "--no-archive" out of args; true when it was there.
bool takeNoArchive(QStringList &args);

// Stores the session's completed reads and checked writes while it lives;
// a snapshot that cannot be stored is a warning on standard error, never a
// failure of the command.
class Recording
{
public:
    Recording(CliSession &session, bool on, const QString &sourceFile = QString());
    ~Recording();

private:
    std::unique_ptr<SettingsArchive> archive;
    std::unique_ptr<ArchiveRecorder> recorder;
};

} // namespace CliArchive
