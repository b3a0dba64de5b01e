// vtan-cli info and command against vtan-sim: output, exit codes and what
// reaches the controller.
#include "tests/clisupport.h"
#include "files/core/settingsfile.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"

#include <QtTest>

// Each test that needs a controller starts its own SimHarness, with options that set its identity
// or make it fail, and runs vtan-cli against its link path. What the program claims is read from
// its exit code and streams; what truly arrived is read from the simulator's log. The temporary
// folder is the only state shared between tests.
class TestCliLink : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // One path for all tests, so a test that reads the log must remove it before starting its
    // simulator, or lines of an earlier row could count.
    QString log() const { return dir.filePath(QStringLiteral("sim.log")); }

private slots:
    void infoPrintsTheIdentification()
    {
        SimHarness sim({"--serial", "SN-42", "--address", "21"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        // The address is given on both sides; no password is needed to identify a controller.
        const Run r = cli({"info", "--port", sim.linkPath(), "--address", "21"});
        QCOMPARE(r.exitCode, 0);
        // Compares the whole output, so an added or reordered line fails. The firmware number is
        // shown in thousands, as 3002 becomes 3.002 in the next test.
        QCOMPARE(r.out, QStringLiteral("Model: V-TAN-100\nFirmware: 3.005\nSerial number: SN-42\n"));
    }

    void infoRefusesOldFirmware()
    {
        SimHarness sim({"--firmware", "3002"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"info", "--port", sim.linkPath()});
        QCOMPARE(r.exitCode, 1);
        // The identification is still printed before the refusal, so the user can see which
        // firmware was found.
        QVERIFY(r.out.contains(QStringLiteral("Firmware: 3.002\n")));
        QVERIFY2(r.err.contains(QStringLiteral("Необходимо обновление")), qPrintable(r.err));
    }

    void silentControllerFails()
    {
        SimHarness sim({"--stop-after", "0"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"info", "--port", sim.linkPath()});
        QCOMPARE(r.exitCode, 1);
        // Unlike the old firmware case, nothing was learned from the controller, so nothing may be
        // printed as if it had been.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("info without port") << QStringList{"info"};
        // 247 is the highest Modbus device address, so 248 is the first one out of range.
        QTest::newRow("info bad address") << QStringList{"info", "--port", "x", "--address", "248"};
        QTest::newRow("info extra") << QStringList{"info", "--port", "x", "more"};
        QTest::newRow("command without code") << QStringList{"command", "--port", "x", "--password", "1"};
        QTest::newRow("command code 0") << QStringList{"command", "0", "--port", "x", "--password", "1"};
        // 28 is the store command that ends a write of all settings; the user may not send it by
        // itself.
        QTest::newRow("command code 28") << QStringList{"command", "28", "--port", "x", "--password", "1"};
        QTest::newRow("command without password") << QStringList{"command", "7", "--port", "x"};
        // The smallest number with five digits, just past the largest password 9999.
        QTest::newRow("command bad password") << QStringList{"command", "7", "--port", "x", "--password", "10000"};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const Run r = cli(args);
        // Port "x" is not meant to be opened: code 2 shows that the arguments were refused first,
        // as a port failure gives 1.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
    }

    void commandReachesTheController_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("write");   // expected command write, empty for none
        // The command code is written to holding register 1. The opening bracket ends the number,
        // so 22 cannot match a longer code such as 220.
        QTest::newRow("relay 45 on") << QStringList{"command", "22", "--password", "1234"} << 0 << "write holding 1: 22 (";
        QTest::newRow("led test") << QStringList{"command", "23", "--password", "1234"} << 0 << "write holding 1: 23 (";
        QTest::newRow("wrong password") << QStringList{"command", "1", "--password", "1235"} << 1 << "";
        // The simulator does have a password, yet code 26 goes through without one, while code 7
        // without one is a usage error above.
        QTest::newRow("boot loader without password") << QStringList{"command", "26"} << 0 << "write holding 1: 26 (";
    }
    void commandReachesTheController()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, write);
        QFile::remove(log());
        SimHarness sim({"--log", log(), "--password", "1234"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli(args + QStringList{"--port", sim.linkPath()});
        QCOMPARE(r.exitCode, exitCode);
        // Asks for writes in general, not just the expected one, so a stray write to another
        // register is counted too.
        const QStringList writes = LinkTest::simLogMatching(log(), "write");
        if (write.isEmpty()) {
            QVERIFY(writes.isEmpty());
            QVERIFY(!r.err.isEmpty());
        } else {
            // Exactly one: a command sent twice would fail here even though its text is right.
            QCOMPARE(writes.size(), 1);
            QVERIFY2(writes[0].startsWith(write), qPrintable(writes[0]));
        }
    }

    // The exit code follows how the operation's chain ended, whatever the
    // messages say: done, refused, failed on the line, write check failed.
    void exitCodeFollowsOutcome_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("args");     // --port is added
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");      // part of standard error
        QTest::addColumn<bool>("factory");         // command 24 reached the controller
        // Only the path is formed here; exitCodeFollowsOutcome() writes the file before the
        // program starts.
        const QString file = dir.filePath(QStringLiteral("defaults.vdat"));
        // An empty message is contained in any text, so this row leaves standard error unchecked.
        QTest::newRow("done") << QStringList{"--password", "1234"} << QStringList{"command", "23", "--password", "1234"}
                              << 0 << "" << false;
        // Writing a settings file also sends command 24, so the last column is true although the
        // command fails in the end.
        QTest::newRow("write check failed")
            << QStringList{"--password", "1234", "--alter-on-commit", "1002"}
            << QStringList{"write", file, "--password", "1234"} << 1 << "write check failed" << true;
        QTest::newRow("refused: wrong password")
            << QStringList{"--password", "1234"} << QStringList{"read", "--out", dir.filePath("r.vdat"), "--password", "1235"}
            << 1 << "wrong password" << false;
        QTest::newRow("refused: old firmware") << QStringList{"--firmware", "3002"}
                                               << QStringList{"counters", "--password", "1234"} << 1
                                               << "Необходимо обновление" << false;
        // The --stop-after counts, 2 here and 12 below, place the loss inside the operation rather
        // than at the identification. If vtan-cli sends more or fewer requests before that point,
        // they may have to be adjusted.
        QTest::newRow("lost link during the command")
            << QStringList{"--password", "1234", "--stop-after", "2"} << QStringList{"command", "23", "--password", "1234"}
            << 1 << "command 23 failed" << false;
        QTest::newRow("lost link during a log read")
            << QStringList{"--password", "1234", "--stop-after", "12"} << QStringList{"log", "events", "--password", "1234"}
            << 1 << "no reply" << false;
        QTest::newRow("usage error") << QStringList() << QStringList{"log", "days", "--password", "1234"} << 2 << "log"
                                     << false;
    }
    void exitCodeFollowsOutcome()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, factory);
        SettingsModel defaults;
        defaults.Default_Settings_Init();
        QVERIFY(SettingsFile::save(dir.filePath(QStringLiteral("defaults.vdat")), defaults).ok());
        QFile::remove(log());
        SimHarness sim(simArgs + QStringList{"--log", log()});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli(args + QStringList{"--port", sim.linkPath()});
        // QVERIFY2 instead of QCOMPARE, so a wrong code is reported together with what the program
        // wrote to standard error.
        QVERIFY2(r.exitCode == exitCode, qPrintable(QStringLiteral("%1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        const QStringList commands = LinkTest::simLogMatching(log(), "write holding 1: 24 (");
        // Checks both directions: rows marked true need the command in the log, and in all other
        // rows its presence is a failure.
        QCOMPARE(!commands.isEmpty(), factory);
    }
};

// In a build with Qt Gui or Widgets this creates a GUI application object, which needs a usable
// platform plugin even though no window is shown.
QTEST_MAIN(TestCliLink)
#include "tst_clilink.moc"
