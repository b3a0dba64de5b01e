// Firmware update launch: the utility's command line, the USB port refusal,
// finding the utility, the remembered firmware file, the file dialog and its
// cancellation, the wait while the engine is busy, and the whole chain (boot
// loader command, port released for the utility, reconnection) against
// vtan-sim with a scripted stand-in for the utility.
#include "files/filedialog.h"
#include "link/core/controllerlink.h"
#include "tests/linksupport.h"
#include "app/mainwindow.h"
#include "update/mainwindow_update.h"
#include "app/mainwindow_form.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "update/core/updatelaunch.h"
#include "update/updexdialog.h"
#include "tests/updexfake.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include "link/core/modbusrtuclient.h"
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {
// An "updex" file in dir.
void makeTool(const QString &dir, bool executable)
{
    QFile f(dir + QStringLiteral("/updex"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(executable ? QFileDevice::ReadOwner | QFileDevice::ExeOwner : QFileDevice::ReadOwner);
}

// Answers the firmware file dialog and remembers what it was asked.
struct FileAnswer {
    QList<FileDialog::Request> requests;
    QString answer;
    bool busyFlagSeen = false;      // update_in_progress while the dialog was open
    bool pollingSeen = false;       // status_timer running while it was open
    explicit FileAnswer(MainWindow *w)
    {
        FileDialog::setHandler([this, w](const FileDialog::Request &r) {
            requests << r;
            busyFlagSeen = w->update_in_progress;
            pollingSeen = w->status_timer->isActive();
            return answer;
        });
    }
    ~FileAnswer() { FileDialog::setHandler({}); }
};

// Watches for the modal update dialog, notes the window's link state and the
// dialog's when it shows up, and closes it with OK once the utility is done.
struct UpdexCloser : QObject {
    MainWindow *w;
    QTimer timer;
    int opened = 0;
    bool portFree = false;
    int boxesBefore = -1;
    QString caption;
    MessageRecorder *rec;
    UpdexCloser(MainWindow *win, MessageRecorder *r) : w(win), rec(r)
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *d = qobject_cast<UpdexDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            if (d->property("seen").isNull()) {
                d->setProperty("seen", true);
                ++opened;
                portFree = !w->port_open && w->mb_master->state() == QModbusDevice::UnconnectedState;
                boxesBefore = rec->boxes.size();
            }
            if (d->buttonBox->isEnabled()) {
                caption = d->stageLbl->text();
                d->accept();
            }
        });
        timer.start(20);
    }
};

// A file of size bytes at path (its folder made when missing).
bool makeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(int(size), 'F')) == size;
}

const QString kTitleWarning = QStringLiteral("Предупреждение");
const QString kUsbRefusal = QStringLiteral(
    "Обновление прошивки по USB недоступно. Для обновления необходимо использовать интерфейс RS-485");

QStringList fixedTail(const QString &file)
{
    return {"--mb-baudrate=115200", "--mb-parity=E", "--mb-addr=192", "--con-time=2000",
            "--mb-retry-cnt=5", "--mb-tout=1000", file};
}
} // namespace

class TestUpdateLaunch : public QObject
{
    Q_OBJECT
    WorkFolder work;
    UpdexFake fake;
    QScopedPointer<MessageRecorder> rec;
    QScopedPointer<MainWindow> w;

    // A window past its automatic connection attempt (no port configured).
    void newWindow()
    {
        w.reset(new MainWindow);
        QTRY_COMPARE_WITH_TIMEOUT(rec->boxes.size(), 1, 5000);
        rec->boxes.clear();
    }
    void trigger() { w->ui->update_firmware->trigger(); }

private slots:
    void initTestCase() { fake.setScript({"write_firmware:start", "@exit 0"}); }
    void init()
    {
        QVERIFY(work.enter());
        rec.reset(new MessageRecorder);
    }
    void cleanup()
    {
        w.reset();
        rec.reset();
        work.leave();
    }

    // ---- core ----

    void arguments_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no port") << "" << "/fw/a.bin" << QStringList{"mbrtu"} + fixedTail("/fw/a.bin");
        QTest::newRow("COM3, blank in the path")
            << "COM3" << "C:\\fw\\a b.bin"
            << QStringList{"mbrtu", "--mb-port=COM3"} + fixedTail("C:\\fw\\a b.bin");
    }
    void arguments()
    {
        QFETCH(QString, port);
        QFETCH(QString, file);
        QTEST(UpdateLaunch::arguments(port, file), "expected");
    }

    void usbPort_data()
    {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<bool>("refused");
        QTest::newRow("controller's USB port") << "(V-TAN Virtual Com Port)" << true;
        QTest::newRow("case differs") << "(V-TAN Virtual COM Port)" << false;
        QTest::newRow("without parentheses") << "V-TAN Virtual Com Port" << false;
        QTest::newRow("trailing blank") << "(V-TAN Virtual Com Port) " << false;
        QTest::newRow("other port") << "(USB Serial Port)" << false;
        QTest::newRow("none") << "" << false;
    }
    void usbPort()
    {
        QFETCH(QString, descriptor);
        QTEST(UpdateLaunch::isUsbVirtualPort(descriptor), "refused");
    }

    // The application folder is searched before PATH, like the Windows loader does.
    void locateUtility()
    {
        QTemporaryDir app, onPath, other;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral(".:rel::") + other.path() + QLatin1Char(':') + onPath.path());

        // Nowhere: a path in the application folder that fails to start.
        QCOMPARE(UpdateLaunch::locateUtility(app.path(), env), app.path() + QStringLiteral("/updex"));
        makeTool(onPath.path(), true);
        QCOMPARE(UpdateLaunch::locateUtility(app.path(), env), onPath.path() + QStringLiteral("/updex"));
        makeTool(app.path(), false);   // not executable: skipped
        QCOMPARE(UpdateLaunch::locateUtility(app.path(), env), onPath.path() + QStringLiteral("/updex"));
        QFile::remove(app.path() + QStringLiteral("/updex"));
        makeTool(app.path(), true);
        QCOMPARE(UpdateLaunch::locateUtility(app.path(), env), app.path() + QStringLiteral("/updex"));

        const QProcessEnvironment child = UpdateLaunch::utilityEnvironment(app.path(), env);
        QCOMPARE(child.value(QStringLiteral("PATH")),
                 app.path() + QLatin1Char(':') + other.path() + QLatin1Char(':') + onPath.path());
    }

    // A relative PATH entry would run an updex from the working folder (or
    // below it); such entries are passed over, in the lookup and for the child.
    void locateUtilityIgnoresRelativePath_data()
    {
        QTest::addColumn<QString>("entry");      // put before an absolute folder holding updex
        QTest::addColumn<bool>("elsewhere");     // that folder holds one too
        QTest::newRow("dot") << "." << true;
        QTest::newRow("dot, nothing elsewhere") << "." << false;
        QTest::newRow("empty entry") << "" << false;
        QTest::newRow("dot slash") << "./" << false;
        QTest::newRow("subfolder") << "bin" << true;
        QTest::newRow("through the parent") << "../%1" << false;   // %1: the working folder's name
    }
    void locateUtilityIgnoresRelativePath()
    {
        QFETCH(QString, entry);
        QFETCH(bool, elsewhere);
        if (entry.contains(QLatin1String("%1")))
            entry = entry.arg(QFileInfo(work.path()).fileName());
        QTemporaryDir app, onPath;
        QVERIFY(QDir().mkpath(QStringLiteral("bin")));
        makeTool(work.path(), true);
        makeTool(work.filePath(QStringLiteral("bin")), true);
        if (elsewhere)
            makeTool(onPath.path(), true);
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), entry + QLatin1Char(':') + onPath.path());

        const QString found = UpdateLaunch::locateUtility(app.path(), env);
        QVERIFY2(QDir::isAbsolutePath(found), qPrintable(found));
        QCOMPARE(found, (elsewhere ? onPath.path() : app.path()) + QStringLiteral("/updex"));
        const QString childPath = UpdateLaunch::utilityEnvironment(app.path(), env).value(QStringLiteral("PATH"));
        QCOMPARE(childPath, app.path() + QLatin1Char(':') + onPath.path());
    }

    // The chosen file is looked at before anything goes to the controller.
    void firmwareFileProblem_data()
    {
        QTest::addColumn<QString>("kind");   // what is at the path
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("problem");   // empty: the file can be sent
        const qint64 flash = UpdateLaunch::kFlashBytes;
        QTest::newRow("missing") << "none" << qint64(0) << "файл не найден";
        QTest::newRow("folder") << "dir" << qint64(0) << "это не обычный файл";
        QTest::newRow("FIFO") << "fifo" << qint64(0) << "это не обычный файл";
        QTest::newRow("empty") << "file" << qint64(0) << "файл пуст";
        QTest::newRow("one byte over the flash")
            << "file" << flash + 1
            << QStringLiteral("файл размером %1 байт больше памяти программы контроллера (%2 байт)").arg(flash + 1).arg(flash);
        QTest::newRow("one byte") << "file" << qint64(1) << "";
        QTest::newRow("the whole flash") << "file" << flash << "";
    }
    void firmwareFileProblem()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.bin"));
        if (kind == QLatin1String("dir"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fw.bin")));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("file"))
            QVERIFY(makeFile(path, size));
        QCOMPARE(UpdateLaunch::firmwareFileProblem(path), problem);
    }

    void rememberedPath()
    {
        QCOMPARE(UpdateLaunch::lastFirmwarePath(), QString());
        UpdateLaunch::rememberFirmwarePath(QStringLiteral("/fw dir/a.bin"));
        QSettings ini(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("FirmDirGroup/FirmwareDir")).toString(), QStringLiteral("/fw dir/a.bin"));
        QCOMPARE(UpdateLaunch::lastFirmwarePath(), QStringLiteral("/fw dir/a.bin"));
    }

    // ---- window ----

    void usbRefusal()
    {
        newWindow();
        FileAnswer files(w.data());
        w->com_port_descriptor = QStringLiteral("(V-TAN Virtual Com Port)");
        w->status_timer->start(1000);
        trigger();
        QCOMPARE(rec->boxes.size(), 1);
        QCOMPARE(rec->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(rec->boxes[0].title, kTitleWarning);
        QCOMPARE(rec->boxes[0].text, kUsbRefusal);
        QVERIFY(files.requests.isEmpty());
        QVERIFY(w->status_timer->isActive());   // polling left alone
        QVERIFY(!w->update_in_progress);
        w->status_timer->stop();
    }

    // The file dialog: caption, filter, starting place; flags while it is open.
    void fileDialog()
    {
        newWindow();
        FileAnswer files(w.data());
        w->com_port_descriptor = QStringLiteral("(V-TAN Virtual COM Port)");   // not the USB port
        w->status_timer->start(1000);
        trigger();
        QCOMPARE(files.requests.size(), 1);
        const FileDialog::Request r = files.requests[0];
        QCOMPARE(r.mode, FileDialog::Mode::Open);
        QCOMPARE(r.title, QStringLiteral("Выбирете файл прошивки"));
        QCOMPARE(r.filter, QStringLiteral("Firmware files(*.bin);;All files(*.*)"));
        QCOMPARE(r.dir, QString());
        QVERIFY(files.busyFlagSeen);
        QVERIFY(!files.pollingSeen);
        QVERIFY(!w->update_in_progress);
    }

    // Cancelled while disconnected: one connection attempt, no polling restarted.
    void cancelDisconnected()
    {
        newWindow();
        FileAnswer files(w.data());
        w->status_timer->start(1000);
        trigger();
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(rec->boxes.size(), 1);
        QCOMPARE(rec->boxes[0].text, LinkText::missingInterface());
        QVERIFY(!w->status_timer->isActive());
        // No boot loader command, no update dialog, past the moment they would come.
        QTest::qWait(UpdateLaunch::kGoToBootDelay + UpdateLaunch::kWriteFirmwareDelay + 300);
        QCOMPARE(rec->boxes.size(), 1);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Cancelled while connected: polling again every second, nothing else.
    void cancelConnected()
    {
        newWindow();
        FileAnswer files(w.data());
        w->engine.setControllerConnected(true);
        trigger();
        QCOMPARE(files.requests.size(), 1);
        QVERIFY(w->status_timer->isActive());
        QCOMPARE(w->status_timer->interval(), 1000);
        QVERIFY(rec->boxes.isEmpty());
        w->status_timer->stop();
        w->engine.setControllerConnected(false);
    }

    // While a request waits in the ring, or an exchange is under way, the
    // launch tries again later; the file dialog opens once it is idle.
    void busyRetry_data()
    {
        QTest::addColumn<bool>("ring");
        QTest::newRow("request waiting in the ring") << true;
        QTest::newRow("exchange under way") << false;
    }
    void busyRetry()
    {
        QFETCH(bool, ring);
        newWindow();
        FileAnswer files(w.data());
        // A request pushed and not sent, or a continuation of a chain due.
        if (ring)
            w->engine.pushRequest();
        else
            w->engine.schedule(1000, [] {});
        trigger();
        trigger();   // a second click while waiting opens no second dialog
        QTest::qWait(350);   // three busy retries (kBusyRetryDelay): still no dialog
        QVERIFY(files.requests.isEmpty());
        QVERIFY(!w->update_in_progress);
        if (ring) {   // a full turn of the ring: both indexes equal again, nothing sent
            for (int i = 1; i < ExchangeEngine::kRingSize; ++i)
                w->engine.pushRequest();
        }
        QTRY_COMPARE_WITH_TIMEOUT(files.requests.size(), 1, 3000);
        QTest::qWait(300);   // no second dialog follows a few retries later
        QCOMPARE(files.requests.size(), 1);
    }

    // Without a controller: the warning, then still the update, then a
    // reconnection attempt. The next choice starts at the file chosen.
    void chainDisconnected()
    {
        newWindow();
        FileAnswer files(w.data());
        UpdexCloser closer(w.data(), rec.data());
        fake.setScript({"write_firmware:start", "@exit 0"});
        w->com_port_name = QStringLiteral("ttyNOPE0");
        files.answer = work.filePath(QStringLiteral("fw dir/a.bin"));
        QVERIFY(makeFile(files.answer, 3000));
        trigger();
        QCOMPARE(files.requests.size(), 1);
        QVERIFY(rec->boxes.isEmpty());   // the boot loader step comes later
        QCOMPARE(closer.opened, 0);
        QSettings ini(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("FirmDirGroup/FirmwareDir")).toString(), files.answer);

        QTRY_COMPARE_WITH_TIMEOUT(closer.opened, 1, 5000);
        QCOMPARE(closer.boxesBefore, 1);
        QCOMPARE(rec->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(rec->boxes[0].title, kTitleWarning);
        QCOMPARE(rec->boxes[0].text, QStringLiteral("Контроллер не подключен"));
        QVERIFY(closer.portFree);
        QTRY_VERIFY_WITH_TIMEOUT(!closer.caption.isEmpty(), 10000);
        QCOMPARE(closer.caption, QStringLiteral("Done successfully"));
        QCOMPARE(fake.arguments(), (QStringList{"--output-fmt=dsv", "mbrtu", "--mb-port=ttyNOPE0"}
                                    + fixedTail(files.answer)));
        // After the dialog: the reconnection attempt, which fails on this port.
        QTRY_COMPARE_WITH_TIMEOUT(rec->boxes.size(), 2, 5000);
        QVERIFY(!w->controller_connected);

        files.answer.clear();
        trigger();
        QCOMPARE(files.requests.size(), 2);
        QCOMPARE(files.requests[1].dir, work.filePath(QStringLiteral("fw dir/a.bin")));
        QCOMPARE(w->updater().arguments(),
                 (QStringList{"mbrtu", "--mb-port=ttyNOPE0"} + fixedTail(work.filePath(QStringLiteral("fw dir/a.bin")))));
    }

    // An empty firmware file against a connected controller: no command 26,
    // the cause in Russian, polling again, the file remembered all the same.
    void unusableFileStopsBeforeTheBootLoader()
    {
        SimHarness sim({"--log", work.filePath(QStringLiteral("sim.log")), "--password", "1234"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        LinkTest::PasswordAnswer answer(1234);
        w.reset(new MainWindow);
        QTRY_VERIFY_WITH_TIMEOUT(w->access_granted, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->status_timer->isActive() && !w->engine.busy(), 5000);
        rec->boxes.clear();

        FileAnswer files(w.data());
        UpdexCloser closer(w.data(), rec.data());
        files.answer = work.filePath(QStringLiteral("empty.bin"));
        QVERIFY(makeFile(files.answer, 0));
        trigger();
        QCOMPARE(files.requests.size(), 1);
        QCOMPARE(rec->boxes.size(), 1);
        QCOMPARE(rec->boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(rec->boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec->boxes[0].text, UpdateLaunch::firmwareFileText(files.answer, QStringLiteral("файл пуст")));
        QVERIFY2(rec->boxes[0].text.contains(QStringLiteral("файл пуст")), qPrintable(rec->boxes[0].text));
        QVERIFY(w->status_timer->isActive());
        QCOMPARE(UpdateLaunch::lastFirmwarePath(), files.answer);
        // Past the moment command 26 would have gone out: none did, no utility ran.
        QTest::qWait(UpdateLaunch::kGoToBootDelay + UpdateLaunch::kWriteFirmwareDelay + 500);
        QVERIFY(LinkTest::simLogMatching(work.filePath(QStringLiteral("sim.log")), "write holding 1: 26 (").isEmpty());
        QCOMPARE(closer.opened, 0);
        QVERIFY(w->controller_connected);
        QCOMPARE(rec->boxes.size(), 1);
        w.reset();
    }

    // Against vtan-sim: command 26 goes out, the port is free while the utility
    // runs, and the window connects again afterwards.
    void chainWithSimulator()
    {
        SimHarness sim({"--log", work.filePath(QStringLiteral("sim.log")), "--password", "1234",
                        "--boot-timeout", "300"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        LinkTest::PasswordAnswer answer(1234);
        w.reset(new MainWindow);
        QTRY_VERIFY_WITH_TIMEOUT(w->access_granted, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->status_timer->isActive() && !w->engine.busy(), 5000);
        const QString log = work.filePath(QStringLiteral("sim.log"));
        const int from = LinkTest::simLog(log).size();
        rec->boxes.clear();

        FileAnswer files(w.data());
        UpdexCloser closer(w.data(), rec.data());
        fake.setScript({"write_firmware:start", "@exit 0"});
        files.answer = work.filePath(QStringLiteral("fw.bin"));
        QVERIFY(makeFile(files.answer, 3000));
        trigger();
        QTRY_COMPARE_WITH_TIMEOUT(files.requests.size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "write holding 1: 26 (", from).isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(closer.opened, 1, 5000);
        QVERIFY(closer.portFree);
        QCOMPARE(closer.boxesBefore, 0);
        QCOMPARE(fake.arguments().mid(0, 3),
                 (QStringList{"--output-fmt=dsv", "mbrtu", QStringLiteral("--mb-port=") + sim.linkPath()}));
        QTRY_VERIFY_WITH_TIMEOUT(!closer.caption.isEmpty(), 10000);
        // The simulator's boot loader timed out meanwhile: the application answers again.
        QTRY_VERIFY_WITH_TIMEOUT(w->controller_connected, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->status_timer->isActive(), 10000);
        for (const Msg::Box &b : rec->boxes)
            QVERIFY2(b.kind != Msg::Kind::Critical, qPrintable(b.text));
        w.reset();
    }

    // The project's own utility, found on PATH, against the simulator's boot
    // loader: the image is written, the window connects to the new firmware.
    void chainWithRealUtility()
    {
        const QString utility = QStringLiteral(VTAN_BIN_DIR "/updex");
        QVERIFY2(QFile::exists(utility), qPrintable(utility));
        SimHarness sim({"--log", work.filePath(QStringLiteral("sim.log")), "--password", "1234"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        LinkTest::PasswordAnswer answer(1234);
        w.reset(new MainWindow);
        QTRY_VERIFY_WITH_TIMEOUT(w->access_granted, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w->status_timer->isActive() && !w->engine.busy(), 5000);
        rec->boxes.clear();

        // An image the simulator takes as firmware 3.210.
        QFile fw(work.filePath(QStringLiteral("fw.bin")));
        QVERIFY(fw.open(QIODevice::WriteOnly));
        QByteArray image("VTFW");
        image.append(char(3210 >> 8)).append(char(3210 & 0xff));
        for (int i = 0; image.size() < 3000; ++i)
            image.append(char(i * 7));
        fw.write(image);
        fw.close();

        qputenv("PATH", QByteArray(VTAN_BIN_DIR) + ":/usr/bin:/bin");
        FileAnswer files(w.data());
        UpdexCloser closer(w.data(), rec.data());
        files.answer = fw.fileName();
        trigger();
        QTRY_COMPARE_WITH_TIMEOUT(closer.opened, 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!closer.caption.isEmpty(), 60000);
        fake.install();
        QCOMPARE(closer.caption, QStringLiteral("Done successfully"));
        for (const Msg::Box &b : rec->boxes)
            QVERIFY2(b.kind != Msg::Kind::Critical, qPrintable(b.text));
        QTRY_VERIFY_WITH_TIMEOUT(w->controller_connected, 15000);
        QCOMPARE(int(w->controller_data.firmware_version), 3210);
        const QStringList left = LinkTest::simLogMatching(work.filePath(QStringLiteral("sim.log")),
                                                          "boot loader left (application started)");
        QCOMPARE(left.size(), 1);
        QVERIFY2(left[0].endsWith(QLatin1String("firmware 3210")), qPrintable(left[0]));
        w.reset();
    }
};

QTEST_MAIN(TestUpdateLaunch)
#include "tst_updatelaunch.moc"
