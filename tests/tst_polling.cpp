// Polling goes on after every kind of chain, one poll a second, however long
// the chain's last reply took: a slow controller (vtan-sim --delay) or a lossy
// line (--bad-crc-every, which makes the client repeat a request) must not
// leave the window showing stale values that look live. And a controller lost
// afterwards is still reported, because the polls find it gone.
#include "link/core/controllerlink.h"
#include "logs/core/counters.h"
#include "tests/enginerig.h"

#include <QtTest>

namespace {

enum class Chain { Command, Clock, Block, List, Counters };

} // namespace

Q_DECLARE_METATYPE(Chain)

class TestPolling : public QObject
{
    Q_OBJECT

private slots:
    void pollingGoesOnAfterAChain_data()
    {
        QTest::addColumn<Chain>("chain");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("loseController");   // then the simulator goes away
        const QStringList slow{QStringLiteral("--delay"), QStringLiteral("960")};
        const QStringList lossy{QStringLiteral("--delay"), QStringLiteral("600"), QStringLiteral("--bad-crc-every"),
                                QStringLiteral("2")};
        QTest::newRow("command, slow controller") << Chain::Command << slow << false;
        QTest::newRow("command, lossy line, then the controller is lost") << Chain::Command << lossy << true;
        QTest::newRow("clock, lossy line") << Chain::Clock << lossy << false;
        QTest::newRow("block write, lossy line") << Chain::Block << lossy << false;
        QTest::newRow("list write, lossy line") << Chain::List << lossy << false;
        QTest::newRow("counters, lossy line") << Chain::Counters << lossy << false;
    }
    void pollingGoesOnAfterAChain()
    {
        QFETCH(Chain, chain);
        QFETCH(QStringList, simArgs);
        QFETCH(bool, loseController);
        EngineRig rig(simArgs);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        ControllerLink link(rig.engine, rig.model, rig.data);
        CounterExchange counters(rig.engine);
        // Opened by the link, as the window does: it watches the port from then on.
        rig.client.disconnectDevice();
        PortConfig::s_port_settings port;
        port.port = rig.sim.linkPath();
        port.mb_address = 10;
        QCOMPARE(link.openPort(&rig.client, port), ControllerLink::OpenResult::Opened);
        int polls = 0;
        connect(&rig.status_timer, &QTimer::timeout, &link, &ControllerLink::startStatusPoll);
        connect(&link, &ControllerLink::statusPolled, [&polls] { ++polls; });
        // The error timer reports once and stops, as the window's handler does.
        connect(&rig.error_timer, &QTimer::timeout, [&rig] { rig.error_timer.stop(); });

        rig.engine.pollRestart();
        QVERIFY(rig.waitFor([&] { return polls >= 1 && !rig.engine.busy(); }, 20000));
        switch (chain) {
        case Chain::Command: rig.engine.MB_Send_Command(23); break;   // LED test
        case Chain::Clock: link.writeClock(); break;
        case Chain::Block: rig.engine.writeBlock(1597, 4); break;
        case Chain::List: rig.engine.writeList({1597, 1600}); break;
        case Chain::Counters: QVERIFY(counters.readCounters()); break;
        }
        QVERIFY(rig.engine.busy());
        QVERIFY(rig.waitFor([&] { return !rig.engine.busy(); }, 60000));
        QCOMPARE(rig.failures, 0);

        // Then a poll each second: the slowest poll here takes about 1.6 s
        // (one damaged reply repeated) and is followed by a quiet line as long
        // as the controller took, so two within 15 s.
        const int after = polls;
        QVERIFY2(rig.waitFor([&] { return polls >= after + 2; }, 15000),
                 qPrintable(QStringLiteral("%1 polls after the chain").arg(polls - after)));
        QCOMPARE(rig.failures, 0);

        if (!loseController)
            return;
        rig.sim.stop();
        QVERIFY2(rig.waitFor([&] { return rig.failures == 1; }, 15000), "the lost controller went unnoticed");
        QVERIFY(!rig.status_timer.isActive());
    }
};

QTEST_MAIN(TestPolling)
#include "tst_polling.moc"
