// vtan-sim --line-speed: the frame arithmetic, and replies held that long.
#include "tests/simharness.h"
#include "sim/linespeed.h"
#include "link/core/modbusrtuclient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QModbusReply>
#include <QSerialPort>
#include <QtTest>

// Checks the simulator's model of a slow serial line from three sides: the time Sim::lineTimeUs
// computes, a live read that must take at least that long, and the refusal of unusable speeds. The
// live read takes its lower bound from the same function, so the table of worked figures is what
// ties both to real numbers. Each test gets its rows from the _data function of the same name.
class TestLineSpeed : public QObject
{
    Q_OBJECT

private slots:
    void frameArithmetic_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("baud");
        QTest::addColumn<qint64>("us");
        // (request + 3.5 + reply) characters of 10 bits, rounded up.
        QTest::newRow("read 1, 9600") << 8 << 7 << 9600 << qint64(19271);       // 18.5 chars
        // 8 + 3.5 + 69 = 80.5 characters are 805 bits; at 9600 baud that is 83854.2 us, rounded up
        // to 83855.
        QTest::newRow("read 32, 9600") << 8 << 69 << 9600 << qint64(83855);     // 80.5 chars
        QTest::newRow("write 1 (fn 6), 9600") << 8 << 8 << 9600 << qint64(20313);
        QTest::newRow("write 13 (fn 16), 9600") << 35 << 8 << 9600 << qint64(48438);
        QTest::newRow("read 1, 19200") << 8 << 7 << 19200 << qint64(9636);
        QTest::newRow("read 1, 1200") << 8 << 7 << 1200 << qint64(154167);
        // Without a reply the gap of 3.5 characters drops out as well: 80 bits take 8333.3 us,
        // hence 8334.
        QTest::newRow("no reply") << 8 << 0 << 9600 << qint64(8334);            // the request only
        QTest::newRow("off") << 8 << 7 << 0 << qint64(0);
    }
    void frameArithmetic()
    {
        QFETCH(int, request);
        QFETCH(int, reply);
        QFETCH(int, baud);
        QFETCH(qint64, us);
        QCOMPARE(Sim::lineTimeUs(request, reply, baud), us);
    }

    // Against the simulator: a reply never comes sooner than the line allows.
    void repliesWaitForTheLine_data()
    {
        QTest::addColumn<int>("count");
        // A read reply carries 5 bytes besides the registers and 2 bytes for each register: 5 + 2
        // * 32 = 69.
        QTest::addColumn<int>("replyBytes");
        QTest::newRow("one register") << 1 << 7;
        QTest::newRow("32 registers") << 32 << 69;
    }
    void repliesWaitForTheLine()
    {
        QFETCH(int, count);
        QFETCH(int, replyBytes);
        const int baud = 1200;   // slow enough to stand out from any scheduling
        // At 1200 baud the two rows must take at least 154167 us and 670834 us, both well inside
        // the client's time-out of 3000 ms.
        SimHarness sim({"--line-speed", QString::number(baud)});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        ModbusRtuClient m;
        m.setConnectionParameter(QModbusDevice::SerialPortNameParameter, sim.linkPath());
        m.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud9600);
        m.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
        m.setTimeout(3000);
        // A retry would stretch the measured time over two requests, and a reply sent too early
        // could go unnoticed.
        m.setNumberOfRetries(0);
        QVERIFY(m.connectDevice());

        QElapsedTimer t;
        t.start();
        QModbusReply *reply = m.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 1138, quint16(count)), 10);
        QVERIFY(reply);
        QEventLoop loop;
        // finished also comes after an error, so a time-out ends the loop and then fails the error
        // check.
        connect(reply, &QModbusReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const qint64 elapsedUs = t.nsecsElapsed() / 1000;
        QCOMPARE(reply->error(), QModbusDevice::NoError);
        QCOMPARE(int(reply->result().valueCount()), count);
        QVERIFY2(elapsedUs >= Sim::lineTimeUs(8, replyBytes, baud),
                 qPrintable(QStringLiteral("%1 us").arg(elapsedUs)));
        delete reply;
    }

    void badLineSpeedIsRefused_data()
    {
        QTest::addColumn<QString>("value");
        // Zero switches the arithmetic off in Sim::lineTimeUs, but as an option value it is
        // refused.
        QTest::newRow("zero") << "0";
        QTest::newRow("too fast") << "2000000";
        QTest::newRow("not a number") << "fast";
    }
    void badLineSpeedIsRefused()
    {
        QFETCH(QString, value);
        QProcess p;
        p.start(SimHarness::binary(), {"--pty", QDir::temp().filePath("unused"), "--line-speed", value});
        // A simulator that accepted the value and kept running would fail here, before the exit
        // code is read.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains("--line-speed"));
    }
};

QTEST_MAIN(TestLineSpeed)
#include "tst_linespeed.moc"
