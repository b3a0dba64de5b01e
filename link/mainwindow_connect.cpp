// Connection slots of the main window: port settings, connecting and
// disconnecting, identification and polling, the password dialog, the clock
// and the return to factory settings. The sequence itself runs in ControllerLink.
#include "link/mainwindow_link.h"
#include "app/messagebox.h"
#include "link/core/controllerlink.h"
#include "link/core/exchangeengine.h"
#include "link/core/exchangehost.h"
#include "link/core/portconfig.h"
#include "link/networkconnection.h"
#include "link/password.h"
#include "link/settingsdialog.h"
#include "model/settingsmodel.h"

#include "link/core/modbusrtuclient.h"
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace {
constexpr int kStatusTimeout = 5000;
constexpr int kOldFirmwareDisconnectDelay = 500;
constexpr int kPasswordRetryDelay = 10;
} // namespace

void LinkUi::showStatus(const QString &text) { window->statusBar()->showMessage(text, kStatusTimeout); }

void LinkUi::Connection_Init(const Widgets &made)
{
    widgets = made;
    connect(&controller, &ControllerLink::identified, this, [this](const QString &label) {
        showStatus(LinkText::connected());
        widgets.controllerLabel->setText(label);
    });
    connect(&controller, &ControllerLink::firmwareRefused, this, [this] {
        Msg::critical(window, LinkText::titleError(), LinkText::oldFirmware());
        QTimer::singleShot(kOldFirmwareDisconnectDelay, this, [this] { Disconnect(); });
    });
    connect(&controller, &ControllerLink::passwordChecked, this, [this](bool matched) {
        if (!matched) {
            QTimer::singleShot(kPasswordRetryDelay, this, [this] { Enter_Password(); });
            return;
        }
        if (!state.settingsTableCreated) {
            state.settingsTableCreated = true;
            actions.createSettingsTable();
        }
        actions.updateSettingsTable();
    });

    // The gateway: identification once the connection stands; a connection
    // that cannot be made ends on the failure path at once, with its cause.
    connect(&net->link(), &NetworkLink::opened, this, [this] {
        if (!NetworkConnection::enabled() || engine.controller_connected)
            return;
        state.portOpen = true;
        traffic_recorder.connectionStarted();
        controller.startIdentification();
    });
    connect(&net->link(), &NetworkLink::failed, this, [this] { Link_Error(); });
    connect(net.get(), &NetworkConnection::trouble, this, [this](const QString &cause) { showStatus(cause); });
    const PortConfig::s_port_settings conf = PortConfig::Read_Config(settings.image(Catalogue::kModbusAddressSlot)->value);
    net->showConnection(conf.port);
}

// ---- port ----

void LinkUi::MB_Port_Connect()
{
    const PortConfig::s_port_settings conf =
        PortConfig::Read_Config(settings.image(Catalogue::kModbusAddressSlot)->value);
    state.portName = conf.port;
    state.portDescriptor = conf.descriptor;
    engine.setServerAddress(conf.mb_address);
    window->statusBar()->clearMessage();

    net->showConnection(conf.port);
    if (engine.client() != state.client)
        engine.setClient(state.client);
    switch (controller.openPort(state.client, conf)) {
    case ControllerLink::OpenResult::Opened:
        state.portOpen = true;
        break;
    case ControllerLink::OpenResult::MissingInterface:
        showStatus(LinkText::missingInterface());
        Msg::warning(window, LinkText::titleWarning(), LinkText::missingInterface());
        break;
    case ControllerLink::OpenResult::OpenFailed:
        showStatus(LinkText::openFailed());
        Msg::critical(window, LinkText::titleError(),
                      PortConfig::openFailureText(state.portName, state.portDescriptor));
        break;
    }
}

void LinkUi::Connect()
{
    if (engine.controller_connected) {
        showStatus(LinkText::alreadyConnected());
        return;
    }
    // An identification still under way (or its failure report pending) would
    // otherwise get a second request beside it.
    if (engine.busy()) {
        engine.showBusy();
        return;
    }
    if (NetworkConnection::enabled()) {
        Connect_Network();
        return;
    }
    // A port closed under the link (its device went away) is opened again
    // rather than talked to.
    if (state.portOpen && state.client->state() != QModbusDevice::ConnectedState)
        state.portOpen = false;
    if (!state.portOpen) {
        MB_Port_Connect();
        if (!state.portOpen)
            return;
    }
    traffic_recorder.connectionStarted();
    controller.startIdentification();
}

// Through the gateway: the TCP connection is made (or found standing), then
// the identification runs as on the serial line.
void LinkUi::Connect_Network()
{
    const PortConfig::s_port_settings conf =
        PortConfig::Read_Config(settings.image(Catalogue::kModbusAddressSlot)->value);
    engine.setServerAddress(conf.mb_address);
    net->showConnection(conf.port);
    window->statusBar()->clearMessage();
    if (state.client->state() != QModbusDevice::UnconnectedState)
        state.client->disconnectDevice();
    if (conf.mb_address == 0 || !net->open()) {
        showStatus(NetworkConnection::missingGateway());
        Msg::warning(window, LinkText::titleWarning(), NetworkConnection::missingGateway());
        return;
    }
    if (!net->isOpen())
        return;   // NetworkLink::opened or failed goes on
    state.portOpen = true;
    traffic_recorder.connectionStarted();
    controller.startIdentification();
}

void LinkUi::Disconnect()
{
    widgets.statusTimer->stop();
    widgets.errorTimer->stop();
    engine.dropPending();   // it was meant for this link
    state.client->disconnectDevice();
    net->close();
    // A request the closing aborted is no failure of the link: the user (or the
    // error report itself) ended it, so nothing more is reported.
    widgets.errorTimer->stop();
    widgets.controllerLabel->setText(LinkText::notConnected());
    engine.setAccessGranted(false);
    state.portOpen = false;
    engine.setControllerConnected(false);
    showStatus(LinkText::disconnected());
}

void LinkUi::Port_Settings()
{
    Disconnect();
    SettingsDialog *dialog = widgets.portDialog;
    dialog->setModal(true);
    dialog->show();
    if (dialog->exec() != QDialog::Accepted)
        return;
    const PortConfig::s_port_settings s = dialog->Get_Settings();
    engine.setServerAddress(s.mb_address);
    state.portName = s.port;
    state.portDescriptor = s.descriptor;
    PortConfig::Write_Config(s);
    net->showConnection(s.port);
}

void LinkUi::Network_Settings()
{
    Disconnect();
    const int address = net->editSettings(
        PortConfig::Read_Config(settings.image(Catalogue::kModbusAddressSlot)->value).mb_address);
    if (address > 0) {
        engine.setServerAddress(address);
        // The same address in the port settings.
        widgets.portDialog->mb_adr->setValue(address);
    }
    net->showConnection(state.portName.isEmpty() ? PortConfig::Read_Config(0).port : state.portName);
}

void LinkUi::Link_Error()
{
    widgets.errorTimer->stop();
    if (engine.controller_connected)
        Disconnect();
    // Over the network the cause (refused, closed, gateway exception) stays readable.
    const QString cause = net->takeCause();
    if (!cause.isEmpty())
        showStatus(cause);
    Msg::critical(window, LinkText::titleError(), LinkText::linkError());
}

void LinkUi::Enter_Password()
{
    // Asked from several places (refused operations, the connection sequence):
    // one dialog at a time.
    Password *dialog = widgets.passwordDialog;
    if (dialog->isVisible())
        return;
    dialog->exec();
    controller.entered_password = dialog->Get_Password();
    if (!controller.passwordMatches()) {
        engine.setAccessGranted(false);
        engine.dropPending();   // it was allowed under the access now lost
        return;
    }
    engine.setAccessGranted(true);
    actions.unlockTabs();
    if (!state.settingsTableCreated) {
        state.settingsTableCreated = true;
        actions.createSettingsTable();
    }
    actions.defaultSettingsLoad();
    actions.updateSettingsTable();
}

void LinkUi::Set_Clock()
{
    // Started during a poll, it runs when the poll's reply is in, with the time of then.
    if (!engine.Exchange_Gate([this] { Set_Clock(); }, ExchangeEngine::Turn::Short))
        return;
    controller.writeClock();
}

void LinkUi::Return_To_Defaults()
{
    if (!engine.Exchange_Gate([this] { Return_To_Defaults(); }, ExchangeEngine::Turn::Short))
        return;
    // No poll may start while the questions are open: the command must find
    // the engine free, or the program would drop its settings alone.
    widgets.statusTimer->stop();
    const QString title = LinkText::titleWarning();
    // The questions keep the window's translation context.
    if (Msg::ask(window, Msg::Kind::Warning, title,
                 QCoreApplication::translate("MainWindow", "ВНИМАНИЕ! Действие приведет к возврату к заводсим настройкам."),
                 {QCoreApplication::translate("MainWindow", "ОК"), QCoreApplication::translate("MainWindow", "Отмена")}) != 0
        || Msg::ask(window, Msg::Kind::Warning, title,
                    QCoreApplication::translate("MainWindow", "ВНИМАНИЕ! Вы действительно хотите вернуться к заводским настройкам?"),
                    {QCoreApplication::translate("MainWindow", "Да"), QCoreApplication::translate("MainWindow", "Нет")}) != 0) {
        if (engine.controller_connected)
            engine.pollRestart();
        return;
    }
    engine.MB_Send_Command(ExchangeEngine::kFactoryCommand);
    if (engine.mb_sts != ExchangeEngine::Command)
        return;   // refused: the program keeps its settings as the controller does
    settings.Note_Controller_Defaults();
    actions.defaultSettingsLoad();
    actions.updateSettingsTable();
}
