// Every exchange chain ends with exactly one typed outcome, against vtan-sim
// with its faults: done, refused and why, failed and why, write check failed.
#include "link/core/controllerlink.h"
#include "logs/core/counters.h"
#include "logs/core/logreader.h"
#include "tests/enginerig.h"

#include <QtTest>

namespace {

// Builds the string the table rows are compared with: chain, result and, only if there is one, the
// reason. A finished read gives "read all/done", an unanswered one "read all/failed/no reply". The
// expected texts therefore depend on what ExchangeOutcome::name() returns.
QString text(const ExchangeOutcome &o)
{
    QString t = QStringLiteral("%1/%2").arg(QLatin1String(ExchangeOutcome::name(o.chain)),
                                            QLatin1String(ExchangeOutcome::name(o.result)));
    if (o.reason != ExchangeOutcome::Reason::None)
        t += QLatin1Char('/') + QLatin1String(ExchangeOutcome::name(o.reason));
    return t;
}

} // namespace

// Each case starts its own EngineRig, collects every chainFinished signal as text and compares the
// whole sequence, so a missing, repeated or misplaced outcome fails as surely as a wrong one.
// Besides the table there is one separate case, for an operation that has to wait its turn.
class TestOutcomes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with chainOutcome() by name and runs that once per row. Column names and
    // types must match its QFETCH lines, and the operation texts must match its if chain.
    void chainOutcome_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("access");      // "granted", "no password", "not connected"
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("outcomes");    // in the order they come, "; " between
        const QStringList none;
        // With 0 not even the first request is answered; the event log row uses 10 to lose the
        // controller midway instead.
        const QStringList silent{"--stop-after", "0"};

        QTest::newRow("read all") << none << "granted" << "read all" << "read all/done";
        QTest::newRow("read all, answer of another size") << QStringList{"--reply-count", "1:3"} << "granted"
                                                          << "read all" << "read all/failed/wrong size";
        QTest::newRow("read all, exception") << QStringList{"--exception-at", "1001"} << "granted" << "read all"
                                             << "read all/failed/error reply";
        QTest::newRow("read all, no answer") << silent << "granted" << "read all" << "read all/failed/no reply";
        QTest::newRow("read all, not connected") << none << "not connected" << "read all"
                                                 << "read all/refused/not connected";
        QTest::newRow("write all, no password") << none << "no password" << "write all"
                                                << "write all/refused/access denied";
        QTest::newRow("block write") << none << "granted" << "block write" << "block write/done";
        // The altered address 1101 has to lie in the block written from 1100, or the check would
        // find no difference. This result carries no reason, so its text has two parts only.
        QTest::newRow("block write, controller keeps another value")
            << QStringList{"--alter-on-commit", "1101"} << "granted" << "block write"
            << "block write/write check failed";
        QTest::newRow("block write, no answer") << silent << "granted" << "block write"
                                                << "block write/failed/no reply";
        // The refusal comes first although it belongs to the second call: that call is turned away
        // while the first write is still running, and the first reports done later.
        QTest::newRow("block write while another runs") << none << "granted" << "block write twice"
                                                        << "block write/refused/busy; block write/done";
        QTest::newRow("list write") << none << "granted" << "list write" << "list write/done";
        // A single parameter write is reported under the block write chain, so that name is
        // expected here.
        QTest::newRow("single parameter, relay conflict") << none << "granted" << "relay conflict"
                                                          << "block write/refused/assignment conflict";
        QTest::newRow("command") << none << "granted" << "command" << "command/done";
        QTest::newRow("command, no answer") << silent << "granted" << "command" << "command/failed/no reply";
        QTest::newRow("command, no password") << none << "no password" << "command"
                                              << "command/refused/access denied";
        QTest::newRow("command, not connected") << none << "not connected" << "command"
                                                << "command/refused/not connected";
        // One call gives two chains here: the password check follows a successful identification.
        // It passes because 1234 is also the password entered in the test body; the next row gives
        // the simulator 4321 to make the two differ.
        QTest::newRow("connection") << QStringList{"--password", "1234"} << "granted" << "connect"
                                    << "identification/done; password check/done";
        QTest::newRow("connection, wrong password") << QStringList{"--password", "4321"} << "granted" << "connect"
                                                    << "identification/done; password check/refused/wrong password";
        // A refused identification ends the sequence, so no password check outcome may follow.
        QTest::newRow("connection, old firmware") << QStringList{"--firmware", "3002"} << "granted" << "connect"
                                                  << "identification/refused/old firmware";
        // Identification runs although the engine is marked as not connected, so silence shows as
        // failed, not as refused.
        QTest::newRow("connection, no answer") << silent << "not connected" << "connect"
                                               << "identification/failed/no reply";
        QTest::newRow("clock") << none << "granted" << "clock" << "clock/done; command/done";
        QTest::newRow("event log") << none << "granted" << "log" << "log read/done";
        QTest::newRow("event log, lost after ten entries") << QStringList{"--stop-after", "10"} << "granted"
                                                           << "log" << "log read/failed/no reply";
        QTest::newRow("counters") << none << "granted" << "counters" << "counters/done";
        QTest::newRow("counters, no password") << none << "no password" << "counters"
                                               << "counters/refused/access denied";
    }
    void chainOutcome()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, access);
        QFETCH(QString, operation);
        QFETCH(QString, outcomes);
        // A short time-out and one retry: a silent controller fails quickly.
        EngineRig rig(simArgs, 300, 1);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        // "no password" means connected without access, while "not connected" clears both flags. A
        // command in the latter state must still be refused as not connected, not as access
        // denied.
        rig.engine.setControllerConnected(access != QLatin1String("not connected"));
        rig.engine.setAccessGranted(access == QLatin1String("granted"));
        ControllerLink link(rig.engine, rig.model, rig.data);
        link.entered_password = 1234;
        LogReader logs(rig.engine, rig.data);
        CounterExchange counters(rig.engine);
        QStringList seen;
        // Connected before the operation starts, because a refusal may be signalled within the
        // call itself and would otherwise be missed.
        QObject::connect(&rig.engine, &ExchangeEngine::chainFinished,
                         [&seen](const ExchangeOutcome &o) { seen << text(o); });

        if (operation == QLatin1String("read all")) {
            rig.engine.readAllSettings();
        } else if (operation == QLatin1String("write all")) {
            rig.engine.writeAllSettings();
        } else if (operation == QLatin1String("block write")) {
            rig.engine.writeBlock(1100, 4);
        } else if (operation == QLatin1String("block write twice")) {
            rig.engine.writeBlock(1100, 4);
            rig.engine.writeBlock(1100, 4);
        } else if (operation == QLatin1String("list write")) {
            rig.engine.writeList({1514, 1516, 1525});
        } else if (operation == QLatin1String("relay conflict")) {
            // Makes the host turn the write down, which the engine must report as an assignment
            // conflict.
            rig.host.refuse_checks = true;
            rig.engine.writeCaseParam(1003, 1);
        } else if (operation == QLatin1String("command")) {
            rig.engine.MB_Send_Command(23);
        } else if (operation == QLatin1String("connect")) {
            link.startIdentification();
        } else if (operation == QLatin1String("clock")) {
            link.writeClock(QDateTime(QDate(2026, 5, 4), QTime(12, 30, 0)));
        } else if (operation == QLatin1String("log")) {
            logs.start(LogBook::Log::Event);
        } else if (operation == QLatin1String("counters")) {
            counters.readCounters();
        } else {
            // A misspelt operation in the table fails here instead of waiting for a chain that was
            // never started.
            QFAIL("unknown operation");
        }
        // A running error timer also ends the wait, so a failed chain need not leave the engine
        // idle first.
        QVERIFY(rig.waitFor([&] { return !rig.engine.exchanging() || rig.error_timer.isActive(); }, 120000));
        QCOMPARE(seen.join(QStringLiteral("; ")), outcomes);

        // The factory settings follow a failed write check before its outcome comes.
        const bool factory = outcomes.contains(QStringLiteral("write check failed"));
        bool sent24 = false;
        // value(0) yields a default for a request without values, so reads can be scanned along
        // with writes.
        for (const SimRequest &r : rig.simRequests())
            sent24 = sent24 || (r.start == 1 && r.values.value(0) == ExchangeEngine::kFactoryCommand);
        QCOMPARE(sent24, factory);
    }

    // A chain kept for later (a poll under way) reports once, when it has run.
    void keptOperationReportsWhenItRan()
    {
        // The delayed replies keep the poll under way while the command is requested.
        EngineRig rig({"--delay", "50"});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        ControllerLink link(rig.engine, rig.model, rig.data);
        QStringList seen;
        QObject::connect(&rig.engine, &ExchangeEngine::chainFinished,
                         [&seen](const ExchangeOutcome &o) { seen << text(o); });
        link.startStatusPoll();
        rig.engine.MB_Send_Command(23);
        // Being kept is not an outcome: the command must report neither busy nor done yet, unlike
        // the second block write in the table, which is refused at once.
        QVERIFY(seen.isEmpty());
        // Waiting for busy() to clear as well lets a surplus outcome show up: with three the size
        // never equals 2 again and the wait fails.
        QVERIFY(rig.waitFor([&] { return seen.size() == 2 && !rig.engine.busy(); }, 20000));
        QCOMPARE(seen, (QStringList{"status poll/done", "command/done"}));
    }
};

QTEST_MAIN(TestOutcomes)
#include "tst_outcomes.moc"
