// vtan-cli check on settings files, and vtan-cli write refusing a set with
// conflicts unless --force is given, against vtan-sim.
#include "tests/clisupport.h"
#include "files/core/settingsfile.h"
#include "tests/linksupport.h"
#include "model/settingsmodel.h"
#include "tests/simharness.h"
#include "tests/workfolder.h"

#include <QtTest>

namespace {
// The messages are kept here once because check and write must report the same wording. check()
// compares its output in full, so a change of text or punctuation fails.
const QString kDevice = QStringLiteral("Реле занято управлением исполнительным устройством");
const QString kInput = QStringLiteral("Функция уже используется другим входом");
const QString kMpu = QStringLiteral("Параметр 2592 = MPU. Функция не поддерживается данным типом контроллера");
// Parameter 3001 is at address 1187 and counts tenths: raw 2000 is shown as 200.0 against raw
// limits of 1000 and 1500.
const QString kRange3001 = QStringLiteral("3001: Значение 200.0 % вне допустимых пределов 100.0 … 150.0 %");
} // namespace

// The tests build a file with settingsFile(), run vtan-cli through cli() and compare its exit code
// and both output streams. In these tables 0 means done, 1 a finding or an unreadable file, and 2
// wrong usage.
class TestCliCheck : public QObject
{
    Q_OBJECT
    WorkFolder workDir;

    // A settings file of the factory defaults with "address=value ..." applied.
    QString settingsFile(const QString &name, const QString &setup)
    {
        SettingsModel m;
        for (const QString &pair : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList kv = pair.split(QLatin1Char('='));
            GlobalVar::s_parametr_item *item = m.itemByAddress(kv.at(0).toInt());
            // An unknown address gives an empty path, as does a failed save, so callers verify the
            // path before running the program.
            if (!item)
                return QString();
            // The value goes in without a limit check, which is what lets a test build a file with
            // values outside their limits.
            item->value = qint16(kv.at(1).toInt());
        }
        const QString path = workDir.filePath(name);
        return SettingsFile::save(path, m).ok() ? path : QString();
    }

private slots:
    // Qt Test calls this once before the tests and cleanupTestCase() once after them, so they
    // share one folder and reuse file names in it.
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    void check_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("args");   // FILE stands for the settings file
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::newRow("factory defaults") << "" << QStringList{"FILE", "--model", "V-TAN-100"} << 0 << "";
        // 3 lies in the relay range 2 to 10, where 2 means not used, so both parameters claim the
        // same relay. The pair is reported on one line with the higher number first.
        QTest::newRow("two devices on one relay") << "1171=3 1176=3" << QStringList{"FILE"} << 1
                                                 << "2622, 2612: " + kDevice + "\n";
        QTest::newRow("two conflicts, one line each") << "1171=3 1176=3 1450=70 1457=70" << QStringList{"FILE"} << 1
                                                     << "2622, 2612: " + kDevice + "\n5011, 5001: " + kInput + "\n";
        // Raw 48 is the MPU choice. The same setup passes for V-TAN-100 and when no model is
        // named, so this rule depends on --model. The option may stand before or after the file.
        QTest::newRow("MPU on another model") << "1162=48" << QStringList{"--model", "V-TAN-50", "FILE"} << 1
                                             << "2592: " + kMpu + "\n";
        QTest::newRow("MPU on the V-TAN-100") << "1162=48" << QStringList{"FILE", "--model", "V-TAN-100"} << 0 << "";
        QTest::newRow("MPU, no model given") << "1162=48" << QStringList{"FILE"} << 0 << "";
        QTest::newRow("value outside its limits") << "1187=2000" << QStringList{"FILE"} << 1 << kRange3001 + "\n";
        // 1562 comes first in the setup but last in the output: lines are grouped by kind of
        // finding, not by the order of the setup. Raw -5 in tenths is -0.5.
        QTest::newRow("conflicts first, then values outside their limits")
            << "1562=-5 1171=3 1176=3" << QStringList{"FILE"} << 1
            << "2622, 2612: " + kDevice + "\n6151: Значение -0.5 с вне допустимых пределов 0.0 … 990.0 с\n";
    }

    // "show" shows the file and names its values outside their limits on
    // standard error; it does not fail for them.
    void showNamesValuesOutsideTheirLimits_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("err");
        // 1500 is exactly the upper limit and must count as inside.
        QTest::newRow("within limits") << "1187=1500" << "";
        QTest::newRow("outside") << "1187=2000" << kRange3001;
    }

    void showNamesValuesOutsideTheirLimits()
    {
        QFETCH(QString, setup);
        QFETCH(QString, err);
        const QString path = settingsFile(QStringLiteral("show.vdat"), setup);
        QVERIFY(!path.isEmpty());
        const Run r = cli({"show", path});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("slot,row,number,name,raw,value,unit\n")));
        if (err.isEmpty())
            QCOMPARE(r.err, QString());
        else
            QCOMPARE(r.err, QStringLiteral("vtan-cli: ") + path + QStringLiteral(": ") + err + QLatin1Char('\n'));
    }

    void check()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const QString path = settingsFile(QStringLiteral("check.vdat"), setup);
        QVERIFY(!path.isEmpty());
        // The path is not known when the table is built, so it replaces FILE here. The anchors
        // limit this to an argument that is FILE as a whole.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^FILE$")), path);
        const Run r = cli(QStringList{"check"} + args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, out);
    }

    void checkRefusesAndUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing file") << QStringList{"check", "missing.vdat"} << 1;
        QTest::newRow("damaged file") << QStringList{"check", "damaged.vdat"} << 1;
        QTest::newRow("no file") << QStringList{"check"} << 2;
        // The file is damaged as well, yet the code is 2 and not 1: wrong arguments take
        // precedence over the state of the file.
        QTest::newRow("model without name") << QStringList{"check", "damaged.vdat", "--model"} << 2;
        QTest::newRow("two files") << QStringList{"check", "a.vdat", "b.vdat"} << 2;
        QTest::newRow("unknown option") << QStringList{"check", "a.vdat", "--strict"} << 2;
    }

    void checkRefusesAndUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFile damaged(workDir.filePath(QStringLiteral("damaged.vdat")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a settings file");
        damaged.close();
        const Run r = cli(args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    // Refused sets send nothing; --force writes them as the window's "Да" does.
    void writeRefusesConflicts_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("why");
        // A slow line that corrupts replies: the refusal must not depend on it.
        const QStringList slow{"--delay", "200", "--bad-crc-every", "3"};
        QTest::newRow("assignment conflict") << "1171=3 1176=3" << slow << false << 1 << "2622, 2612: " + kDevice;
        QTest::newRow("model conflict") << "1162=48" << QStringList{"--model", "V-TAN-50"} << false << 1
                                        << "2592: " + kMpu;
        QTest::newRow("assignment conflict, forced") << "1171=3 1176=3" << QStringList() << true << 0 << "";
        // The controller would clamp it and the write check wipe its settings.
        QTest::newRow("value outside its limits") << "1187=2000" << slow << false << 1 << kRange3001;
        // --force overrides conflicts between parameters but not limits, so this set is refused
        // all the same.
        QTest::newRow("value outside its limits, forced") << "1187=2000" << slow << true << 1 << kRange3001;
    }

    void writeRefusesConflicts()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, simOptions);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QString, why);
        const QString path = settingsFile(QStringLiteral("write.vdat"), setup);
        QVERIFY(!path.isEmpty());
        const QString log = workDir.filePath(QStringLiteral("write.log"));
        // The table's entries share one log name, and writes left by the forced entry would
        // otherwise count against a later refusal.
        QFile::remove(log);
        SimHarness sim(QStringList{"--log", log} + simOptions);
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));

        QStringList args{"write", path, "--port", sim.linkPath(), "--password", "1234"};
        if (force)
            args << "--force";
        const Run r = cli(args, 240000);
        // QVERIFY2 is used in place of QCOMPARE so that a failure prints what the program wrote to
        // standard error.
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        // The space after the 3 in the pattern keeps a value such as 30 from matching, and the
        // size of 1 also rules out a repeated write.
        if (exitCode == 0) {
            // The simulator logs a request just after its reply.
            QTRY_COMPARE(LinkTest::simLogMatching(log, QStringLiteral("write holding 1176: 3 ")).size(), 1);
            // The checks below hold for refusals alone; a forced write has to appear in the log.
            return;
        }
        QTest::qWait(300);   // a request sent at the end would reach the log by now
        // The pattern names no address, so a write to whichever holding register would be found.
        const QStringList writes = LinkTest::simLogMatching(log, QStringLiteral("write holding"));
        QVERIFY2(r.err.contains(why), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("--force")), qPrintable(r.err));
        QVERIFY2(writes.isEmpty(), qPrintable(writes.join('\n')));
    }
};

// No GUI is needed, as the program under test runs as a separate process.
QTEST_GUILESS_MAIN(TestCliCheck)
#include "tst_clicheck.moc"
