// The simulator's controller state and request handling, without a serial line.
// The simulator is an executable, not a library: its pure parts compile in here.
#include "sim/controllerstate.cpp"
#include "sim/requesthandler.cpp"

#include <QtTest>

using namespace Sim;

namespace {

// Takes the body in hex and appends the CRC, so a test spells out just the server, function and
// data bytes.
QByteArray frame(const char *hex)
{
    return withCrc(QByteArray::fromHex(hex));
}

// The controller answers as server 10 and its password is 4321; tests below rely on both. Time is
// an argument in milliseconds, so a test moves on by passing a larger now instead of waiting.
ControllerState makeState(qint64 now = 0, const QDateTime &clock = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 5)))
{
    return ControllerState(Identity(), 4321, 10, now, clock);
}

// A refused read gives -1, which no register can hold (0 to 65535), so comparing with a real value
// fails clearly.
int reg(ControllerState &s, int address, qint64 now = 0)
{
    QVector<quint16> v;
    return s.readInput(address, 1, &v, now) == Ok ? v[0] : -1;
}

// The high word is at the lower address. Both registers must be readable: the -1 of reg() would
// become all ones here.
quint32 reg32(ControllerState &s, int high, qint64 now = 0)
{
    return (quint32(reg(s, high, now)) << 16) | quint32(reg(s, high + 1, now));
}

// QCOMPARE returns from this helper alone, so after a refused write the test is marked failed but
// its next lines still run.
void write(ControllerState &s, int address, int value, qint64 now = 0)
{
    QCOMPARE(s.writeHolding(address, {quint16(value)}, now), Ok);
}

} // namespace

class TestSimState : public QObject
{
    Q_OBJECT
private slots:
    void crcOfTheStandardExample()
    {
        // Read 10 holding registers of server 1 from 0: the CRC goes C5 CD on the line.
        QCOMPARE(frame("01030000000A").toHex(' '), QByteArray("01 03 00 00 00 0a c5 cd"));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("request");   // without CRC
        QTest::addColumn<QByteArray>("reply");     // without CRC; empty = none
        // Register 0x05F5 is 1525 and holds the server's own address, 10 = 0x000A.
        QTest::newRow("read own address setting") << QByteArray("0a0305f50001") << QByteArray("0a0302000a");
        QTest::newRow("other server") << QByteArray("0b0303e90001") << QByteArray();
        QTest::newRow("read coils") << QByteArray("0a0100000001") << QByteArray("0a8101");
        QTest::newRow("count 0") << QByteArray("0a0303e90000") << QByteArray("0a8303");
        // 0x7E is 126 registers, one more than a single Modbus read may ask for.
        QTest::newRow("count 126") << QByteArray("0a040001007e") << QByteArray("0a8403");
        // The range starts at 0x06F1 = 1777, but its second register is outside, and that refuses
        // the whole read.
        QTest::newRow("holding past 1777") << QByteArray("0a0306f10002") << QByteArray("0a8302");
        QTest::newRow("holding 0") << QByteArray("0a0300000001") << QByteArray("0a8302");
        QTest::newRow("input 178") << QByteArray("0a0400b20001") << QByteArray("0a8402");
        // 0x09C4 is 2500: a gap inside the input map reads as 0, where an address outside it gets
        // exception 2.
        QTest::newRow("input between the limit windows") << QByteArray("0a0409c40001") << QByteArray("0a04020000");
        QTest::newRow("input past the event log") << QByteArray("0a042fa80002") << QByteArray("0a8402");
        QTest::newRow("write single is echoed") << QByteArray("0a0603e90005") << QByteArray("0a0603e90005");
        QTest::newRow("write multiple") << QByteArray("0a1003e90002040001ffff") << QByteArray("0a1003e90002");
        // Two registers need four data bytes; the count says 3 and three follow, so the frame is
        // consistent in length but not in meaning.
        QTest::newRow("byte count mismatch") << QByteArray("0a1003e9000203000100") << QByteArray("0a9003");
        // Register 1 takes commands. The address is valid and the value 29 is not, hence exception
        // 3 and not 2.
        QTest::newRow("unknown command") << QByteArray("0a060001001d") << QByteArray("0a8603");
        QTest::newRow("broadcast write") << QByteArray("000605f50001") << QByteArray();
    }
    void replies()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        ControllerState s = makeState();
        RequestHandler h(s, 10);
        const RequestHandler::Result r = h.handle(withCrc(QByteArray::fromHex(request)), 0);
        // An empty expectation must stay empty: withCrc() would add check bytes to it and ask for
        // a reply where none is due.
        QCOMPARE(r.reply.toHex(), reply.isEmpty() ? QByteArray() : withCrc(QByteArray::fromHex(reply)).toHex());
        QVERIFY(!r.decoded.isEmpty());
    }

    void damagedFramesGetNoReply()
    {
        ControllerState s = makeState();
        RequestHandler h(s, 10);
        QByteArray f = frame("0a0303e90001");
        // Flipping one bit of the last byte leaves the request itself intact, so the CRC alone can
        // be the ground for silence.
        f[f.size() - 1] = char(f[f.size() - 1] ^ 1);
        QVERIFY(h.handle(f, 0).reply.isEmpty());
        QVERIFY(h.handle(QByteArray::fromHex("0a03"), 0).reply.isEmpty());
        QCOMPARE(h.answered(), 0);
    }

    void broadcastWriteIsCarriedOut()
    {
        ControllerState s = makeState();
        RequestHandler h(s, 10);
        // Command 1 starts the engine. Server 0 gets no reply, so the state is the one place where
        // the effect shows.
        QVERIFY(h.handle(frame("000600010001"), 0).reply.isEmpty());
        QVERIFY(s.running());
    }

    void stopAfterAndBadCrc()
    {
        ControllerState s = makeState();
        Faults f;
        // With these two faults the five equal requests get: good, bad CRC, good, nothing,
        // nothing.
        f.stopAfter = 3;
        f.badCrcEvery = 2;
        RequestHandler h(s, 10, f);
        const QByteArray req = frame("0a0400220001");
        const QByteArray good = frame("0a0402" "0bbd");   // firmware 3005
        QCOMPARE(h.handle(req, 0).reply.toHex(), good.toHex());
        const QByteArray second = h.handle(req, 0).reply;
        QCOMPARE(second.size(), good.size());
        // The first five bytes are server, function, byte count and the value; the fault may
        // change just the two CRC bytes after them.
        QCOMPARE(second.left(5).toHex(), good.left(5).toHex());
        QVERIFY(second.right(2) != good.right(2));
        QCOMPARE(h.handle(req, 0).reply.toHex(), good.toHex());
        QVERIFY(h.handle(req, 0).reply.isEmpty());
        QVERIFY(h.handle(req, 0).reply.isEmpty());
    }

    void pendingCommitClampAlter()
    {
        ControllerState s = makeState();
        const int a = ControllerState::kHoursOffsetUnits;   // 0..999
        const int b = ControllerState::kGbSwitchOffset;     // 0..20000
        QCOMPARE(s.setting(a), qint16(0));
        // A write is held as pending and accepted even out of range; command 28 commits it, and
        // there 1500 is cut to 999.
        write(s, a, 1500);
        write(s, b, 20000);
        QCOMPARE(s.setting(a), qint16(0));
        QVERIFY(s.isPending(a));
        s.setAlterOnCommit(b);
        write(s, 1, 28);
        QCOMPARE(s.setting(a), qint16(999));
        QCOMPARE(s.setting(b), qint16(19999));   // no room above the maximum: one below
        QCOMPARE(s.pendingCount(), 0);
        // Command 24 puts the settings back to their defaults, yet the password must survive it.
        write(s, 1, 24);
        QCOMPARE(s.setting(a), qint16(0));
        QCOMPARE(s.setting(ControllerState::kPasswordRegister), qint16(4321));
    }

    void commandsAndCounters()
    {
        ControllerState s = makeState();
        // The counters start from a history, so the test keeps their first values and checks
        // differences.
        const quint32 hours = reg32(s, 161);
        const int starts = reg(s, 165);
        const int gbSwitches = reg(s, 176);
        write(s, 1, 3);                      // stopped engine: breaker refused
        QVERIFY(!s.generatorBreakerClosed());
        // Byte 7 of a log record is its code; the refused breaker command leaves 46 as the newest
        // alarm.
        QCOMPARE(s.alarmLog(0)[7], quint8(46));
        write(s, 1, 1);
        write(s, 1, 6);                      // mains breaker off, then generator breaker on
        write(s, 1, 3);
        QVERIFY(s.running() && s.generatorBreakerClosed() && !s.mainsBreakerClosed());
        QCOMPARE(reg(s, 165), starts + 1);
        QCOMPARE(reg(s, 176), gbSwitches + 1);
        QVERIFY(reg(s, 109) > 0);            // loaded generator carries current

        const quint32 energy = reg32(s, 134);
        const qint64 hourLater = 3600 * 1000;
        // The engine has run since time 0, so reading one hour later adds exactly one hour.
        QCOMPARE(reg32(s, 161, hourLater), hours + 1);
        QVERIFY(reg32(s, 134, hourLater) > energy);

        write(s, ControllerState::kHoursOffsetUnits, 5, hourLater);
        write(s, ControllerState::kHoursOffsetThousands, 2, hourLater);
        write(s, 1, 28, hourLater);
        // The two offsets make 2 * 1000 + 5 = 2005 and count once committed.
        QCOMPARE(reg32(s, 161, hourLater), hours + 1 + 2005);

        write(s, 1, 22, hourLater);          // relay 45 on is 22
        QCOMPARE(s.relays(), quint8(0x80));
        write(s, 1, 2, hourLater);
        QVERIFY(!s.running() && !s.generatorBreakerClosed());
        // With the engine stopped and the breaker open, these measured values must all fall to 0.
        for (int a : {101, 104, 109, 112, 114, 124, 132, 133, 155, 159, 160})
            QCOMPARE(reg(s, a, hourLater), 0);
        write(s, 1, 25, hourLater);
        QCOMPARE(reg(s, 165, hourLater), 0);
        QCOMPARE(reg32(s, 134, hourLater), 0u);
        QCOMPARE(reg32(s, 161, hourLater), hours + 1 + 2005);   // absolute hours stay
    }

    void clockCommand()
    {
        ControllerState s = makeState();
        const int c = ControllerState::kClockRegister;
        // The order is hour, minute, second, year, month, day. Nothing changes on the clock until
        // command 27 takes them over.
        QCOMPARE(s.writeHolding(c, {23, 59, 30, 2025, 12, 31}, 0), Ok);
        write(s, 1, 27, 0);
        QCOMPARE(s.clock(1000), QDateTime(QDate(2025, 12, 31), QTime(23, 59, 31)));
        QCOMPARE(s.setting(c + 3), qint16(2025));
        write(s, 1, 4, 1000);                // logged with the new clock
        const LogRecord &r = s.eventLog(0);
        // The bytes are second, minute, hour, day, month, year low, year high, code: 0x07E9 is
        // 2025.
        QCOMPARE(r, (LogRecord{{31, 59, 23, 31, 12, 0xE9, 0x07, 18}}));

        QCOMPARE(s.writeHolding(c + 4, {2, 30}, 2000), Ok);   // 30 February
        // Each register is in range by itself, so the date is judged by the command, which must
        // leave the clock alone.
        QCOMPARE(s.writeHolding(1, {27}, 2000), IllegalDataValue);
        QCOMPARE(s.clock(2000).date(), QDate(2025, 12, 31));
    }

    void logsHoldAHistory()
    {
        const QDateTime now(QDate(2024, 3, 5), QTime(9, 7, 5));
        ControllerState s = makeState(0, now);
        // Power-on is the newest event, registers as sent on the line.
        QVector<quint16> regs;
        QCOMPARE(s.readInput(ControllerState::kEventLogBase, 4, &regs, 0), Ok);
        // Bytes go in pairs, the first one high: second 5 and minute 7 give 0x0507, year high 0x07
        // and code 9 give 0x0709.
        QCOMPARE(regs, (QVector<quint16>{0x0507, 0x0905, 0x03E8, 0x0709}));
        QDateTime previous = now;
        for (int k = 0; k < ControllerState::kLogEntries; ++k) {
            const LogRecord &r = s.eventLog(k);
            QVERIFY2(r[7] >= 1 && r[7] <= 28, qPrintable(QString::number(k)));
            const QDateTime t(QDate(r[5] | (r[6] << 8), r[4], r[3]), QTime(r[2], r[1], r[0]));
            // Index 0 is the newest, so times may repeat but not rise as k grows.
            QVERIFY(t.isValid() && t <= previous);
            previous = t;
        }
        QVERIFY(s.alarmLog(0)[7] != 0);
        // The alarm history is shorter than the log; code 0 marks an unused entry.
        QCOMPARE(s.alarmLog(ControllerState::kLogEntries - 1)[7], quint8(0));
    }
};

QTEST_GUILESS_MAIN(TestSimState)
#include "tst_simstate.moc"
