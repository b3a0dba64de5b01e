#pragma once
// Every file the program writes (settings files, reports, CSV and PNG exports,
// the traffic record) goes through write(): the data goes to a temporary file
// beside the target that replaces it only when every byte reached the disk, so
// a failed write (full disk, file-size limit, a lost medium) says why and keeps
// the previous file. Targets that exist and are not regular files (a device, a
// FIFO, a folder, a broken or looping link) are refused unopened: the rename
// would otherwise replace them. A link to a regular file is written through.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

namespace FileWrite {

enum class Status {
    Ok,
    Refused,       // the target is not a regular file (reason: SettingsFile::notRegularText())
    CannotOpen,    // the temporary file could not be made
    WriteFailed,   // a write, the flush or the replacement failed
};

struct Result {
    Status status = Status::Ok;
    QString reason;   // the system's reason or the program's own; empty when ok
    bool ok() const { return status == Status::Ok; }
};

// Empty when path may be written: nothing is there yet, or a regular file (or a
// link to one); otherwise why not. Checked before any opening, as opening a
// FIFO blocks.
QString refusedTarget(const QString &path);

// fill writes into the open device; its result is not trusted alone: any write
// that failed on the way fails the whole file.
Result write(const QString &path, const std::function<bool(QIODevice &)> &fill,
             QIODevice::OpenMode mode = QIODevice::WriteOnly);
Result write(const QString &path, const QByteArray &data);

// A write over the file-size limit (ulimit -f) must fail as a write, not end
// the process with SIGXFSZ. Called by write() and at the start of each program.
void ignoreFileSizeSignal();

// Test seam: from now on every file written through write() fails as on a full
// disk once `bytes` bytes of it have gone out; a negative value ends that.
void setSpaceForTests(qint64 bytes);

} // namespace FileWrite
