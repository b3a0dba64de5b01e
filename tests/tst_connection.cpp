// Connection against vtan-sim: automatic connection after start-up, the
// controller label, the firmware check, the password check of the connection
// sequence and the password dialog, the status poll, the failure report, and
// that "Подключить" works again after every kind of failure.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"

#include <QElapsedTimer>
#include "link/core/modbusrtuclient.h"
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

using LinkTest::PasswordAnswer;

namespace {
const QString kLinkError = QStringLiteral("Ошибка связи с контроллером");
const QString kNotConnected = QStringLiteral("Контроллер не подключен");

// Compares the whole text, so a box that merely contains it is not counted.
int countText(const QList<Msg::Box> &boxes, const QString &text)
{
    int n = 0;
    for (const Msg::Box &b : boxes)
        n += b.text == text;
    return n;
}

// True when the five tabs listed are enabled; logs_tab is not among them. This is not the opposite
// of anyTabEnabled: with some tabs enabled, this gives false and the other true, so a locked
// window has to be checked with !anyTabEnabled.
bool tabsEnabled(MainWindow &w)
{
    for (QWidget *tab : {w.ui->settings_tab, w.ui->driver_tab, w.ui->counters_tab, w.ui->pm_tab, w.ui->measurements_tab})
        if (!w.ui->tabWidget->isTabEnabled(w.ui->tabWidget->indexOf(tab)))
            return false;
    return true;
}

bool anyTabEnabled(MainWindow &w)
{
    for (QWidget *tab : {w.ui->settings_tab, w.ui->driver_tab, w.ui->counters_tab, w.ui->pm_tab, w.ui->measurements_tab})
        if (w.ui->tabWidget->isTabEnabled(w.ui->tabWidget->indexOf(tab)))
            return true;
    return false;
}
} // namespace

// The tests with a simulator build their surroundings in a fixed order: simulator, configuration,
// recorder, then the window, which starts connecting by itself once the event loop runs. Being
// declared after them, the window is also destroyed before them.
class TestConnection : public QObject
{
    Q_OBJECT
    WorkFolder work;   // a fresh one for every test

    QString logPath() const { return work.filePath(QStringLiteral("sim.log")); }
    // Puts the log option in front of the test's own arguments. A simulator started without it,
    // such as the second one in the reconnection tests, adds no lines to this log.
    QStringList simArgs(const QStringList &extra = {}) const
    {
        return QStringList{QStringLiteral("--log"), logPath()} + extra;
    }

private slots:
    // With a fresh folder the log holds this test's lines alone, so it can be searched from its
    // start.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void connectsByItselfAfterHalfASecond()
    {
        SimHarness sim(simArgs({"--password", "0"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        PasswordAnswer answer(-1);
        MainWindow w;

        // Not before the half second: nothing has been read yet.
        QTest::qWait(300);
        QVERIFY(!w.controller_connected);
        QVERIFY(LinkTest::simLogMatching(logPath(), "read").isEmpty());

        // Access comes after the identification and the password read, so the checks that follow
        // need not wait for those.
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 10000);
        QVERIFY(w.controller_connected);
        QVERIFY(w.port_open);
        QCOMPARE(w.controller_status_label->text(), QStringLiteral("V-TAN-100   v3.005   S/N: SIM-000001"));
        QCOMPARE(w.mb_server_address, 10);
        // The matching stored password (0 against 0) grants access silently,
        // but only the password dialog enables the tabs.
        QCOMPARE(answer.opened, 0);
        QVERIFY(rec.boxes.isEmpty());
        QVERIFY(!anyTabEnabled(w));
        QVERIFY(w.settings_table_created);

        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(logPath(), "read input 1 x17").isEmpty(), 5000);
        const QStringList reads = LinkTest::simLogMatching(logPath(), "read");
        // The size guards the three indexes below. The expected order is the identification with
        // 34 registers, the password from 1596, and then the status poll with 17.
        QVERIFY(reads.size() >= 3);
        QVERIFY(reads[0].startsWith("read input 1 x34"));
        QVERIFY(reads[1].startsWith("read holding 1596 x1"));
        QVERIFY(reads[2].startsWith("read input 1 x17"));

        // Connecting again only reports.
        const int before = LinkTest::simLogMatching(logPath(), "read input 1 x34").size();
        w.ui->connect->trigger();
        QCOMPARE(w.ui->statusBar->currentMessage(), QStringLiteral("Контроллер уже подключен"));
        // A second identification would go out at once: time for it to reach the log.
        QTest::qWait(300);
        QCOMPARE(LinkTest::simLogMatching(logPath(), "read input 1 x34").size(), before);
    }

    // The version is shown as the number divided by 1000 with three decimals, and 3003 is the
    // lowest one accepted. The number is taken as signed 16-bit: 65535 becomes -1, is shown as
    // -0.001 and is refused.
    void firmwareCheck_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("version");
        QTest::newRow("3002 refused") << "3002" << false << "3.002";
        QTest::newRow("3003 accepted") << "3003" << true << "3.003";
        QTest::newRow("negative refused") << "65535" << false << "-0.001";
        QTest::newRow("newer accepted") << "4010" << true << "4.010";
    }
    void firmwareCheck()
    {
        QFETCH(QString, firmware);
        QFETCH(bool, accepted);
        QFETCH(QString, version);
        SimHarness sim(simArgs({"--firmware", firmware, "--model", "VT-X", "--serial", "A-17", "--password", "0"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());

        MessageRecorder rec;
        MainWindow w;
        bool connectedAtBox = false;
        QElapsedTimer sinceBox;
        // Fills rec.boxes itself and also notes, at the moment of the box, whether the controller
        // counts as connected, and starts the clock for the delay check. Setting it after the
        // window is made is early enough, because the connection begins when the event loop runs.
        Msg::setHandler([&](const Msg::Box &b) {
            rec.boxes.append(b);
            connectedAtBox = w.controller_connected;
            sinceBox.start();
            return 0;
        });
        const QString label = QStringLiteral("VT-X   v%1   S/N: A-17").arg(version);

        if (accepted) {
            QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 10000);
            QCOMPARE(w.controller_status_label->text(), label);
            QVERIFY(rec.boxes.isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(rec.boxes.size(), 1, 10000);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(rec.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Версия встроенного ПО контроллера старая. Необходимо обновление!!!"));
        // The box comes up while the controller still counts as connected and the label shows the
        // refused version. The link is closed afterwards, at least 400 ms after the box, and the
        // label changes with it.
        QVERIFY(connectedAtBox);
        QCOMPARE(w.controller_status_label->text(), label);
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller_connected, 3000);
        QVERIFY(sinceBox.elapsed() >= 400);
        QCOMPARE(w.controller_status_label->text(), kNotConnected);
        QVERIFY(!w.port_open);
        QVERIFY(!w.status_timer->isActive());
        // A refused controller is not asked for its password: the sequence has to end before the
        // read of 1596.
        QVERIFY(LinkTest::simLogMatching(logPath(), "read holding 1596").isEmpty());
        QCOMPARE(rec.boxes.size(), 1);
    }

    void wrongStoredPasswordOffersTheDialog()
    {
        SimHarness sim(simArgs({"--password", "4321"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        PasswordAnswer answer(-1);   // "Отмена"
        MainWindow w;

        // The stored password 0 does not match 4321, so the dialog opens. Cancelling it keeps the
        // connection but gives no access.
        QTRY_COMPARE_WITH_TIMEOUT(answer.opened, 1, 10000);
        QVERIFY(w.controller_connected);
        QVERIFY(!w.access_granted);
        QVERIFY(!anyTabEnabled(w));
        QVERIFY(rec.boxes.isEmpty());
        // Polling runs on all the same.
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(logPath(), "read input 1 x17").isEmpty(), 5000);

        // A remembered password is compared without asking on the next connection.
        w.entered_password = 4321;
        w.ui->disconnect->trigger();
        QVERIFY(!w.controller_connected);
        w.ui->connect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 10000);
        // Still 1 from the first connection: the second one was granted without the dialog.
        QCOMPARE(answer.opened, 1);
    }

    void rightPasswordInTheDialogUnlocks()
    {
        SimHarness sim(simArgs({"--password", "1234"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        MainWindow w;
        const int slot = Catalogue::slotOfAddress(1600);
        const qint16 factory = w.settings.defaults[slot];
        // Three away from the factory value, so that the reload on unlocking shows in the
        // comparison below. The event loop has not run yet, so this comes before the connection
        // begins.
        w.settings.image(slot)->value = qint16(factory + 3);
        PasswordAnswer answer(1234);

        QTRY_VERIFY_WITH_TIMEOUT(tabsEnabled(w), 10000);
        QCOMPARE(answer.opened, 1);
        QVERIFY(w.access_granted);
        QCOMPARE(int(w.entered_password), 1234);
        QVERIFY(w.settings_table_created);
        QCOMPARE(w.settings.image(slot)->value, factory);
        QCOMPARE(countText(rec.boxes, QStringLiteral("Загружены заводские настройки")), 1);
        // Checked by itself because tabsEnabled leaves this tab out.
        QCOMPARE(w.ui->tabWidget->isTabEnabled(w.ui->tabWidget->indexOf(w.ui->logs_tab)), true);

        // "Отмена" compares the previously accepted password again.
        answer.value = -1;
        QMetaObject::invokeMethod(&w, "on_enter_password_triggered");
        QCOMPARE(answer.opened, 2);
        QVERIFY(w.access_granted);
        // A wrong one takes access away, silently; the tabs stay enabled.
        answer.value = 1;
        // The unlocking recorded its factory settings message here; without clearing it, the last
        // check could not show that a wrong password is silent.
        rec.boxes.clear();
        QMetaObject::invokeMethod(&w, "on_enter_password_triggered");
        QVERIFY(!w.access_granted);
        QVERIFY(tabsEnabled(w));
        QVERIFY(rec.boxes.isEmpty());
    }

    void passwordDialogWorksWithoutConnection()
    {
        MessageRecorder rec;   // the automatic attempt finds no port
        MainWindow w;
        QTRY_COMPARE_WITH_TIMEOUT(rec.boxes.size(), 1, 5000);
        // Without a controller the entered password is compared with the one in the window's own
        // settings, so the answer is taken from there.
        PasswordAnswer answer(w.settings.image(Catalogue::kPasswordSlot)->value);
        QMetaObject::invokeMethod(&w, "on_enter_password_triggered");
        QCOMPARE(answer.opened, 1);
        QVERIFY(w.access_granted);
        QVERIFY(tabsEnabled(w));
        QVERIFY(!w.controller_connected);
    }

    // msr_view_active chooses what the poll reads: 17 input registers from 1 when false, 60 from
    // 101 when true. The test sets the flag directly, without opening the view.
    void pollFollowsTheMeasurementsView()
    {
        SimHarness sim(simArgs({"--password", "0"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(logPath(), "read input 1 x17").isEmpty(), 10000);
        QVERIFY(LinkTest::simLogMatching(logPath(), "read input 101").isEmpty());

        w.msr_view_active = true;
        int from = LinkTest::simLog(logPath()).size();
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(logPath(), "read input 101 x60", from).isEmpty(), 5000);
        w.msr_view_active = false;
        from = LinkTest::simLog(logPath()).size();
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(logPath(), "read input 1 x17", from).isEmpty(), 5000);
        // Starts one entry later, because a poll begun under the old setting may still reach the
        // log as the first entry after the switch.
        QVERIFY(LinkTest::simLogMatching(logPath(), "read input 101", from + 1).isEmpty());
        QVERIFY(rec.boxes.isEmpty());
    }

    void lostControllerReportsOnceThenReconnects_data()
    {
        QTest::addColumn<bool>("stopProcess");
        QTest::newRow("stops answering") << false;
        QTest::newRow("simulator gone") << true;
    }
    void lostControllerReportsOnceThenReconnects()
    {
        // In the first row the simulator falls silent after 1 + 1 + 2 = 4 requests. In the second
        // the limit of 100000 is out of reach, and stop() ends the simulator instead.
        QFETCH(bool, stopProcess);
        // Identification, password and two polls, then silence.
        SimHarness sim(simArgs({"--password", "0", "--stop-after", stopProcess ? "100000" : "4"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 10000);
        if (stopProcess) {
            // Waits for a poll, so that the loss falls into normal polling and not into the
            // connection sequence.
            QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(logPath(), "read input 1 x17").isEmpty(), 5000);
            sim.stop();   // the device goes away under the open port
        }

        QTRY_COMPARE_WITH_TIMEOUT(countText(rec.boxes, kLinkError), 1, 20000);
        QVERIFY(!w.controller_connected);
        QVERIFY(!w.port_open);
        QVERIFY(!w.access_granted);
        QCOMPARE(w.controller_status_label->text(), kNotConnected);
        // A second report would follow a poll (1000 ms), its time-out (1000 ms)
        // and the report's delay: none comes.
        QTest::qWait(2500);
        QCOMPARE(countText(rec.boxes, kLinkError), 1);
        // Together with the count above, this rules out a different box beside the report.
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(rec.boxes[0].title, QStringLiteral("Ошибка"));
        QVERIFY(!w.status_timer->isActive());
        // A timer still running here could bring a late report or a poll on the closed port.
        QVERIFY(!w.error_timer->isActive());

        // A controller back on the line: "Подключить" connects again.
        SimHarness again(QStringList{"--password", "0"});
        QVERIFY2(again.isReady(), qPrintable(again.errorText()));
        // The second simulator has a link of its own, so the configuration is rewritten before the
        // trigger; the same window then has to pick it up.
        LinkTest::writeConfig(again.linkPath());
        w.ui->connect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 10000);
        QCOMPARE(w.controller_status_label->text(), QStringLiteral("V-TAN-100   v3.005   S/N: SIM-000001"));
        // Still the one box from the loss: reconnecting adds none.
        QCOMPARE(rec.boxes.size(), 1);
    }

    void unansweredIdentificationKeepsThePortOpen()
    {
        SimHarness sim(simArgs({"--stop-after", "0"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        MainWindow w;
        QTRY_COMPARE_WITH_TIMEOUT(countText(rec.boxes, kLinkError), 1, 20000);
        QVERIFY(!w.controller_connected);
        // Unlike a controller lost while polling, where the port is closed, a failed
        // identification leaves port_open set.
        QVERIFY(w.port_open);
        QCOMPARE(w.controller_status_label->text(), kNotConnected);
        // One attempt may leave several such lines, so the second attempt is measured against this
        // count and not against a fixed number.
        const int tries = LinkTest::simLogMatching(logPath(), "no reply").size();
        QVERIFY(tries >= 1);

        // The next attempt repeats the identification on the open port.
        w.ui->connect->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(countText(rec.boxes, kLinkError), 2, 20000);
        // More lines than before show that the second attempt did send the identification again,
        // and did not merely repeat the report.
        QVERIFY(LinkTest::simLogMatching(logPath(), "no reply").size() > tries);
        QCOMPARE(rec.boxes.size(), 2);
    }

    // The device goes away while the port is open but no controller is
    // connected (nothing in flight): the first "Подключить" once a controller
    // is back connects, with no error box for the dead port.
    void portLostWhileNotConnected()
    {
        SimHarness sim(simArgs({"--stop-after", "0"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        MainWindow w;
        QTRY_COMPARE_WITH_TIMEOUT(countText(rec.boxes, kLinkError), 1, 20000);
        // The failed identification has brought about the state this test needs: port open, no
        // controller.
        QVERIFY(w.port_open);
        QVERIFY(!w.controller_connected);
        // QSignalSpy can record an argument only if its type is registered, so this has to come
        // before the spy is made.
        qRegisterMetaType<QModbusDevice::Error>();
        // Has to be in place before stop(), or an error reported at once would be missed.
        QSignalSpy errors(w.mb_master, &QModbusDevice::errorOccurred);
        sim.stop();   // unplugged
        // The client reports the lost device, unless it had already let the
        // silent line go (it closes the device after an unanswered identification).
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty() || w.mb_master->state() == QModbusDevice::UnconnectedState, 5000);
        // Either way the port ends up closed (a failed port is closed on the next turn).
        QTRY_COMPARE_WITH_TIMEOUT(w.mb_master->state(), QModbusDevice::UnconnectedState, 5000);

        SimHarness again(QStringList{"--password", "0"});
        QVERIFY2(again.isReady(), qPrintable(again.errorText()));
        LinkTest::writeConfig(again.linkPath());
        w.ui->connect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 10000);
        // The one report is from the unanswered identification at the start; the dead port has
        // added none.
        QCOMPARE(countText(rec.boxes, kLinkError), 1);
        QCOMPARE(w.controller_status_label->text(), QStringLiteral("V-TAN-100   v3.005   S/N: SIM-000001"));
    }

    void connectWhileIdentifyingIsRefused()
    {
        // The delay of 600 ms keeps the identification unanswered long enough to trigger connect
        // in the middle of it.
        SimHarness sim(simArgs({"--password", "0", "--delay", "600"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.engine.requestInFlight(), 5000);
        // mb_sts is 3 while the identification runs; the next test waits for 4, which goes with a
        // poll.
        QCOMPARE(w.mb_sts, 3);
        w.ui->connect->trigger();
        QCOMPARE(w.ui->statusBar->currentMessage(), LinkText::busy());
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 15000);
        // A single read of 34 registers shows that the refused trigger neither repeated the
        // running identification nor restarted it.
        QCOMPARE(LinkTest::simLogMatching(logPath(), "read input 1 x34").size(), 1);
        QVERIFY(rec.boxes.isEmpty());
    }

    void disconnectDuringAPollReportsNothing()
    {
        SimHarness sim(simArgs({"--password", "0", "--delay", "400"}));
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 15000);
        // Waits until a poll is on the line; the 400 ms delay leaves time to disconnect before its
        // answer arrives.
        QTRY_VERIFY_WITH_TIMEOUT(w.mb_sts == 4 && w.engine.requestInFlight(), 5000);
        w.ui->disconnect->trigger();
        QVERIFY(!w.controller_connected);
        QCOMPARE(w.ui->statusBar->currentMessage(), QStringLiteral("Контроллер отключен"));
        // The aborted poll's time-out (1000 ms) and the error report's delay
        // (1000 ms) pass without a report.
        QTest::qWait(2000);
        QVERIFY(rec.boxes.isEmpty());
        // The broken-off request must not leave the engine busy, or the next connect could be
        // turned away as in connectWhileIdentifyingIsRefused.
        QVERIFY(!w.engine.busy());
        // And the link comes back at the next "Подключить".
        w.ui->connect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted, 15000);
    }

    // The descriptor from the configuration decides the wording: the adapter is reported as an
    // RS485 interface, the controller's own port as USB. %1 takes the port name.
    void openFailure_data()
    {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QString>("text");
        QTest::newRow("rs485 adapter") << "(USB Serial Port)"
                                       << "Не удается связаться с интерфейсом RS485 (порт - %1)";
        QTest::newRow("controller usb") << "(V-TAN Virtual COM Port)"
                                        << "Не удается связаться с контроллером по USB (порт - %1)";
    }
    void openFailure()
    {
        QFETCH(QString, descriptor);
        QFETCH(QString, text);
        // A path in the fresh folder that nothing creates, so opening it has to fail.
        const QString port = work.filePath(QStringLiteral("no-such-tty"));
        LinkTest::writeConfig(port, descriptor);
        MessageRecorder rec;
        MainWindow w;
        QTRY_COMPARE_WITH_TIMEOUT(rec.boxes.size(), 1, 5000);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(rec.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.boxes[0].text, text.arg(port));
        QCOMPARE(w.ui->statusBar->currentMessage(), QStringLiteral("Ошибка подключения "));
        QVERIFY(!w.port_open);
        QCOMPARE(w.com_port_name, port);

        // Every later attempt tries the port again.
        w.ui->connect->trigger();
        // Checked without waiting: the trigger tries the port and reports the failure before it
        // returns.
        QCOMPARE(rec.boxes.size(), 2);
        QCOMPARE(rec.boxes[1].text, text.arg(port));
    }

    // -2 is not an address but the mark for writing no configuration at all. The other rows have
    // one, first with an empty port name, then with an existing device but address 0. The three
    // cases end in the same warning.
    void missingInterface_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("address");
        QTest::newRow("no configuration") << QString() << -2;
        QTest::newRow("empty port") << QString() << 10;
        QTest::newRow("address 0") << "/dev/null" << 0;
    }
    void missingInterface()
    {
        QFETCH(QString, port);
        QFETCH(int, address);
        if (address != -2)
            LinkTest::writeConfig(port, QStringLiteral("(x)"), address);
        MessageRecorder rec;
        MainWindow w;
        QTRY_COMPARE_WITH_TIMEOUT(rec.boxes.size(), 1, 5000);
        // A warning, where openFailure expects a critical box: here no usable port and address are
        // configured, so it is not reported as a failed opening.
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(rec.boxes[0].title, QStringLiteral("Предупреждение"));
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Отсутствует интерфейс RS485"));
        QCOMPARE(w.ui->statusBar->currentMessage(), QStringLiteral("Отсутствует интерфейс RS485"));
        QVERIFY(!w.port_open);
        w.ui->connect->trigger();
        // A further attempt warns again, and does so before trigger() returns.
        QCOMPARE(rec.boxes.size(), 2);
    }
};

QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
