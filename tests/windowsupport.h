#pragma once
// Helpers for the tests that drive MainWindow: attaching its own client to a
// running vtan-sim, finding a table row and working a modal parameter dialog.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "link/core/controllerlink.h"
#include "link/core/exchangehost.h"
#include "tests/boxfallback.h"
#include "tests/windowdriver.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include "link/core/modbusrtuclient.h"
#include <QSerialPort>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace WindowTest {

// The connection attempt a new window makes by itself half a second after it
// is built has been made: it opened the port, or told in the status bar why
// it did not (no port chosen, the port failed to open, already connected, busy).
inline bool startupAttemptMade(MainWindow &w)
{
    const QString shown = w.statusBar()->currentMessage();
    return w.portOpen() || shown == LinkText::missingInterface() || shown == LinkText::openFailed()
           || shown == LinkText::alreadyConnected() || shown == LinkText::busy();
}

// Waits for that attempt, so that what it says or opens does not land in the
// middle of the test; false when it never came.
inline bool waitForStartupAttempt(MainWindow &w)
{
    return VtanTest::waitFor([&w] { return startupAttemptMade(w); }, 10000);
}

// Opens the window's own client on the simulator and lets the window count as
// connected with the password accepted, as the connection sequence would leave
// it; no polling yet.
inline bool attach(MainWindow &w, const SimHarness &sim)
{
    // Let the automatic connection attempt after start-up pass first.
    if (!waitForStartupAttempt(w))
        return false;
    ModbusRtuClient *m = w.modbusClient();
    m->disconnectDevice();
    m->setConnectionParameter(QModbusDevice::SerialPortNameParameter, sim.linkPath());
    m->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud9600);
    m->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    m->setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
    m->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
    m->setTimeout(1000);
    m->setNumberOfRetries(3);
    if (!m->connectDevice())
        return false;
    w.portOpen() = true;
    w.exchangeEngine().setServerAddress(10);
    w.exchangeEngine().setControllerConnected(true);
    w.exchangeEngine().setAccessGranted(true);
    return true;
}

// The tabs as an accepted password leaves them; they stay enabled after a disconnection.
inline void enableTabs(MainWindow &w)
{
    for (int i = 0; i < drive(w).tabs()->count(); ++i)
        drive(w).tabs()->setTabEnabled(i, true);
}

// The window on the simulator with its tabs enabled.
inline bool attachWithTabs(MainWindow &w, const SimHarness &sim)
{
    if (!attach(w, sim))
        return false;
    enableTabs(w);
    return true;
}

// A window on its own simulator with its tabs enabled, kept by a suite whose
// tests share it (made by the first that needs it, message boxes recorded).
struct SimWindow {
    std::unique_ptr<SimHarness> sim;
    std::unique_ptr<MessageRecorder> boxes;
    std::unique_ptr<MainWindow> w;

    bool start(const QStringList &simArgs = QStringList(), bool shown = false)
    {
        sim.reset(new SimHarness(simArgs));
        if (!sim->isReady())
            return false;
        boxes.reset(new MessageRecorder);
        w.reset(new MainWindow);
        if (shown)
            w->show();
        if (!attachWithTabs(*w, *sim))
            return false;
        boxes->boxes.clear();   // the start-up connection attempt found no port
        return true;
    }
    void reset()
    {
        w.reset();
        boxes.reset();
        sim.reset();
    }
};

// Text of the window's line edit `name`, or a marker naming it when it is missing.
inline QString fieldText(MainWindow &w, const QString &name)
{
    auto *e = w.findChild<QLineEdit *>(name);
    return e ? e->text() : QStringLiteral("<missing %1>").arg(name);
}

// Index of the all-settings row with parameter number `number`, -1 if none.
inline int rowOfNumber(const MainWindow &w, const QString &number)
{
    const auto &rows = w.model().rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).number == number)
            return i;
    return -1;
}

// Runs `inside` while the modal dialog is open, then double-clicks row `row`
// (which opens it). `inside` ends the dialog through one of its buttons; a dialog
// left open is rejected so the test never hangs.
inline void whileOpen(MainWindow &w, QDialog *dlg, int row, const std::function<void()> &inside)
{
    bool ran = false;
    QTimer::singleShot(0, dlg, [&] {
        ran = true;
        inside();
        if (dlg->isVisible())
            dlg->reject();
        if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            other->reject();
    });
    w.Setup_Parametr_Dispatcher(w.model().rows().at(row));
    QVERIFY(ran);
    QVERIFY(!dlg->isVisible());
}

} // namespace WindowTest
