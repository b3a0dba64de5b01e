// The settings archive: what is stored and when, the files it gives back, a
// database that cannot be used never failing the controller operation, a
// store killed half way, vtan-cli's archive commands and the archive window.
#include "archive/archivewindow.h"
#include "archive/core/archiverecorder.h"
#include "archive/core/settingsarchive.h"
#include "archive/mainwindow_archive.h"
#include "app/mainwindow.h"
#include "files/comparedialog.h"
#include "files/core/settingsfile.h"
#include "files/mainwindow_files.h"
#include "link/core/controllerdata.h"
#include "link/core/exchangeengine.h"
#include "model/settingsmodel.h"
#include "tests/clisupport.h"
#include "tests/fulldisk.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The built-in settings, slot changed by delta.
QByteArray imageWith(int slot = -1, qint16 delta = 0)
{
    // Without arguments the image is unchanged, since slot -1 skips the edit. With a slot it
    // differs in just that setting, which is what lets tests expect a differing count of 1. The
    // result is the bytes of a settings file.
    SettingsModel m;
    if (slot >= 0)
        m.image(slot)->value = qint16(m.image(slot)->value + delta);
    return SettingsFile::encode(SettingsFile::imageValues(m));
}

// Serial number and operation are what the tests vary; the model and firmware are fixed, and the
// remaining fields keep their defaults.
SettingsArchive::Origin origin(const QString &serial, SettingsArchive::Operation op = SettingsArchive::Operation::Read)
{
    SettingsArchive::Origin o;
    o.serial = serial;
    o.model = QStringLiteral("V-TAN-100");
    o.firmware = 3005;
    o.operation = op;
    return o;
}

// The image slot of a holding register.
int slotOf(int address)
{
    // Slots are found by comparing item pointers, so both lookups must use the same model. An
    // address without an image slot gives -1, which the caller has to check.
    SettingsModel m;
    const GlobalVar::s_parametr_item *item = m.itemByAddress(address);
    for (int k = 0; k < Catalogue::kSlotCount; ++k)
        if (m.image(k) == item)
            return k;
    return -1;
}

// A file that can't be opened gives an empty array, so callers check that the commands writing the
// files succeeded before they compare.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The CSV lines of "archive list" after the header.
QStringList listed(const QString &db, const QString &serial = QString())
{
    // A failed run or an unexpected header comes back as one line that says so. A test expecting
    // an empty list then fails instead of taking the error for "no snapshots".
    QStringList args{"--archive", db, "archive", "list"};
    if (!serial.isEmpty())
        args << serial;
    const Run r = cli(args);
    if (r.exitCode != 0)
        return {QStringLiteral("failed: ") + r.err};
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.value(0) != QLatin1String("id,serial,model,firmware,time,operation,user,file,note,differing"))
        return {QStringLiteral("header: ") + lines.value(0)};
    lines.removeFirst();
    return lines;
}

// Asks SQLite itself, over a separate connection, whether the file is whole. The answer is "ok"
// for a sound database, and a file that won't open gets its own text.
QString integrity(const QString &db)
{
    QString result;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which needs the connection to be out of use.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        c.setDatabaseName(db);
        if (c.open()) {
            QSqlQuery q(c);
            result = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                                    : QStringLiteral("no answer");
        } else {
            result = QStringLiteral("cannot open");
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

// Run as a child: stores new images into the database until killed.
int storeLoop(const QString &db)
{
    SettingsArchive archive(db);
    // Slot and delta both follow n, so neighbouring images differ and each store has something new
    // to write: n = 1 adds 1 to slot 1, n = 2 adds 2 to slot 2.
    for (qint16 n = 1;; ++n) {
        if (archive.store(origin(QStringLiteral("KILL-1")), imageWith(n % 700, n)) == SettingsArchive::Stored::NotStored)
            return 1;
        // One dot for each finished store. The flush matters because output to a pipe is buffered,
        // and the parent counts the dots to decide when to kill.
        std::fputs(".", stdout);
        std::fflush(stdout);
    }
}

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT
    WorkFolder work;

    // A path of its own for each test, so ids start at 1 again, as the command line tests assume
    // when they export snapshot 1.
    QString freshDb() { return work.freshFile(QStringLiteral(".sqlite")); }

private slots:
    void initTestCase()
    {
        // Moves Qt's standard folders to test locations. It has to come before any window or
        // archive asks for a default path, or the tests could reach the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(work.enter());
    }
    void cleanupTestCase() { work.leave(); }

    // The same image again only confirms the last snapshot; a changed one is
    // new and knows how many settings changed; a failed check has no image.
    void storesOnlyChanges()
    {
        SettingsArchive archive(freshDb());
        // Fixed times in UTC are passed to the archive, so the confirmed and last seen times can
        // be compared exactly.
        const QDateTime t0 = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        const SettingsArchive::Stored first = archive.store(origin("A-1"), imageWith(), t0);
        QVERIFY2(first == SettingsArchive::Stored::New, qPrintable(archive.lastError()));
        QCOMPARE(archive.store(origin("A-1"), imageWith(), t0.addSecs(60)), SettingsArchive::Stored::Confirmed);
        // The same image under another serial number is new: a snapshot is compared with the last
        // one of its own controller.
        QCOMPARE(archive.store(origin("B-2"), imageWith(), t0), SettingsArchive::Stored::New);
        QCOMPARE(archive.store(origin("A-1", SettingsArchive::Operation::Written), imageWith(3, 77), t0.addSecs(120)),
                 SettingsArchive::Stored::New);
        QCOMPARE(archive.storeFailure(origin("A-1", SettingsArchive::Operation::Written), t0.addSecs(180)),
                 SettingsArchive::Stored::FailureRecorded);

        const QVector<SettingsArchive::Snapshot> a = archive.snapshots(QStringLiteral("A-1"));
        QCOMPARE(a.size(), 3);
        // Snapshots come oldest first. The repeated store added no row but moved the confirmed
        // time of the first one by 60 seconds.
        QCOMPARE(a[0].confirmed, t0.addSecs(60));
        // -1 means there is no earlier image to compare with, which is different from 0 changed
        // settings.
        QCOMPARE(a[0].differing, -1);
        QCOMPARE(a[1].operation, SettingsArchive::Operation::Written);
        QCOMPARE(a[1].differing, 1);
        QCOMPARE(a[2].operation, SettingsArchive::Operation::CheckFailed);
        SettingsArchive::Snapshot failure;
        // The image is fetched by id, and the call succeeds for a failed check too, with an empty
        // image.
        QVERIFY(archive.snapshot(a[2].id, &failure));
        QVERIFY(failure.image.isEmpty());

        const QVector<SettingsArchive::Controller> c = archive.controllers();
        QCOMPARE(c.size(), 2);
        QCOMPARE(c[0].serial, QStringLiteral("A-1"));
        // The confirmation is not counted, the failed check is: two images and one record. It also
        // sets the last seen time, at 180 seconds.
        QCOMPARE(c[0].snapshots, 3);
        QCOMPARE(c[0].lastSeen, t0.addSecs(180));
        // The search ignores case, so "b-" finds B-2.
        QCOMPARE(archive.controllers(QStringLiteral("b-")).size(), 1);

        // Deleting the first image leaves the next one without a predecessor.
        QVERIFY(archive.remove(a[0].id));
        // The count is taken against what is left in the archive: the written snapshot had 1 and
        // becomes -1 once its predecessor is gone.
        QCOMPARE(archive.snapshots(QStringLiteral("A-1")).first().differing, -1);
        QVERIFY(archive.setNote(a[1].id, QStringLiteral("после наладки")));
        QCOMPARE(archive.snapshots(QStringLiteral("A-1")).first().note, QStringLiteral("после наладки"));
    }

    // A file that is no database, or is cut short, is kept under another name
    // and a new archive begins in its place.
    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("truncated") << "truncated";
    }
    void damagedFileIsKeptAside()
    {
        QFETCH(QString, damage);
        const QString db = freshDb();
        {
            // The block closes the archive before its file is altered. Forty controllers with one
            // image each make the file big enough for half of it to be a real loss.
            SettingsArchive archive(db);
            for (int i = 0; i < 40; ++i)
                QCOMPARE(archive.store(origin(QStringLiteral("D-%1").arg(i)), imageWith(i, qint16(i))),
                         SettingsArchive::Stored::New);
        }
        QFile f(db);
        const qint64 size = f.size();
        QVERIFY(size > 8192);
        if (damage == QLatin1String("garbage")) {
            // Plain text without a database header, so the file can't be recognised at all. The
            // other row keeps the header and loses the later pages.
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, 'x'));
            f.close();
        } else {
            QVERIFY(f.resize(size / 2));
        }
        SettingsArchive archive(db);
        // The store by itself must cope with the damage: put the file aside, begin a new one and
        // save this image there.
        QCOMPARE(archive.store(origin("D-new"), imageWith()), SettingsArchive::Stored::New);
        QVERIFY(!archive.damagedKeptAs().isEmpty());
        // The size must match the damaged file, which shows that it was kept as it was found.
        QCOMPARE(QFileInfo(archive.damagedKeptAs()).size(), damage == QLatin1String("garbage") ? 4096 : size / 2);
        // Just D-new; none of the forty earlier controllers is carried over.
        QCOMPARE(archive.controllers().size(), 1);
    }

    // The controller operation goes on; only the snapshot is lost, and the
    // reason comes back for the status bar.
    void unusableArchiveIsNotStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("locked") << "locked";
        QTest::newRow("read-only") << "read-only";
        QTest::newRow("full") << "full";
    }
    void unusableArchiveIsNotStored()
    {
        QFETCH(QString, kind);
        QString db = freshDb();
        // Declared before the archive, so it is destroyed after it, and the database is closed by
        // the time the disk goes.
        QScopedPointer<FullDisk> disk;
        const QString lockName = QStringLiteral("locker");
        QScopedPointer<QSqlQuery> lock;
        if (kind == QLatin1String("missing")) {
            // A plain file stands where the folder should be. Unlike missing permissions, this
            // also stops root, which the disk rows need.
            QFile blocker(work.filePath(QStringLiteral("plainfile")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            db = blocker.fileName() + QStringLiteral("/archive.sqlite");
        } else if (kind == QLatin1String("locked")) {
            { SettingsArchive create(db); QVERIFY(create.open()); }
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
            c.setDatabaseName(db);
            QVERIFY(c.open());
            lock.reset(new QSqlQuery(c));
            // Keeps the write lock on this connection until the rollback, so the archive's
            // attempts run into it.
            QVERIFY(lock->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        } else {
            disk.reset(new FullDisk(work.filePath(QStringLiteral("disk_") + kind), 256));
            if (!disk->isMounted())
                QSKIP("mounting a tmpfs needs root");
            // The first store happens while the disk still works, so the later failure comes from
            // writing to an existing archive and not from creating one. Then the disk is remounted
            // read-only or filled.
            db = work.filePath(QStringLiteral("disk_") + kind + QStringLiteral("/archive.sqlite"));
            { SettingsArchive create(db); QCOMPARE(create.store(origin("X"), imageWith()), SettingsArchive::Stored::New); }
            if (kind == QLatin1String("read-only"))
                QVERIFY(::mount(nullptr, QFile::encodeName(work.filePath(QStringLiteral("disk_") + kind)).constData(),
                                nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
            else
                QVERIFY(disk->fill());
        }
        SettingsArchive archive(db);
        // A short wait for the lock, so that the locked row doesn't take long.
        archive.setBusyTimeout(200);
        // Many changed images: a full disk may take a few to run out.
        SettingsArchive::Stored last = SettingsArchive::Stored::New;
        // Each image differs from the one before, so no store can end as a mere confirmation. The
        // loop stops at the first refusal; the locked row should need a single pass.
        for (int i = 0; i < 200 && last != SettingsArchive::Stored::NotStored; ++i)
            last = archive.store(origin("X"), imageWith(i, qint16(1000 + i)));
        QCOMPARE(last, SettingsArchive::Stored::NotStored);
        QVERIFY(!archive.lastError().isEmpty());
        if (lock) {
            // The query has to go before the connection is closed and removed.
            lock->exec(QStringLiteral("ROLLBACK"));
            lock.reset();
            QSqlDatabase::database(lockName).close();
        }
        // In the rows without a lock this name was never added, and Qt ignores the call.
        QSqlDatabase::removeDatabase(lockName);
    }

    // The recorder stores only what the engine finished well, and a failure
    // of the archive is a message, never more.
    void recorderFollowsOutcomes_data()
    {
        // Three kinds of write share the stored operation "written". A failed check leaves a
        // record, while a failed read, a refusal and a status poll leave nothing.
        QTest::addColumn<int>("chain");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored");   // operation stored, empty for none
        using O = ExchangeOutcome;
        QTest::newRow("read all") << int(O::Chain::ReadAll) << int(O::Result::Done) << "read";
        QTest::newRow("write all") << int(O::Chain::WriteAll) << int(O::Result::Done) << "written";
        QTest::newRow("block") << int(O::Chain::BlockWrite) << int(O::Result::Done) << "written";
        QTest::newRow("list") << int(O::Chain::ListWrite) << int(O::Result::Done) << "written";
        QTest::newRow("check failed") << int(O::Chain::WriteAll) << int(O::Result::WriteCheckFailed) << "check-failed";
        QTest::newRow("read failed") << int(O::Chain::ReadAll) << int(O::Result::Failed) << "";
        QTest::newRow("refused") << int(O::Chain::BlockWrite) << int(O::Result::Refused) << "";
        QTest::newRow("status poll") << int(O::Chain::StatusPoll) << int(O::Result::Done) << "";
    }
    void recorderFollowsOutcomes()
    {
        QFETCH(int, chain);
        QFETCH(int, result);
        QFETCH(QString, stored);
        // No port is involved: the engine's signal is emitted by hand, and the recorder takes
        // serial number and firmware from the controller data and the image from the model.
        SettingsModel model;
        ControllerData data;
        RegisterMap map{model, data};
        ExchangeEngine engine{model, map, data};
        qstrcpy(data.serial_number, "REC-5");
        data.firmware_version = 3005;
        SettingsArchive archive(freshDb());
        ArchiveRecorder recorder(engine, model, data, &archive);
        recorder.setSourceFile(QStringLiteral("/x/y.vdat"));
        QSignalSpy failures(&recorder, &ArchiveRecorder::notStored);
        emit engine.chainFinished({ExchangeOutcome::Chain(chain), ExchangeOutcome::Result(result)});
        const QVector<SettingsArchive::Snapshot> list = archive.snapshots();
        QCOMPARE(failures.count(), 0);
        QCOMPARE(list.size(), stored.isEmpty() ? 0 : 1);
        // These outcomes never reach the archive, so a broken one would raise no message and the
        // second half doesn't apply.
        if (stored.isEmpty())
            return;
        QCOMPARE(list[0].serial, QStringLiteral("REC-5"));
        QCOMPARE(SettingsArchive::operationName(list[0].operation), stored);
        // The source file is recorded for writes and for the failed check. A read takes its
        // settings from the controller, so the file stays empty although one is set.
        QCOMPARE(list[0].file, stored == QLatin1String("read") ? QString() : QStringLiteral("/x/y.vdat"));

        // The archive gone bad: the message, and nothing else.
        recorder.setArchive(nullptr);
        QFile blocker(work.filePath(QStringLiteral("plainfile2")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        SettingsArchive broken(blocker.fileName() + QStringLiteral("/a.sqlite"));
        recorder.setArchive(&broken);
        // The same outcome again, now with a database path below a plain file, where nothing can
        // be created.
        emit engine.chainFinished({ExchangeOutcome::Chain(chain), ExchangeOutcome::Result(result)});
        QCOMPARE(failures.count(), 1);
        // Only the start is compared, because the reason that follows depends on the database.
        QVERIFY(failures[0][0].toString().startsWith(QStringLiteral("Снимок настроек не сохранен в архиве")));
    }

    // Against the simulator through vtan-cli: a read stores one snapshot with
    // the controller's serial number and image, a second read none, an
    // export is the file "read --out" (the window's "Сохранить") wrote, a
    // checked write stores one and a failed check only a record.
    void cliReadAndWriteStoreSnapshots()
    {
        const QString db = freshDb();
        SimHarness sim(QStringList{"--serial", "ARCH-77"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString out = work.filePath(QStringLiteral("read.vdat"));
        // Shared by the three runs that talk to the simulator, so they meet the same controller
        // and its settings carry over from one to the next.
        const QStringList port{"--port", sim.linkPath(), "--password", "1234"};
        Run r = cli(QStringList{"--archive", db, "read", "--out", out, "--blocks"} + port, 240000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QStringList lines = listed(db);
        QCOMPARE(lines.size(), 1);
        // The first id in a fresh database, then the serial number given to the simulator.
        QVERIFY2(lines[0].startsWith(QStringLiteral("1,ARCH-77,V-TAN-100,3.005,")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral(",read,")), qPrintable(lines[0]));
        const QString exported = work.filePath(QStringLiteral("exported.vdat"));
        r = cli({"--archive", db, "archive", "export", "1", "--out", exported});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Compared byte for byte, so the archive must give back the very file and not just equal
        // settings.
        QCOMPARE(fileBytes(exported), fileBytes(out));

        r = cli(QStringList{"--archive", db, "read", "--out", out, "--blocks"} + port, 240000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(listed(db).size(), 1);

        // One setting changed in the file: written, one differing setting, the file named.
        SettingsFile::Result file = SettingsFile::load(out);
        QVERIFY(file.ok());
        SettingsModel m;
        SettingsFile::apply(file, m);
        // Picks whichever of two values the controller doesn't have: 1400 becomes 1300, anything
        // else becomes 1400. Otherwise the write could change nothing and no snapshot would be
        // added.
        m.itemByAddress(1187)->value = qint16(m.itemByAddress(1187)->value == 1400 ? 1300 : 1400);
        const QString changed = work.filePath(QStringLiteral("changed.vdat"));
        QVERIFY(SettingsFile::save(changed, m).ok());
        r = cli(QStringList{"--archive", db, "write", changed, "--blocks"} + port, 240000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        lines = listed(db, QStringLiteral("ARCH-77"));
        QCOMPARE(lines.size(), 2);
        // The last field is the number of differing settings, and the line names the file that was
        // written.
        QVERIFY2(lines[1].contains(QStringLiteral(",written,")) && lines[1].endsWith(QStringLiteral(",1"))
                     && lines[1].contains(changed), qPrintable(lines[1]));
        r = cli({"--archive", db, "archive", "diff", "1", "2"});
        // As with ordinary diff tools, 1 means that differences were found. One of the two lines
        // is for 3001, the parameter number of register 1187.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out.count(QLatin1Char('\n')), 2);
        QVERIFY2(r.out.contains(QStringLiteral(",3001,")), qPrintable(r.out));

        // --no-archive stores nothing, even changed settings.
        r = cli(QStringList{"--archive", db, "write", out, "--no-archive", "--blocks"} + port, 240000);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(listed(db).size(), 2);
    }

    void cliFailedCheckStoresARecordOnly()
    {
        const QString db = freshDb();
        // The simulator alters register 1187 when the write is committed, so what is read back
        // can't match what was sent.
        SimHarness sim(QStringList{"--serial", "ARCH-78", "--alter-on-commit", "1187"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString file = work.filePath(QStringLiteral("defaults.vdat"));
        QVERIFY(SettingsFile::save(file, SettingsModel()).ok());
        const Run r = cli({"--archive", db, "write", file, "--port", sim.linkPath(), "--password", "1234", "--blocks"},
                          240000);
        QCOMPARE(r.exitCode, 1);
        const QStringList lines = listed(db);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral(",check-failed,")), qPrintable(lines[0]));
        // The record has an id but no image, so there is nothing to export and the command must
        // fail.
        QCOMPARE(cli({"--archive", db, "archive", "export", "1", "--out", work.filePath("none.vdat")}).exitCode, 1);
    }

    // A database held by another connection: the read is done, the warning says why.
    void cliReadGoesOnWhenTheArchiveIsLocked()
    {
        const QString db = freshDb();
        { SettingsArchive create(db); QVERIFY(create.open()); }
        {
            // The transaction stays open during the whole read. The block ends the query and the
            // connection before the name is removed.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            c.setDatabaseName(db);
            QVERIFY(c.open());
            QSqlQuery q(c);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            SimHarness sim;
            QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
            const Run r = cli({"--archive", db, "read", "--out", work.filePath("locked.vdat"), "--port", sim.linkPath(),
                               "--password", "1234", "--blocks"},
                              240000);
            // The exit code reports the controller operation, so it stays 0, and the archive's
            // trouble is only a warning in the error output.
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QVERIFY2(r.err.contains(QStringLiteral("warning: the snapshot was not stored")), qPrintable(r.err));
            q.exec(QStringLiteral("ROLLBACK"));
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        // The lock is gone, so the list can be read again, and it is empty: the lost snapshot was
        // not stored later. A failing list would give one line.
        QCOMPARE(listed(db).size(), 0);
    }

    // kill -9 while stores go on: the database stays whole, and every
    // snapshot in it is a complete settings file.
    void killDuringStoreLeavesAReadableDatabase()
    {
        // One database for all rounds, so each new child has to open what the last kill left
        // behind.
        const QString db = freshDb();
        for (int round = 0; round < 5; ++round) {
            QProcess child;
            // The child is this same program, which main() sends to storeLoop.
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--store-loop"), db});
            QVERIFY(child.waitForStarted());
            // Killed at a different point of a store each round.
            QTRY_VERIFY_WITH_TIMEOUT(child.bytesAvailable() > 5 + round * 7, 30000);
            ::kill(pid_t(child.processId()), SIGKILL);
            // SIGKILL can't be caught, so the child gets no chance to finish or roll back. The
            // check waits until it is really gone.
            QVERIFY(child.waitForFinished());
            QCOMPARE(integrity(db), QStringLiteral("ok"));
        }
        SettingsArchive archive(db);
        const QVector<SettingsArchive::Snapshot> list = archive.snapshots();
        // The first round alone waits for at least 6 dots, each printed after a completed store,
        // so those snapshots must have survived.
        QVERIFY(list.size() > 5);
        for (const SettingsArchive::Snapshot &s : list) {
            SettingsArchive::Snapshot full;
            // The list is not enough here: the image is loaded by id and decoded, which would
            // expose one that was cut short.
            QVERIFY(archive.snapshot(s.id, &full));
            QVERIFY(SettingsFile::decode(full.image).ok());
        }
    }

    // The window lists controllers and their snapshots, searches by serial
    // number and hands its actions to the main window's compare and "Открыть".
    void archiveWindow()
    {
        MessageRecorder rec;
        MainWindow w;
        const QString db = freshDb();
        // Set before the archive is fetched, so the window works on the test's database and not on
        // its default one.
        w.archive().setArchivePath(db);
        SettingsArchive &archive = w.archive().archive();
        QCOMPARE(archive.store(origin("WIN-1"), imageWith()), SettingsArchive::Stored::New);
        // Parameter 3001: a row of the all-settings table, so the compare window shows it.
        const int slot = slotOf(1187);
        QVERIFY(slot >= 0);
        QCOMPARE(archive.store(origin("WIN-1", SettingsArchive::Operation::Written), imageWith(slot, 10)),
                 SettingsArchive::Stored::New);
        QCOMPARE(archive.store(origin("OTHER-2"), imageWith()), SettingsArchive::Stored::New);
        w.findChild<QAction *>(QStringLiteral("settings_archive"))->trigger();
        ArchiveWindow *win = w.archive().archiveWindow();
        QVERIFY(win && win->isVisible());
        QVERIFY(win->pathLabel->text().contains(QDir::toNativeSeparators(db)));
        QCOMPARE(win->controllers->rowCount(), 2);
        // The filter works while typing and ignores case. WIN-1 is the one row left, becomes the
        // current controller and fills the snapshot table.
        QTest::keyClicks(win->search, QStringLiteral("win"));
        QCOMPARE(win->controllers->rowCount(), 1);
        QCOMPARE(win->currentSerial(), QStringLiteral("WIN-1"));
        QCOMPARE(win->snapshots->rowCount(), 2);
        QCOMPARE(win->snapshots->item(1, 1)->text(), QStringLiteral("запись"));
        QCOMPARE(win->snapshots->item(1, 5)->text(), QStringLiteral("1"));

        // Two snapshots into the compare window: one differing setting.
        const QVector<qint64> ids{win->snapshots->item(0, 0)->data(Qt::UserRole).toLongLong(),
                                  win->snapshots->item(1, 0)->data(Qt::UserRole).toLongLong()};
        // Two selected rows allow comparing but not opening, since opening needs a single image.
        win->selectSnapshots(ids);
        QVERIFY(win->compareTwoButton->isEnabled());
        QVERIFY(!win->openButton->isEnabled());
        win->compareTwoButton->click();
        CompareDialog *compare = w.files().compareDialog();
        QVERIFY(compare && compare->isVisible());
        QVERIFY(compare->twoFiles());
        QCOMPARE(compare->differences().size(), 1);

        // The note is edited in place and kept.
        win->snapshots->item(0, ArchiveWindow::kNoteColumn)->setText(QStringLiteral("заводские"));
        // Read from the archive and not from the table, to show that the edit was stored without a
        // further step.
        QCOMPARE(archive.snapshots(QStringLiteral("WIN-1")).first().note, QStringLiteral("заводские"));

        // "Открыть" goes through the files' gate: refused without the password.
        win->selectSnapshots({ids[1]});
        rec.boxes.clear();
        QTimer closer;   // the password dialog the refusal opens
        // click() doesn't return while the password dialog is open. The timer keeps firing inside
        // that dialog's event loop and closes it; without it the test would hang.
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(20);
        win->openButton->click();
        closer.stop();
        QStringList texts;
        for (const Msg::Box &b : rec.boxes)
            texts << b.text;
        QVERIFY2(texts.contains(QStringLiteral("Отказано в доступе. Введите пароль")), qPrintable(texts.join('\n')));
        // The value the opened snapshot brings: the built-in one plus the 10 stored above. It must
        // be absent from the model after the refusal and present once access is granted.
        const qint16 stored = qint16(SettingsModel().image(slot)->value + 10);
        QVERIFY(w.model().image(slot)->value != stored);
        w.exchangeEngine().setAccessGranted(true);
        win->openButton->click();
        QCOMPARE(w.model().image(slot)->value, stored);
        QVERIFY(w.fileStatusLabel()->text().contains(QStringLiteral("WIN-1")));

        // Delete asks first; "Удалить" removes it.
        rec.answers = {0};
        // The answer is queued beforehand, because the question is asked and answered within the
        // click. The snapshot still selected is the one opened above.
        win->deleteButton->click();
        QCOMPARE(win->snapshots->rowCount(), 1);
        QCOMPARE(archive.snapshots(QStringLiteral("WIN-1")).size(), 1);
    }
};

// Written out instead of using QTEST_MAIN, because the child mode must be recognised before Qt
// Test reads the arguments.
int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--store-loop") == 0) {
        // The child shows no window, so the core application is enough. It has to exist before the
        // database driver is loaded.
        QCoreApplication app(argc, argv);
        return storeLoop(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestArchive t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_archive.moc"
