// The settings file codec: byte layout, checks, versions, damaged and hostile
// files, and saving that never destroys the previous file.
#include "files/core/settingsfile.h"
#include "tests/filesupport.h"
#include "model/settingsmodel.h"
#include "tests/settingsfixture.h"
#include "tests/workfolder.h"

#include <QDir>
#include <QRandomGenerator>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QtTest>

// Checks the settings file codec against files built by Fixture, which can also produce wrong
// texts, counts and versions with matching checks. Bytes go through decode() when only the status
// matters, and through open() or openBytes() when the effect on a SettingsModel matters. The rule
// behind most tests is that a refused file leaves the model as it was and a failed save leaves the
// old file as it was. The tests share one folder for the whole run, so each picks its own file
// names.
class TestSettingsFile : public QObject
{
    Q_OBJECT

    WorkFolder dir;

    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // Entered once, not per test: files written by one test are still there for the next.
    void initTestCase() { QVERIFY(dir.enter()); }
    void cleanupTestCase() { dir.leave(); }

    void crcMatchesPublishedCheckValue()
    {
        // CRC-16/XMODEM of "123456789" is 0x31C3.
        QCOMPARE(SettingsFile::crc16("123456789", 9), quint16(0x31C3));
        // The bitwise version must pass the known value first, because it serves as the reference
        // for the random data below.
        QCOMPARE(Fixture::crcBitwise("123456789"), quint16(0x31C3));
        QByteArray random(300, Qt::Uninitialized);
        // The fixed seed yields the same 300 bytes in each run, so a mismatch can be repeated.
        QRandomGenerator gen(7);
        for (char &c : random)
            c = char(gen.bounded(256));
        QCOMPARE(SettingsFile::crc16(random.constData(), random.size()), Fixture::crcBitwise(random));
    }

    void savedFileHasTheLayoutBytes()
    {
        SettingsModel model;
        const QVector<qint16> values = Fixture::pattern(Catalogue::kSlotCount);
        setModel(model, values);
        const QString file = path("layout.vdat");
        const SettingsFile::Result r = SettingsFile::save(file, model);
        QVERIFY2(r.ok(), qPrintable(r.message));
        const QByteArray bytes = readAll(file);
        // 729 values of two bytes take 1458 bytes and their check two more. The remaining 146 hold
        // the texts, the count and the count's own check.
        QCOMPARE(bytes.size(), 1606);
        QCOMPARE(quint8(bytes[Fixture::kCountCheckOffset]), quint8(0x0F));
        QCOMPARE(quint8(bytes[Fixture::kCountCheckOffset + 1]), quint8(0x0F));
        Fixture::Spec spec;
        spec.values = values;
        // Comparing whole files also covers the texts and the byte order, which a save followed by
        // a load could get wrong in both directions unnoticed.
        QCOMPARE(bytes, Fixture::build(spec));
    }

    void saveThenOpenRestoresEverySlot()
    {
        SettingsModel saved;
        // The second argument varies the pattern between tests.
        const QVector<qint16> values = Fixture::pattern(Catalogue::kSlotCount, 5);
        setModel(saved, values);
        const QString file = path("roundtrip.vdat");
        QVERIFY(SettingsFile::save(file, saved).ok());

        SettingsModel loaded;
        const SettingsFile::Result r = SettingsFile::open(file, loaded);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(modelValues(loaded), values);   // reserved slots included
        QCOMPARE(r.warning(), SettingsFile::VersionWarning::None);
        QVERIFY(r.warningText().isEmpty());
    }

    void handBuiltFixtureLoads()
    {
        Fixture::Spec spec;
        spec.values = Fixture::pattern(Catalogue::kSlotCount, 9);
        const QString file = path("fixture.vdat");
        QVERIFY(writeAll(file, Fixture::build(spec)));
        SettingsModel model;
        const SettingsFile::Result r = SettingsFile::open(file, model);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(modelValues(model), spec.values);
    }

    // Two messages are told apart. Missing or different texts mean a wrong file; once the texts
    // match, a bad check, a bad count or missing data means a damaged one.
    void refusedFilesLeaveTheImage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        Fixture::Spec spec;
        spec.values = Fixture::pattern(Catalogue::kSlotCount, 3);
        const QByteArray good = Fixture::build(spec);
        const QString damaged = QStringLiteral("Файл поврежден");
        const QString wrong = QStringLiteral("Неправильный файл или файл поврежден");

        // Works on a copy and changes a single bit, the smallest damage possible. A 16-bit CRC
        // detects any single-bit error.
        auto flip = [&](int offset) { QByteArray b = good; b[offset] = char(b[offset] ^ 0x01); return b; };
        QTest::newRow("first value byte") << flip(Fixture::kValuesOffset) << damaged;
        QTest::newRow("middle value byte") << flip(Fixture::kValuesOffset + 701) << damaged;
        // The last of 729 two-byte values ends at 2 * 729 - 1 = 1457.
        QTest::newRow("last value byte") << flip(Fixture::kValuesOffset + 1457) << damaged;
        QTest::newRow("values check") << flip(good.size() - 1) << damaged;
        QTest::newRow("count") << flip(Fixture::kTextsSize + 7) << damaged;
        QTest::newRow("count check") << flip(Fixture::kCountCheckOffset) << damaged;
        QTest::newRow("values check missing") << good.left(good.size() - 2) << damaged;
        // The texts are complete here, so the file counts as damaged, while the empty file below
        // fails already at the texts.
        QTest::newRow("ends after the texts") << good.left(Fixture::kTextsSize) << damaged;
        QTest::newRow("empty file") << QByteArray() << wrong;

        Fixture::Spec ext = spec;
        ext.expansion = QStringLiteral("expansion = .dat");
        // Both checks are valid in this row and the header row below, so only the comparison of
        // the texts can refuse them.
        QTest::newRow("wrong expansion, checks right") << Fixture::build(ext) << wrong;
        Fixture::Spec head = spec;
        head.header = QStringLiteral("V-TAN Manager file settings");
        QTest::newRow("wrong header, checks right") << Fixture::build(head) << wrong;

        // A count whose own check is right but which the file cannot hold.
        Fixture::Spec huge = spec;
        huge.overrideCount = true;
        // At two bytes a value, 2^62 values need 2^63 bytes, one more than qint64 can hold. The
        // count must be bounded before it is multiplied, or the size overflows. The cast matters
        // too: a plain int cannot be shifted by 62.
        huge.count = qint64(1) << 62;
        QTest::newRow("count 2^62") << Fixture::build(huge) << damaged;
        huge.count = std::numeric_limits<qint64>::max();
        QTest::newRow("count max") << Fixture::build(huge) << damaged;
        Fixture::Spec negative;
        negative.overrideCount = true;
        // Guards against a test for "too many" alone, which a negative count would pass.
        negative.count = -1;
        QTest::newRow("negative count, checks right") << Fixture::build(negative) << damaged;
    }
    void refusedFilesLeaveTheImage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString file = path("refused.vdat");
        QVERIFY(writeAll(file, bytes));
        SettingsModel model;
        const QVector<qint16> before = modelValues(model);
        const SettingsFile::Result r = SettingsFile::open(file, model);
        QVERIFY(!r.ok());
        QCOMPARE(r.message, message);
        // The message alone is not enough: values copied before the last check failed would show
        // up here.
        QCOMPARE(modelValues(model), before);
        QVERIFY(r.values.isEmpty());
    }

    // The warning follows the version and the number of slots loaded follows the count, each on
    // its own. 700 values fill slots 0 to 699 and leave 29 as they were; of 800 values the last 71
    // are dropped.
    void versions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("loaded");     // slots taken from the file
        QTest::addColumn<QString>("warning");
        const QString older = QStringLiteral("Файл старой версии. Некоторые настройки не были загружены");
        const QString newer = QStringLiteral("Файл был сохранен в новой версии программы. Некоторые настройки не были прочитаны");
        QTest::newRow("version 2, 700 values") << "version = 2" << 700 << 700 << older;
        QTest::newRow("version 4, 800 values") << "version = 4" << 800 << 729 << newer;
        QTest::newRow("version 3, 729 values") << "version = 3" << 729 << 729 << QString();
        // All slots are loaded, yet the warning appears, because unreadable version text counts as
        // 0 and 0 is below 3.
        QTest::newRow("not a number counts as 0") << "version = x" << 729 << 729 << older;
        QTest::newRow("empty version text") << "" << 729 << 729 << older;
        // Shows that versions are compared as numbers: as text, "10" would sort before "3" and
        // give the older-file warning.
        QTest::newRow("version 10") << "version = 10" << 729 << 729 << newer;
        QTest::newRow("no values") << "version = 3" << 0 << 0 << QString();
    }
    void versions()
    {
        QFETCH(QString, version);
        QFETCH(int, count);
        QFETCH(int, loaded);
        QFETCH(QString, warning);
        Fixture::Spec spec;
        spec.version = version;
        spec.values = Fixture::pattern(count, 11);
        const QString file = path("version.vdat");
        QVERIFY(writeAll(file, Fixture::build(spec)));

        SettingsModel model;
        const QVector<qint16> before = modelValues(model);
        const SettingsFile::Result r = SettingsFile::open(file, model);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.warningText(), warning);
        const QVector<qint16> after = modelValues(model);
        QCOMPARE(after.mid(0, loaded), spec.values.mid(0, loaded));
        // Slots beyond those in the file keep their previous values and are not reset. With 729
        // loaded both sides are empty.
        QCOMPARE(after.mid(loaded), before.mid(loaded));
    }

    void everyTruncationIsRefused()
    {
        Fixture::Spec spec;
        spec.values = Fixture::pattern(Catalogue::kSlotCount, 2);
        const QByteArray good = Fixture::build(spec);
        for (int len = 0; len < good.size(); ++len) {
            const SettingsFile::Result r = SettingsFile::decode(good.left(len));
            // The boundary is the end of the texts: one byte short of it is a wrong file, and from
            // there up to one byte short of the full length is a damaged one.
            const SettingsFile::Status expected = len < Fixture::kTextsSize ? SettingsFile::Status::WrongFile
                                                                            : SettingsFile::Status::Damaged;
            // Checked by hand so that the failure names the length, which a plain comparison
            // inside the loop would not.
            if (r.status != expected)
                QFAIL(qPrintable(QStringLiteral("length %1: status %2").arg(len).arg(int(r.status))));
        }
        QVERIFY(SettingsFile::decode(good).ok());
    }

    void mutatedFilesNeverCrashOrPartlyLoad()
    {
        Fixture::Spec spec;
        spec.values = Fixture::pattern(Catalogue::kSlotCount, 4);
        const QByteArray good = Fixture::build(spec);
        // A fixed seed replays the same 3000 files, so a failing round can be reproduced.
        QRandomGenerator gen(12345);
        SettingsModel model;
        for (int round = 0; round < 3000; ++round) {
            QByteArray b = good;
            // One to four edits are applied to the same copy, so they can combine, for example a
            // cut followed by an insertion.
            const int edits = 1 + int(gen.bounded(4));
            for (int e = 0; e < edits; ++e) {
                // The + 1 allows the position just past the end, where an insertion appends. It
                // also keeps the range from being empty after a cut to zero bytes.
                const int at = int(gen.bounded(b.size() + 1));
                switch (gen.bounded(4)) {
                // The only edit that needs a guard, since there is no byte to overwrite at the end
                // position.
                case 0: if (at < b.size()) b[at] = char(gen.bounded(256)); break;
                case 1: b.truncate(at); break;
                case 2: b.insert(at, char(gen.bounded(256))); break;
                default: b.remove(at, int(gen.bounded(8))); break;
                }
            }
            // Taken anew in each round, because an accepted file changes the model for the rounds
            // after it.
            const QVector<qint16> before = modelValues(model);
            const SettingsFile::Result r = SettingsFile::openBytes(b, model);
            if (!r.ok()) {
                QCOMPARE(modelValues(model), before);
                QVERIFY(!r.message.isEmpty());
            } else {
                // Some edits leave a valid file, such as overwriting a byte with the same value or
                // removing zero bytes. Such a file may load, but with no more values than there
                // are slots, and the model must then hold exactly those.
                QVERIFY(r.values.size() <= Catalogue::kSlotCount);
                QCOMPARE(modelValues(model).mid(0, r.values.size()), r.values);
            }
        }
    }

    void corpusReplays()
    {
        // Inputs kept by the fuzzer: each must decode without harm.
        QDir corpus(QStringLiteral(VTAN_SOURCE_DIR "/fuzz/corpus"));
        // A missing folder gives an empty list, just like an empty one, and ends in the skip
        // below.
        const QStringList files = corpus.entryList(QDir::Files);
        SettingsModel model;
        for (const QString &name : files) {
            const QByteArray bytes = readAll(corpus.filePath(name));
            const QVector<qint16> before = modelValues(model);
            const SettingsFile::Result r = SettingsFile::openBytes(bytes, model);
            // An accepted input needs no check of its own here: surviving the decode is the test.
            if (!r.ok())
                QCOMPARE(modelValues(model), before);
        }
        if (files.isEmpty())
            QSKIP("no fuzz corpus");
    }

    void saveIntoAFolderThatIsAFile()
    {
        const QString notADir = path("plain-file");
        QVERIFY(writeAll(notADir, "x"));
        SettingsModel model;
        // The parent of the target is a regular file, so the target can be neither created nor
        // opened, whatever rights the user has.
        const QString target = notADir + QStringLiteral("/settings.vdat");
        const SettingsFile::Result r = SettingsFile::save(target, model);
        QCOMPARE(r.status, SettingsFile::Status::CannotOpen);
        QVERIFY2(r.message.startsWith(QStringLiteral("Не удается открыть файл ") + QDir::toNativeSeparators(target) + "\n"),
                 qPrintable(r.message));
        // Longer than the fixed wording plus the path means that a reason follows the line break,
        // without tying the test to the system's wording.
        QVERIFY(r.message.size() > QStringLiteral("Не удается открыть файл \n").size() + target.size());
        QCOMPARE(readAll(notADir), QByteArray("x"));
    }

    void failedWriteKeepsThePreviousFile()
    {
        const QString file = path("keep.vdat");
        SettingsModel model;
        setModel(model, Fixture::pattern(Catalogue::kSlotCount, 21));
        QVERIFY(SettingsFile::save(file, model).ok());
        const QByteArray before = readAll(file);
        QCOMPARE(before.size(), 1606);

        // A different pattern, so that a file replaced after all would not compare equal to the
        // old bytes.
        setModel(model, Fixture::pattern(Catalogue::kSlotCount, 22));
        SettingsFile::Result r;
        {
            // 100 bytes are far fewer than the 1606 needed, so the write must fail. The inner
            // block ends the helper's life before the checks below read files.
            FileSizeLimit limit(100);
            r = SettingsFile::save(file, model);
        }
        QCOMPARE(int(r.status), int(SettingsFile::Status::WriteError));
        QVERIFY2(r.message.startsWith(QStringLiteral("Ошибка записи файла ") + QDir::toNativeSeparators(file) + "\n"),
                 qPrintable(r.message));
        // section() from index 1 returns what follows the first line break.
        QVERIFY(!r.message.section(QLatin1Char('\n'), 1).isEmpty());   // the system's reason
        QCOMPARE(readAll(file), before);
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("keep.vdat*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("keep.vdat")});
    }

    // Opening a fifo for reading waits for a writer, and reading /dev/zero has no end, so the kind
    // of file has to be checked before it is opened.
    void irregularFilesAreRefusedUnopened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("device") << "device";
    }
    void irregularFilesAreRefusedUnopened()
    {
        QFETCH(QString, kind);
        QString file = path("irregular-" + kind);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);   // opening it would block
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(file));
        else
            file = QStringLiteral("/dev/zero");
        SettingsModel model;
        const QVector<qint16> before = modelValues(model);
        const SettingsFile::Result r = SettingsFile::open(file, model);
        QCOMPARE(int(r.status), int(SettingsFile::Status::CannotOpen));
        QCOMPARE(r.message, SettingsFile::cannotOpenText(QDir::toNativeSeparators(file), SettingsFile::notRegularText()));
        QCOMPARE(modelValues(model), before);
        // A link to a regular file is a regular file.
        const QString target = path("linked.vdat");
        // Runs once per row in the same folder, so from the second row on it replaces an existing
        // file.
        QVERIFY(SettingsFile::save(target, model).ok());
        // QFile::link() fails when the name is taken, and the previous row has left its link
        // behind.
        QFile::remove(path("link.vdat"));
        QVERIFY(QFile::link(target, path("link.vdat")));
        QVERIFY(SettingsFile::load(path("link.vdat")).ok());
    }

    // Over the file-size limit the save fails with the reason (the program is
    // not ended by SIGXFSZ, and the old file stays).
    void saveOverTheFileSizeLimitSaysSo()
    {
        const QString file = path("limited.vdat");
        SettingsModel model;
        // This first save runs without a limit and supplies the old file that must survive.
        QVERIFY(SettingsFile::save(file, model).ok());
        const QByteArray before = readAll(file);
        setModel(model, Fixture::pattern(Catalogue::kSlotCount, 23));
        // The default action of SIGXFSZ ends the process, so reaching the line after save() shows
        // that save() itself deals with the signal.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // The copy keeps the hard limit. Lowering that too would stop an unprivileged process from
        // raising the soft limit again.
        rlimit lim = saved;
        // Below the 1606 bytes of a full file, so the write is cut off part-way.
        lim.rlim_cur = 1000;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const SettingsFile::Result r = SettingsFile::save(file, model);
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave
        // the limit on for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        QCOMPARE(int(r.status), int(SettingsFile::Status::WriteError));
        QCOMPARE(r.message, SettingsFile::writeErrorText(QDir::toNativeSeparators(file), SettingsFile::fileSizeLimitText()));
        QCOMPARE(readAll(file), before);
    }

    void rememberedPathLivesInTheWorkingFolder()
    {
        // Holds only while no earlier test in this folder has stored a path.
        QCOMPARE(SettingsFile::rememberedPath(), QString());
        SettingsFile::setRememberedPath(QStringLiteral("/some/Настройки.vdat"));
        QCOMPARE(SettingsFile::rememberedPath(), QStringLiteral("/some/Настройки.vdat"));
        // Reads the file through its full path, which shows where it was written. The dialog tests
        // find the port settings in a file of the same name, under the group "ModbusInfo".
        QSettings ini(dir.filePath(QStringLiteral("vtan_manager_settings.conf")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("SettingsDirGroup/SettingsDir")).toString(),
                 QStringLiteral("/some/Настройки.vdat"));
    }
};

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
