// End-to-end checks of vtan-sim through a Qt Modbus RTU client over a pty pair.
#include "files/core/settingsfile.h"
#include "model/catalogue.h"
#include "tests/simharness.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QModbusReply>
#include "link/core/modbusrtuclient.h"
#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>
#include <QtTest>

namespace {

// Starts the simulator as a separate process with chosen options and checks what a Modbus master
// sees on the serial line. In the usual path a test creates a SimHarness, checks isReady(), opens
// a Client on linkPath() and then reads or writes registers; each request blocks until its reply
// has become an Answer. Written settings wait in the simulator until command 28, itself a write to
// holding register 1, commits them. Expected values come from the catalogue, mainly through
// adjustableSlots(), so few are fixed here. The option and help tests run the program directly,
// without a line.
constexpr int kServer = 10;

// The defaults describe a failure, so an Answer that was never filled, as after a request that
// could not be sent, is not ok() and holds no values.
struct Answer {
    QModbusDevice::Error error = QModbusDevice::UnknownError;
    QModbusPdu::ExceptionCode exception = QModbusPdu::ExtendedException;
    QVector<quint16> values;
    bool ok() const { return error == QModbusDevice::NoError; }
};

// Wraps the asynchronous Modbus client so that tests read as plain sequences: each call sends one
// request to server 10 and returns when it has been answered or has failed.
class Client
{
public:
    // With the default of 0 retries a lost or damaged answer shows up as an error at once. A
    // silent repeat would hide it and also upset tests that count requests, such as --stop-after
    // and --bad-crc-every.
    bool open(const QString &port, int retries = 0)
    {
        m.setConnectionParameter(QModbusDevice::SerialPortNameParameter, port);
        m.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud9600);
        m.setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
        m.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
        m.setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
        // In milliseconds. The --delay test relies on its 1500 being longer than this.
        m.setTimeout(1000);
        m.setNumberOfRetries(retries);
        return m.connectDevice() && m.state() == QModbusDevice::ConnectedState;
    }
    Answer read(QModbusDataUnit::RegisterType type, int start, int count)
    {
        return wait(m.sendReadRequest(QModbusDataUnit(type, start, quint16(count)), kServer));
    }
    Answer readHolding(int start, int count = 1) { return read(QModbusDataUnit::HoldingRegisters, start, count); }
    Answer readInput(int start, int count = 1) { return read(QModbusDataUnit::InputRegisters, start, count); }
    Answer write(int start, const QVector<quint16> &values)
    {
        return wait(m.sendWriteRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, start, values), kServer));
    }
    // Commands are ordinary writes of the code to holding register 1, so ok() says that the write
    // was acknowledged.
    Answer command(int code) { return write(1, {quint16(code)}); }
    // The setting at address as a signed raw value; -99999 when the read failed.
    int setting(int address)
    {
        // Registers are unsigned, so the value goes through qint16: 65535 becomes -1. The failure
        // value -99999 lies outside the 16-bit range and cannot be mistaken for a setting.
        const Answer a = readHolding(address);
        return a.ok() && a.values.size() == 1 ? int(qint16(a.values[0])) : -99999;
    }

    ModbusRtuClient m;

private:
    // Turns a pending reply into an Answer by running a local event loop, which also lets the
    // serial port and the client's timers work in the meantime.
    static Answer wait(QModbusReply *reply)
    {
        Answer a;
        if (!reply)
            return a;
        // A reply that has already finished will not emit finished again, so waiting for it would
        // only end with the timer.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QModbusReply::finished, &loop, &QEventLoop::quit);
            // A guard for a reply that never finishes; it is then reported as TimeoutError. With
            // the loop as context object, the timer's call is dropped when the loop is gone first.
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        a.error = reply->isFinished() ? reply->error() : QModbusDevice::TimeoutError;
        if (a.error == QModbusDevice::ProtocolError) {
            // An exception reply: its one data byte is the code. Not through
            // QModbusPdu::exceptionCode(), whose inline code loads the function
            // code with the exception bit set as an enum value outside the enum.
            const QByteArray raw = reply->rawResult().data();
            // Exactly one byte is expected; with any other length the exception keeps its default,
            // ExtendedException.
            if (raw.size() == 1)
                a.exception = QModbusPdu::ExceptionCode(quint8(raw[0]));
        }
        a.values = reply->result().values();
        // The reply belongs to the caller. Its deletion is deferred to the event loop, and
        // everything needed has been copied into the Answer by then.
        reply->deleteLater();
        return a;
    }
};

// Each register holds two characters, the high byte first: 0x562D gives "V-". The text ends at the
// first zero byte, or after the last register when there is none, as with a name that fills the
// whole field.
QString text(const QVector<quint16> &regs)
{
    QByteArray bytes;
    for (quint16 r : regs) {
        bytes.append(char(r >> 8));
        bytes.append(char(r & 0xFF));
    }
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

// Exchanged settings whose limits leave room to move, in image order.
QVector<Catalogue::Slot> adjustableSlots()
{
    QVector<Catalogue::Slot> out;
    // 1596 is left out because it holds the password, which has its own option and start value. A
    // span of at least 4 leaves otherValue() room for a different value, and for one more step
    // beyond it, inside the limits.
    for (const Catalogue::Slot &s : Catalogue::slotTable())
        if (s.address >= 1001 && s.address <= 1777 && s.address != 1596 && s.max - s.min >= 4)
            out.append(s);
    return out;
}

// A value inside the limits that differs from the built-in one.
qint16 otherValue(const Catalogue::Slot &s)
{
    // With limits 0 to 100, a built-in 50 gives 0 and a built-in 0 gives 1. The sum is an int and
    // needs the cast back.
    return s.value > s.min ? s.min : qint16(s.min + 1);
}

} // namespace

// Each test starts its own simulator, so no register state passes from one test to the next. The
// harness is declared before the client, so the client closes its port while the simulator still
// runs.
class TestSim : public QObject
{
    Q_OBJECT
private slots:
    // The tests take the first, middle and last adjustable setting, and three is the smallest
    // number that makes them distinct. A skip here skips all the tests of the class.
    void initTestCase()
    {
        if (adjustableSlots().size() < 3)
            QSKIP("the catalogue holds no settings yet");
    }

    void identification_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("firmware");
        QTest::newRow("plain") << "V-TAN-100" << "SN-0042" << 3007;
        // 32 characters fill the 16 registers of each text completely, leaving no room for a zero
        // byte.
        QTest::newRow("32 characters, no terminator")
            << "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" << "0123456789abcdef0123456789ABCDEF" << 3003;
    }
    void identification()
    {
        QFETCH(QString, model);
        QFETCH(QString, serial);
        QFETCH(int, firmware);
        SimHarness sim({"--model", model, "--serial", serial, "--firmware", QString::number(firmware)});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        // One read covers input registers 1 to 34: the model in 1 to 16, the serial number in 17
        // to 32 and the firmware in 34, which is index 33 of the answer.
        const Answer a = c.readInput(1, 34);
        QVERIFY(a.ok());
        QCOMPARE(a.values.size(), 34);
        QCOMPARE(text(a.values.mid(0, 16)), model);
        QCOMPARE(text(a.values.mid(16, 16)), serial);
        QCOMPARE(int(a.values[33]), firmware);
    }

    void settingsStartAtCatalogueValues()
    {
        SimHarness sim({"--password", "4321"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        const auto adj = adjustableSlots();
        for (const Catalogue::Slot &s : {adj.first(), adj[adj.size() / 2], adj.last()}) {
            QCOMPARE(c.setting(s.address), int(s.value));
            // The limits are input registers: the minimum at the setting's own address, the
            // maximum 2000 higher. For setting 1001 these are 1001 and 3001.
            const Answer lo = c.readInput(s.address);
            const Answer hi = c.readInput(s.address + 2000);
            QVERIFY(lo.ok() && hi.ok());
            QCOMPARE(int(qint16(lo.values[0])), int(s.min));
            QCOMPARE(int(qint16(hi.values[0])), int(s.max));
        }
        QCOMPARE(c.setting(1596), 4321);
        // An address without a setting reads 0.
        QCOMPARE(c.setting(1594), 0);
    }

    // The first read back still returns the old value although the write was acknowledged; only
    // command 28 makes the new one visible.
    void writeIsPendingUntilCommand28()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        const Catalogue::Slot s = adjustableSlots().first();
        const qint16 v = otherValue(s);
        QVERIFY(c.write(s.address, {quint16(v)}).ok());
        QCOMPARE(c.setting(s.address), int(s.value));
        QVERIFY(c.command(28).ok());
        QCOMPARE(c.setting(s.address), int(v));
    }

    void outOfLimitIsClampedOnCommit_data()
    {
        QTest::addColumn<bool>("above");
        QTest::newRow("above maximum") << true;
        QTest::newRow("below minimum") << false;
    }
    void outOfLimitIsClampedOnCommit()
    {
        QFETCH(bool, above);
        Catalogue::Slot s{};
        // Looks for a limit that can be exceeded within 16 bits. With a maximum of 32767, one more
        // would wrap to -32768 and test the wrong side.
        for (const Catalogue::Slot &c : adjustableSlots())
            if (above ? c.max < 32767 : c.min > -32768) {
                s = c;
                break;
            }
        // Address 0 means that no setting was suitable.
        QVERIFY(s.address != 0);
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        // One step past the limit, computed as int. The simulator accepts the write and corrects
        // the value on commit, so both calls below succeed.
        const int sent = above ? s.max + 1 : s.min - 1;
        QVERIFY(c.write(s.address, {quint16(qint16(sent))}).ok());
        QVERIFY(c.command(28).ok());
        QCOMPARE(c.setting(s.address), above ? int(s.max) : int(s.min));
    }

    // Command 24 acts without a following command 28. The password returns to the 77 given on the
    // command line, not to the 1234 committed in between.
    void command24RestoresBuiltInSettings()
    {
        SimHarness sim({"--password", "77"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        const auto adj = adjustableSlots();
        const Catalogue::Slot a = adj.first();
        const Catalogue::Slot b = adj.last();
        QVERIFY(c.write(a.address, {quint16(otherValue(a))}).ok());
        QVERIFY(c.write(b.address, {quint16(otherValue(b))}).ok());
        QVERIFY(c.write(1596, {1234}).ok());
        QVERIFY(c.command(28).ok());
        QCOMPARE(c.setting(a.address), int(otherValue(a)));
        QCOMPARE(c.setting(1596), 1234);
        QVERIFY(c.command(24).ok());
        QCOMPARE(c.setting(a.address), int(a.value));
        QCOMPARE(c.setting(b.address), int(b.value));
        QCOMPARE(c.setting(1596), 77);
    }

    // The first three requests are answered and after that the line stays silent, for input and
    // holding registers alike. The client sees a timeout, not an exception.
    void stopAfterStopsAnswering()
    {
        SimHarness sim({"--stop-after", "3"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        for (int i = 0; i < 3; ++i)
            QVERIFY(c.readInput(1, 17).ok());
        QCOMPARE(c.readInput(1, 17).error, QModbusDevice::TimeoutError);
        QCOMPARE(c.readHolding(1001).error, QModbusDevice::TimeoutError);
    }

    void exceptionAtAnswersWithException()
    {
        SimHarness sim({"--exception-at", "1005"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        // Registers 1003 to 1007 include 1005, so the whole read is refused. The reads further
        // down, 1001 to 1004 and 1006 to 1007, end just beside it and succeed.
        const Answer touching = c.readHolding(1003, 5);
        QCOMPARE(touching.error, QModbusDevice::ProtocolError);
        QCOMPARE(touching.exception, QModbusPdu::IllegalDataAddress);
        QCOMPARE(c.write(1005, {1}).exception, QModbusPdu::IllegalDataAddress);
        QVERIFY(c.readHolding(1001, 4).ok());
        QVERIFY(c.readHolding(1006, 2).ok());
    }

    void alterOnCommitChangesOnlyThatValue()
    {
        const auto adj = adjustableSlots();
        const Catalogue::Slot a = adj.first();
        const Catalogue::Slot b = adj.last();
        SimHarness sim({"--alter-on-commit", QString::number(a.address)});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        QVERIFY(c.write(a.address, {quint16(otherValue(a))}).ok());
        QVERIFY(c.write(b.address, {quint16(otherValue(b))}).ok());
        QVERIFY(c.command(28).ok());
        const int taken = c.setting(a.address);
        // The committed value must be off by exactly one from the value sent, in either direction.
        // The second setting, committed by the same command, shows that nothing else was altered.
        QVERIFY2(taken != otherValue(a) && qAbs(taken - otherValue(a)) == 1,
                 qPrintable(QString::number(taken)));
        QCOMPARE(c.setting(b.address), int(otherValue(b)));
    }

    void commandsMoveThePlantAndLogEvents()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        const int nominalRpm = c.setting(1142);
        // The default 1 makes a failed read, which has no values, differ from the expected 0.
        QCOMPARE(c.readInput(159).values.value(0, 1), quint16(0));   // stopped engine
        QVERIFY(c.command(1).ok());
        const Answer rpm = c.readInput(159);
        QVERIFY(rpm.ok());
        // The speed may differ from the nominal by a fiftieth: for 1500 that is 30.
        QVERIFY2(qAbs(int(rpm.values[0]) - nominalRpm) <= nominalRpm / 50,
                 qPrintable(QStringLiteral("%1 vs %2").arg(rpm.values[0]).arg(nominalRpm)));
        // Newest event first: start key, engine running, generator running.
        const Answer log = c.readInput(12001, 12);
        QVERIFY(log.ok());
        // Each event takes four registers, so twelve hold three events. The event code is the low
        // byte of the fourth register, at index 3, 7 and 11.
        QCOMPARE(log.values[3] & 0xFF, 22);
        QCOMPARE(log.values[7] & 0xFF, 21);
        QCOMPARE(log.values[11] & 0xFF, 15);
        // The year is split over two registers: its low byte is the low byte of the third, its
        // high byte the high byte of the fourth. 2025 is 0x07E9, so E9 comes from the third and 07
        // from the fourth.
        const int year = (log.values[2] & 0xFF) | (log.values[3] & 0xFF00);
        QCOMPARE(year, QDate::currentDate().year());
        // Erasing the counters zeroes the successful starts.
        QVERIFY(c.readInput(165).values.value(0) > 0);
        QVERIFY(c.command(25).ok());
        QCOMPARE(c.readInput(165).values.value(0, 1), quint16(0));
    }
    void badCrcAndDelayFailTheExchange()
    {
        {
            SimHarness sim({"--bad-crc-every", "2"});
            QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
            Client c;
            QVERIFY(c.open(sim.linkPath()));
            // Of three equal requests only the second gets a damaged checksum. Without retries
            // that one fails, and the third shows that the line recovers.
            QVERIFY(c.readInput(34).ok());
            QVERIFY(!c.readInput(34).ok());
            QVERIFY(c.readInput(34).ok());
        }
        // The answer comes 1500 ms late, after the client's 1000 ms have run out.
        SimHarness sim({"--delay", "1500"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        QCOMPARE(c.readInput(34).error, QModbusDevice::TimeoutError);
    }

    void survivesReconnectAndGarbage()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        {
            Client c;
            QVERIFY(c.open(sim.linkPath()));
            QVERIFY(c.readInput(34).ok());
        }
        {
            // Writes raw bytes to the line without a Modbus client. Unbuffered, they go out with
            // the write itself.
            QFile raw(sim.linkPath());
            QVERIFY(raw.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
            raw.write(QByteArray::fromHex("0a03ff00112233445566778899aabbccddeeff0a10"));
            raw.close();
        }
        Client c;
        // Two retries allow for a first request that is lost while the simulator is still dealing
        // with the stray bytes.
        QVERIFY(c.open(sim.linkPath(), 2));
        const Answer a = c.readInput(34);
        QVERIFY(a.ok());
        QCOMPARE(int(a.values[0]), 3005);
    }

    void logRecordsFramesAndStopCleansUp()
    {
        // This first simulator only provides a path for the log. It is stopped at once, but the
        // object lives until the end of the test.
        SimHarness sim;
        const QString logPath = sim.filePath(QStringLiteral("frames.log"));
        sim.stop();
        SimHarness logged({"--log", logPath});
        QVERIFY2(logged.isReady(), qPrintable(logged.errorText()));
        {
            Client c;
            QVERIFY(c.open(logged.linkPath()));
            QVERIFY(c.readInput(34).ok());
        }
        // Stopping comes before the log is read and the links are checked, since both are judged
        // in their final state.
        logged.stop();
        QFile f(logPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(f.readAll());
        // The request in hex: server 0A, function 04, register 0022 (34), count 0001 and the
        // checksum. The answer carries two data bytes, 0BBD, which is 3005.
        QVERIFY2(log.contains(QLatin1String(" RX 0A 04 00 22 00 01 90 BB\n")), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String(" TX 0A 04 02 0B BD DB B0\n")), qPrintable(log));
        QVERIFY2(log.contains(QLatin1String(" -- read input 34 x1: 3005\n")), qPrintable(log));
        // isSymLink() also finds a link whose target has gone, which exists() would report as
        // absent.
        QVERIFY(!QFileInfo(logged.linkPath()).isSymLink());
        QVERIFY(!QFileInfo(logged.linkPath() + QStringLiteral(".sim")).isSymLink());
    }

    void startsFromSettingsFile()
    {
        const auto adj = adjustableSlots();
        const auto &table = Catalogue::slotTable();
        // The file takes one value per catalogue slot in table order, so a setting is changed by
        // its index in the table, which slotOf finds from the address.
        QVector<qint16> values;
        for (const Catalogue::Slot &s : table)
            values.append(s.value);
        auto slotOf = [&](int address) {
            for (int k = 0; k < table.size(); ++k)
                if (table[k].address == address)
                    return k;
            return -1;
        };
        const int changed = slotOf(adj.first().address);
        const int tooHigh = slotOf(adj.last().address);
        values[changed] = otherValue(adj.first());
        // One above the maximum: the simulator must start anyway and answer with the maximum
        // itself.
        values[tooHigh] = qint16(adj.last().max + 1);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("start.vdat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(SettingsFile::encode(values));
        // Closing flushes the data to disk before the simulator, another process, opens the file.
        file.close();

        SimHarness sim({"--settings", path, "--password", "55"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        Client c;
        QVERIFY(c.open(sim.linkPath()));
        QCOMPARE(c.setting(adj.first().address), int(otherValue(adj.first())));
        QCOMPARE(c.setting(adj.last().address), int(adj.last().max));
        QCOMPARE(c.setting(1596), 55);
    }

    // Each row pairs an argument list with a piece of text the error message must contain, usually
    // the option at fault. The numeric and length cases sit just past a limit: address 248,
    // password 10000 and a model of 33 characters.
    void badOptionsExitWith2_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no line") << QStringList() << "--port";
        QTest::newRow("both lines") << QStringList{"--port", "/dev/null", "--pty", "x"} << "exactly one";
        QTest::newRow("unknown option") << QStringList{"--pty", "x", "--bogus"} << "bogus";
        QTest::newRow("address 248") << QStringList{"--pty", "x", "--address", "248"} << "--address";
        QTest::newRow("password 10000") << QStringList{"--pty", "x", "--password", "10000"} << "--password";
        QTest::newRow("alter outside settings") << QStringList{"--pty", "x", "--alter-on-commit", "1000"} << "--alter-on-commit";
        QTest::newRow("model too long") << QStringList{"--pty", "x", "--model", QString(33, 'M')} << "--model";
        QTest::newRow("missing settings file") << QStringList{"--pty", "x", "--settings", "/nonexistent/a.vdat"} << "a.vdat";
    }
    void badOptionsExitWith2()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QProcess p;
        p.start(SimHarness::binary(), args);
        QVERIFY(p.waitForFinished(10000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        // The complaint belongs on standard error; standard output must stay empty.
        QVERIFY(p.readAllStandardOutput().isEmpty());
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
    }

    void helpDocumentsTheOptions()
    {
        QProcess p;
        p.start(SimHarness::binary(), {"--help"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
        // The character after the name must be a space, a comma or a line end, so a longer option
        // that begins with the same letters does not count as a match.
        for (const char *o : {"--port", "--pty", "--address", "--model", "--serial", "--firmware", "--password",
                              "--settings", "--stop-after", "--exception-at", "--bad-crc-every", "--delay",
                              "--alter-on-commit", "--log", "--boot-fail-at", "--boot-timeout",
                              "--boot-lose-reply-every", "--tcp", "--drop-connection-after", "--gateway-exception"})
            QVERIFY2(help.contains(QRegularExpression(QStringLiteral("^  %1[ ,\n]").arg(QLatin1String(o)),
                                                      QRegularExpression::MultilineOption)),
                     o);   // each option opens a line of its own
        // A terminal of 80 columns shows every line whole.
        for (const QString &line : help.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
};

// No window is needed, so the tests run with a core application, which still supplies the event
// loop for the serial port.
QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
