// Exchange engine: settings operations end to end against vtan-sim over a pty
// pair (what was sent is read back from the simulator's frame log), plus the
// gates and the model checks without a controller.
#include "tests/enginerig.h"

#include <QtTest>
#include <cstring>

namespace {

// Marks storage that an operation must leave alone. Tests put it into the image or the snapshot
// first, and a place that still holds it afterwards was not written. This works as long as no
// compared register or setting really has this value.
constexpr qint16 kSentinel = -12345;

// Overwrites the slots without a register address too, so a test can also see that a transfer
// leaves those untouched.
void fillImage(SettingsModel &model, qint16 v)
{
    for (int s = 0; s < Catalogue::kSlotCount; ++s)
        model.image(s)->value = v;
}

// What a write of the register must carry: the record's value, 0 without one.
// Found through the model, not the register map.
quint16 expectedWord(SettingsModel &model, int address)
{
    const auto *item = model.itemByAddress(address);
    // The cast keeps the 16 bits as they are, since registers travel unsigned: a setting of -1 is
    // expected on the line as 65535.
    return item ? quint16(item->value) : 0;
}

// Moves a setting to another value inside its limits, so the write means something.
void nudge(SettingsModel &model, int address)
{
    auto *item = model.itemByAddress(address);
    // A failed check in this helper records the failure and returns from the helper, not from the
    // test, so the calling test still runs on with the setting unchanged.
    QVERIFY2(item, qPrintable(QString::number(address)));
    // With equal limits there is no second valid value to move to, and the step below would leave
    // the range.
    QVERIFY2(item->min < item->max, qPrintable(QString::number(address)));
    // Steps up by one, or down when the value already sits at the maximum: with limits 0 to 5, 4
    // becomes 5 and 5 becomes 4.
    item->value = item->value < item->max ? qint16(item->value + 1) : qint16(item->value - 1);
}

// Gives a request as text, such as "fc6 1+1 [28]" for a write of 28 to register 1, or "fc3 1597+4
// []" for a read, which carries no values. The slow reply test compares against this exact form,
// so a change here must be made there as well.
QString describe(const SimRequest &r)
{
    QStringList v;
    for (quint16 x : r.values)
        v << QString::number(x);
    return QStringLiteral("fc%1 %2+%3 [%4]").arg(r.function).arg(r.start).arg(r.count).arg(v.join(','));
}

// The client picks the write function: 6 for one register, 16 for a block.
bool isWrite(const SimRequest &r)
{
    return r.function == 6 || r.function == 16;
}

// Selects the engine call that a data row exercises. Rows that name a page go through writePage
// instead, and Op then just tells whether to expect one block or a request per register.
enum class Op { Block, List, NumParam, CaseParam };

} // namespace

// Lets Qt Test keep an Op in a data column and fetch it again. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Op)

class TestEngine : public QObject
{
    Q_OBJECT
private slots:

    // Follows a full read from request to model: 777 single-register reads in ascending order,
    // from 1001 to 1777, whose replies land in the 668 slots that have an address. At least 109 of
    // the registers read therefore belong to no slot, and their replies must not disturb the
    // image.
    void readAllStoresEveryExchangedSetting()
    {
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        fillImage(rig.model, kSentinel);

        rig.engine.readAllSettings();
        // Checked before the event loop gets to run the exchange, so the progress display has to
        // be up by the time the call returns.
        QVERIFY(rig.host.progress_visible);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);

        const QList<SimRequest> reqs = rig.simRequests();
        QCOMPARE(reqs.size(), 777);
        for (int i = 0; i < reqs.size(); ++i) {
            QCOMPARE(reqs[i].function, 3);
            QCOMPARE(reqs[i].start, 1001 + i);
            QCOMPARE(reqs[i].count, 1);
            QCOMPARE(reqs[i].reply.size(), 1);
        }
        int exchanged = 0;
        for (int s = 0; s < Catalogue::kSlotCount; ++s) {
            const int a = Catalogue::slotTable()[s].address;
            // Address 0 marks a slot that has no register. The read must leave it as it was, so
            // the marker has to survive.
            if (a == 0) {
                QCOMPARE(rig.model.image(s)->value, kSentinel);
            } else {
                // The loop above proved that request i reads register 1001 + i, so the address
                // gives the index directly: register 1003 is answered in reqs[2]. The cast turns
                // the unsigned word back into a signed setting, 65535 into -1.
                QCOMPARE(rig.model.image(s)->value, qint16(reqs[a - 1001].reply[0]));
                ++exchanged;
            }
        }
        QCOMPARE(exchanged, 668);

        // Progress counts from 0, so 777 requests end at 776, and the bar must arrive exactly at
        // its maximum.
        QCOMPARE(rig.host.progress_maximum, 776);
        QCOMPARE(rig.host.progress_value, 776);
        QVERIFY(!rig.host.progress_visible);
        QCOMPARE(rig.host.settings_label, QStringLiteral("Настройки были прочитаны из контроллера"));
        QCOMPARE(rig.host.table_refreshes, 1);
        QVERIFY(rig.host.boxes.isEmpty());
        // State 0 is the idle state. Together with the running one-second status timer it shows
        // that the chain has ended and polling can go on.
        QCOMPARE(rig.engine.mb_sts, 0);
        QVERIFY(rig.status_timer.isActive());
        QCOMPARE(rig.status_timer.interval(), 1000);
    }

    // Checks the three phases of a full write by position in the log: requests 0 to 776 are the
    // writes, 777 is command 28 to register 1, and 778 to 1554 read the registers back. The order
    // matters because the read-back has to show what the controller holds after the store command.
    void writeAllSendsEverythingThenStoreCommandThenReadsBack()
    {
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        QVERIFY(rig.identify());
        // Fills the image with the controller's own settings first, so that the write sends a
        // consistent set in which just the three nudged values differ.
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        for (int a : {1002, 1600, 1700})
            nudge(rig.model, a);
        // Taken before the write starts, so nothing the chain does to the image later can shift
        // the expectation along with the result.
        QVector<quint16> expected;
        for (int a = 1001; a <= 1777; ++a)
            expected << expectedWord(rig.model, a);
        // The log already holds the preparation's requests, at least the 777 of the read. They are
        // cut off below so that the indexes start at the first write.
        const int before = rig.simRequests().size();
        rig.host.boxes.clear();
        // The preparatory read has refreshed the table once already. Without this reset the check
        // for a single refresh would count both.
        rig.host.table_refreshes = 0;

        rig.engine.writeAllSettings();
        QVERIFY(rig.waitIdle(300000));
        QCOMPARE(rig.failures, 0);

        const QList<SimRequest> reqs = rig.simRequests().mid(before);
        QCOMPARE(reqs.size(), 777 + 1 + 777);
        for (int i = 0; i < 777; ++i) {
            QVERIFY(isWrite(reqs[i]));
            QCOMPARE(reqs[i].start, 1001 + i);
            QCOMPARE(reqs[i].values, QVector<quint16>{expected[i]});
        }
        QVERIFY(isWrite(reqs[777]));
        QCOMPARE(reqs[777].start, 1);
        QCOMPARE(reqs[777].values, QVector<quint16>{28});
        for (int i = 0; i < 777; ++i) {
            QCOMPARE(reqs[778 + i].function, 3);
            QCOMPARE(reqs[778 + i].start, 1001 + i);
            // Registers without a record take part as well: they are written as 0 and must come
            // back as 0.
            QCOMPARE(reqs[778 + i].reply, QVector<quint16>{expected[i]});
        }
        QCOMPARE(rig.host.boxTexts(), QStringList{QStringLiteral("Настройки успешно записаны")});
        QCOMPARE(rig.host.boxes.first().title, QStringLiteral("Справка"));
        QCOMPARE(rig.host.table_refreshes, 1);
        // The command word must not keep the 28 once the chain is over.
        QCOMPARE(rig.engine.command_word(), qint16(0));
        QVERIFY(rig.status_timer.isActive());
    }

    // Rows differ in how registers are given and in how often progress is started: not at all for
    // a block, once for a single parameter, twice for a list. A page row takes its registers from
    // the page table itself, except the relay page, where start and count are spelled out.
    void blockAndListWrites_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QVector<int>>("registers");   // list: each one; block: start and count
        QTest::addColumn<QString>("page");             // write button, empty for a dialog's write
        QTest::addColumn<int>("progressStarts");
        auto page = [](const char *button) { return PageWrites::table()[PageWrites::indexOf(button)]; };

        QTest::newRow("protection block") << Op::Block << QVector<int>{1001, 6} << "" << 0;
        QTest::newRow("relay page block") << Op::Block << QVector<int>{1506, 8} << "s_RL_writeButton" << 0;
        QTest::newRow("system page list") << Op::List << page("s_6000_writeButton").registers
                                          << "s_6000_writeButton" << 2;
        QTest::newRow("discrete inputs page, list with gaps") << Op::List << page("s_BIN_writeButton").registers
                                                              << "s_BIN_writeButton" << 2;
        QTest::newRow("numeric parameter") << Op::NumParam << QVector<int>{1600} << "" << 1;
        QTest::newRow("enumerated parameter with a check") << Op::CaseParam << QVector<int>{1003} << "" << 1;
    }
    // Runs one partial write per row and checks the whole chain: the write or writes, command 28,
    // then a read-back of the same registers in the same shape. The expected words come from the
    // model after the change, so gaps in a page count as 0.
    void blockAndListWrites()
    {
        QFETCH(Op, op);
        QFETCH(QVector<int>, registers);
        QFETCH(QString, page);
        QFETCH(int, progressStarts);
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));

        QVector<int> addresses = registers;
        if (op == Op::Block) {
            // A block row holds start and count, not addresses: {1001, 6} becomes 1001 to 1006, so
            // that the code below can treat blocks and lists alike.
            addresses.clear();
            for (int a = registers[0]; a < registers[0] + registers[1]; ++a)
                addresses << a;
        }
        for (int a : addresses)
            if (rig.model.itemByAddress(a)) {
                nudge(rig.model, a);
                // One changed setting is enough. The search is needed because a page may begin
                // with registers that have no record, and nudge would fail on those.
                break;
            }
        QVector<quint16> expected;
        for (int a : addresses)
            expected << expectedWord(rig.model, a);

        if (!page.isEmpty()) {
            rig.engine.writePage(PageWrites::indexOf(page));
        } else {
            switch (op) {
            case Op::Block: rig.engine.writeBlock(addresses.first(), addresses.size()); break;
            case Op::List: rig.engine.writeList(addresses); break;
            case Op::NumParam: rig.engine.writeNumParam(addresses.first(), 1); break;
            case Op::CaseParam: rig.engine.writeCaseParam(addresses.first(), 1); break;
            }
        }
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);

        const QList<SimRequest> reqs = rig.simRequests();
        QStringList sent;
        for (const auto &r : reqs)
            sent << describe(r);
        // Decides the shape of the traffic: a list sends one request per register, while the other
        // operations put their registers into a single request.
        const bool perRegister = op == Op::List;
        const int writes = perRegister ? addresses.size() : 1;
        // Writes and read-backs come in equal number with one store command between them. A block
        // of six registers makes 3 requests, a list of six would make 13.
        QCOMPARE(reqs.size(), 2 * writes + 1);
        for (int i = 0; i < writes; ++i) {
            QVERIFY(isWrite(reqs[i]));
            QCOMPARE(reqs[i].start, addresses[perRegister ? i : 0]);
            QCOMPARE(reqs[i].values, perRegister ? QVector<quint16>{expected[i]} : expected);
        }
        QVERIFY2(reqs[writes].start == 1 && reqs[writes].values == QVector<quint16>{28}, qPrintable(sent.join('\n')));
        for (int i = 0; i < writes; ++i) {
            // Skips the writes and the store command: for a single write, the read-back is at
            // index 2.
            const SimRequest &r = reqs[writes + 1 + i];
            QCOMPARE(r.function, 3);
            QCOMPARE(r.start, addresses[perRegister ? i : 0]);
            QCOMPARE(r.count, perRegister ? 1 : addresses.size());
        }
        QCOMPARE(rig.host.boxTexts(), QStringList{QStringLiteral("Настройки успешно записаны")});
        QCOMPARE(rig.host.settings_label, QStringLiteral("Настройки были прочитаны из контроллера"));
        QCOMPARE(rig.host.table_refreshes, 1);
        QCOMPARE(rig.host.progress_starts, progressStarts);
        QVERIFY(!rig.host.progress_visible);
        QCOMPARE(rig.engine.reg_list_count, 0);
        QCOMPARE(rig.engine.mb_sts, 0);
        QVERIFY(rig.status_timer.isActive());
        // Register 1003 is an enumerated setting with an assignment check, which must be asked for
        // exactly once, not again during the read-back.
        if (op == Op::CaseParam)
            QCOMPARE(rig.host.checks, QList<RegisterMap::Check>{RegisterMap::Check::Verify_Relay_Alarm});
    }

    // The read-back is due 100 ms after the store command was sent, whether
    // its reply came long before, just before, or not yet.
    void readBackFollowsSlowCommandReplies_data()
    {
        // The delays lie on both sides of the 100 ms mark: 88 and 95 bring the reply shortly
        // before the read-back is due, 250 well after it. The traffic expected is the same in all
        // rows.
        QTest::addColumn<int>("delay");
        QTest::newRow("prompt controller") << 0;
        QTest::newRow("reply just before the read-back") << 88;
        QTest::newRow("reply about when the read-back is due") << 95;
        QTest::newRow("reply after the read-back is due") << 250;
    }
    void readBackFollowsSlowCommandReplies()
    {
        QFETCH(int, delay);
        EngineRig rig({QStringLiteral("--delay"), QString::number(delay)});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        nudge(rig.model, 1600);
        // Covers 1597 to 1600, so the nudged register is the last one of the block.
        rig.engine.writeBlock(1597, 4);
        QVERIFY(rig.waitIdle(20000));
        QCOMPARE(rig.failures, 0);
        const QList<SimRequest> reqs = rig.simRequests();
        QStringList sent;
        for (const auto &r : reqs)
            sent << describe(r);
        // Comparing the complete list also catches a repeated command or a second read-back.
        // value(0) gives an empty request when nothing was logged, so the comparison fails cleanly
        // where an index would be out of range.
        QCOMPARE(sent, (QStringList{describe(reqs.value(0)), QStringLiteral("fc6 1+1 [28]"),
                                    QStringLiteral("fc3 1597+4 []")}));
        QCOMPARE(reqs[0].start, 1597);
        QCOMPARE(rig.host.boxTexts(), QStringList{QStringLiteral("Настройки успешно записаны")});
        QCOMPARE(rig.engine.command_word(), qint16(0));
        QVERIFY(rig.status_timer.isActive());
    }

    void writeCheckFailureReturnsToFactorySettings_data()
    {
        QTest::addColumn<Op>("op");
        QTest::newRow("block read-back") << Op::Block;
        QTest::newRow("list read-back") << Op::List;
    }
    // The simulator changes register 1600 when the settings are stored, so the read-back differs
    // from what was written. The engine must then keep a copy of the image, load the factory
    // defaults, report both steps and send command 24. Block and list read-backs have to end the
    // same way.
    void writeCheckFailureReturnsToFactorySettings()
    {
        QFETCH(Op, op);
        const int altered = 1600;
        EngineRig rig({QStringLiteral("--alter-on-commit"), QString::number(altered)});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        nudge(rig.model, altered);
        // A second changed setting that the simulator leaves alone, to check the saved copy at a
        // slot other than the altered one.
        nudge(rig.model, 1599);
        const qint16 written = rig.model.itemByAddress(altered)->value;
        const int slot = Catalogue::slotOfAddress(altered);
        const int otherSlot = Catalogue::slotOfAddress(1599);
        // If the written value happened to equal the factory default, the image check below could
        // not tell whether the defaults had been loaded.
        QVERIFY(rig.model.defaults[slot] != written);

        if (op == Op::Block)
            rig.engine.writeBlock(1597, 4);
        else
            rig.engine.writeList({1597, 1598, 1599, 1600});
        QVERIFY(rig.waitIdle());
        // The exchange itself worked, with each request answered. A wrong value in the read-back
        // is a failed write check and does not count as a link failure.
        QCOMPARE(rig.failures, 0);

        // Snapshot first, then the factory defaults over it.
        QCOMPARE(rig.host.image_before_defaults.size(), Catalogue::kSlotCount);
        QCOMPARE(rig.host.image_before_defaults[slot], written);
        QCOMPARE(rig.host.image_before_defaults[otherSlot], rig.model.snapshot[otherSlot]);
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            QCOMPARE(rig.model.image(s)->value, rig.model.defaults[s]);

        QCOMPARE(rig.host.boxes.size(), 2);
        QCOMPARE(int(rig.host.boxes[0].kind), int(ExchangeHost::Box::Critical));
        QCOMPARE(rig.host.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rig.host.boxes[0].text, QStringLiteral("Ошибка записи настроек! Возврат к заводским настройкам!"));
        QCOMPARE(rig.host.boxes[1].text, QStringLiteral("Загружены заводские настройки"));

        // The factory command goes out after the read-back, and the poll resumes.
        const QList<SimRequest> reqs = rig.simRequests();
        QVERIFY(!reqs.isEmpty());
        QVERIFY(isWrite(reqs.last()));
        QCOMPARE(reqs.last().start, 1);
        QCOMPARE(reqs.last().values, QVector<quint16>{24});
        // The request before the factory command must be a read, which shows that the decision
        // followed the read-back and not the write.
        QCOMPARE(reqs[reqs.size() - 2].function, 3);
        QCOMPARE(rig.engine.mb_sts, 0);
        QVERIFY(rig.status_timer.isActive());
        // The error timer belongs to link failures, as in controllerStopsAnswering. A failed write
        // check must leave it off and the status poll on.
        QVERIFY(!rig.error_timer.isActive());
    }

    void controllerStopsAnswering_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("answered");
        QTest::newRow("in the middle of read all") << Op::Block << 100;   // Block stands for read all here
        QTest::newRow("in the middle of a list write") << Op::List << 5;
    }
    // Cuts the simulator off after a given number of answers and checks that the engine drops the
    // chain completely: idle state, progress and register list cleared, one failure counted. The
    // error timer runs in place of the status timer, and the engine stays busy.
    void controllerStopsAnswering()
    {
        QFETCH(Op, op);
        QFETCH(int, answered);
        EngineRig rig({QStringLiteral("--stop-after"), QString::number(answered)}, 300, 1);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        fillImage(rig.model, kSentinel);
        rig.model.command_word.value = 0;

        if (op == Op::List)
            rig.engine.writeList(PageWrites::table()[PageWrites::indexOf("s_BIN_writeButton")].registers);
        else
            rig.engine.readAllSettings();
        QVERIFY(rig.host.progress_visible);
        QVERIFY(rig.waitIdle(30000));
        QCOMPARE(rig.failures, 1);

        QCOMPARE(rig.engine.mb_sts, 0);
        QVERIFY(!rig.host.progress_visible);
        QCOMPARE(rig.engine.progress_step, 0);
        QVERIFY(rig.error_timer.isActive());
        QCOMPARE(rig.error_timer.interval(), 1000);
        QVERIFY(!rig.status_timer.isActive());
        QCOMPARE(rig.engine.command_word(), qint16(0));
        QCOMPARE(rig.engine.reg_list_count, 0);
        QCOMPARE(rig.engine.reg_list_pos, 0);
        QVERIFY(rig.engine.busy());   // until the failure has been reported

        const QList<SimRequest> reqs = rig.simRequests();
        // The request that got no answer reaches the simulator's log too, so after 100 answers
        // there are at least 101 entries.
        QVERIFY(reqs.size() > answered);
        if (op == Op::Block) {
            // What arrived before the break stays in the model: with 100 answers, 1001 to 1100
            // hold the values read, and 1101 to 1777 still hold the marker.
            for (int i = 0; i < answered; ++i) {
                QCOMPARE(reqs[i].reply.size(), 1);
                if (auto *item = rig.model.itemByAddress(1001 + i))
                    QCOMPARE(item->value, qint16(reqs[i].reply[0]));
            }
            for (int a = 1001 + answered; a <= 1777; ++a)
                if (auto *item = rig.model.itemByAddress(a))
                    QCOMPARE(item->value, kSentinel);
        }
        // No write check ran, no store command was sent.
        QVERIFY(rig.host.boxes.isEmpty());
        // Register 1 takes the commands. The list stops after five answered writes, so a request
        // there would mean that an incomplete set was stored.
        for (const auto &r : reqs)
            QVERIFY(r.start != 1);
    }

    // Separates two kinds of busy. While a status poll is in flight, one user operation may wait
    // and further ones are refused. While a user's write is under way, a new one is refused at
    // once and nothing is queued.
    void busyEngineRefusesUserOperations()
    {
        // The slow replies keep the poll in flight while the calls below are made one after
        // another without returning to the event loop.
        EngineRig rig({QStringLiteral("--delay"), QStringLiteral("300")});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        int polls = 0;
        rig.engine.setStateHandler(ExchangeEngine::StatusPoll, [&] {
            ++polls;
            // The handler has to end the chain itself. Until it does, the engine remains in the
            // poll and the waiting write cannot start.
            rig.engine.pollRestart();
            rig.engine.endChain();
        });

        // A poll waiting for its reply: the first user operation waits for it,
        // every further one is turned away; none goes out beside the poll.
        rig.engine.startRead(ExchangeEngine::StatusPoll, QModbusDataUnit::InputRegisters, 1, 17);
        QVERIFY(rig.engine.requestInFlight());
        rig.model.snapshot.fill(kSentinel);
        rig.engine.writeNumParam(1600, 1);
        QVERIFY(rig.engine.hasPending());
        rig.engine.readAllSettings();
        rig.engine.writeAllSettings();
        rig.engine.writeList({1600, 1601});
        rig.engine.MB_Send_Command(3);
        // Four of the five calls are refused. The numeric write came first and took the waiting
        // place, so it reports nothing.
        QCOMPARE(rig.host.statuses.size(), 4);
        for (const QString &s : rig.host.statuses)
            QCOMPARE(s, LinkText::busy());
        QCOMPARE(rig.host.progress_starts, 0);
        QCOMPARE(rig.engine.reg_list_count, 0);
        QCOMPARE(rig.engine.mb_sts, int(ExchangeEngine::StatusPoll));
        // Starting a write replaces the snapshot. The marker is still there, so the waiting write
        // has not begun and the refused ones left no trace.
        QCOMPARE(rig.model.snapshot[0], kSentinel);
        QCOMPARE(rig.engine.ring_write_index, quint8(1));
        QVERIFY(rig.waitIdle(20000));
        QCOMPARE(polls, 1);
        QCOMPARE(rig.failures, 0);
        {
            const QList<SimRequest> reqs = rig.simRequests();
            // One poll, then the write, command 28 and the read-back of the operation that waited.
            // The refused calls add no requests.
            QCOMPARE(reqs.size(), 1 + 3);
            QCOMPARE(reqs[0].function, 4);
            QVERIFY(isWrite(reqs[1]));
            QCOMPARE(reqs[1].start, 1600);
            QCOMPARE(reqs[2].values, QVector<quint16>{28});
            QCOMPARE(reqs[3].start, 1600);
        }
        QCOMPARE(rig.host.boxTexts(), QStringList{QStringLiteral("Настройки успешно записаны")});

        // A block write under way (between its write and the read-back) keeps
        // its chain: a list write started now must not replace anything.
        rig.host.statuses.clear();
        rig.host.boxes.clear();
        rig.engine.writeBlock(1001, 6);
        QVERIFY(rig.engine.busy());
        // Waits for the gap between the block write and its read-back, where a second operation
        // could still replace the registers that are to be read back.
        QVERIFY(rig.waitFor([&] { return rig.engine.mb_sts == ExchangeEngine::Command; }, 10000));
        rig.engine.writeList({1600, 1601});
        QCOMPARE(rig.host.statuses, QStringList{LinkText::busy()});
        QVERIFY(!rig.engine.hasPending());
        QCOMPARE(rig.engine.reg_list_count, 0);
        QVERIFY(rig.waitIdle(20000));
        QCOMPARE(rig.failures, 0);
        QCOMPARE(rig.host.boxTexts(), QStringList{QStringLiteral("Настройки успешно записаны")});
        const QList<SimRequest> reqs = rig.simRequests();
        QCOMPARE(reqs.size(), 4 + 3);
        QCOMPARE(reqs[4].start, 1001);
        QCOMPARE(reqs[5].values, QVector<quint16>{28});
        QCOMPARE(reqs[6].start, 1001);
        // The full six registers are read back, so the refused list did not take over the chain.
        QCOMPARE(reqs[6].count, 6);

        // Once idle, operations run again.
        rig.engine.writeNumParam(1600, 1);
        QVERIFY(rig.waitIdle(20000));
        QCOMPARE(rig.simRequests().size(), 7 + 3);
    }

    // ---- without a controller ----

    void accessGate_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("passwordDialogs");
        const QString nc = QStringLiteral("Контроллер не подключен");
        const QString denied = QStringLiteral("Отказано в доступе. Введите пароль");
        const char *names[] = {"read all", "write all", "block", "list", "numeric", "enumerated", "page", "command"};
        // Gives 16 rows, two for each operation. Without a connection, status and box carry the
        // same text and no password is asked for. With one, the password dialog opens once, and
        // the single command has its own status wording.
        for (int op = 0; op < 8; ++op) {
            QTest::addRow("%s, not connected", names[op]) << false << op << nc << nc << 0;
            QTest::addRow("%s, no password", names[op])
                << true << op
                << (op == 7 ? QStringLiteral("Отказано в доступе. Введите правильный пароль") : denied) << denied << 1;
        }
    }
    // Calls each operation on an engine that has no client and has not been granted access, so a
    // connected row gets as far as the password gate. A refusal must give one status and one box,
    // and leave state, register list, progress and snapshot untouched.
    void accessGate()
    {
        QFETCH(bool, connected);
        QFETCH(int, operation);
        QFETCH(QString, status);
        QFETCH(QString, box);
        QFETCH(int, passwordDialogs);
        SettingsModel model(1234);
        ControllerData data;
        RegisterMap map(model, data);
        map.MB_Mas_Init();
        ExchangeEngine engine(model, map, data);
        RecordingExchangeHost host(&model);
        engine.setHost(&host);
        engine.setControllerConnected(connected);
        model.snapshot.fill(kSentinel);

        switch (operation) {
        case 0: engine.readAllSettings(); break;
        case 1: engine.writeAllSettings(); break;
        case 2: engine.writeBlock(1001, 6); break;
        case 3: engine.writeList({1600, 1601}); break;
        case 4: engine.writeNumParam(1600, 1); break;
        case 5: engine.writeCaseParam(1003, 1); break;
        case 6: engine.writePage(PageWrites::indexOf("s_6000_writeButton")); break;
        case 7: engine.MB_Send_Command(3); break;
        }
        QCOMPARE(host.statuses, QStringList{status});
        QCOMPARE(host.boxTexts(), QStringList{box});
        QCOMPARE(host.boxes.first().title, QStringLiteral("Справка"));
        QCOMPARE(host.password_requests, passwordDialogs);
        QCOMPARE(engine.mb_sts, 0);
        QCOMPARE(engine.reg_list_count, 0);
        QCOMPARE(host.progress_starts, 0);
        QCOMPARE(model.snapshot[0], kSentinel);
        // The enumerated write's assignment check (1003: a protection output)
        // comes before the gate; it may undo a choice that is never sent.
        QCOMPARE(host.checks.size(), operation == 5 ? 1 : 0);
        QVERIFY(!engine.busy());
    }

    void enumeratedWriteStopsOnRelayConflict_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("written");
        QTest::newRow("protection output: relay check refuses") << 1003 << false;
        QTest::newRow("executive device: relay check refuses") << 1158 << false;
        QTest::newRow("relay function: relay check refuses") << 1506 << false;
        QTest::newRow("discrete input check does not stop the write") << 1450 << true;
        QTest::newRow("no check") << 1005 << true;
    }
    // The host refuses whatever check it is asked for, so the rows show which refusals the engine
    // obeys: relay conflicts stop the write, a discrete input conflict does not, and register 1005
    // has no check to refuse.
    void enumeratedWriteStopsOnRelayConflict()
    {
        QFETCH(int, address);
        QFETCH(bool, written);
        SettingsModel model(1234);
        ControllerData data;
        RegisterMap map(model, data);
        map.MB_Mas_Init();
        ExchangeEngine engine(model, map, data);
        RecordingExchangeHost host(&model);
        host.refuse_checks = true;
        engine.setHost(&host);
        QTimer status;
        // A real timer is handed over so that the test can see whether the engine stops polling.
        // No event loop runs here, so it does not fire.
        engine.setTimers(&status, nullptr);
        engine.setControllerConnected(true);
        engine.setAccessGranted(true);
        model.snapshot.fill(kSentinel);
        status.start(1000);

        engine.writeCaseParam(address, 1);
        // Without a client nothing leaves; a write that went ahead sits in state 8.
        QCOMPARE(engine.mb_sts, written ? int(ExchangeEngine::ListWritten) : 0);
        // The snapshot and the ring index show how far the call came: a write that goes ahead
        // changes both, a refused one must change neither.
        QCOMPARE(model.snapshot[0] != kSentinel, written);
        QCOMPARE(engine.ring_write_index, quint8(written ? 1 : 0));
        QCOMPARE(status.isActive(), !written);   // a refused write leaves the poll running
    }

    void modelChecks_data()
    {
        QTest::addColumn<bool>("pm");          // false: 2592, true: 8001
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("after");
        // The name has to match exactly: a longer name, another case or an empty name all count as
        // a different model. A correction turns 48 into 46 for parameter 2592 and 0 into 1 for
        // 8001, and without a connection the value is kept.
        QTest::newRow("MPU on V-TAN-100 kept") << false << "V-TAN-100" << true << 48 << 48;
        QTest::newRow("MPU on another model reset") << false << "V-TAN-50" << true << 48 << 46;
        QTest::newRow("MPU with an empty model name reset") << false << "" << true << 48 << 46;
        QTest::newRow("MPU with a longer name reset") << false << "V-TAN-1000" << true << 48 << 46;
        QTest::newRow("MPU offline kept") << false << "V-TAN-50" << false << 48 << 48;
        QTest::newRow("frequency untouched") << false << "V-TAN-50" << true << 46 << 46;
        QTest::newRow("PM on V-TAN-100 kept") << true << "V-TAN-100" << true << 0 << 0;
        QTest::newRow("PM on another model switched off") << true << "v-tan-100" << true << 0 << 1;
        QTest::newRow("PM offline kept") << true << "X" << false << 0 << 0;
        QTest::newRow("PM off untouched") << true << "X" << true << 1 << 1;
    }
    void modelChecks()
    {
        QFETCH(bool, pm);
        QFETCH(QString, model);
        QFETCH(bool, connected);
        QFETCH(int, value);
        QFETCH(int, after);
        SettingsModel settings(1234);
        ControllerData data;
        const QByteArray name = model.toLatin1();
        // Copies at most the size of the field, so a long name cannot run past it. No terminator
        // is added here.
        std::memcpy(data.model_name, name.constData(), size_t(qMin(name.size(), int(sizeof data.model_name))));
        RegisterMap map(settings, data);
        map.MB_Mas_Init();
        ExchangeEngine engine(settings, map, data);
        RecordingExchangeHost host(&settings);
        engine.setHost(&host);
        engine.setControllerConnected(connected);
        // The parameters are known to the user as 8001 and 2592, but the model finds them by their
        // registers, 1650 and 1162.
        const int address = pm ? 1650 : 1162;
        settings.itemByAddress(address)->value = qint16(value);

        pm ? engine.Verify_PM() : engine.Verify_MPU();
        QCOMPARE(int(settings.itemByAddress(address)->value), after);
        // A row whose value stays the same expects silence as well: no box and no correction
        // passed to the host.
        if (after == value) {
            QVERIFY(host.boxes.isEmpty());
            QVERIFY(host.corrections.isEmpty());
            return;
        }
        QCOMPARE(host.boxes.size(), 2);
        QCOMPARE(int(host.boxes[0].kind), int(ExchangeHost::Box::Critical));
        QCOMPARE(int(host.boxes[1].kind), int(ExchangeHost::Box::Warning));
        QCOMPARE(host.boxes[1].title, QStringLiteral("Предупреждение"));
        if (pm) {
            QCOMPARE(host.boxes[0].text, QStringLiteral("Параметр 8001 = Включен. Функция не поддерживается данным типом контроллера"));
            QCOMPARE(host.boxes[1].text, QStringLiteral("Параметр 8001 был перенастроен на значение \"Отключен\""));
            QCOMPARE(host.corrections, (QList<QPair<int, int>>{{590, 1}}));
        } else {
            QCOMPARE(host.boxes[0].text, QStringLiteral("Параметр 2592 = MPU. Функция не поддерживается данным типом контроллера"));
            QCOMPARE(host.boxes[1].text, QStringLiteral("Параметр 2592 был перенастроен на значение \"Частота\""));
            // The second number is what the host is told and is not the register value: here it is
            // 0 while the setting now holds 46.
            QCOMPARE(host.corrections, (QList<QPair<int, int>>{{166, 0}}));
        }
    }
};

// Supplies a main with an event loop but no GUI, which the timers and the exchange with the
// simulator need.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
