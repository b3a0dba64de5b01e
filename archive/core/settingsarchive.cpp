/*
 * Stores controller settings images in one SQLite table and answers queries about them. The
 * operations on snapshots begin with open(), which connects on first use, checks the file and
 * creates the schema, moving a damaged file aside once and starting a new one. store() either
 * confirms the newest image of a controller or adds a row with the count of values that differ
 * from it, and remove() repairs that count in the following row. Both do so inside one write
 * transaction. Failures leave their text in error.
 */
#include "archive/core/settingsarchive.h"
#include "files/core/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace {

// SQLite's primary result codes the archive tells apart.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADb = 26;

// controllers() takes MAX() over these strings, so the fixed width and the common time zone must
// stay.
QString timeText(const QDateTime &t)
{
    // UTC text with milliseconds: sorts as it compares.
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QDateTime timeOf(const QVariant &v)
{
    // NULL, as in a snapshot that was not confirmed yet, becomes an invalid QDateTime.
    if (v.isNull())
        return QDateTime();
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.toUTC();
}

// Reduces an extended SQLite code to its primary one, kept in the low byte: 267 & 0xff gives 11,
// which is kSqliteCorrupt. A code that is not a number gives 0, which does not count as damage.
int nativeCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : 0;
}

// Reverse of operationName(). A name it does not know reads as Read.
SettingsArchive::Operation operationOf(const QString &name)
{
    if (name == QLatin1String("written"))
        return SettingsArchive::Operation::Written;
    if (name == QLatin1String("check-failed"))
        return SettingsArchive::Operation::CheckFailed;
    return SettingsArchive::Operation::Read;
}

// Qt keeps connections in a process-wide registry by name, so each archive object needs a name of
// its own; a shared one would replace the other object's connection.
int nextConnection()
{
    static int n = 0;
    return ++n;
}

// prepareSchema() runs these in order, the table before its indexes. AUTOINCREMENT keeps the id of
// a deleted row from being used again, so id order is the order of storing. NULL has a meaning in
// three columns: confirmed (not seen again since), differing (no earlier image to compare with)
// and image (a failure record).
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS snapshots ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " serial TEXT NOT NULL,"
    " model TEXT NOT NULL DEFAULT '',"
    " firmware INTEGER NOT NULL DEFAULT 0,"
    " time TEXT NOT NULL,"
    " confirmed TEXT,"
    " operation TEXT NOT NULL,"
    " user TEXT NOT NULL DEFAULT '',"
    " file TEXT NOT NULL DEFAULT '',"
    " note TEXT NOT NULL DEFAULT '',"
    " differing INTEGER,"
    " image BLOB)",
    "CREATE INDEX IF NOT EXISTS snapshots_by_serial ON snapshots(serial, id)",
    // Covers the controller list, so listing never reads the images.
    "CREATE INDEX IF NOT EXISTS snapshots_seen ON snapshots(serial, time, confirmed)",
};

} // namespace

SettingsArchive::SettingsArchive(const QString &path)
    : file(path.isEmpty() ? defaultPath() : path)
    , connection(QStringLiteral("vtan_archive_%1").arg(nextConnection()))
{
}

SettingsArchive::~SettingsArchive()
{
    close();
}

QString SettingsArchive::configuredPath()
{
    // A bare file name is resolved against the current working directory, so the reader and the
    // writer of this setting must run with the same one.
    QSettings ini(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ArchiveGroup"));
    return ini.value(QStringLiteral("ArchivePath")).toString();
}

// The constructor works out its path once, so a new setting reaches archives created afterwards
// with an empty path, not one that already exists.
void SettingsArchive::setConfiguredPath(const QString &path)
{
    QSettings ini(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("ArchiveGroup"));
    ini.setValue(QStringLiteral("ArchivePath"), path);
}

QString SettingsArchive::defaultPath()
{
    const QString configured = configuredPath();
    if (!configured.isEmpty())
        return configured;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("settings_archive.sqlite"));
}

// Takes the first non-empty of three environment variables, then falls back to the name of the
// home directory.
QString SettingsArchive::currentUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return user;
}

QString SettingsArchive::operationText(Operation op)
{
    switch (op) {
    case Operation::Read: return QStringLiteral("чтение");
    case Operation::Written: return QStringLiteral("запись");
    case Operation::CheckFailed: return QStringLiteral("ошибка проверки записи");
    }
    return QString();
}

// These names are stored in the table and read back by operationOf(). Renaming one would make
// existing rows come back as Read, so change only operationText() for display.
QString SettingsArchive::operationName(Operation op)
{
    switch (op) {
    case Operation::Read: return QStringLiteral("read");
    case Operation::Written: return QStringLiteral("written");
    case Operation::CheckFailed: return QStringLiteral("check-failed");
    }
    return QString();
}

// Returns false so that a caller can record the reason and leave in one statement.
bool SettingsArchive::fail(const QString &what)
{
    error = what;
    return false;
}

void SettingsArchive::close()
{
    if (QSqlDatabase::contains(connection)) {
        {
            // The handle lives in its own block because removeDatabase() needs every QSqlDatabase
            // copy of the connection gone. Passing false keeps database() from opening a closed
            // connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    opened = false;
}

// Makes at most two attempts. If the first finds a damaged file, that file is renamed and the
// second creates an empty archive under the same path. Other failures, such as a locked file or a
// newer schema, return at once and leave the file where it is.
bool SettingsArchive::open()
{
    if (opened)
        return true;
    // Cleared only when a real opening starts, so after a damaged file was replaced kept_as keeps
    // its new name while the archive stays open.
    kept_as.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QFileInfo info(file);
        if (!QDir().mkpath(info.absolutePath()))
            return fail(QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(info.absolutePath())));
        if (info.exists() && !info.isFile())
            return fail(QStringLiteral("%1 не является файлом").arg(QDir::toNativeSeparators(file)));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_ms));
            if (!db.open()) {
                const QString why = db.lastError().text();
                // Drops the handle first; removeDatabase() would otherwise find the connection
                // still in use.
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(connection);
                return fail(why);
            }
        }
        // SQLite reads the file lazily, so damage usually shows in prepareSchema() and not in
        // db.open(). The reset keeps a code from an earlier attempt from being taken for damage in
        // this one.
        native_error = 0;
        if (prepareSchema()) {
            opened = true;
            return true;
        }
        const bool damaged = damagedFile();
        // The connection must be closed before moveAside(), since an open file cannot be renamed
        // on every platform.
        close();
        if (!damaged || attempt > 0 || !moveAside())
            return false;
    }
    return false;
}

bool SettingsArchive::damagedFile() const
{
    return native_error == kSqliteCorrupt || native_error == kSqliteNotADb;
}

// Renames the damaged file instead of deleting it. If the name with the time stamp is taken, -2,
// -3 and so on are tried until one is free. kept_as is set only once the main file has moved.
bool SettingsArchive::moveAside()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = file + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = file + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(file, target))
        return fail(QStringLiteral("поврежденный архив %1 не удалось переименовать").arg(QDir::toNativeSeparators(file)));
    // The journal of a damaged file belongs to it, not to the new one.
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            QFile::rename(file + QLatin1String(suffix), target + QLatin1String(suffix));
    kept_as = target;
    return true;
}

// Checks first and writes later: version, then integrity, then journal settings, then the schema.
// A new file has user_version 0 and passes through all of it; a file already at kSchemaVersion
// stops before the schema transaction.
bool SettingsArchive::prepareSchema()
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    auto failed = [&](const QSqlQuery &query) {
        native_error = nativeCode(query.lastError());
        return fail(query.lastError().text());
    };
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return failed(q);
    const int version = q.value(0).toInt();
    // native_error stays 0 here, so open() does not treat an archive of a newer program as damaged
    // and move it away.
    if (version > kSchemaVersion)
        return fail(QStringLiteral("архив записан более новой версией программы (схема %1)").arg(version));
    // A file cut short or overwritten shows here, before anything is added to it.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next())
        return failed(q);
    if (q.value(0).toString() != QLatin1String("ok")) {
        // quick_check reports damage as a result row while the query itself succeeds, so the code
        // that damagedFile() looks for is set by hand.
        native_error = kSqliteCorrupt;
        return fail(QStringLiteral("архив поврежден: %1").arg(q.value(0).toString()));
    }
    // Ends the pending SELECT-like statement; the journal mode cannot be changed while one is
    // still active on the connection.
    q.finish();
    // WAL: a reader (the archive window of a second instance) never blocks a
    // store, and a store cut off leaves the last committed state.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.finish();
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.finish();
    if (version == kSchemaVersion)
        return true;
    // Tables, indexes and the version number are committed together, so a file never carries the
    // new version without its tables. If two instances get here at once, the second waits, and IF
    // NOT EXISTS makes its statements harmless.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failed(q);
    for (const char *statement : kSchema)
        if (!q.exec(QLatin1String(statement))) {
            // The error is read before the rollback, which runs on a query of its own and so
            // cannot overwrite it.
            const bool r = failed(q);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return r;
        }
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) || !q.exec(QStringLiteral("COMMIT"))) {
        const bool r = failed(q);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return r;
    }
    return true;
}

// Compares two images value by value by position. A position present in only one of them counts as
// different: 1, 2, 3 against 1, 5 gives 2, one for the changed second value and one for the
// missing third. Returns -1 if either image cannot be decoded.
int SettingsArchive::countDiffering(const QByteArray &a, const QByteArray &b)
{
    const SettingsFile::Result ra = SettingsFile::decode(a);
    const SettingsFile::Result rb = SettingsFile::decode(b);
    if (!ra.ok() || !rb.ok())
        return -1;
    const int n = qMax(ra.values.size(), rb.values.size());
    int differing = 0;
    for (int k = 0; k < n; ++k) {
        const bool inA = k < ra.values.size();
        const bool inB = k < rb.values.size();
        if (inA != inB || (inA && ra.values[k] != rb.values[k]))
            ++differing;
    }
    return differing;
}

// Compares only with the newest image of the same serial. Storing A, A, B, A therefore gives three
// rows: the second A confirms the first, while the last one follows B and becomes a new row. An
// invalid when means the current time.
SettingsArchive::Stored SettingsArchive::store(const Origin &origin, const QByteArray &image, const QDateTime &when)
{
    if (!open())
        return Stored::NotStored;
    const QDateTime now = when.isValid() ? when : QDateTime::currentDateTimeUtc();
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    auto rollback = [&](const QSqlQuery &query) {
        error = query.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return Stored::NotStored;
    };
    // IMMEDIATE takes the write lock now (waiting up to the busy time-out),
    // so the comparison below sees what the insert follows.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        error = q.lastError().text();
        return Stored::NotStored;
    }
    QVariant differing;
    // A failure record has no image, so it skips the comparison and its differing stays NULL. The
    // query skips such rows too, so an image is compared with the last real image even if failures
    // lie between.
    if (!image.isEmpty()) {
        // A null QString binds as SQL NULL, which equals nothing; COALESCE turns it into the empty
        // serial under which such rows are stored.
        q.prepare(QStringLiteral("SELECT id, image, firmware FROM snapshots WHERE serial = COALESCE(?, '') "
                                 "AND image IS NOT NULL ORDER BY id DESC LIMIT 1"));
        q.addBindValue(origin.serial);
        if (!q.exec())
            return rollback(q);
        if (q.next()) {
            const qint64 last = q.value(0).toLongLong();
            const QByteArray previous = q.value(1).toByteArray();
            // Firmware counts as well: the same image under another firmware number becomes a new
            // row with differing 0.
            if (previous == image && q.value(2).toInt() == origin.firmware) {
                q.finish();
                // Only the confirmation time moves. The operation, user, file and note of the
                // existing row stay as first stored, even if this call came from a write.
                q.prepare(QStringLiteral("UPDATE snapshots SET confirmed = ? WHERE id = ?"));
                q.addBindValue(timeText(now));
                q.addBindValue(last);
                if (!q.exec() || !q.exec(QStringLiteral("COMMIT")))
                    return rollback(q);
                return Stored::Confirmed;
            }
            differing = countDiffering(previous, image);
        }
        q.finish();
    }
    q.prepare(QStringLiteral("INSERT INTO snapshots (serial, model, firmware, time, operation, user, file, note, differing, image) "
                             "VALUES (COALESCE(?, ''), COALESCE(?, ''), ?, ?, ?, COALESCE(?, ''), COALESCE(?, ''), COALESCE(?, ''), ?, ?)"));
    q.addBindValue(origin.serial);
    q.addBindValue(origin.model);
    q.addBindValue(origin.firmware);
    q.addBindValue(timeText(now));
    // An empty image makes the row a failure record whatever operation the caller set.
    q.addBindValue(operationName(image.isEmpty() ? Operation::CheckFailed : origin.operation));
    q.addBindValue(origin.user.isEmpty() ? currentUser() : origin.user);
    q.addBindValue(origin.file);
    q.addBindValue(origin.note);
    q.addBindValue(differing);
    // Binds a real NULL, because the queries here find images with IS NOT NULL.
    q.addBindValue(image.isEmpty() ? QVariant() : QVariant(image));
    if (!q.exec() || !q.exec(QStringLiteral("COMMIT")))
        return rollback(q);
    return image.isEmpty() ? Stored::FailureRecorded : Stored::New;
}

SettingsArchive::Stored SettingsArchive::storeFailure(const Origin &origin, const QDateTime &when)
{
    return store(origin, QByteArray(), when);
}

// An empty list means either no match or a failure, with the reason then in error. The model shown
// is that of the newest row, the time is the latest storing or confirmation, and the count
// includes failure records. instr() takes % and _ in the search text literally, which LIKE would
// not.
QVector<SettingsArchive::Controller> SettingsArchive::controllers(const QString &serialPart)
{
    QVector<Controller> list;
    if (!open())
        return list;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT s.serial, (SELECT model FROM snapshots m WHERE m.serial = s.serial ORDER BY m.id DESC LIMIT 1),"
        " MAX(COALESCE(s.confirmed, s.time)), COUNT(*) FROM snapshots s"
        " WHERE COALESCE(?, '') = '' OR instr(lower(s.serial), lower(?)) > 0 GROUP BY s.serial ORDER BY s.serial"));
    q.addBindValue(serialPart.trimmed());
    q.addBindValue(serialPart.trimmed());
    if (!q.exec()) {
        error = q.lastError().text();
        return list;
    }
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString(), timeOf(q.value(2)), q.value(3).toInt()});
    return list;
}

// An empty serial lists the snapshots of all controllers. Images are not loaded, to keep the list
// light; snapshot() fetches one.
QVector<SettingsArchive::Snapshot> SettingsArchive::snapshots(const QString &serial)
{
    QVector<Snapshot> list;
    if (!open())
        return list;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    // Two statements, not one with an OR: the OR keeps SQLite from the
    // (serial, id) index and scans every snapshot of every controller.
    const QString columns = QStringLiteral(
        "SELECT id, serial, model, firmware, time, confirmed, operation, user, file, note, differing FROM snapshots");
    if (serial.isEmpty()) {
        q.prepare(columns + QStringLiteral(" ORDER BY id"));
    } else {
        q.prepare(columns + QStringLiteral(" WHERE serial = ? ORDER BY id"));
        q.addBindValue(serial);
    }
    if (!q.exec()) {
        error = q.lastError().text();
        return list;
    }
    while (q.next()) {
        Snapshot s;
        s.id = q.value(0).toLongLong();
        s.serial = q.value(1).toString();
        s.model = q.value(2).toString();
        s.firmware = q.value(3).toInt();
        s.time = timeOf(q.value(4));
        s.confirmed = timeOf(q.value(5));
        s.operation = operationOf(q.value(6).toString());
        s.user = q.value(7).toString();
        s.file = q.value(8).toString();
        s.note = q.value(9).toString();
        // -1 stands for no known count: there was no earlier image, or one of the two could not be
        // decoded.
        s.differing = q.value(10).isNull() ? -1 : q.value(10).toInt();
        list.append(s);
    }
    return list;
}

// Writes to out only after the row is found, so on failure the caller's structure is unchanged.
bool SettingsArchive::snapshot(qint64 id, Snapshot *out)
{
    if (!open())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.prepare(QStringLiteral("SELECT id, serial, model, firmware, time, confirmed, operation, user, file, note, differing, image"
                             " FROM snapshots WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    if (!q.next())
        return fail(QStringLiteral("нет снимка %1").arg(id));
    out->id = q.value(0).toLongLong();
    out->serial = q.value(1).toString();
    out->model = q.value(2).toString();
    out->firmware = q.value(3).toInt();
    out->time = timeOf(q.value(4));
    out->confirmed = timeOf(q.value(5));
    out->operation = operationOf(q.value(6).toString());
    out->user = q.value(7).toString();
    out->file = q.value(8).toString();
    out->note = q.value(9).toString();
    out->differing = q.value(10).isNull() ? -1 : q.value(10).toInt();
    out->image = q.value(11).toByteArray();
    return true;
}

bool SettingsArchive::setNote(qint64 id, const QString &note)
{
    if (!open())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.prepare(QStringLiteral("UPDATE snapshots SET note = COALESCE(?, '') WHERE id = ?"));
    q.addBindValue(note);
    q.addBindValue(id);
    if (!q.exec())
        return fail(q.lastError().text());
    // SQLite counts matched rows, not changed ones, so saving the same note again succeeds and 0
    // means that the id does not exist.
    return q.numRowsAffected() == 1 || fail(QStringLiteral("нет снимка %1").arg(id));
}

// Deletes one row and recounts differing for the next image of the same controller, all in one
// transaction. With images 1, 2 and 3, removing 2 compares 3 with 1; removing 1 leaves 2 without a
// predecessor, so its differing becomes NULL.
bool SettingsArchive::remove(qint64 id)
{
    if (!open())
        return false;
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    auto rollback = [&](const QSqlQuery &query) {
        error = query.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(q.lastError().text());
    q.prepare(QStringLiteral("SELECT serial FROM snapshots WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return rollback(q);
    if (!q.next()) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return fail(QStringLiteral("нет снимка %1").arg(id));
    }
    // Read before the DELETE, since the serial is needed afterwards to find the neighbours.
    const QString serial = q.value(0).toString();
    q.finish();
    q.prepare(QStringLiteral("DELETE FROM snapshots WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return rollback(q);
    // The next image of this controller now follows another one.
    q.prepare(QStringLiteral("SELECT id, image FROM snapshots WHERE serial = ? AND id > ? AND image IS NOT NULL ORDER BY id LIMIT 1"));
    q.addBindValue(serial);
    q.addBindValue(id);
    if (!q.exec())
        return rollback(q);
    if (q.next()) {
        const qint64 next = q.value(0).toLongLong();
        const QByteArray nextImage = q.value(1).toByteArray();
        q.finish();
        // The deleted row is already gone within this transaction, so the nearest image below next
        // is its new predecessor.
        q.prepare(QStringLiteral("SELECT image FROM snapshots WHERE serial = ? AND id < ? AND image IS NOT NULL ORDER BY id DESC LIMIT 1"));
        q.addBindValue(serial);
        q.addBindValue(next);
        if (!q.exec())
            return rollback(q);
        const QVariant differing = q.next() ? QVariant(countDiffering(q.value(0).toByteArray(), nextImage)) : QVariant();
        q.finish();
        q.prepare(QStringLiteral("UPDATE snapshots SET differing = ? WHERE id = ?"));
        q.addBindValue(differing);
        q.addBindValue(next);
        if (!q.exec())
            return rollback(q);
    }
    // Ends whichever SELECT may still be active before the commit.
    q.finish();
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollback(q);
    return true;
}
