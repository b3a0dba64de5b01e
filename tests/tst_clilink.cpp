// vtan-cli info and command against vtan-sim: output, exit codes and what
// reaches the controller.
#include "tests/clisupport.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"

#include <QtTest>

class TestCliLink : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString log() const { return dir.filePath(QStringLiteral("sim.log")); }

private slots:
    void infoPrintsTheIdentification()
    {
        SimHarness sim({"--serial", "SN-42", "--address", "21"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"info", "--port", sim.linkPath(), "--address", "21"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("Model: V-TAN-100\nFirmware: 3.005\nSerial number: SN-42\n"));
    }

    void infoRefusesOldFirmware()
    {
        SimHarness sim({"--firmware", "3002"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"info", "--port", sim.linkPath()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.contains(QStringLiteral("Firmware: 3.002\n")));
        QVERIFY2(r.err.contains(QStringLiteral("Необходимо обновление")), qPrintable(r.err));
    }

    void silentControllerFails()
    {
        SimHarness sim({"--stop-after", "0"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"info", "--port", sim.linkPath()});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("info without port") << QStringList{"info"};
        QTest::newRow("info bad address") << QStringList{"info", "--port", "x", "--address", "248"};
        QTest::newRow("info extra") << QStringList{"info", "--port", "x", "more"};
        QTest::newRow("command without code") << QStringList{"command", "--port", "x", "--password", "1"};
        QTest::newRow("command code 0") << QStringList{"command", "0", "--port", "x", "--password", "1"};
        QTest::newRow("command code 28") << QStringList{"command", "28", "--port", "x", "--password", "1"};
        QTest::newRow("command without password") << QStringList{"command", "7", "--port", "x"};
        QTest::newRow("command bad password") << QStringList{"command", "7", "--port", "x", "--password", "10000"};
    }
    void usage()
    {
        QFETCH(QStringList, args);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
    }

    void commandReachesTheController_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("write");   // expected command write, empty for none
        QTest::newRow("relay 45 on") << QStringList{"command", "22", "--password", "1234"} << 0 << "write holding 1: 22 (";
        QTest::newRow("led test") << QStringList{"command", "23", "--password", "1234"} << 0 << "write holding 1: 23 (";
        QTest::newRow("wrong password") << QStringList{"command", "1", "--password", "1235"} << 1 << "";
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
        const QStringList writes = LinkTest::simLogMatching(log(), "write");
        if (write.isEmpty()) {
            QVERIFY(writes.isEmpty());
            QVERIFY(!r.err.isEmpty());
        } else {
            QCOMPARE(writes.size(), 1);
            QVERIFY2(writes[0].startsWith(write), qPrintable(writes[0]));
        }
    }
};

QTEST_MAIN(TestCliLink)
#include "tst_clilink.moc"
