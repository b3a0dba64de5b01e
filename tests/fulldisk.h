#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small tmpfs mounted on a fresh folder for one test, so a disk can really
// be full (root only; isMounted() tells). fill() takes up the room left but
// `spare` bytes, once the files the test needs are in place.
class FullDisk
{
public:
    explicit FullDisk(const QString &folder, int kib = 512)
        : mountPoint(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~FullDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool isMounted() const { return mounted; }

    // True when the disk then has no more than `spare` bytes free.
    bool fill(qint64 spare = 0)
    {
        struct statvfs fs {};
        if (!mounted || ::statvfs(QFile::encodeName(mountPoint).constData(), &fs) != 0)
            return false;
        qint64 left = qint64(fs.f_bavail) * qint64(fs.f_frsize) - spare;
        const int fd = ::open(QFile::encodeName(mountPoint + QStringLiteral("/filler")).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (left > 0) {
            const ssize_t n = ::write(fd, block.constData(), size_t(qMin<qint64>(left, block.size())));
            if (n <= 0)
                break;
            left -= n;
        }
        ::close(fd);
        return ::statvfs(QFile::encodeName(mountPoint).constData(), &fs) == 0
               && qint64(fs.f_bavail) * qint64(fs.f_frsize) <= spare;
    }

private:
    QString mountPoint;
    bool mounted = false;
};
