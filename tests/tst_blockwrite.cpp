// Block writing of all settings and "Записать изменения" against vtan-sim:
// the controller ends with the holding table one register at a time gives, a
// run the controller refuses or leaves unanswered is written again one by one,
// a lost link ends on the failure path; only the differing registers are
// written; the window's menu entries and "vtan-cli write --write-blocks /
// --changes".
#include "bench/benchsupport.h"
#include "tests/clisupport.h"
#include "tests/windowdriver.h"
#include "tests/enginerig.h"
#include "tests/testsupport.h"
#include "files/core/settingsfile.h"
#include "link/core/portconfig.h"
#include "link/core/readplan.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/boxfallback.h"

#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using ReadPlan::Request;
Q_DECLARE_METATYPE(QVector<Request>)

namespace {

constexpr int kFirst = RegisterMap::kSettingsFirst;
constexpr int kLast = RegisterMap::kSettingsLast;
constexpr int kCount = kLast - kFirst + 1;

class StepHost : public RigHost
{
public:
    using RigHost::RigHost;
    void progressStart(const QString &label, int maximum) override
    {
        starts << qMakePair(label, maximum);
        steps << QVector<int>();
        RigHost::progressStart(label, maximum);
    }
    void progressStep(int value) override
    {
        if (!steps.isEmpty())
            steps.last() << value;
        RigHost::progressStep(value);
    }
    QList<QPair<QString, int>> starts;
    QList<QVector<int>> steps;   // of each progress display
};

bool leftAlone(int address)
{
    // The address setting, the clock registers and the password: a write of
    // them changes how the simulator answers, not what it holds. MPU feedback
    // and power management: the model checks before a write may reset them.
    return address == 1525 || (address >= 1588 && address <= 1593) || address == 1596 || address == 1162
           || address == 1650;
}

// A setting register a test may change freely.
bool editable(const SettingsModel &m, int address)
{
    const int slot = Catalogue::slotOfAddress(address);
    if (slot < 0 || leftAlone(address))
        return false;
    const GlobalVar::s_parametr_item *item = m.image(slot);
    return item->max > item->min;
}

// The value next to the present one, inside the limits.
qint16 nudged(const GlobalVar::s_parametr_item *item)
{
    return item->value < item->max ? qint16(item->value + 1) : qint16(item->value - 1);
}

QVector<Request> writePlan()
{
    SettingsModel spare(1234);
    return ReadPlan::requests(ReadPlan::mergeBlocks(ReadPlan::provenBlocks(spare)), kFirst, kLast);
}

// Every setting to a value inside its limits that differs from the built-in one.
void distinctImage(SettingsModel &m)
{
    for (int s = 0; s < Catalogue::kSlotCount; ++s) {
        const int a = Catalogue::slotTable().at(s).address;
        GlobalVar::s_parametr_item *item = m.image(s);
        if (a < kFirst || a > kLast || leftAlone(a) || item->max <= item->min)
            continue;
        const qint16 v = qint16(item->min + (item->max - item->min) / 3);
        item->value = v != item->value ? v : qint16(v + 1);
    }
}

// The simulator's whole settings table, one register per read (single reads
// pass every block fault).
QVector<quint16> holdingTable(EngineRig &rig)
{
    QVector<quint16> values(kCount, 0);
    if (!Bench::bareReadLoop(rig.engine.rtuLine(), rig.engine.mb_server_address, kFirst, kLast, &values))
        return {};
    return values;
}

// Settings writes (not the command register) in the log from index `from` on.
QList<SimRequest> settingsWrites(const QList<SimRequest> &all, int from = 0)
{
    QList<SimRequest> out;
    for (int i = from; i < all.size(); ++i)
        if ((all[i].function == 6 || all[i].function == 16) && all[i].start >= kFirst && all[i].start <= kLast)
            out << all[i];
    return out;
}

int indexOfCommand(const QList<SimRequest> &all, int value, int from = 0)
{
    for (int i = from; i < all.size(); ++i)
        if ((all[i].function == 6 || all[i].function == 16) && all[i].start == RegisterMap::kCommandAddress
            && all[i].values.value(0) == value)
            return i;
    return -1;
}



// Writes one register behind the program's back and has the controller take it.
bool changeOnController(EngineRig &rig, int address, quint16 value)
{
    QEventLoop loop;
    bool ok = true;
    const auto send = [&](int a, quint16 v) {
        RtuReply *reply = rig.engine.rtuLine().send(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, a, QVector<quint16>{v}), true,
            rig.engine.mb_server_address);
        if (!reply)
            return false;
        QObject::connect(reply, &RtuReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->error() == QModbusDevice::NoError;
    };
    ok = send(address, value) && send(RegisterMap::kCommandAddress, ExchangeEngine::kStoreCommand);
    return ok;
}

} // namespace

class TestBlockWrite : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // The table one register at a time leaves, and its requests, made once.
    QVector<quint16> reference;
    QList<SimRequest> referenceLog;
    bool oneByOne()
    {
        if (!reference.isEmpty())
            return true;
        EngineRig rig;
        if (!rig.ready())
            return false;
        distinctImage(rig.model);
        rig.engine.writeAllSettings();
        if (!rig.waitIdle() || rig.failures != 0 || !rig.host.boxTexts().contains(LinkText::writeOk()))
            return false;
        referenceLog = rig.simRequests();
        reference = holdingTable(rig);
        return !reference.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());   // the window's configuration file lives here
    }

    void requestsFor_data()
    {
        QTest::addColumn<QVector<int>>("registers");
        QTest::addColumn<QVector<Request>>("requests");
        const QVector<int> none;
        QTest::newRow("neighbours in one block") << QVector<int>{1140, 1141, 1142} << QVector<Request>{{1140, 3}};
        QTest::newRow("a gap splits") << QVector<int>{1140, 1142} << QVector<Request>{{1140, 1}, {1142, 1}};
        QTest::newRow("not across a block end") << QVector<int>{1169, 1170} << QVector<Request>{{1169, 1}, {1170, 1}};
        QTest::newRow("outside every block") << QVector<int>{1100, 1101} << QVector<Request>{{1100, 1}, {1101, 1}};
        QTest::newRow("nothing") << none << QVector<Request>{};
    }
    // Only the registers listed, joined where they touch inside a merged run.
    void requestsFor()
    {
        QFETCH(QVector<int>, registers);
        QFETCH(QVector<Request>, requests);
        const QVector<Request> merged{{1138, 32}, {1170, 10}};
        QCOMPARE(ReadPlan::requestsFor(merged, registers), requests);
    }

    // Off: 777 single writes in order, command 28, 777 single reads. On: the
    // runs block reading reads go out in one request each, and the controller
    // ends with the same holding table.
    void sameHoldingTableAsOneByOne()
    {
        QVERIFY(oneByOne());
        const QList<SimRequest> singles = settingsWrites(referenceLog);
        QCOMPARE(singles.size(), kCount);
        QCOMPARE(covered(singles), allSettings());
        for (const SimRequest &r : singles)
            QCOMPARE(r.count, 1);
        const int store = indexOfCommand(referenceLog, ExchangeEngine::kStoreCommand);
        QVERIFY(store > 0);
        QCOMPARE(referenceLog.size(), store + 1 + kCount);   // the read-back, one by one

        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        StepHost host(&rig.model);
        rig.engine.setHost(&host);
        const QVector<quint16> before = holdingTable(rig);
        QVERIFY(before != reference);
        distinctImage(rig.model);
        // One by one leaves the registers the image gives, 0 where no setting is.
        QCOMPARE(rig.map.fetch(kFirst, kCount), reference);
        rig.engine.setBlockWriting(true);
        rig.engine.setBlockReading(true);
        const int logged = rig.simRequests().size();
        rig.engine.writeAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QVERIFY(host.boxTexts().contains(LinkText::writeOk()));
        const QList<SimRequest> log = rig.simRequests().mid(logged);
        QCOMPARE(holdingTable(rig), reference);

        const QList<SimRequest> writes = settingsWrites(log);
        QCOMPARE(covered(writes), allSettings());   // ascending, each once
        QVERIFY(writes.size() < kCount / 2);
        // The runs written are those block reading reads.
        const QVector<Request> plan = writePlan();
        QCOMPARE(writes.size(), plan.size());
        for (int i = 0; i < plan.size(); ++i)
            QCOMPARE(Request({writes[i].start, writes[i].count}), plan[i]);
        // The progress of the write counts registers written before each further request.
        QCOMPARE(host.starts.value(0), qMakePair(LinkText::transmitting(), kCount - 1));
        QCOMPARE(host.steps[0].size(), writes.size() - 1);
        int written = 0;
        for (int i = 0; i + 1 < writes.size(); ++i) {
            written += writes[i].count;
            QCOMPARE(host.steps[0][i], written);
        }
        const int store2 = indexOfCommand(log, ExchangeEngine::kStoreCommand);
        QVERIFY(store2 > 0);
        QVERIFY(log.size() - store2 - 1 < kCount / 2);   // read back by blocks
    }

    void refusedRunFallsBack_data() { refusedRunRows(); }
    // A refused or unanswered run is written again register by register right
    // after it, the chain completes with the values of one by one, and the run
    // is not written as a block again until the next connection.
    void refusedRunFallsBack()
    {
        QFETCH(QStringList, fault);
        QFETCH(int, runStart);
        QFETCH(int, runSize);
        EngineRig rig(fault, 300, 1);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        distinctImage(rig.model);
        // What one by one leaves (sameHoldingTableAsOneByOne shows they agree).
        const QVector<quint16> expected = rig.map.fetch(kFirst, kCount);
        rig.engine.setBlockWriting(true);
        rig.engine.writeAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QVERIFY(rig.host.boxTexts().contains(LinkText::writeOk()));
        QCOMPARE(rig.engine.refusedWriteBlocks(), QSet<int>{runStart});
        QCOMPARE(holdingTable(rig), expected);

        QList<SimRequest> writes = settingsWrites(rig.simRequests());
        QVERIFY(takeRefusedRun(writes, runStart, runSize));
        QCOMPARE(covered(writes), allSettings());

        // Again: the run goes one by one from the start.
        const int logged = rig.simRequests().size();
        rig.engine.writeAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        const QList<SimRequest> again = settingsWrites(rig.simRequests(), logged);
        QCOMPARE(covered(again), allSettings());
        for (const SimRequest &r : again)
            QVERIFY(r.start < runStart || r.start > runStart + runSize - 1 || r.count == 1);
        // A new connection tries it again.
        rig.engine.forgetRefusedBlocks();
        QVERIFY(rig.engine.refusedWriteBlocks().isEmpty());
    }

    void lostLinkEndsOnFailurePath_data()
    {
        QTest::addColumn<int>("answered");
        QTest::newRow("in the first runs") << 5;
        QTest::newRow("further on") << 60;
    }
    // The controller stops answering part way: the chain fails, no success, no
    // store command and no return to the factory settings.
    void lostLinkEndsOnFailurePath()
    {
        QFETCH(int, answered);
        EngineRig rig({QStringLiteral("--stop-after"), QString::number(answered)}, 200, 1);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        distinctImage(rig.model);
        rig.engine.setBlockWriting(true);
        QSignalSpy outcomes(&rig.engine, &ExchangeEngine::chainFinished);
        rig.engine.writeAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 1);
        QCOMPARE(outcomes.size(), 1);
        const auto o = outcomes.first().first().value<ExchangeOutcome>();
        QCOMPARE(o.chain, ExchangeOutcome::Chain::WriteAll);
        QCOMPARE(o.result, ExchangeOutcome::Result::Failed);
        QVERIFY(!rig.host.boxTexts().contains(LinkText::writeOk()));
        QVERIFY(!rig.host.boxTexts().contains(LinkText::writeFailed()));
        QVERIFY(!rig.host.boxTexts().contains(LinkText::factoryLoaded()));
        const QList<SimRequest> log = rig.simRequests();
        QCOMPARE(indexOfCommand(log, ExchangeEngine::kStoreCommand), -1);
        QCOMPARE(indexOfCommand(log, ExchangeEngine::kFactoryCommand), -1);
    }

    void threeValuesWritten_data()
    {
        QTest::addColumn<bool>("blocks");
        QTest::newRow("one by one") << false;
        QTest::newRow("blocks") << true;
    }
    // Read all first, then exactly the three differing registers, command 28
    // and the read-back with its check.
    void threeValuesWritten()
    {
        QFETCH(bool, blocks);
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        StepHost host(&rig.model);
        rig.engine.setHost(&host);
        rig.engine.setBlockReading(blocks);
        rig.engine.setBlockWriting(blocks);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        // Two neighbours inside one run and one register written on its own.
        QVector<int> changed;
        for (const Request &r : writePlan()) {
            if (changed.isEmpty() && r.size > 2)
                for (int a = r.start; a < r.last() && changed.isEmpty(); ++a)
                    if (editable(rig.model, a) && editable(rig.model, a + 1))
                        changed << a << a + 1;
        }
        for (const Request &r : writePlan())
            if (changed.size() == 2 && r.size == 1 && editable(rig.model, r.start))
                changed << r.start;
        QCOMPARE(changed.size(), 3);
        std::sort(changed.begin(), changed.end());
        QMap<int, qint16> wanted;
        for (int a : changed) {
            GlobalVar::s_parametr_item *item = rig.model.image(Catalogue::slotOfAddress(a));
            item->value = nudged(item);
            wanted[a] = item->value;
        }
        const int logged = rig.simRequests().size();
        host.boxes.clear();
        host.starts.clear();
        rig.engine.writeChanges();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QCOMPARE(host.boxTexts(), QStringList{LinkText::writeOk()});

        const QList<SimRequest> log = rig.simRequests().mid(logged);
        const QList<SimRequest> writes = settingsWrites(log);
        QCOMPARE(covered(writes), changed);
        QCOMPARE(writes.size(), blocks ? 2 : 3);
        const int store = indexOfCommand(log, ExchangeEngine::kStoreCommand);
        QVERIFY(store > 0);
        // Read before, read back after.
        int readsBefore = 0;
        int readsAfter = 0;
        for (int i = 0; i < log.size(); ++i)
            if (log[i].function == 3)
                (i < store ? readsBefore : readsAfter) += log[i].count;
        QCOMPARE(readsBefore, kCount);
        QCOMPARE(readsAfter, kCount);
        const QVector<quint16> table = holdingTable(rig);
        for (int a : changed)
            QCOMPARE(qint16(table[a - kFirst]), wanted[a]);
        // Progress: reading, then the three registers, then the read-back.
        QCOMPARE(host.starts.size(), 3);
        QCOMPARE(host.starts[1], qMakePair(LinkText::transmitting(), 3));
    }

    // A value changed on the controller since the last read is found by the
    // first read and brought back to the image's value; the check passes.
    void controllerChangeBroughtBack()
    {
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        rig.engine.setBlockReading(true);
        rig.engine.setBlockWriting(true);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        int address = 1145;
        while (!editable(rig.model, address))
            ++address;
        GlobalVar::s_parametr_item *item = rig.model.image(Catalogue::slotOfAddress(address));
        const qint16 mine = item->value;
        const qint16 theirs = nudged(item);
        QVERIFY(changeOnController(rig, address, quint16(theirs)));
        QCOMPARE(qint16(holdingTable(rig)[address - kFirst]), theirs);

        const int logged = rig.simRequests().size();
        rig.host.boxes.clear();
        rig.engine.writeChanges();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QCOMPARE(rig.host.boxTexts(), QStringList{LinkText::writeOk()});
        QCOMPARE(covered(settingsWrites(rig.simRequests(), logged)), QVector<int>{address});
        QCOMPARE(item->value, mine);
        QCOMPARE(qint16(holdingTable(rig)[address - kFirst]), mine);
    }

    // Nothing differs: it says so, and sends no write and no command 28.
    void nothingChanged()
    {
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        rig.engine.setBlockReading(true);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        const int logged = rig.simRequests().size();
        rig.host.boxes.clear();
        QSignalSpy outcomes(&rig.engine, &ExchangeEngine::chainFinished);
        rig.engine.writeChanges();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QCOMPARE(rig.host.boxTexts(), QStringList{LinkText::nothingChanged()});
        QCOMPARE(outcomes.size(), 1);
        const auto o = outcomes.first().first().value<ExchangeOutcome>();
        QCOMPARE(o.chain, ExchangeOutcome::Chain::WriteChanges);
        QCOMPARE(o.result, ExchangeOutcome::Result::Done);
        QCOMPARE(o.reason, ExchangeOutcome::Reason::NothingChanged);
        const QList<SimRequest> log = rig.simRequests().mid(logged);
        QVERIFY(!log.isEmpty());
        for (const SimRequest &r : log)
            QCOMPARE(r.function, 3);
        QVERIFY(rig.status_timer.isActive());   // polling again
    }

    // The image keeps what was to be written when the reading breaks off.
    void failedReadKeepsTheImage()
    {
        EngineRig rig({QStringLiteral("--stop-after"), QStringLiteral("100")}, 200, 1);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        distinctImage(rig.model);
        QVector<qint16> image;
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            image << rig.model.image(s)->value;
        rig.engine.writeChanges();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 1);
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            QVERIFY2(rig.model.image(s)->value == image[s], qPrintable(QString::number(s)));
        QCOMPARE(settingsWrites(rig.simRequests()).size(), 0);
    }

    // "Сервис" holds the switch after block reading, off at first and
    // remembered; "Записать изменения" follows "Записать" under "Работа".
    void menuEntries()
    {
        QFile::remove(QString::fromLatin1(PortConfig::kFileName));
        {
            MainWindow w;
            QAction *a = drive(w).action(QStringLiteral("block_writing"));
            QVERIFY(a);
            QCOMPARE(a->text(), QStringLiteral("Быстрая запись блоками"));
            QVERIFY(a->isCheckable());
            const QList<QAction *> service = drive(w).menu(QStringLiteral("service_menu"))->actions();
            QCOMPARE(service.indexOf(a), service.indexOf(drive(w).action(QStringLiteral("block_reading"))) + 1);
            QVERIFY(!a->isChecked());
            QVERIFY(!w.exchangeEngine().blockWriting());
            a->trigger();
            QVERIFY(w.exchangeEngine().blockWriting());
            QVERIFY(!w.exchangeEngine().blockReading());

            QAction *changes = drive(w).action(QStringLiteral("write_changes"));
            QVERIFY(changes);
            QCOMPARE(changes->text(), QStringLiteral("Записать изменения"));
            const QList<QAction *> work = drive(w).menu(QStringLiteral("work_menu"))->actions();
            QCOMPARE(work.indexOf(changes), work.indexOf(drive(w).action(QStringLiteral("write_all_settings"))) + 1);
            // Not connected: the gate answers, nothing else happens.
            MessageRecorder boxes;
            changes->trigger();
            QCOMPARE(boxes.boxes.size(), 1);
            QCOMPARE(boxes.boxes.first().text, LinkText::notConnected());
        }
        {
            MainWindow w;
            QVERIFY(drive(w).action(QStringLiteral("block_writing"))->isChecked());
            QVERIFY(w.exchangeEngine().blockWriting());
            drive(w).trigger(QStringLiteral("block_writing"));
        }
        MainWindow w;
        QVERIFY(!drive(w).action(QStringLiteral("block_writing"))->isChecked());
        QVERIFY(!w.exchangeEngine().blockWriting());
    }

    void cli()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString port = sim.linkPath();
        SettingsModel model(1234);
        distinctImage(model);
        QVERIFY(SettingsFile::save(path("set.vdat"), model).ok());
        const Run blocks = ::cli({"write", path("set.vdat"), "--write-blocks", "--blocks", "--force", "--port", port, "--password", "1234"});
        QVERIFY2(blocks.exitCode == 0, qPrintable(blocks.err));
        const Run same = ::cli({"write", path("set.vdat"), "--changes", "--force", "--port", port, "--password", "1234"});
        QVERIFY2(same.exitCode == 0, qPrintable(same.err));
        // The first write left every value in the controller.
        QVERIFY2(same.err.contains(QStringLiteral("nothing written")), qPrintable(same.err));
        const Run bad = ::cli({"write", path("set.vdat"), "--change", "--port", port, "--password", "1234"});
        QCOMPARE(bad.exitCode, 2);
    }
};

QTEST_MAIN(TestBlockWrite)
#include "tst_blockwrite.moc"
