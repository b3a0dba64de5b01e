// Port settings dialog, port list entries and the "ModbusInfo" configuration.
#include "tests/filesupport.h"
#include "tests/windowdriver.h"
#include "link/core/portconfig.h"
#include "link/settingsdialog.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QStatusBar>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
// Runs act on the settings dialog once it is shown modally.
void whenShown(const std::function<void(SettingsDialog *)> &act)
{
    // The timer has no parent and deletes itself once the dialog is found; until then it polls
    // whenever an event loop runs. The capture copies act, since a temporary passed by the caller
    // is gone by the first tick.
    auto *t = new QTimer;
    QObject::connect(t, &QTimer::timeout, [t, act] {
        // With no modal widget, or one of another type, the cast gives null and the next tick
        // tries again.
        if (auto *d = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so that an event loop started inside act cannot call it a
            // second time. deleteLater() is needed because the timer is still emitting its signal
            // here.
            t->stop();
            t->deleteLater();
            act(d);
        }
    });
    // Callers arm this before they trigger the action: they read the results right after the
    // trigger, so the poll has to fire while the dialog's own event loop runs.
    t->start(10);
}
} // namespace

// Checks the port settings at three levels: the PortConfig functions alone, the dialog alone, and
// the dialog opened from a MainWindow, with the outcome read back from the window and the INI
// file. A lister set for each test replaces the system's port list, so a test decides which ports
// exist by assigning ports before a dialog is built or rescans. The window tests create the
// MessageRecorder before the window, because the window tries to connect by itself once events are
// processed.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
    WorkFolder workDir;   // a fresh one for every test
    // The lister from init() reads this member at each call, so a change here shows at the next
    // scan without setting the lister again.
    QList<PortConfig::PortInfo> ports;

private slots:
    void init()
    {
        QVERIFY(workDir.enter());
        ports = {{"COM5", "USB Serial Port"}, {"ttyUSB0", "V-TAN Virtual COM Port"}};
        PortConfig::setPortLister([this] { return ports; });
    }
    void cleanup()
    {
        // The lambda from init() captures this; the empty function replaces it so that it does not
        // outlive the test.
        PortConfig::setPortLister({});
        workDir.leave();
    }

    // The port ends at the space and the descriptor starts at the parenthesis. A missing separator
    // yields the whole text for that part: "COM7 USB" gives port "COM7" but descriptor "COM7 USB".
    void splitEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("descriptor");
        QTest::newRow("listed entry") << "COM5   (USB Serial Port)" << "COM5" << "(USB Serial Port)";
        QTest::newRow("no space") << "COM7(x)" << "COM7(x)" << "(x)";
        QTest::newRow("no parenthesis") << "COM7 USB" << "COM7" << "COM7 USB";
        QTest::newRow("bare name") << "ttyS0" << "ttyS0" << "ttyS0";
        QTest::newRow("empty") << "" << "" << "";
    }
    void splitEntry()
    {
        QFETCH(QString, text);
        QFETCH(QString, port);
        QFETCH(QString, descriptor);
        // Preset so that the empty row proves both outputs are overwritten, not merely left alone.
        QString p = "stale", d = "stale";
        PortConfig::splitEntry(text, &p, &d);
        QCOMPARE(p, port);
        QCOMPARE(d, descriptor);
    }

    void freshDialogHoldsFirstPort()
    {
        SettingsDialog dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Настройки"));
        QCOMPARE(dlg.size(), QSize(261, 219));
        QCOMPARE(dlg.com_port->count(), 2);
        // Three spaces separate name and descriptor. The parentheses belong to the descriptor when
        // the entry is split again.
        QCOMPARE(dlg.com_port->itemText(0), QStringLiteral("COM5   (USB Serial Port)"));
        QCOMPARE(dlg.com_port->itemText(1), QStringLiteral("ttyUSB0   (V-TAN Virtual COM Port)"));
        // 1 to 247 is the range of individual device addresses in Modbus; 0 is broadcast. An
        // applied address of 0, as checked below, therefore cannot come from this box.
        QCOMPARE(dlg.mb_adr->minimum(), 1);
        QCOMPARE(dlg.mb_adr->maximum(), 247);
        QCOMPARE(dlg.mb_adr->value(), 10);
        const auto w = dlg.Working_Settings();
        QCOMPARE(w.port, QStringLiteral("COM5"));
        QCOMPARE(w.descriptor, QStringLiteral("(USB Serial Port)"));
        QCOMPARE(w.mb_address, 10);
        // Nothing is applied before "ОК".
        QCOMPARE(dlg.Get_Settings().port, QString());
        QCOMPARE(dlg.Get_Settings().mb_address, 0);
    }

    void okAppliesWorkingTriple()
    {
        SettingsDialog dlg;
        QSignalSpy accepted(&dlg, &QDialog::accepted);
        // A user's choice: the key emits the combo box's activation signal on either toolkit.
        QCOMPARE(dlg.com_port->currentIndex(), 0);
        // setCurrentIndex() would move the selection without emitting activated(), so the dialog
        // could miss the choice.
        QTest::keyClick(dlg.com_port, Qt::Key_Down);
        QCOMPARE(dlg.com_port->currentIndex(), 1);
        dlg.mb_adr->setValue(33);
        // The row and the address have both changed by now, yet the applied triple is still the
        // empty one.
        QCOMPARE(dlg.Get_Settings().port, QString());
        QTest::mouseClick(dlg.applyButton, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        const auto a = dlg.Get_Settings();
        QCOMPARE(a.port, QStringLiteral("ttyUSB0"));
        QCOMPARE(a.descriptor, QStringLiteral("(V-TAN Virtual COM Port)"));
        QCOMPARE(a.mb_address, 33);
        // Later edits stay working values until the next "ОК".
        dlg.mb_adr->setValue(40);
        QCOMPARE(dlg.Get_Settings().mb_address, 33);
    }

    void rescanWithoutPortsEmptiesPort()
    {
        SettingsDialog dlg;
        // The dialog was built with two ports; the rescan must drop both the entries and the
        // working port taken from them.
        ports.clear();
        QTest::mouseClick(dlg.scanButton, Qt::LeftButton);
        QCOMPARE(dlg.com_port->count(), 0);
        QCOMPARE(dlg.Working_Settings().port, QString());
        QCOMPARE(dlg.Working_Settings().descriptor, QString());
        ports = {{"COM9", "Serial"}};
        QTest::mouseClick(dlg.scanButton, Qt::LeftButton);
        // No entry was picked by hand: the first one found becomes the working port, as in a fresh
        // dialog.
        QCOMPARE(dlg.Working_Settings().port, QStringLiteral("COM9"));
    }

    void configRoundTripAndDefaults()
    {
        // The argument is the address to use when none is stored. Port and descriptor have no such
        // fallback and come back empty.
        auto empty = PortConfig::Read_Config(10);
        QCOMPARE(empty.port, QString());
        QCOMPARE(empty.descriptor, QString());
        QCOMPARE(empty.mb_address, 10);

        // The fields are address, port and descriptor, in that order.
        PortConfig::Write_Config({17, "COM5", "(USB Serial Port)"});
        QSettings raw("vtan_manager_settings.conf", QSettings::IniFormat);
        QCOMPARE(raw.value("ModbusInfo/COMPort").toString(), QStringLiteral("COM5"));
        QCOMPARE(raw.value("ModbusInfo/Descriptor").toString(), QStringLiteral("(USB Serial Port)"));
        QCOMPARE(raw.value("ModbusInfo/Address").toInt(), 17);
        // 99 must not appear, because the stored 17 takes precedence over the fallback.
        const auto back = PortConfig::Read_Config(99);
        QCOMPARE(back.mb_address, 17);
        QCOMPARE(back.port, QStringLiteral("COM5"));

        raw.remove("ModbusInfo/Address");
        // Writes the removal out now instead of leaving it to the event loop or the destructor, so
        // the next read has to use its fallback of 55.
        raw.sync();
        QCOMPARE(PortConfig::Read_Config(55).mb_address, 55);
    }

    // The descriptor alone chooses the wording. One lower-case letter, "virtual" for "Virtual",
    // already turns the USB text into the RS485 one.
    void openFailureWording_data()
    {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<QString>("text");
        QTest::newRow("controller usb") << "(V-TAN Virtual COM Port)"
                                        << "Не удается связаться с контроллером по USB (порт - COM5)";
        QTest::newRow("other adapter") << "(USB Serial Port)"
                                       << "Не удается связаться с интерфейсом RS485 (порт - COM5)";
        QTest::newRow("case matters") << "(V-TAN virtual COM Port)"
                                      << "Не удается связаться с интерфейсом RS485 (порт - COM5)";
        QTest::newRow("empty") << "" << "Не удается связаться с интерфейсом RS485 (порт - COM5)";
    }
    void openFailureWording()
    {
        QFETCH(QString, descriptor);
        QFETCH(QString, text);
        QCOMPARE(PortConfig::openFailureText("COM5", descriptor), text);
    }

    void deviceNameKeepsPaths()
    {
        QCOMPARE(PortConfig::deviceName("/tmp/x/vtan-link"), QStringLiteral("/tmp/x/vtan-link"));
        QCOMPARE(PortConfig::deviceName("/dev/pts/7"), QStringLiteral("/dev/pts/7"));
        // A name the system does not list is passed on unchanged.
        QCOMPARE(PortConfig::deviceName("COM77"), QStringLiteral("COM77"));
        // A listed bare name becomes the device the system reports for it.
        const auto system = QSerialPortInfo::availablePorts();
        // On a machine without serial ports the loop has nothing to compare, and the test still
        // passes.
        for (const QSerialPortInfo &p : system)
            QCOMPARE(PortConfig::deviceName(p.portName()), p.systemLocation());
    }

    // ---- through the window ----

    void okStoresTheChoice()
    {
        ports = {{"ttyS9", "Serial adapter"}};
        MessageRecorder rec;   // the automatic attempt finds no port
        MainWindow w;
        // Waits for the message of the automatic attempt, so that it cannot get in the way of the
        // dialog opened next.
        QTRY_COMPARE_WITH_TIMEOUT(rec.boxes.size(), 1, 5000);
        whenShown([](SettingsDialog *d) {
            d->mb_adr->setValue(33);
            d->applyButton->click();
        });
        drive(w).trigger(QStringLiteral("settings"));
        // The callback changed only the address; the port is the single listed entry, which the
        // dialog had already selected.
        QCOMPARE(w.portName(), QStringLiteral("ttyS9"));
        QCOMPARE(w.portDescriptor(), QStringLiteral("(Serial adapter)"));
        QCOMPARE(w.serverAddress(), 33);
        QSettings conf("vtan_manager_settings.conf", QSettings::IniFormat);
        QCOMPARE(conf.value("ModbusInfo/COMPort").toString(), QStringLiteral("ttyS9"));
        QCOMPARE(conf.value("ModbusInfo/Descriptor").toString(), QStringLiteral("(Serial adapter)"));
        QCOMPARE(conf.value("ModbusInfo/Address").toInt(), 33);
    }

    void emptyPortListLeadsToMissingInterface()
    {
        LinkTest::writeConfig(QStringLiteral("ttyUSB7"), QStringLiteral("(old)"), 12);
        ports.clear();
        MessageRecorder rec;
        MainWindow w;
        QTRY_COMPARE_WITH_TIMEOUT(rec.boxes.size(), 1, 5000);   // ttyUSB7 cannot be opened
        // Drops the start-up message, so that the count of 1 below belongs to the explicit
        // connect.
        rec.boxes.clear();

        whenShown([](SettingsDialog *d) { d->applyButton->click(); });
        drive(w).trigger(QStringLiteral("settings"));
        QSettings conf("vtan_manager_settings.conf", QSettings::IniFormat);
        // A missing key would also read as an empty string. This check shows that OK really stored
        // an empty port over "ttyUSB7".
        QVERIFY(conf.contains("ModbusInfo/COMPort"));
        QCOMPARE(conf.value("ModbusInfo/COMPort").toString(), QString());
        QCOMPARE(conf.value("ModbusInfo/Descriptor").toString(), QString());

        drive(w).trigger(QStringLiteral("connect"));
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Отсутствует интерфейс RS485"));
    }

    void closingWithoutOkKeepsTheFileButDisconnects()
    {
        SimHarness sim({"--password", "0"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath(), QStringLiteral("(pty)"), 10);
        // Taken before the window exists, so a write at start-up or on connecting would show up
        // too, not just one made by the dialog.
        const QByteArray before = readAll("vtan_manager_settings.conf");
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);

        whenShown([](SettingsDialog *d) {
            d->mb_adr->setValue(99);
            d->reject();
        });
        drive(w).trigger(QStringLiteral("settings"));
        QVERIFY(!w.controllerConnected());
        QVERIFY(!w.portOpen());
        QCOMPARE(drive(w).status(), QStringLiteral("Контроллер отключен"));
        QCOMPARE(readAll("vtan_manager_settings.conf"), before);
        QCOMPARE(w.serverAddress(), 10);
        // qWait() keeps processing events, so a poll timer left running would get its chance to
        // fire and report an error.
        QTest::qWait(1500);   // nothing polls while disconnected, nothing is reported
        QVERIFY(rec.boxes.isEmpty());

        // The stored choice still connects.
        drive(w).trigger(QStringLiteral("connect"));
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
    }

    void missingAddressFallsBackToParameter6081()
    {
        SimHarness sim({"--password", "0", "--address", "17"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        // With -1 for the address, the window has to take it from the model, as the checks below
        // show.
        LinkTest::writeConfig(sim.linkPath(), QStringLiteral("(pty)"), -1);
        MessageRecorder rec;
        MainWindow w;
        QCOMPARE(int(w.model().image(Catalogue::kModbusAddressSlot)->value), 10);   // built-in default
        // As if a settings file with 6081 = 17 had been opened before connecting.
        w.model().image(Catalogue::kModbusAddressSlot)->value = 17;
        // The automatic attempt runs from the event loop, which first turns here, after the slot
        // was changed. The simulator was started with address 17, so access shows that the window
        // asked with 17 and not with the default 10.
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
        QCOMPARE(w.serverAddress(), 17);
        QVERIFY(rec.boxes.isEmpty());
    }
};

// The dialog and the window are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
