#pragma once
// The settings archive: every settings image read from or written to a
// controller, per serial number, in one SQLite file (Qt SQL). The image is
// kept as the bytes of a settings file (.vdat), so a snapshot exported is the
// file "Сохранить" would have written. The window and vtan-cli share it.
//
// The archive never stands in the way of the controller: every failure comes
// back as a result with a reason, never as an exception or a box. A file that
// is not a database or is damaged is renamed aside (kept) and a new one begun.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

class SettingsArchive
{
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kDefaultBusyTimeoutMs = 2000;

    enum class Operation { Read, Written, CheckFailed };

    // What is known of one store besides the image.
    struct Origin {
        QString serial;
        QString model;
        int firmware = 0;          // version x 1000, as the controller reports it
        Operation operation = Operation::Read;
        QString user;              // empty: the operating-system user
        QString file;              // the settings file the values came from, if any
        QString note;
    };

    struct Snapshot {
        qint64 id = 0;
        QString serial;
        QString model;
        int firmware = 0;
        QDateTime time;            // when stored (UTC)
        QDateTime confirmed;       // last time the controller held this image again
        Operation operation = Operation::Read;
        QString user;
        QString file;
        QString note;
        int differing = -1;        // settings differing from the previous image; -1: none before
        QByteArray image;          // .vdat bytes; empty for a failure record
    };

    struct Controller {
        QString serial;
        QString model;
        QDateTime lastSeen;
        int snapshots = 0;
    };

    enum class Stored { New, Confirmed, FailureRecorded, NotStored };

    // path empty: defaultPath().
    explicit SettingsArchive(const QString &path = QString());
    ~SettingsArchive();
    SettingsArchive(const SettingsArchive &) = delete;
    SettingsArchive &operator=(const SettingsArchive &) = delete;

    // "vtan_manager_settings.conf", group "ArchiveGroup", key "ArchivePath";
    // otherwise "settings_archive.sqlite" in the user's data folder.
    static QString defaultPath();
    static QString configuredPath();
    static void setConfiguredPath(const QString &path);
    static QString currentUser();
    static QString operationText(Operation op);   // "чтение", "запись", "ошибка проверки"
    static QString operationName(Operation op);   // "read", "written", "check-failed" (CSV)

    QString path() const { return file; }
    void setBusyTimeout(int ms) { busy_ms = ms; }

    // Opens (and creates, upgrades or replaces a damaged file) once; false with
    // lastError() when the file cannot be used now.
    bool open();
    bool isOpen() const { return opened; }
    void close();
    QString lastError() const { return error; }
    // Where a damaged file was moved by the last open(); empty when none.
    QString damagedKeptAs() const { return kept_as; }

    // One transaction: a new snapshot, or the confirmation time of the
    // controller's last one when its image is the same.
    Stored store(const Origin &origin, const QByteArray &image, const QDateTime &when = QDateTime());
    // A write whose check failed: a record without an image.
    Stored storeFailure(const Origin &origin, const QDateTime &when = QDateTime());

    // serialPart filters by a part of the serial number (case-insensitive).
    QVector<Controller> controllers(const QString &serialPart = QString());
    // Oldest first, without images; serial empty: every controller.
    QVector<Snapshot> snapshots(const QString &serial = QString());
    // With its image; false when there is no such snapshot.
    bool snapshot(qint64 id, Snapshot *out);
    bool setNote(qint64 id, const QString &note);
    bool remove(qint64 id);

    // Settings (image values) that differ between two images; -1 when either
    // is not a readable settings file.
    static int countDiffering(const QByteArray &a, const QByteArray &b);

private:
    bool fail(const QString &what);
    bool prepareSchema();
    bool damagedFile() const;
    bool moveAside();

    QString file;
    QString connection;
    QString error;
    QString kept_as;
    int native_error = 0;
    int busy_ms = kDefaultBusyTimeoutMs;
    bool opened = false;
};
