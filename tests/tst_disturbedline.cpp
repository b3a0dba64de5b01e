// A disturbed line against vtan-sim: replies sent twice (an echo, a gateway
// that retransmits) and replies seconds late while later requests are answered.
// Every run ends with the controller's values read / the file's values in the
// controller and success, or fails with a message; the factory settings are
// never sent for a set the controller holds correctly.
#include "tests/clisupport.h"
#include "tests/enginerig.h"
#include "files/core/settingsfile.h"
#include "link/core/trafficrecorder.h"

#include <QtTest>

namespace {

bool factorySent(const QString &simLog)
{
    QFile f(simLog);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &l : f.readAll().split('\n')) {
        const QList<QByteArray> p = l.trimmed().split(' ');
        // "<time> <ms> RX 0A 06 00 01 00 18 ..": command 24 to register 1
        if (p.size() >= 9 && p[2] == "RX" && p[4] == "06" && p[5] == "00" && p[6] == "01" && p[7] == "00"
            && p[8] == "18")
            return true;
    }
    return false;
}

QVector<qint16> fileValues(const QString &path)
{
    return SettingsFile::load(path).values;
}

// The first three CSV columns of every line (number, text, time; not the
// simulator's clock-dependent date).
QStringList firstColumns(const QString &csv)
{
    QStringList out;
    for (const QString &line : csv.split(QLatin1Char('\n')))
        out << line.section(QLatin1Char(','), 0, 2);
    return out;
}

QStringList fault(const QString &kind, int request, int ms)
{
    return {kind, QStringLiteral("%1:%2").arg(request).arg(ms)};
}

const QString kPartial = QStringLiteral("Настройки в контроллере могли быть записаны частично");

// Remembers when a write chain said the controller may hold a mixed set.
class PartialHost : public RigHost
{
public:
    using RigHost::RigHost;
    void writeMayBePartial() override { ++partial; }
    int partial = 0;
};

} // namespace

class TestDisturbedLine : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString cleanRead;        // a read of an undisturbed simulator
    QString cleanBlocksRead;
    QString cleanEvents;

private slots:
    void initTestCase()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        cleanRead = dir.filePath(QStringLiteral("clean.vdat"));
        QCOMPARE(cli({"read", "--port", sim.linkPath(), "--password", "1234", "--out", cleanRead}).exitCode, 0);
        cleanBlocksRead = dir.filePath(QStringLiteral("clean-blocks.vdat"));
        QCOMPARE(cli({"read", "--port", sim.linkPath(), "--password", "1234", "--out", cleanBlocksRead, "--blocks"})
                     .exitCode,
                 0);
        QCOMPARE(fileValues(cleanRead), fileValues(cleanBlocksRead));
        const Run events = cli({"log", "events", "--port", sim.linkPath(), "--password", "1234"});
        QCOMPARE(events.exitCode, 0);
        cleanEvents = events.out;
    }

    // vtan-cli read: request 1 identification, 2 password, 3.. holding 1001..
    void readAll_data()
    {
        QTest::addColumn<QStringList>("faultArgs");
        QTest::addColumn<bool>("blocks");
        QTest::newRow("reply repeated 12 ms later") << fault("--repeat-reply", 100, 12) << false;
        QTest::newRow("reply repeated at once") << fault("--repeat-reply", 100, 0) << false;
        QTest::newRow("reply repeated 112 ms later") << fault("--repeat-reply", 100, 112) << false;
        QTest::newRow("password reply repeated") << fault("--repeat-reply", 2, 12) << false;
        QTest::newRow("last reply repeated") << fault("--repeat-reply", 779, 30) << false;
        QTest::newRow("reply 2.5 s late") << fault("--late-reply", 100, 2500) << false;
        QTest::newRow("reply 6 s late") << fault("--late-reply", 100, 6000) << false;
        QTest::newRow("blocks, reply repeated 12 ms later") << fault("--repeat-reply", 10, 12) << true;
        QTest::newRow("blocks, reply repeated 112 ms later") << fault("--repeat-reply", 10, 112) << true;
        QTest::newRow("blocks, reply 2.5 s late") << fault("--late-reply", 10, 2500) << true;
        // 100 is retried (101) and answered 3.5 s late, while the request after
        // it (102) and its retry (103) wait for their answers: the late answer
        // to 100 comes in for 103 and theirs follow during the silence after it.
        QTest::newRow("late answer taken by a retried request")
            << (fault("--late-reply", 100, 3500) + fault("--late-reply", 102, 1500) + fault("--late-reply", 103, 1000))
            << false;
    }
    void readAll()
    {
        QFETCH(QStringList, faultArgs);
        QFETCH(bool, blocks);
        SimHarness sim(faultArgs);
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString out = dir.filePath(QStringLiteral("read.vdat"));
        QFile::remove(out);
        QStringList args{"read", "--port", sim.linkPath(), "--password", "1234", "--out", out};
        if (blocks)
            args << "--blocks";
        const Run r = cli(args, 180000);
        if (r.exitCode == 0) {
            QCOMPARE(fileValues(out), fileValues(cleanRead));
        } else {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(!r.err.isEmpty(), "failed without a word");
        }
    }

    // vtan-cli write: 1, 2 as above, 3..779 the writes, 780 command 28, 781.. the read-back.
    void writeAll_data()
    {
        QTest::addColumn<QStringList>("faultArgs");
        QTest::addColumn<bool>("blocks");
        QTest::newRow("write reply repeated 12 ms later") << fault("--repeat-reply", 100, 12) << false;
        QTest::newRow("last write's reply repeated 112 ms later") << fault("--repeat-reply", 779, 112) << false;
        QTest::newRow("command 28 reply repeated") << fault("--repeat-reply", 780, 105) << false;
        QTest::newRow("read-back reply repeated") << fault("--repeat-reply", 800, 12) << false;
        QTest::newRow("write reply 2.5 s late") << fault("--late-reply", 100, 2500) << false;
        QTest::newRow("read-back reply 6 s late") << fault("--late-reply", 800, 6000) << false;
        QTest::newRow("blocks, read-back reply repeated") << fault("--repeat-reply", 785, 12) << true;
        QTest::newRow("blocks, read-back reply 2.5 s late") << fault("--late-reply", 785, 2500) << true;
    }
    void writeAll()
    {
        QFETCH(QStringList, faultArgs);
        QFETCH(bool, blocks);
        // The file: the clean reading with a few settings changed.
        SettingsModel model;
        QVERIFY(SettingsFile::open(cleanRead, model).ok());
        for (int address : {1099, 1100, 1101, 1300, 1700}) {
            auto *item = model.image(Catalogue::slotOfAddress(address));
            item->value = item->value > item->min ? item->min : qint16(item->min + 1);
        }
        const QString in = dir.filePath(QStringLiteral("in.vdat"));
        QVERIFY(SettingsFile::save(in, model).ok());

        const QString simLog = dir.filePath(QStringLiteral("write-sim.log"));
        QFile::remove(simLog);
        SimHarness sim(faultArgs + QStringList{"--log", simLog});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        QStringList args{"write", in, "--port", sim.linkPath(), "--password", "1234"};
        if (blocks)
            args << "--blocks";
        const Run r = cli(args, 240000);
        QVERIFY2(!factorySent(simLog), qPrintable(r.err));
        if (r.exitCode == 0) {
            const QString back = dir.filePath(QStringLiteral("back.vdat"));
            QFile::remove(back);
            QCOMPARE(cli({"read", "--port", sim.linkPath(), "--password", "1234", "--out", back}).exitCode, 0);
            QCOMPARE(fileValues(back), fileValues(in));
        } else {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(kPartial), qPrintable(r.err));
        }
    }

    // vtan-cli log events: 1, 2 as above, then one request per entry.
    void eventLog_data()
    {
        QTest::addColumn<QStringList>("faultArgs");
        QTest::newRow("entry reply repeated 12 ms later") << fault("--repeat-reply", 10, 12);
        QTest::newRow("last entry's reply repeated") << fault("--repeat-reply", 52, 20);
        QTest::newRow("entry reply 2.5 s late") << fault("--late-reply", 10, 2500);
        QTest::newRow("entry reply 6 s late") << fault("--late-reply", 10, 6000);
    }
    void eventLog()
    {
        QFETCH(QStringList, faultArgs);
        SimHarness sim(faultArgs);
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"log", "events", "--port", sim.linkPath(), "--password", "1234"}, 120000);
        if (r.exitCode == 0) {
            QCOMPARE(firstColumns(r.out), firstColumns(cleanEvents));
        } else {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(!r.err.isEmpty(), "failed without a word");
        }
    }

    // Block writes of a protection or a page: 1 the block, 2 command 28, 3 the read-back.
    void blockWrite_data()
    {
        QTest::addColumn<QStringList>("faultArgs");
        QTest::newRow("block write reply repeated") << fault("--repeat-reply", 1, 5);
        QTest::newRow("command 28 reply repeated into the read-back") << fault("--repeat-reply", 2, 100);
        QTest::newRow("read-back reply repeated") << fault("--repeat-reply", 3, 3);
        QTest::newRow("read-back reply 2.5 s late") << fault("--late-reply", 3, 2500);
        QTest::newRow("block write reply 2.5 s late") << fault("--late-reply", 1, 2500);
    }
    void blockWrite()
    {
        QFETCH(QStringList, faultArgs);
        EngineRig rig(faultArgs);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        PartialHost host(&rig.model);
        rig.engine.setHost(&host);
        for (int address = 1138; address < 1138 + 32; ++address)
            if (auto *item = rig.model.itemByAddress(address))
                item->value = item->value > item->min ? item->min : qint16(item->min + 1);
        rig.engine.writeBlock(1138, 32);
        QVERIFY(rig.waitFor([&] { return !host.boxes.isEmpty() || rig.failures > 0; }, 60000));
        QVERIFY(rig.waitIdle());
        bool factory = false;
        for (const SimRequest &q : rig.simRequests())
            factory = factory || (q.function == 6 && q.start == 1 && q.values.value(0) == 24);
        QVERIFY2(!factory, qPrintable(host.boxTexts().join('|')));
        if (rig.failures == 0)
            QVERIFY2(host.boxTexts().contains(LinkText::writeOk()), qPrintable(host.boxTexts().join('|')));
        else
            QCOMPARE(host.partial, 1);
    }

    // A write that stops part way says the controller may hold a mixed set,
    // and sends no factory settings: 1 the block, 2 command 28, 3 the read-back.
    void writeStoppedPartWaySaysSo_data()
    {
        QTest::addColumn<int>("answered");
        QTest::newRow("block written, command 28 unanswered") << 1;
        QTest::newRow("stored, read-back unanswered") << 2;
    }
    void writeStoppedPartWaySaysSo()
    {
        QFETCH(int, answered);
        EngineRig rig({QStringLiteral("--stop-after"), QString::number(answered)}, 300, 1);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        PartialHost host(&rig.model);
        rig.engine.setHost(&host);
        rig.engine.writeBlock(1138, 32);
        QVERIFY(rig.waitIdle(30000));
        QCOMPARE(rig.failures, 1);
        QCOMPARE(host.partial, 1);
        QVERIFY(!host.boxTexts().contains(LinkText::writeFailed()));
        for (const SimRequest &q : rig.simRequests())
            QVERIFY(!(q.function == 6 && q.start == 1 && q.values.value(0) == 24));
    }

    // What the line drops is shown: a repeated reply appears in the traffic record.
    void repeatedReplyIsRecorded()
    {
        EngineRig rig(fault("--repeat-reply", 5, 30));
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        TrafficRecorder rec;
        rig.engine.setObserver(&rec);
        rig.engine.Prepare_Settings_To_Receive(ExchangeEngine::BlockReadBack, 1100, 1);
        for (int i = 0; i < 8; ++i) {
            QVERIFY(rig.waitIdle());
            rig.engine.Prepare_Settings_To_Receive(ExchangeEngine::BlockReadBack, 1101 + i, 1);
        }
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QVERIFY(rig.engine.lineDisturbances() >= 1);
        QCOMPARE(rec.sinceConnect().strays, rig.engine.rtuLine().strayAnswers());
        bool shown = false;
        const auto &ring = rec.events();
        for (int i = ring.firstIndex(); i <= ring.lastIndex(); ++i)
            shown = shown || TrafficFormat::line(ring.at(i)).contains(QStringLiteral("stray frame dropped"));
        QVERIFY(shown);
    }
};

// Each write all runs about 1,600 requests and a read-back: the rows of one
// function take longer together than Qt Test's default five minutes allow.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1500000");
    QCoreApplication app(argc, argv);
    TestDisturbedLine tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_disturbedline.moc"
