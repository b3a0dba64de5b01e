// An operation a user starts while a status poll waits for its reply waits for
// that reply and goes out right after it, never beside it; while a chain the
// user started runs, or while one operation already waits, it is refused with
// the busy message, which stays on screen. Against vtan-sim: what went out is
// read back from the simulator's log.
#include "link/core/controllerlink.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/enginerig.h"
#include "tests/linksupport.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

namespace {

QString describe(const SimRequest &r)
{
    QStringList v;
    for (quint16 x : r.values)
        v << QString::number(x);
    return QStringLiteral("fc%1 %2+%3 [%4]").arg(r.function).arg(r.start).arg(r.count).arg(v.join(','));
}

QStringList described(const QList<SimRequest> &reqs)
{
    QStringList out;
    for (const auto &r : reqs)
        out << describe(r);
    return out;
}

// The engine rig with the link's real poll, as the window drives it: the poll
// timer polls, the error timer stands in for the error report (it only stops,
// so the link stays up and anything left over could still go out).
struct PollRig {
    explicit PollRig(const QStringList &simArgs, int timeoutMs = 1000, int retries = 3)
        : rig(simArgs, timeoutMs, retries)
    {
        QObject::connect(&rig.status_timer, &QTimer::timeout, &link, &ControllerLink::startStatusPoll);
        QObject::connect(&rig.status_timer, &QTimer::timeout, [this] { ++ticks; });
        QObject::connect(&rig.error_timer, &QTimer::timeout, [this] { rig.error_timer.stop(); });
        QObject::connect(&link, &ControllerLink::statusPolled, [this] {
            ++polls;
            pushed_at_poll << rig.engine.ring_write_index;
        });
    }
    // A poll on its way: sent, its reply not in yet.
    bool pollInFlight()
    {
        link.startStatusPoll();
        return rig.engine.requestInFlight() && rig.engine.mb_sts == ExchangeEngine::StatusPoll;
    }
    // Nothing under way, nothing waiting, polling on.
    bool waitPolling(int timeoutMs = 20000)
    {
        return rig.waitFor([this] { return !rig.engine.busy() && rig.status_timer.isActive(); }, timeoutMs);
    }

    EngineRig rig;
    ControllerLink link{rig.engine, rig.model, rig.data};
    int polls = 0;
    int ticks = 0;                  // poll timer timeouts
    QList<quint8> pushed_at_poll;   // requests pushed so far, at each poll reply
};

enum class Op { Command, Block };

// The control tab opens with the password dialog; its buttons work only then.
QPushButton *stopButton(MainWindow &w)
{
    w.ui->tabWidget->setTabEnabled(w.ui->tabWidget->indexOf(w.ui->driver_tab), true);
    return w.findChild<QPushButton *>(QStringLiteral("Genset_Stop_Button"));
}

constexpr int kStop = 2;   // "Останов ДГУ"

} // namespace

Q_DECLARE_METATYPE(Op)

class TestEngineQueue : public QObject
{
    Q_OBJECT
    WorkFolder workDir;   // no configuration file: the window's automatic connection finds no port

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    void operationDuringPollGoesOutAfterItsReply_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QStringList>("expected");   // after the poll
        const QStringList command{QStringLiteral("fc6 1+1 [2]")};
        QTest::newRow("stop command, prompt controller") << Op::Command << 0 << command;
        QTest::newRow("stop command, slow poll") << Op::Command << 400 << command;
        const QStringList block{QStringLiteral("fc16 1597+4 [%1]"), QStringLiteral("fc6 1+1 [28]"),
                                QStringLiteral("fc3 1597+4 []")};
        QTest::newRow("block write, slow poll") << Op::Block << 300 << block;
    }
    void operationDuringPollGoesOutAfterItsReply()
    {
        QFETCH(Op, op);
        QFETCH(int, delay);
        QFETCH(QStringList, expected);
        PollRig p({QStringLiteral("--delay"), QString::number(delay)});
        QVERIFY2(p.rig.ready(), qPrintable(p.rig.why()));
        QStringList words;
        for (int a = 1597; a <= 1600; ++a)
            words << QString::number(quint16(p.rig.model.itemByAddress(a) ? p.rig.model.itemByAddress(a)->value : 0));
        if (op == Op::Block)
            expected[0] = expected[0].arg(words.join(','));

        QVERIFY(p.pollInFlight());
        const quint8 pushed = p.rig.engine.ring_write_index;
        if (op == Op::Command)
            p.rig.engine.MB_Send_Command(kStop);
        else
            p.rig.engine.writeBlock(1597, 4);
        // Kept, not sent, not refused.
        QVERIFY(p.rig.engine.hasPending());
        QCOMPARE(p.rig.engine.ring_write_index, pushed);
        QCOMPARE(p.rig.engine.mb_sts, int(ExchangeEngine::StatusPoll));
        QVERIFY(p.rig.host.statuses.isEmpty());
        QVERIFY(p.rig.host.boxes.isEmpty());

        // Its turn comes at the poll's reply, ahead of the poll timer.
        QVERIFY(p.rig.waitFor([&] { return p.polls == 1; }, 20000));
        QVERIFY(p.rig.waitFor([&] { return p.rig.engine.ring_write_index != pushed; }, 5000));
        QCOMPARE(p.ticks, 0);
        QVERIFY(p.waitPolling());
        QCOMPARE(p.rig.failures, 0);

        // At the poll's reply nothing else had been pushed; the operation went
        // out right after it, before any further poll.
        QCOMPARE(p.pushed_at_poll.first(), pushed);
        const QStringList sent = described(p.rig.simRequests());
        QVERIFY2(sent.size() >= 1 + expected.size(), qPrintable(sent.join('\n')));
        QCOMPARE(sent.first(), QStringLiteral("fc4 1+17 []"));
        QCOMPARE(sent.mid(1, expected.size()), expected);
        QVERIFY(p.rig.host.statuses.isEmpty());
        if (op == Op::Block)
            QCOMPARE(p.rig.host.boxTexts(), QStringList{QStringLiteral("Настройки успешно записаны")});
    }

    void onlyOneOperationWaits()
    {
        PollRig p({QStringLiteral("--delay"), QStringLiteral("300")});
        QVERIFY2(p.rig.ready(), qPrintable(p.rig.why()));
        p.rig.model.snapshot.fill(-1);

        QVERIFY(p.pollInFlight());
        p.rig.engine.MB_Send_Command(kStop);
        QVERIFY(p.rig.engine.hasPending());
        QVERIFY(p.rig.host.statuses.isEmpty());
        // The place is taken: whatever comes now is refused.
        p.rig.engine.MB_Send_Command(1);
        p.rig.engine.writeNumParam(1600, 1);
        p.rig.engine.readAllSettings();
        QCOMPARE(p.rig.host.statuses, (QStringList{LinkText::busy(), LinkText::busy(), LinkText::busy()}));
        QCOMPARE(p.rig.host.progress_starts, 0);
        QCOMPARE(p.rig.model.snapshot[0], qint16(-1));

        QVERIFY(p.waitPolling());
        QCOMPARE(described(p.rig.simRequests()).mid(0, 2),
                 (QStringList{QStringLiteral("fc4 1+17 []"), QStringLiteral("fc6 1+1 [2]")}));
        for (const SimRequest &r : p.rig.simRequests())
            QVERIFY2(r.function == 4 || describe(r) == QStringLiteral("fc6 1+1 [2]"), qPrintable(describe(r)));

        // A command the user sent is short too: the next one waits for it.
        p.rig.host.statuses.clear();
        const int before = p.rig.simRequests().size();
        p.rig.engine.MB_Send_Command(3);
        QCOMPARE(p.rig.engine.mb_sts, int(ExchangeEngine::Command));
        p.rig.engine.MB_Send_Command(4);
        QVERIFY(p.rig.engine.hasPending());
        QVERIFY(p.waitPolling());
        QVERIFY(p.rig.host.statuses.isEmpty());
        QStringList writes;
        for (const SimRequest &r : p.rig.simRequests().mid(before))
            if (r.function != 4)
                writes << describe(r);
        QCOMPARE(writes, (QStringList{QStringLiteral("fc6 1+1 [3]"), QStringLiteral("fc6 1+1 [4]")}));
    }

    void operationDuringUserChainIsRefused_data()
    {
        QTest::addColumn<Op>("second");
        QTest::newRow("command during a block write") << Op::Command;
        QTest::newRow("block write during a block write") << Op::Block;
    }
    void operationDuringUserChainIsRefused()
    {
        QFETCH(Op, second);
        PollRig p({QStringLiteral("--delay"), QStringLiteral("200")});
        QVERIFY2(p.rig.ready(), qPrintable(p.rig.why()));
        p.rig.engine.writeBlock(1597, 4);
        QCOMPARE(p.rig.host.status_clears, 1);   // every request clears the status bar
        // Between the block and its store command, and again during the read-back.
        for (int state : {int(ExchangeEngine::Command), int(ExchangeEngine::BlockReadBack)}) {
            QVERIFY(p.rig.waitFor([&] { return p.rig.engine.mb_sts == state; }, 10000));
            if (second == Op::Command)
                p.rig.engine.MB_Send_Command(kStop);
            else
                p.rig.engine.writeBlock(1001, 6);
            QVERIFY(!p.rig.engine.hasPending());
        }
        QCOMPARE(p.rig.host.statuses, (QStringList{LinkText::busy(), LinkText::busy()}));
        QVERIFY(p.waitPolling());
        // ... but not the refusal: the store command and the read-back left it standing.
        QCOMPARE(p.rig.host.status_clears, 1);
        QCOMPARE(described(p.rig.simRequests()).mid(1),
                 (QStringList{QStringLiteral("fc6 1+1 [28]"), QStringLiteral("fc3 1597+4 []")}));
    }

    void pendingOperationIsDropped_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("the poll fails") << "fail";
        QTest::newRow("access lost") << "access";
        QTest::newRow("disconnected") << "disconnect";
        QTest::newRow("firmware update begun as the poll ended") << "update";
    }
    void pendingOperationIsDropped()
    {
        QFETCH(QString, why);
        // The poll reads input 1..17: an exception at 5 fails it, and only it.
        QStringList args{QStringLiteral("--delay"), QStringLiteral("200")};
        if (why == QLatin1String("fail"))
            args << QStringLiteral("--exception-at") << QStringLiteral("5");
        PollRig p(args, 300, 0);
        QVERIFY2(p.rig.ready(), qPrintable(p.rig.why()));

        QVERIFY(p.pollInFlight());
        p.rig.engine.MB_Send_Command(kStop);
        QVERIFY(p.rig.engine.hasPending());
        if (why == QLatin1String("access"))
            p.rig.engine.setAccessGranted(false);
        else if (why == QLatin1String("disconnect"))
            p.rig.engine.setControllerConnected(false);
        else if (why == QLatin1String("update"))
            QObject::connect(&p.link, &ControllerLink::statusPolled, [&p] { p.rig.engine.setUpdateInProgress(true); });

        if (why == QLatin1String("fail")) {
            QVERIFY(p.rig.waitFor([&] { return p.rig.failures == 1; }, 10000));
            QVERIFY(!p.rig.engine.hasPending());
        }
        // Nothing waits any more; polling goes on while the link is up and no
        // update holds it, and only then.
        QVERIFY(p.rig.waitFor([&] { return !p.rig.engine.busy(); }, 10000));
        QCOMPARE(p.rig.status_timer.isActive(), why == QLatin1String("access"));
        // And nothing goes out later either: the dropped command would have gone
        // out 100 ms (kCommandDelay) after the poll.
        QTest::qWait(400);
        QVERIFY(!p.rig.engine.hasPending());
        QCOMPARE(p.rig.engine.command_word(), qint16(0));
        const QStringList sent = described(p.rig.simRequests());
        QVERIFY2(!sent.isEmpty(), "the poll went out");
        for (const QString &s : sent)
            QVERIFY2(s.startsWith(QLatin1String("fc4 1+17")), qPrintable(sent.join('\n')));
        QVERIFY(p.rig.host.boxes.isEmpty());
    }

    // ---- the window ----

    void stopButtonDuringPollIsSentAfterIt()
    {
        SimHarness sim({QStringLiteral("--delay"), QStringLiteral("400"), QStringLiteral("--log"),
                        workDir.filePath(QStringLiteral("stop.log"))});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        boxes.boxes.clear();
        const QString log = workDir.filePath(QStringLiteral("stop.log"));

        w.VTAN_Read_Status();
        QVERIFY(w.engine.requestInFlight());
        QCOMPARE(w.mb_sts, int(ExchangeEngine::StatusPoll));
        QPushButton *stop = stopButton(w);
        QVERIFY(stop && stop->isEnabled());
        stop->click();
        QVERIFY(w.engine.hasPending());
        QVERIFY(w.ui->statusBar->currentMessage().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "write holding").isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine.busy() && w.status_timer->isActive(), 10000);
        QStringList lines;
        for (const QString &l : LinkTest::simLog(log))
            if (l.startsWith(QLatin1String("read")) || l.startsWith(QLatin1String("write")))
                lines << l;
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join('\n')));
        QVERIFY2(lines[0].startsWith(QLatin1String("read input 1 x17")), qPrintable(lines.join('\n')));
        QVERIFY2(lines[1].startsWith(QLatin1String("write holding 1: 2 ")), qPrintable(lines.join('\n')));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void operationDuringReadAllIsRefusedAndStaysVisible()
    {
        SimHarness sim({QStringLiteral("--log"), workDir.filePath(QStringLiteral("readall.log"))});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        boxes.boxes.clear();

        w.ui->read_all_settings->trigger();
        QVERIFY(w.progress_dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.engine.progress_step > 10, 20000);
        QPushButton *stop = stopButton(w);
        QVERIFY(stop && stop->isEnabled());
        stop->click();
        QVERIFY(!w.engine.hasPending());
        QCOMPARE(w.ui->statusBar->currentMessage(), LinkText::busy());
        // The chain goes on sending; the refusal stays readable meanwhile.
        const int step = w.engine.progress_step;
        QTRY_VERIFY_WITH_TIMEOUT(w.engine.progress_step > step + 20, 20000);
        QCOMPARE(w.ui->statusBar->currentMessage(), LinkText::busy());

        QTRY_COMPARE_WITH_TIMEOUT(w.settings_status_label->text(),
                                  QStringLiteral("Настройки были прочитаны из контроллера"), 60000);
        QVERIFY(LinkTest::simLogMatching(workDir.filePath(QStringLiteral("readall.log")), "write").isEmpty());
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestEngineQueue)
#include "tst_enginequeue.moc"
