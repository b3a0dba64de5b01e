// vtan-cli show, diff, read and write: CSV output, exit codes, and the
// controller round trips against vtan-sim.
#include "tests/clisupport.h"
#include "tests/filesupport.h"
#include "model/catalogue.h"
#include "model/settingsmodel.h"
#include "tests/settingsfixture.h"
#include "tests/simharness.h"

#include "files/core/settingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Settings moved to their limits, and the controller password set to 4321.
QVector<qint16> changedValues(int variant)
{
    QVector<qint16> v = valuesAtLimits(variant);
    // The simulator started with a file built from these values takes its password from this slot,
    // so commands sent to it must pass --password 4321. Every variant gets the same password,
    // which lets a test still log in after writing another variant.
    v[Catalogue::kPasswordSlot] = 4321;
    return v;
}

// Whole settings file as bytes, with the Spec's defaults for all but the values. Tests that need a
// damaged file change these bytes afterwards.
QByteArray fileOf(const QVector<qint16> &values)
{
    Fixture::Spec spec;
    spec.values = values;
    return Fixture::build(spec);
}

} // namespace

// The tests share one temporary folder and no other state. Each writes the files it needs through
// Fixture and compares vtan-cli's exit code and streams with literals. Where values pass through a
// controller, a SimHarness stands in for it and vtan-cli's own diff judges the result, so the
// round trips rest on diffListsTheDifferingSlots holding.
class TestCliFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // When this fails, Qt Test runs none of the test functions, so nothing is written outside a
    // valid temporary folder.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void showPrintsEverySlot()
    {
        QVector<qint16> values = Fixture::pattern(Catalogue::kSlotCount, 3);
        // A tenths row and a slot without a row, with values chosen here.
        int tenthsSlot = -1, rowless = -1;
        // Takes the first slot of each kind from the catalogue instead of fixed numbers, so the
        // test survives a reordered table.
        for (int s = 0; s < Catalogue::kSlotCount; ++s) {
            const int row = Catalogue::rowOfSlot(s);
            if (row < 0 && rowless < 0)
                rowless = s;
            // A name with a comma or a quote would need CSV quoting, and the expected line below
            // is joined from the plain fields. The unit must not be empty, or the last column
            // would prove nothing.
            if (row >= 0 && tenthsSlot < 0 && Catalogue::rowTable()[row].type == Catalogue::Tenths
                && !Catalogue::rowTable()[row].unit.isEmpty() && !Catalogue::rowTable()[row].name.contains(',')
                && !Catalogue::rowTable()[row].name.contains('"'))
                tenthsSlot = s;
        }
        // Stops here if the catalogue lacks either kind; otherwise -1 would be used as an index
        // below.
        QVERIFY(tenthsSlot >= 0 && rowless >= 0);
        // Raw -55 in a tenths row must be shown as -5.5, which covers both the sign and the
        // decimal place.
        values[tenthsSlot] = -55;
        values[rowless] = 1234;
        QVERIFY(writeAll(path("show.vdat"), fileOf(values)));

        const Run r = cli({"show", path("show.vdat")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        // One header and one line per slot, with or without a row, so slot s stands at lines[1 +
        // s].
        QCOMPARE(lines.size(), 1 + Catalogue::kSlotCount);
        QCOMPARE(lines[0], QStringLiteral("slot,row,number,name,raw,value,unit"));
        const auto &row = Catalogue::rowTable()[Catalogue::rowOfSlot(tenthsSlot)];
        // Number, name and unit go through one multi-argument arg() call, which replaces its
        // markers in a single pass. Chained calls could take a percent sign and digit inside a
        // name or unit for a marker.
        QCOMPARE(lines[1 + tenthsSlot], QStringLiteral("%1,%2,%3,%4,-55,-5.5,%5")
                                            .arg(tenthsSlot).arg(Catalogue::rowOfSlot(tenthsSlot))
                                            .arg(row.number, row.name, row.unit));
        // Without a row the row, number, name and unit columns stay empty and the value equals the
        // raw number: slot 12 would give "12,,,,1234,1234,".
        QCOMPARE(lines[1 + rowless], QStringLiteral("%1,,,,1234,1234,").arg(rowless));
    }

    void fileErrors_data()
    {
        // Exit code 2 stands for wrong usage, 1 for a command that was well formed but failed.
        // File names are relative to the folder in which fileErrors() starts the program.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("show damaged") << QStringList{"show", "damaged.vdat"} << 1 << "Файл поврежден";
        QTest::newRow("show foreign") << QStringList{"show", "foreign.vdat"} << 1
                                      << "Неправильный файл или файл поврежден";
        QTest::newRow("show missing") << QStringList{"show", "missing.vdat"} << 1 << "Не удается открыть файл";
        QTest::newRow("show no file") << QStringList{"show"} << 2 << "show takes one settings file";
        QTest::newRow("show fifo") << QStringList{"show", "pipe.vdat"} << 1 << SettingsFile::notRegularText();
        QTest::newRow("diff damaged") << QStringList{"diff", "a.vdat", "damaged.vdat"} << 1 << "Файл поврежден";
        QTest::newRow("diff one file") << QStringList{"diff", "a.vdat"} << 2 << "diff takes two settings files";
        // The port cannot be opened either, yet the message expected is the file's: the file has
        // to be checked before the port is touched.
        QTest::newRow("write damaged") << QStringList{"write", "damaged.vdat", "--port", "/nonexistent", "--password", "1"}
                                       << 1 << "Файл поврежден";
        QTest::newRow("read without --out") << QStringList{"read", "--port", "x", "--password", "1"} << 2 << "--out";
        QTest::newRow("read bad password") << QStringList{"read", "--port", "x", "--password", "12345", "--out", "o"}
                                           << 2 << "--password";
        QTest::newRow("read bad address") << QStringList{"read", "--port", "x", "--address", "0", "--password", "1", "--out", "o"}
                                          << 2 << "--address";
        // The arguments are all valid here, so a port that does not open is a failure with code 1,
        // unlike the usage errors above that also name an unusable port.
        QTest::newRow("read no port") << QStringList{"read", "--port", "/nonexistent/tty", "--password", "1", "--out", "o"}
                                      << 1 << "cannot open serial port";
    }
    void fileErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QByteArray damaged = fileOf(Fixture::pattern(Catalogue::kSlotCount));
        // XOR flips one bit, so the byte differs whatever the pattern put there. It is done after
        // the build, so the rest of the file still belongs to the old value.
        damaged[Fixture::kValuesOffset + 3] = char(damaged[Fixture::kValuesOffset + 3] ^ 0x40);
        QVERIFY(writeAll(path("damaged.vdat"), damaged));
        Fixture::Spec foreign;
        foreign.expansion = QStringLiteral("expansion = .bin");
        QVERIFY(writeAll(path("foreign.vdat"), Fixture::build(foreign)));
        // A sound first file for the diff rows, so their error can come only from the second
        // argument or its absence.
        QVERIFY(writeAll(path("a.vdat"), fileOf(Fixture::pattern(Catalogue::kSlotCount))));
        // Opening a FIFO blocks until someone writes into it.
        if (!QFileInfo::exists(path("pipe.vdat")))
            QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.vdat")).constData(), 0600), 0);
        const Run r = cliIn(dir.path(), args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Errors belong on standard error alone; a script reading the CSV must not find a message
        // or half a table in it.
        QVERIFY(r.out.isEmpty());
        // "o" is the --out target of the failing read rows: a read that fails must not leave a
        // file behind.
        QVERIFY(!QFile::exists(path("o")));
    }

    void diffListsTheDifferingSlots()
    {
        const QVector<qint16> a = Fixture::pattern(Catalogue::kSlotCount, 1);
        QVector<qint16> b = a;
        b[5] = qint16(b[5] + 1);
        b[700] = qint16(b[700] - 1);
        QVERIFY(writeAll(path("da.vdat"), fileOf(a)));
        QVERIFY(writeAll(path("db.vdat"), fileOf(b)));

        // A file compared with itself gives code 0 and the bare header, which is what the round
        // trip tests below rely on.
        const Run same = cli({"diff", path("da.vdat"), path("da.vdat")});
        QCOMPARE(same.exitCode, 0);
        QCOMPARE(same.out, QStringLiteral("slot,row,number,name,a,b,unit\n"));

        const Run differ = cli({"diff", path("da.vdat"), path("db.vdat")});
        // Code 1 also stands for a file that cannot be loaded, so the line count below is what
        // shows that a comparison took place.
        QCOMPARE(differ.exitCode, 1);
        const QStringList lines = differ.out.split('\n', Qt::SkipEmptyParts);
        // The header and the two changed slots, in ascending slot order.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[1].startsWith(QStringLiteral("5,")));
        QVERIFY(lines[2].startsWith(QStringLiteral("700,")));

        // An older file with fewer values differs in the slots it lacks.
        Fixture::Spec older;
        older.version = QStringLiteral("version = 2");
        older.values = a.mid(0, 700);
        QVERIFY(writeAll(path("dc.vdat"), Fixture::build(older)));
        const Run shorter = cli({"diff", path("da.vdat"), path("dc.vdat")});
        QCOMPARE(shorter.exitCode, 1);
        // The header plus slots 700 to 728, which the older file lacks. The 29 is tied to a
        // catalogue of 729 slots and must change with it.
        QCOMPARE(shorter.out.split('\n', Qt::SkipEmptyParts).size(), 1 + 29);
        QVERIFY(shorter.err.contains(QStringLiteral("Файл старой версии")));
    }

    void readFromASimulatorStartedWithAFile()
    {
        const QVector<qint16> x = changedValues(0);
        QVERIFY(writeAll(path("x.vdat"), fileOf(x)));
        SimHarness sim({"--settings", path("x.vdat")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));

        const Run read = cli({"read", "--port", sim.linkPath(), "--password", "4321", "--out", path("rx.vdat")});
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        // The total is a literal, so it must follow any change in how much a read covers.
        QVERIFY(read.err.contains(QStringLiteral("776/776")));   // the progress line
        const Run diff = cli({"diff", path("x.vdat"), path("rx.vdat")});
        QVERIFY2(diff.exitCode == 0, qPrintable(diff.out + diff.err));
    }

    // Refused writes: each exits 1 and leaves the controller as it was.
    void refusedWritesLeaveTheControllerAsItWas()
    {
        const QVector<qint16> x = changedValues(0);
        const QVector<qint16> y = changedValues(3);
        // If both variants were equal, a write that slipped through could not be seen in the final
        // diff.
        QVERIFY(x != y);
        QVERIFY(writeAll(path("x.vdat"), fileOf(x)));
        QVERIFY(writeAll(path("y.vdat"), fileOf(y)));
        SimHarness sim({"--settings", path("x.vdat")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QStringList port{"--port", sim.linkPath()};

        const Run wrong = cli(QStringList{"write", path("y.vdat")} + port + QStringList{"--password", "1111"});
        QCOMPARE(wrong.exitCode, 1);
        QVERIFY2(wrong.err.contains(QStringLiteral("wrong password")), qPrintable(wrong.err));
        // The password is right here and only the address is wrong, so the failure has to come
        // from the missing answer. Address 11 must stay different from the simulator's default.
        const Run noAnswer = cli(QStringList{"write", path("y.vdat")} + port
                                 + QStringList{"--address", "11", "--password", "4321"});
        QCOMPARE(noAnswer.exitCode, 1);
        QVERIFY2(noAnswer.err.contains(QStringLiteral("no valid answer")), qPrintable(noAnswer.err));
        QByteArray damaged = fileOf(y);
        // Damages a byte near the end, where fileErrors() damages one among the first values.
        damaged[damaged.size() - 5] = char(damaged[damaged.size() - 5] ^ 1);
        QVERIFY(writeAll(path("yd.vdat"), damaged));
        const Run refused = cli(QStringList{"write", path("yd.vdat")} + port + QStringList{"--password", "4321"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.err.contains(QStringLiteral("Файл поврежден")));

        // One simulator served all three attempts, so this single read, compared with x, would
        // show a change left by any of them.
        QCOMPARE(cli(QStringList{"read"} + port + QStringList{"--password", "4321", "--out", path("r0.vdat")}).exitCode, 0);
        QCOMPARE(cli({"diff", path("x.vdat"), path("r0.vdat")}).exitCode, 0);
    }

    void writeThenReadGivesTheSameValues()
    {
        const QVector<qint16> x = changedValues(0);
        const QVector<qint16> y = changedValues(3);
        QVERIFY(x != y);
        QVERIFY(writeAll(path("x.vdat"), fileOf(x)));
        QVERIFY(writeAll(path("y.vdat"), fileOf(y)));
        SimHarness sim({"--settings", path("x.vdat")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QStringList port{"--port", sim.linkPath()};

        const Run write = cli(QStringList{"write", path("y.vdat")} + port + QStringList{"--password", "4321"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.err));
        // The read logs in with 4321 after the write because y carries the same password as x. A
        // different password in y would make this step fail.
        QCOMPARE(cli(QStringList{"read"} + port + QStringList{"--password", "4321", "--out", path("r1.vdat")}).exitCode, 0);
        const Run diff = cli({"diff", path("y.vdat"), path("r1.vdat")});
        QVERIFY2(diff.exitCode == 0, qPrintable(diff.out + diff.err));
    }

    void failedWriteCheckExitsOne()
    {
        const QVector<qint16> x = changedValues(0);
        QVERIFY(writeAll(path("x.vdat"), fileOf(x)));
        // The file written is the one the simulator started with, so a mismatch in the check can
        // come only from the alteration asked for here.
        SimHarness sim({"--settings", path("x.vdat"), "--alter-on-commit", "1002"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run write = cli({"write", path("x.vdat"), "--port", sim.linkPath(), "--password", "4321"});
        QCOMPARE(write.exitCode, 1);
        QVERIFY2(write.err.contains(QStringLiteral("write check failed")), qPrintable(write.err));
    }

    void writeHelpWarnsAboutFactorySettings()
    {
        // Asking for help is no error: code 0, text on standard output, and no port needed.
        const Run help = cli({"write", "--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QStringLiteral("FACTORY SETTINGS")));
    }
};

// Needs no GUI application object. The .moc file has to be included after the class, since a
// Q_OBJECT class in a .cpp file has no header for moc to process.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
