#include "files/core/filewrite.h"
#include "files/core/settingsfile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace FileWrite {

namespace {

qint64 spaceForTests = -1;

// What the fill writes into: passes everything on to the temporary file and
// keeps the first failure, so a writer that does not look at what write()
// returned (a PDF painter) still fails the file. It also holds the test seam.
class Sink : public QIODevice
{
public:
    Sink(QSaveFile &f, qint64 space) : file(f), left(space) {}

    bool failed = false;
    int failedErrno = 0;
    qint64 total = 0;   // bytes handed on

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (failed)
            return -1;
        qint64 take = len;
        if (left >= 0 && take > left)
            take = left;
        errno = 0;
        const qint64 n = take > 0 ? file.write(data, take) : 0;
        if (n > 0)
            total += n;
        if (left >= 0 && n > 0)
            left -= n;
        if (n != len) {
            failed = true;
            failedErrno = n == take && take < len ? ENOSPC : errno;
            return -1;
        }
        return n;
    }

private:
    QSaveFile &file;
    qint64 left;   // negative: no test limit
};

bool overFileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < rlim_t(bytes);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Result failure(Status status, const QString &reason)
{
    Result r;
    r.status = status;
    r.reason = reason;
    return r;
}

} // namespace

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void setSpaceForTests(qint64 bytes)
{
    spaceForTests = bytes < 0 ? -1 : bytes;
}

QString refusedTarget(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo follows links: a link that leads nowhere (broken, looping)
    // does not "exist", and would be replaced by a file of its own.
    if (info.isSymLink())
        return info.exists() && info.isFile() ? QString() : SettingsFile::notRegularText();
    return info.exists() && !info.isFile() ? SettingsFile::notRegularText() : QString();
}

Result write(const QString &path, const std::function<bool(QIODevice &)> &fill, QIODevice::OpenMode mode)
{
    ignoreFileSizeSignal();
    const QString refused = refusedTarget(path);
    if (!refused.isEmpty())
        return failure(Status::Refused, refused);
    // A link is written through: the file it leads to is replaced, the link stays.
    const QFileInfo info(path);
    QSaveFile file(info.isSymLink() ? info.canonicalFilePath() : path);
    if (!file.open(mode | QIODevice::WriteOnly))
        return failure(Status::CannotOpen, file.errorString());

    Sink sink(file, spaceForTests);
    sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const bool filled = fill(sink);
    int error = sink.failedErrno;
    // Flush before commit(): Qt 5.15's commit() can report success after the
    // final buffer flush failed, replacing the old file with a truncated one.
    bool written = filled && !sink.failed;
    if (written) {
        errno = 0;
        written = file.flush() && file.error() == QFileDevice::NoError;
        error = errno;
    }
#ifdef Q_OS_UNIX
    // Some file systems tell of a full disk only when the data is synced.
    if (written && ::fdatasync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        written = false;
        error = errno;
    }
#endif
    if (written && file.commit())
        return Result();

    QString reason;
    if (error == EFBIG || overFileSizeLimit(sink.total))
        reason = SettingsFile::fileSizeLimitText();   // Qt often has no reason for it ("Unknown error")
    else if (error != 0)
        reason = systemText(error);
    else if (file.error() != QFileDevice::NoError)
        reason = file.errorString();
    else
        reason = QStringLiteral("Данные не удалось записать");
    file.cancelWriting();
    return failure(Status::WriteFailed, reason);
}

Result write(const QString &path, const QByteArray &data)
{
    return write(path, [&data](QIODevice &out) { return out.write(data) == data.size(); });
}

} // namespace FileWrite
