// Block reading of all settings: the plan of requests, the same image and file
// as one register at a time against vtan-sim, the fall-back of a run the
// controller refuses or leaves unanswered, the window's menu switch and
// "vtan-cli read/write --blocks".
#include "tests/clisupport.h"
#include "tests/windowdriver.h"
#include "tests/enginerig.h"
#include "tests/filesupport.h"
#include "files/core/settingsfile.h"
#include "link/core/portconfig.h"
#include "link/core/readplan.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/boxfallback.h"

#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

using ReadPlan::Request;
Q_DECLARE_METATYPE(QVector<Request>)

namespace {

constexpr int kFirst = RegisterMap::kSettingsFirst;
constexpr int kLast = RegisterMap::kSettingsLast;

class StepHost : public RigHost
{
public:
    using RigHost::RigHost;
    void progressStart(const QString &label, int maximum) override
    {
        steps.clear();
        RigHost::progressStart(label, maximum);
    }
    void progressStep(int value) override
    {
        steps << value;
        RigHost::progressStep(value);
    }
    QVector<int> steps;
};

// Every slot to a value no controller register holds, so a read must fill it.
void scramble(SettingsModel &m)
{
    for (int s = 0; s < Catalogue::kSlotCount; ++s)
        m.image(s)->value = -31111;
}

QVector<qint16> imageOf(const SettingsModel &m)
{
    QVector<qint16> v;
    for (int s = 0; s < Catalogue::kSlotCount; ++s)
        v << m.image(s)->value;
    return v;
}

// Holding reads of the settings in the simulator's log from index `from` on.
QList<SimRequest> settingsReads(const QList<SimRequest> &all, int from = 0)
{
    QList<SimRequest> out;
    for (int i = from; i < all.size(); ++i)
        if (all[i].function == 3 && all[i].start >= kFirst && all[i].start <= kLast)
            out << all[i];
    return out;
}



} // namespace

class TestBlockRead : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());   // the window's configuration file lives here
    }

    void mergeBlocks_data()
    {
        QTest::addColumn<QVector<Request>>("blocks");
        QTest::addColumn<QVector<Request>>("merged");
        QTest::newRow("touching runs join") << QVector<Request>{{1001, 6}, {1007, 6}} << QVector<Request>{{1001, 12}};
        QTest::newRow("a gap keeps them apart") << QVector<Request>{{1001, 6}, {1008, 6}}
                                                << QVector<Request>{{1001, 6}, {1008, 6}};
        QTest::newRow("no join beyond 32") << QVector<Request>{{1001, 30}, {1031, 3}}
                                           << QVector<Request>{{1001, 30}, {1031, 3}};
        QTest::newRow("exactly 32") << QVector<Request>{{1001, 30}, {1031, 2}} << QVector<Request>{{1001, 32}};
        QTest::newRow("inside another") << QVector<Request>{{1010, 3}, {1001, 20}} << QVector<Request>{{1001, 20}};
        QTest::newRow("overlap within 32") << QVector<Request>{{1001, 10}, {1005, 10}} << QVector<Request>{{1001, 14}};
        QTest::newRow("overlap beyond 32 is dropped") << QVector<Request>{{1001, 30}, {1020, 20}}
                                                      << QVector<Request>{{1001, 30}};
        QTest::newRow("longer than 32 is never sent") << QVector<Request>{{1001, 33}} << QVector<Request>{};
    }
    void mergeBlocks()
    {
        QFETCH(QVector<Request>, blocks);
        QFETCH(QVector<Request>, merged);
        QCOMPARE(ReadPlan::mergeBlocks(blocks), merged);
    }

    // The plan for all settings: ascending, every register once, no request
    // above 32, and each request of several registers made of trusted runs.
    void planCoversEverySettingOnce()
    {
        SettingsModel model(1234);
        const QVector<Request> proven = ReadPlan::provenBlocks(model);
        const QVector<Request> plan =
            ReadPlan::requests(ReadPlan::mergeBlocks(proven), kFirst, kLast);
        QVector<int> regs;
        int multi = 0;
        for (const Request &r : plan) {
            QVERIFY(r.size >= 1 && r.size <= ReadPlan::kMaxBlock);
            for (int a = r.start; a <= r.last(); ++a)
                regs << a;
            if (r.size == 1)
                continue;
            multi += r.size;
            // Every register of the request lies in a trusted run inside it.
            for (int a = r.start; a <= r.last(); ++a) {
                bool inRun = false;
                for (const Request &b : proven)
                    inRun = inRun || (b.start <= a && a <= b.last() && b.start >= r.start && b.last() <= r.last());
                QVERIFY2(inRun, qPrintable(QStringLiteral("%1 in %2 x%3").arg(a).arg(r.start).arg(r.size)));
            }
        }
        QCOMPARE(regs, allSettings());
        // The trusted runs cover most of the settings: blocks are worth it.
        QVERIFY(multi > (kLast - kFirst + 1) / 2);
        // The protection, page and analog input blocks the program reads back.
        for (const Request &known : {Request{1138, 32}, Request{1261, 19}, Request{1709, 30}, Request{1001, 6}})
            QVERIFY(proven.contains(known));
    }

    // The same image and the same file as one register at a time; blocks on
    // the line only when asked for, and progress by registers.
    void sameImageAndFileAsOneByOne()
    {
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        StepHost host(&rig.model);
        rig.engine.setHost(&host);

        scramble(rig.model);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        const QVector<qint16> oneByOne = imageOf(rig.model);
        QVERIFY(SettingsFile::save(path("single.vdat"), rig.model).ok());
        const QList<SimRequest> singleReads = settingsReads(rig.simRequests());
        // Off: exactly one read of one register per setting, in order.
        QCOMPARE(singleReads.size(), kLast - kFirst + 1);
        QCOMPARE(covered(singleReads), allSettings());
        for (const SimRequest &r : singleReads)
            QCOMPARE(r.count, 1);
        QCOMPARE(host.steps.last(), kLast - kFirst);

        const int logged = rig.simRequests().size();
        scramble(rig.model);
        rig.engine.setBlockReading(true);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QCOMPARE(imageOf(rig.model), oneByOne);
        QVERIFY(SettingsFile::save(path("blocks.vdat"), rig.model).ok());
        QCOMPARE(readAll(path("blocks.vdat")), readAll(path("single.vdat")));
        QCOMPARE(host.settings_label, LinkText::settingsRead());

        const QList<SimRequest> blockReads = settingsReads(rig.simRequests(), logged);
        QCOMPARE(covered(blockReads), allSettings());
        QVERIFY(blockReads.size() < singleReads.size() / 2);
        // Progress: registers read before each further request.
        QCOMPARE(host.steps.size(), blockReads.size() - 1);
        int before = 0;
        for (int i = 0; i + 1 < blockReads.size(); ++i) {
            before += blockReads[i].count;
            QCOMPARE(host.steps[i], before);
        }
        QCOMPARE(host.progress_maximum, kLast - kFirst);
    }

    void refusedRunFallsBack_data() { refusedRunRows(); }
    // A run answered with an exception or nothing is read one by one in the
    // same run, the values come out right, and the run is not tried again
    // until the next connection.
    void refusedRunFallsBack()
    {
        QFETCH(QStringList, fault);
        QFETCH(int, runStart);
        QFETCH(int, runSize);

        EngineRig reference;
        QVERIFY2(reference.ready(), qPrintable(reference.why()));
        scramble(reference.model);
        reference.engine.readAllSettings();
        QVERIFY(reference.waitIdle());
        const QVector<qint16> expected = imageOf(reference.model);

        EngineRig rig(fault, 300, 1);
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        scramble(rig.model);
        rig.engine.setBlockReading(true);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QCOMPARE(imageOf(rig.model), expected);
        QCOMPARE(rig.engine.refusedBlocks(), QSet<int>{runStart});

        // The refused run again register by register, right after it.
        QList<SimRequest> rest = settingsReads(rig.simRequests());
        int retries = 0;   // the client's own, of an unanswered request
        QVERIFY(takeRefusedRun(rest, runStart, runSize, &retries));
        QVERIFY(retries <= 1);
        QCOMPARE(covered(rest), allSettings());

        // A second read all leaves the run alone.
        const int logged = rig.simRequests().size();
        scramble(rig.model);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(imageOf(rig.model), expected);
        const QList<SimRequest> again = settingsReads(rig.simRequests(), logged);
        QCOMPARE(covered(again), allSettings());
        for (const SimRequest &r : again)
            QVERIFY(r.start != runStart || r.count == 1);
    }

    // Write all reads back by blocks and its write check passes.
    void writeAllReadsBackByBlocks()
    {
        EngineRig rig;
        QVERIFY2(rig.ready(), qPrintable(rig.why()));
        rig.engine.setBlockReading(true);
        rig.engine.readAllSettings();
        QVERIFY(rig.waitIdle());
        const int logged = rig.simRequests().size();
        rig.host.boxes.clear();
        rig.engine.writeAllSettings();
        QVERIFY(rig.waitIdle());
        QCOMPARE(rig.failures, 0);
        QVERIFY(rig.host.boxTexts().contains(LinkText::writeOk()));
        const QList<SimRequest> reads = settingsReads(rig.simRequests(), logged);
        QCOMPARE(covered(reads), allSettings());
        QVERIFY(reads.size() < (kLast - kFirst + 1) / 2);
    }

    // "Сервис" holds the switch, off at first, remembered for the next start.
    void menuSwitchIsRemembered()
    {
        QFile::remove(QString::fromLatin1(PortConfig::kFileName));
        {
            MainWindow w;
            QAction *a = drive(w).action(QStringLiteral("block_reading"));
            QVERIFY(a);
            QCOMPARE(a->text(), QStringLiteral("Быстрое чтение блоками"));
            QVERIFY(a->isCheckable());
            QVERIFY(drive(w).menu(QStringLiteral("service_menu"))->actions().contains(a));
            QVERIFY(!a->isChecked());
            QVERIFY(!w.exchangeEngine().blockReading());
            a->trigger();
            QVERIFY(w.exchangeEngine().blockReading());
        }
        {
            MainWindow w;
            QVERIFY(drive(w).action(QStringLiteral("block_reading"))->isChecked());
            QVERIFY(w.exchangeEngine().blockReading());
            drive(w).trigger(QStringLiteral("block_reading"));
            QVERIFY(!w.exchangeEngine().blockReading());
        }
        MainWindow w;
        QVERIFY(!drive(w).action(QStringLiteral("block_reading"))->isChecked());
        QVERIFY(!w.exchangeEngine().blockReading());
    }

    void cliBlocks()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString port = sim.linkPath();
        const Run single = cli({"read", "--port", port, "--password", "1234", "--out", path("c1.vdat")});
        QVERIFY2(single.exitCode == 0, qPrintable(single.err));
        const Run blocks = cli({"read", "--blocks", "--port", port, "--password", "1234", "--out", path("c2.vdat")});
        QVERIFY2(blocks.exitCode == 0, qPrintable(blocks.err));
        QCOMPARE(readAll(path("c2.vdat")), readAll(path("c1.vdat")));
        const Run write = cli({"write", path("c2.vdat"), "--blocks", "--port", port, "--password", "1234"});
        QVERIFY2(write.exitCode == 0, qPrintable(write.err));
        const Run bad = cli({"read", "--block", "--port", port, "--password", "1234", "--out", path("c3.vdat")});
        QCOMPARE(bad.exitCode, 2);
    }
};

QTEST_MAIN(TestBlockRead)
#include "tst_blockread.moc"
