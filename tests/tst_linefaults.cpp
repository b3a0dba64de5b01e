// A slow and disturbed line against vtan-sim: replies later than the time-out,
// replies with another register count than asked for, noise. Every case ends
// in the failure path or with the values a clean exchange gives.
#include "tests/clisupport.h"
#include "tests/enginerig.h"

#include <QtTest>

namespace {

// Values of every exchanged slot of the image.
QVector<qint16> exchangedValues(const SettingsModel &model)
{
    QVector<qint16> out;
    for (int s = 0; s < Catalogue::kSlotCount; ++s)
        if (Catalogue::slotTable().at(s).address >= Catalogue::kFirstAddress)
            out << model.image(s)->value;
    return out;
}

// The first three CSV columns of every line: the log's time stamps count
// from the simulator's start and differ between two runs.
QStringList firstColumns(const QString &csv)
{
    QStringList out;
    for (const QString &line : csv.split(QLatin1Char('\n')))
        out << line.section(QLatin1Char(','), 0, 2);
    return out;
}

int requestsOf(const EngineRig &rig, int function, int start)
{
    int n = 0;
    for (const SimRequest &r : rig.simRequests())
        n += r.function == function && r.start == start;
    return n;
}

// Reads the first list entry back wrongly once, as a disturbed reply would
// have stored it, and leaves everything else to the engine.
class DisturbingHost : public RigHost
{
public:
    using RigHost::RigHost;
    void progressStep(int value) override
    {
        if (disturbSlot >= 0 && progress_label == LinkText::receiving()) {
            model->image(disturbSlot)->value ^= 0x10;
            disturbSlot = -1;
        }
        RigHost::progressStep(value);
    }
    int disturbSlot = -1;
};

} // namespace

class TestLineFaults : public QObject
{
    Q_OBJECT
private slots:
    // Request k of a read all reads holding 1000 + k: the late reply lands in the middle.
    void lateReplyInReadAll_data()
    {
        QTest::addColumn<QStringList>("fault");
        QTest::newRow("one retry") << QStringList{"--late-reply", "11"};
        QTest::newRow("two retries") << QStringList{"--late-reply", "11:2300"};
        QTest::newRow("two late replies") << QStringList{"--late-reply", "300", "--late-reply", "305:1500"};
    }
    void lateReplyInReadAll()
    {
        QFETCH(QStringList, fault);
        EngineRig rig(fault);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QCOMPARE(rig.host.settings_label, LinkText::settingsRead());
        const QVector<qint16> first = exchangedValues(rig.model);
        QVERIFY2(requestsOf(rig, 3, 1011) + requestsOf(rig, 3, 1300) > 2, "the late reply was not retried");

        rig.engine.readAllSettings();   // the same controller, no fault left
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QCOMPARE(first, exchangedValues(rig.model));
    }

    // After write all (777 writes, then command 28) request 778 + k reads holding 1000 + k back.
    void lateReplyInWriteAllReadBackKeepsTheSettings()
    {
        EngineRig rig({"--late-reply", "790"});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        rig.model.image(Catalogue::slotOfAddress(1100))->value = rig.model.image(Catalogue::slotOfAddress(1100))->min;
        rig.engine.writeAllSettings();
        QVERIFY(rig.waitFor([&] { return rig.host.boxTexts().contains(LinkText::writeOk())
                                         || rig.host.boxTexts().contains(LinkText::writeFailed()); },
                            180000));
        QVERIFY(rig.waitIdle());
        QVERIFY2(rig.host.boxTexts().contains(LinkText::writeOk()), qPrintable(rig.host.boxTexts().join('|')));
        QVERIFY(!rig.host.boxTexts().contains(LinkText::writeFailed()));
        QCOMPARE(requestsOf(rig, 3, 1012), 2);   // late, then its retry
        for (const SimRequest &r : rig.simRequests())
            QVERIFY2(!(r.function == 6 && r.start == 1 && r.values.value(0) == 24), "factory settings sent");
    }

    void wrongRegisterCountFails_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("fewer") << 1;
        QTest::newRow("more") << 17;
        QTest::newRow("none") << 0;
    }
    void wrongRegisterCountFails()
    {
        QFETCH(int, count);
        EngineRig rig({"--reply-count", QStringLiteral("1:%1").arg(count)});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        // Values the controller does not hold, on the block and beyond it.
        QVector<int> touched;
        for (int a = 1100; a < 1100 + 17; ++a)
            if (Catalogue::slotOfAddress(a) >= 0)
                touched << Catalogue::slotOfAddress(a);
        for (int s : touched)
            rig.model.image(s)->value = 7777;
        rig.engine.Prepare_Settings_To_Receive(ExchangeEngine::BlockReadBack, 1100, 4);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 1);
        QCOMPARE(rig.host.table_refreshes, 0);
        for (int s : touched)
            QCOMPARE(rig.model.image(s)->value, qint16(7777));
        // The next read is the answer to itself again.
        rig.error_timer.stop();
        rig.engine.Prepare_Settings_To_Receive(ExchangeEngine::BlockReadBack, 1100, 4);
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 1);
        QCOMPARE(rig.model.image(touched.first())->value, Catalogue::slotTable().at(touched.first()).value);
    }

    // A reading that differs from what was written is read again before the
    // check decides; a value the controller really changed still fails it.
    void writeCheckReadsDifferencesAgain_data()
    {
        QTest::addColumn<bool>("disturb");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("written");
        QTest::newRow("disturbed reading") << true << QStringList() << true;
        QTest::newRow("controller changed it") << false << QStringList{"--alter-on-commit", "1101"} << false;
    }
    void writeCheckReadsDifferencesAgain()
    {
        QFETCH(bool, disturb);
        QFETCH(QStringList, simArgs);
        QFETCH(bool, written);
        EngineRig rig(simArgs);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        DisturbingHost host(&rig.model);
        rig.engine.setHost(&host);
        const int slot = Catalogue::slotOfAddress(1101);
        QVERIFY(slot >= 0);
        auto *item = rig.model.image(slot);
        item->value = item->value > item->min ? item->min : qint16(item->min + 1);
        if (disturb)
            host.disturbSlot = slot;
        rig.engine.writeList({1101, 1102, 1103});
        QVERIFY(rig.waitFor([&] { return !host.boxes.isEmpty(); }, 30000));
        QVERIFY(rig.waitIdle());
        QCOMPARE(host.boxTexts().contains(LinkText::writeOk()), written);
        QCOMPARE(host.boxTexts().contains(LinkText::writeFailed()), !written);
        QCOMPARE(requestsOf(rig, 3, 1101), 2);   // read back, then read again
        bool factory = false;
        for (const SimRequest &r : rig.simRequests())
            factory = factory || (r.function == 6 && r.start == 1 && r.values.value(0) == 24);
        QCOMPARE(factory, !written);
    }

    // vtan-cli chains on a slow or disturbed controller print what a clean
    // line gives, or fail; never a success with other values.
    void cliOnADisturbedLine_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<bool>("fails");
        const QStringList counters{"counters", "--password", "1234"};
        const QStringList events{"log", "events", "--password", "1234"};
        // Requests: 1 identification, 2 password, then the command's reads.
        QTest::newRow("counters, every reply late") << counters << QStringList{"--delay", "1100"} << false;
        QTest::newRow("counters, first read late") << counters << QStringList{"--late-reply", "3"} << false;
        QTest::newRow("event log, one read late") << events << QStringList{"--late-reply", "4"} << false;
        QTest::newRow("counters, one register of 17") << counters << QStringList{"--reply-count", "3:1"} << true;
        QTest::newRow("identification, 33 of 34") << QStringList{"info"} << QStringList{"--reply-count", "1:33"}
                                                  << true;
    }
    void cliOnADisturbedLine()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, fault);
        QFETCH(bool, fails);
        Run clean;
        {
            SimHarness sim;
            QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
            clean = cli(command + QStringList{"--port", sim.linkPath()});
            QCOMPARE(clean.exitCode, 0);
        }
        SimHarness sim(fault);
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli(command + QStringList{"--port", sim.linkPath()});
        if (fails) {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("no valid answer")), qPrintable(r.err));
        } else {
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(firstColumns(r.out), firstColumns(clean.out));
        }
    }

    // Noise between the frames: retries and quiet waits, and the values stay right.
    void noisyLineKeepsValues()
    {
        EngineRig rig({"--noise", "300"});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        QVector<qint16> clean;
        for (int round = 0; round < 3; ++round) {
            for (int s = 0; s < Catalogue::kSlotCount; ++s)
                rig.model.image(s)->value = -1;
            rig.error_timer.stop();
            const int failed = rig.failures;
            rig.engine.Prepare_Settings_To_Receive(ExchangeEngine::BlockReadBack, 1100, 60);
            QVERIFY(rig.waitIdle(60000));
            if (rig.failures != failed)
                continue;   // the failure path is a right outcome too
            QVector<qint16> got;
            for (int a = 1100; a < 1160; ++a)
                if (Catalogue::slotOfAddress(a) >= 0)
                    got << rig.model.image(Catalogue::slotOfAddress(a))->value;
            if (clean.isEmpty()) {
                for (int a = 1100; a < 1160; ++a)
                    if (Catalogue::slotOfAddress(a) >= 0)
                        clean << Catalogue::slotTable().at(Catalogue::slotOfAddress(a)).value;
            }
            QCOMPARE(got, clean);
        }
    }
};

QTEST_MAIN(TestLineFaults)
#include "tst_linefaults.moc"
