// The traffic recorder behind "Монитор обмена" and vtan-cli --trace, against
// vtan-sim and its faults: what is recorded, in which order, with which
// outcome, the statistics, the ring's bound, the masked password, the
// window's list, filter and files.
#include "tests/clisupport.h"
#include "tests/windowdriver.h"
#include "tests/enginerig.h"
#include "link/core/trafficrecorder.h"
#include "link/trafficmonitor.h"
#include "app/mainwindow.h"
#include "link/mainwindow_link.h"
#include "app/mainwindow_form.h"
#include "files/filedialog.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

namespace {

using O = TrafficEvent::Outcome;

// Copies the ring into a plain list, oldest first. The ring's indexes move on as old events drop
// out, so the walk goes from firstIndex() to lastIndex() and not from 0; an empty ring has no
// valid index and is left out.
QList<TrafficEvent> eventsOf(const TrafficRecorder &r)
{
    QList<TrafficEvent> out;
    const auto &ring = r.events();
    if (!ring.isEmpty())
        for (int i = ring.firstIndex(); i <= ring.lastIndex(); ++i)
            out << ring.at(i);
    return out;
}

// Builds a read of the single holding register 1001 for tests that feed the recorder without a
// line. Pass -1 as ms where no answer came. An Ok carries one value and an Exception code 2; other
// outcomes carry neither.
TrafficEvent reply(O outcome, int ms, bool retried = false)
{
    TrafficEvent e;
    e.function = 3;
    e.start = 1001;
    e.count = 1;
    e.outcome = outcome;
    e.reply_ms = ms;
    e.retried = retried;
    if (outcome == O::Ok)
        e.values = {7};
    if (outcome == O::Exception)
        e.exception = 2;
    return e;
}

// Empty parts are dropped, so the newline at the end of a file does not count as a line.
QStringList lines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The shape of one trace line. Group 1 is the start register and group 2 the count. The brackets
// may be empty when no value came, the parameters in braces may be absent, and "-" stands for no
// reply time.
const QRegularExpression kLine(QStringLiteral(
    R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [<>] \d\d [a-z-]+ (\d+) (\d+) \[[^\]]*\]( \{.*\})? (\d+ms|-) \S.*$)"));

} // namespace

// Test data columns of this type need it registered as a metatype. The macro specializes a Qt
// template, so it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(O)

class TestTraffic : public QObject
{
    Q_OBJECT
    WorkFolder workDir;   // the window's configuration stays out of the real folder

private slots:
    // The folder is entered before the first test creates a window and left after the last one.
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    void readAllRecordsEveryRequestInOrder()
    {
        EngineRig rig({QStringLiteral("--password"), QStringLiteral("4321")});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        TrafficRecorder rec;
        rig.engine.setObserver(&rec);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);

        const QList<TrafficEvent> events = eventsOf(rec);
        const QList<SimRequest> wire = rig.simRequests();
        // Holding registers 1001 to 1777 are read one at a time, which makes 777 requests, and
        // event i belongs to register 1001 + i.
        QCOMPARE(events.size(), 777);
        QCOMPARE(wire.size(), events.size());
        for (int i = 0; i < events.size(); ++i) {
            const TrafficEvent &e = events[i];
            QCOMPARE(int(e.function), 3);
            QCOMPARE(int(e.start), 1001 + i);
            // The simulator's own list of requests is the independent witness: the recorder must
            // agree with what really went over the line.
            QCOMPARE(int(e.start), wire[i].start);
            QCOMPARE(int(e.count), 1);
            QCOMPARE(e.outcome, O::Ok);
            QVERIFY(e.reply_ms >= 0);
            if (e.start == 1596) {   // the password: never kept, shown masked
                // The simulator did send 4321, so the mask below hides a real value and not a
                // missing one.
                QCOMPARE(wire[i].reply, QVector<quint16>{4321});
                QCOMPARE(TrafficFormat::valuesText(e), QStringLiteral("***"));
                QCOMPARE(TrafficFormat::paramsText(e), QStringLiteral("6241=***"));
                QVERIFY(!TrafficFormat::line(e).contains(QStringLiteral("4321")));
            } else {
                QCOMPARE(e.values, wire[i].reply);
            }
        }
        // A catalogue parameter named by its number beside the raw value.
        QVERIFY(TrafficFormat::paramsText(events[1007 - 1001]).startsWith(QStringLiteral("1011=")));
        // "1011=" is five characters long, so a longer text means that a value follows it.
        QVERIFY(TrafficFormat::paramsText(events[1007 - 1001]).size() > 5);

        const LinkStats &s = rec.sinceConnect();
        QCOMPARE(s.requests, quint64(777));
        QCOMPARE(s.replies, quint64(777));
        // The counters are unsigned, so a sum of 0 means that each of them is 0.
        QCOMPARE(s.timeouts + s.exceptions + s.retries + s.errors, quint64(0));
        QVERIFY(s.reply_max_ms >= s.meanReplyMs());
    }

    void exceptionReplyShowsCodeAndName()
    {
        EngineRig rig({QStringLiteral("--exception-at"), QStringLiteral("1500")});
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        TrafficRecorder rec;
        rig.engine.setObserver(&rec);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        // The refusal ends the read. Registers 1001 to 1500 give 500 events, of which 499 are good
        // replies and the last is the exception.
        QCOMPARE(rig.failures, 1);

        const QList<TrafficEvent> events = eventsOf(rec);
        QCOMPARE(events.size(), 500);
        const TrafficEvent &last = events.last();
        QCOMPARE(int(last.start), 1500);
        QCOMPARE(last.outcome, O::Exception);
        QCOMPARE(int(last.exception), 2);
        QVERIFY2(TrafficFormat::line(last).endsWith(QStringLiteral("exception 2 illegal data address")),
                 qPrintable(TrafficFormat::line(last)));
        QCOMPARE(TrafficFormat::outcomeTextRu(last), QStringLiteral("Исключение 2: неверный адрес"));
        QCOMPARE(rec.sinceClear().exceptions, quint64(1));
        QCOMPARE(rec.sinceClear().replies, quint64(499));   // the exception counts as an exception only
        QVERIFY(last.reply_ms >= 0);   // an answer, with its time
    }

    // Each attempt Qt makes is one event: the failed ones say Qt retries, the
    // last one carries its retry number and the request's outcome.
    void failedAttemptsShowQtRetries_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("retries");
        QTest::addColumn<O>("outcome");
        QTest::newRow("stopped simulator") << QStringList{"--stop-after", "0"} << 3 << O::Timeout;
        QTest::newRow("stopped, one retry") << QStringList{"--stop-after", "0"} << 1 << O::Timeout;
        QTest::newRow("every reply with a bad CRC") << QStringList{"--bad-crc-every", "1"} << 2 << O::Crc;
    }
    void failedAttemptsShowQtRetries()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(int, retries);
        QFETCH(O, outcome);
        // The time-out is 300 ms. Identification is one request for 34 input registers from 1, so
        // the events below are attempts of that single request.
        EngineRig rig(simArgs, 300, retries);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        TrafficRecorder rec;
        rig.engine.setObserver(&rec);
        QVERIFY(!rig.identify());
        QCOMPARE(rig.failures, 1);

        const QList<TrafficEvent> events = eventsOf(rec);
        // The first attempt comes on top of the retries: with 3 retries there are 4 events,
        // numbered 0 to 3, and the first three are marked as retried.
        QCOMPARE(events.size(), retries + 1);
        for (int i = 0; i <= retries; ++i) {
            const TrafficEvent &e = events[i];
            QCOMPARE(int(e.function), 4);
            QCOMPARE(int(e.start), 1);
            QCOMPARE(int(e.count), 34);
            QCOMPARE(e.outcome, outcome);
            QCOMPARE(int(e.retry), i);
            QCOMPARE(e.retried, i < retries);
            QCOMPARE(e.reply_ms, -1);   // ended by its time-out: no reply time
            // An attempt starts after the time-out of the one before it. 250 leaves some slack
            // below the 300 ms.
            if (i > 0)
                QVERIFY(e.time >= events[i - 1].time + 250);
        }
        QVERIFY(TrafficFormat::line(events.first()).endsWith(QStringLiteral(", Qt retries")));
        QVERIFY(TrafficFormat::line(events.last()).endsWith(QStringLiteral(", retry %1").arg(retries)));
        const LinkStats &s = rec.sinceConnect();
        // Requests are counted once however many attempts they take: 3 retries on a silent line
        // give 1 request, 3 retries and 4 time-outs.
        QCOMPARE(s.requests, quint64(1));
        QCOMPARE(s.retries, quint64(retries));
        QCOMPARE(s.replies, quint64(0));
        // Every attempt under its own outcome, the retried ones too.
        QCOMPARE(s.timeouts, quint64(outcome == O::Timeout ? retries + 1 : 0));
        // A bad CRC goes under errors, not under time-outs, although that attempt also lasts until
        // its time-out.
        QCOMPARE(s.errors, quint64(outcome == O::Timeout ? 0 : retries + 1));
        QCOMPARE(s.timed, quint64(0));
    }

    // Against a line with faults: every row of the list counts once in the
    // statistics, under its own outcome, and only an answer has a reply time.
    void everyRowCountsOnceUnderItsOutcome_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<O>("fault");
        // A delay of 400 is longer than the rig's time-out of 300, so the answer comes when its
        // attempt has already been given up.
        QTest::newRow("late replies") << QStringList{"--late-reply", "5:400", "--late-reply", "9:400", "--late-reply", "30:400"}
                                      << O::Timeout;
        QTest::newRow("CRC errors") << QStringList{"--bad-crc-every", "60"} << O::Crc;
        QTest::newRow("an exception") << QStringList{"--exception-at", "1040"} << O::Exception;
    }
    void everyRowCountsOnceUnderItsOutcome()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(O, fault);
        EngineRig rig(simArgs, 300, 3);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        TrafficRecorder rec;
        rig.engine.setObserver(&rec);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());

        const QList<TrafficEvent> rows = eventsOf(rec);
        // The rows are tallied here apart from the recorder's own counting, so that the two can be
        // compared.
        QMap<O, quint64> shown;
        quint64 retried = 0, timed = 0;
        for (const TrafficEvent &e : rows) {
            ++shown[e.outcome];
            retried += e.retried ? 1 : 0;
            const bool answered = e.outcome == O::Ok || e.outcome == O::Exception;
            // The check works both ways: an answered row must have a reply time, and a row without
            // an answer must not.
            QVERIFY2(answered == (e.reply_ms >= 0), qPrintable(TrafficFormat::line(e)));
            timed += answered ? 1 : 0;
        }
        // Without this the sums below could agree on a line where the fault never happened.
        QVERIFY2(shown.value(fault) > 0, "the fault did not show");
        const LinkStats &s = rec.sinceClear();
        QCOMPARE(s.replies, shown.value(O::Ok));
        QCOMPARE(s.timeouts, shown.value(O::Timeout));
        QCOMPARE(s.exceptions, shown.value(O::Exception));
        QCOMPARE(s.strays, shown.value(O::Stray));   // a late answer arrives as a dropped frame
        // Errors is the rest: what is neither Ok, time-out, exception nor stray, such as a bad
        // CRC.
        QCOMPARE(s.errors, quint64(rows.size()) - shown.value(O::Ok) - shown.value(O::Timeout)
                               - shown.value(O::Exception) - shown.value(O::Stray));
        QCOMPARE(s.retries, retried);
        // A row is the last attempt of a request, an attempt that is sent again, or a stray frame.
        // The exception case, for example, has 40 rows from 1001 to 1040 and 40 requests, with no
        // retries or strays.
        QCOMPARE(s.requests + s.retries + s.strays, quint64(rows.size()));
        QCOMPARE(s.timed, timed);

        // The window's figures are the same.
        TrafficMonitor monitor(&rec);
        // Brings the window up to date now, so the labels are not read before it has caught up.
        monitor.refresh();
        // Reads one figure of the "since clear" statistics by its label's number. Text that is not
        // a number, such as "-", would come out as 0, so use it for counts.
        auto cell = [&monitor](int c) {
            return monitor.findChild<QLabel *>(QStringLiteral("stats_clear_%1").arg(c))->text().toULongLong();
        };
        QCOMPARE(quint64(monitor.model()->rowCount()), quint64(rows.size()));
        // These are replies, time-outs, exceptions, errors and strays. Cell 4, the retries, is
        // left out of the sum because a retried row is already counted under its outcome.
        QCOMPARE(cell(1) + cell(2) + cell(3) + cell(5) + cell(8), quint64(rows.size()));
        QCOMPARE(cell(8), s.strays);
        QCOMPARE(cell(2), shown.value(O::Timeout));
        QCOMPARE(cell(5), s.errors);
    }

    void ringKeepsItsBound()
    {
        TrafficRecorder rec;
        QCOMPARE(rec.capacity(), 100000);
        // 25 events more than fit: times 0 to 24 drop out, which leaves 25 as the oldest and
        // 100024 as the newest.
        const int total = 100000 + 25;
        for (int i = 0; i < total; ++i) {
            TrafficEvent e = reply(O::Ok, 1);
            e.time = i;
            rec.record(e);
        }
        const auto &ring = rec.events();
        QCOMPARE(ring.size(), 100000);
        QCOMPARE(ring.first().time, qint64(25));
        QCOMPARE(ring.last().time, qint64(total - 1));
        QCOMPARE(rec.sinceConnect().requests, quint64(total));   // counted, even when no longer kept
    }

    void statisticsSinceConnectingAndSinceClear()
    {
        TrafficRecorder rec;
        rec.record(reply(O::Ok, 10));
        // This attempt and the answer after it are one request, so the five events make 4
        // requests.
        rec.record(reply(O::Timeout, -1, true));     // Qt retries ...
        rec.record(reply(O::Ok, 30));                // ... and gets the answer
        rec.record(reply(O::Timeout, -1));
        rec.record(reply(O::Exception, 20));
        for (const LinkStats *s : {&rec.sinceConnect(), &rec.sinceClear()}) {
            QCOMPARE(s->requests, quint64(4));
            QCOMPARE(s->replies, quint64(2));
            QCOMPARE(s->timeouts, quint64(2));
            QCOMPARE(s->exceptions, quint64(1));
            QCOMPARE(s->retries, quint64(1));
            // The mean is (10 + 30 + 20) / 3 = 20. The exception is an answer and its time counts;
            // the time-outs have none and must not pull the mean down with their -1.
            QCOMPARE(s->meanReplyMs(), 20.0);
            QCOMPARE(s->reply_max_ms, 30);
        }

        // Clearing empties the list and one set of figures; the set since connecting goes on
        // counting.
        rec.clear();
        QVERIFY(rec.events().isEmpty());
        QCOMPARE(rec.sinceClear().requests, quint64(0));
        QCOMPARE(rec.sinceConnect().requests, quint64(4));

        rec.setPaused(true);   // counted, not kept
        rec.record(reply(O::Ok, 50));
        QVERIFY(rec.events().isEmpty());
        QCOMPARE(rec.sinceClear().meanReplyMs(), 50.0);
        QCOMPARE(rec.sinceConnect().reply_max_ms, 50);

        // A new connection resets the other set alone, so the request recorded during the pause is
        // still counted since the clear.
        rec.connectionStarted();
        QCOMPARE(rec.sinceConnect().requests, quint64(0));
        QCOMPARE(rec.sinceClear().requests, quint64(1));
    }

    void passwordIsTheOnlyMaskedValue_data()
    {
        QTest::addColumn<int>("function");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");     // asked for
        QTest::addColumn<int>("replied");   // values that came
        QTest::addColumn<QString>("values");
        // The values belong to registers 1595, 1596 and 1597, so the mask falls on the middle one.
        QTest::newRow("write over the password") << 16 << 1595 << 3 << 3 << "17 *** 19";
        QTest::newRow("read over the password") << 3 << 1594 << 3 << 3 << "17 18 ***";
        // Function 4 reads input registers, a separate table where 1596 is not the password, so
        // its value stays readable.
        QTest::newRow("input register 1596") << 4 << 1595 << 3 << 3 << "17 7319 19";
        QTest::newRow("next to it") << 3 << 1597 << 3 << 3 << "17 18 19";
        // Wrong-size answers: the password is masked wherever it comes.
        QTest::newRow("1595 answered with two") << 3 << 1595 << 1 << 2 << "17 ***";
        // Two registers were asked for, but the third value that came falls on 1596. The mask has
        // to follow the values received, not the count requested.
        QTest::newRow("1594 answered with three") << 3 << 1594 << 2 << 3 << "17 18 ***";
        QTest::newRow("1596 of three answered with one") << 3 << 1596 << 3 << 1 << "***";
        // The read starts one past the password. Its offset would be -1, so nothing may be masked.
        QTest::newRow("1597 answered with three") << 3 << 1597 << 1 << 3 << "17 18 19";
    }
    void passwordIsTheOnlyMaskedValue()
    {
        QFETCH(int, function);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(int, replied);
        QFETCH(QString, values);
        TrafficRecorder rec;
        TrafficEvent e = reply(replied == count ? O::Ok : O::WrongSize, 5);
        e.function = quint8(function);
        e.start = quint16(start);
        e.count = quint16(count);
        // Replaces the value set by reply(). The values 17, 18, 19 differ, so a mask on the wrong
        // place shows in the text.
        e.values = QVector<quint16>({17, 18, 19}).mid(0, replied);
        // The offset of register 1596 within the values. With start 1594 it is 2, and three values
        // must have come for it to exist.
        if (1596 - start >= 0 && 1596 - start < replied)
            e.values[1596 - start] = 7319;   // the password's value
        // The event passes through the recorder before it is formatted, so the test covers masking
        // along the whole path and not in the text alone.
        rec.record(e);
        const QString line = TrafficFormat::line(rec.events().last());
        QCOMPARE(TrafficFormat::valuesText(rec.events().last()), values);
        if (values.contains(QLatin1String("***"))) {
            QVERIFY2(!line.contains(QLatin1String("7319")), qPrintable(line));
            QVERIFY2(line.contains(QLatin1String("6241=***")), qPrintable(line));
        }
    }

    void cliTraceHasOneLinePerRequest_data()
    {
        QTest::addColumn<bool>("toStderr");
        QTest::newRow("file") << false;
        QTest::newRow("standard error") << true;
    }
    void cliTraceHasOneLinePerRequest()
    {
        QFETCH(bool, toStderr);
        QTemporaryDir dir;
        const QString simLog = dir.filePath(QStringLiteral("sim.log"));
        SimHarness sim({"--password", "4321", "--log", simLog});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString trace = dir.filePath(QStringLiteral("trace.txt"));
        // The argument "-" sends the trace to standard error; otherwise it names a file.
        const Run r = cli({"read", "--port", sim.linkPath(), "--password", "4321", "--out",
                           dir.filePath(QStringLiteral("out.vdat")), "--trace", toStderr ? "-" : trace});
        QCOMPARE(r.exitCode, 0);

        QStringList traced;
        if (toStderr) {
            // Standard error may carry other messages too, so just the lines of the trace's shape
            // are taken. Lines from a file are not filtered, and a malformed one fails the match
            // further down.
            for (const QString &l : lines(r.err))
                if (kLine.match(l).hasMatch())
                    traced << l;
        } else {
            QFile f(trace);
            QVERIFY(f.open(QIODevice::ReadOnly));
            traced = lines(QString::fromUtf8(f.readAll()));
        }
        // The simulator's own log: one request per RX line.
        QFile f(simLog);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<int> wireStarts;
        for (const QByteArray &l : f.readAll().split('\n')) {
            const QList<QByteArray> p = l.trimmed().split(' ');
            // Fields 5 and 6 are the high and low byte of the start register in hex: 06 and 3C
            // give 1596. The size check keeps the fields in reach.
            if (p.size() > 7 && p[2] == "RX")
                wireStarts << ((p[5].toInt(nullptr, 16) << 8) | p[6].toInt(nullptr, 16));
        }
        QCOMPARE(traced.size(), 779);   // identification, password, 777 settings
        QCOMPARE(traced.size(), wireStarts.size());
        int masked = 0;
        for (int i = 0; i < traced.size(); ++i) {
            const QRegularExpressionMatch m = kLine.match(traced[i]);
            QVERIFY2(m.hasMatch(), qPrintable(traced[i]));
            // Comparing the starts one by one proves the order as well as the number of lines.
            QCOMPARE(m.captured(1).toInt(), wireStarts[i]);
            if (wireStarts[i] == 1596) {
                QVERIFY2(traced[i].contains(QStringLiteral("[***] {6241=***}")), qPrintable(traced[i]));
                QVERIFY(!traced[i].contains(QStringLiteral("4321")));
                ++masked;
            }
        }
        QCOMPARE(masked, 2);   // the connection's password check and the read all
    }

    void cliTraceUsage()
    {
        // The option comes last, without its value. This must be refused as a usage error, with
        // exit code 2 and the option named in the message.
        const Run r = cli({"info", "--port", "x", "--trace"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains(QStringLiteral("--trace")));
    }

    void monitorWindowDuringReadAllAndAfterAFault()
    {
        SimHarness sim({QStringLiteral("--exception-at"), QStringLiteral("1700")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        // Declared before the window, so it is still there while the window is being destroyed.
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        // Drops what attaching may have recorded, so the rows and figures below come from the read
        // alone.
        w.link().traffic().clear();

        QVERIFY(drive(w).menu(QStringLiteral("service_menu"))->actions().contains(drive(w).action(QStringLiteral("traffic_monitor"))));
        QCOMPARE(drive(w).action(QStringLiteral("traffic_monitor"))->text(), QStringLiteral("Монитор обмена"));
        drive(w).trigger(QStringLiteral("traffic_monitor"));
        auto *monitor = w.findChild<TrafficMonitor *>();
        QVERIFY(monitor);
        QVERIFY(monitor->isVisible());
        // A modal window would block the main one, and the read has to be started there while the
        // monitor stays open.
        QVERIFY(!monitor->isModal());
        TrafficTableModel *model = monitor->model();

        drive(w).trigger(QStringLiteral("read_all_settings"));
        // The check needs the running event loop, which the TRY macro keeps turning. 300 rows are
        // well before the refusal at 1700, so the list is seen growing.
        QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() > 300, 60000);   // it follows while the read runs
        // Pictures are saved only when this variable names a folder; the checks do not depend on
        // them.
        const QString shots = qEnvironmentVariable("VTAN_SHOT_DIR");
        if (!shots.isEmpty())
            monitor->grab().save(shots + QStringLiteral("/monitor_reading.png"));
        // The exception ends the read, so waiting for its count is waiting for the end.
        QTRY_COMPARE_WITH_TIMEOUT(w.link().traffic().sinceClear().exceptions, quint64(1), 60000);
        // The recorder can be ahead of the window, so the list is brought up to date before its
        // rows are counted.
        monitor->refresh();
        if (!shots.isEmpty())
            monitor->grab().save(shots + QStringLiteral("/monitor_fault.png"));

        // Registers 1001 to 1700 give 700 rows, the refused one last.
        QCOMPARE(model->rowCount(), 700);
        const int last = model->rowCount() - 1;
        QCOMPARE(model->data(model->index(last, TrafficTableModel::Start)).toInt(), 1700);
        QCOMPARE(model->data(model->index(last, TrafficTableModel::Outcome)).toString(),
                 QStringLiteral("Исключение 2: неверный адрес"));
        // A failed row has a background of its own; a good one leaves it to the view.
        QVERIFY(model->data(model->index(last, TrafficTableModel::Outcome), Qt::BackgroundRole).isValid());
        QVERIFY(!model->data(model->index(0, TrafficTableModel::Outcome), Qt::BackgroundRole).isValid());

        // Only the errors, then saved as text and as CSV.
        auto *filter = monitor->findChild<QComboBox *>(QStringLiteral("filter_box"));
        filter->setCurrentIndex(TrafficTableModel::Errors);
        QCOMPARE(model->rowCount(), 1);
        QTemporaryDir dir;
        // The name has no extension on purpose: the file must come out as errors.txt in the text
        // format.
        QString answer = dir.filePath(QStringLiteral("errors"));
        // The handler holds answer by reference, so giving it a new name is enough for the second
        // save. It has to be removed before answer goes out of scope.
        FileDialog::setHandler([&answer](const FileDialog::Request &) { return answer; });
        QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("save_button")), Qt::LeftButton);
        answer = dir.filePath(QStringLiteral("errors.csv"));
        QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("save_button")), Qt::LeftButton);
        FileDialog::setHandler({});
        QFile text(dir.filePath(QStringLiteral("errors.txt")));
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QStringList textLines = lines(QString::fromUtf8(text.readAll()));
        QCOMPARE(textLines.size(), 1);
        QVERIFY(kLine.match(textLines[0]).hasMatch());
        // The refused read of one register at 1700 brought no values, so its brackets are empty.
        QVERIFY(textLines[0].contains(QStringLiteral(" 1700 1 [] ")));
        QFile csv(dir.filePath(QStringLiteral("errors.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList csvLines = lines(QString::fromUtf8(csv.readAll()));
        // One header line and the one row that the filter lets through: saving follows the filter.
        QCOMPARE(csvLines.size(), 2);
        QCOMPARE(csvLines[0], TrafficFormat::csvHeader());
        QVERIFY(csvLines[1].endsWith(QStringLiteral(",exception 2 illegal data address")));

        // Clear empties the list and the statistics since the clear, not those
        // since connecting.
        filter->setCurrentIndex(TrafficTableModel::All);
        QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("clear_button")), Qt::LeftButton);
        monitor->refresh();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(monitor->findChild<QLabel *>(QStringLiteral("stats_clear_0"))->text(), QStringLiteral("0"));
        // At least the 700 requests of this read remain, together with whatever attaching added.
        QVERIFY(w.link().traffic().sinceConnect().requests >= 700);
    }

    void monitorWindowShowsTheRetriesOfASilentController()
    {
        SimHarness sim({QStringLiteral("--stop-after"), QStringLiteral("0")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));   // 1000 ms, 3 retries
        w.link().traffic().clear();
        drive(w).trigger(QStringLiteral("traffic_monitor"));
        auto *monitor = w.findChild<TrafficMonitor *>();
        QVERIFY(monitor);
        TrafficTableModel *model = monitor->model();

        drive(w).trigger(QStringLiteral("read_all_settings"));
        // A request is counted with its final attempt, so this waits for all four. At 1000 ms each
        // they take about 4 seconds, well inside the limit.
        QTRY_COMPARE_WITH_TIMEOUT(w.link().traffic().sinceClear().requests, quint64(1), 20000);
        monitor->refresh();
        const QString shots = qEnvironmentVariable("VTAN_SHOT_DIR");
        if (!shots.isEmpty())
            monitor->grab().save(shots + QStringLiteral("/monitor_retries.png"));

        QCOMPARE(model->rowCount(), 4);
        // Row 0 is an attempt that is sent again and row 3 the one that ends the request.
        const QVariant retryBack = model->data(model->index(0, TrafficTableModel::Outcome), Qt::BackgroundRole);
        const QVariant failBack = model->data(model->index(3, TrafficTableModel::Outcome), Qt::BackgroundRole);
        QVERIFY(retryBack.isValid() && failBack.isValid());
        QVERIFY(retryBack != failBack);   // a retry is told apart from the request's failure
        for (int row = 0; row < 4; ++row) {
            // The read stops at its first register: no row may show 1002.
            QCOMPARE(model->data(model->index(row, TrafficTableModel::Start)).toInt(), 1001);
            QCOMPARE(model->data(model->index(row, TrafficTableModel::Retry)).toInt(), row);
            QCOMPARE(model->data(model->index(row, TrafficTableModel::Outcome)).toString(),
                     row < 3 ? QStringLiteral("Тайм-аут, будет повтор") : QStringLiteral("Тайм-аут"));
        }
        // Four rows that timed out: "Тайм-аутов" 4, three of them sent again.
        QCOMPARE(monitor->findChild<QLabel *>(QStringLiteral("stats_clear_2"))->text(), QStringLiteral("4"));
        QCOMPARE(monitor->findChild<QLabel *>(QStringLiteral("stats_clear_4"))->text(), QStringLiteral("3"));
        // Nothing was answered, so there is no reply time to show, and "-" is not to be mistaken
        // for 0 ms.
        QCOMPARE(monitor->findChild<QLabel *>(QStringLiteral("stats_clear_6"))->text(), QStringLiteral("-"));
    }
};

// The tests create widgets, so a full GUI application is needed here.
QTEST_MAIN(TestTraffic)
#include "tst_traffic.moc"
