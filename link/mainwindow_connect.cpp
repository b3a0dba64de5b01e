// Connection slots of the main window: port settings, connecting and
// disconnecting, identification and polling, the password dialog, the clock
// and the return to factory settings. The sequence itself runs in ControllerLink.
#include "link/mainwindow_link.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "app/messagebox.h"
#include "link/networkconnection.h"
#include "link/password.h"
#include "link/settingsdialog.h"

#include "link/core/modbusrtuclient.h"
#include <QSpinBox>
#include <QStatusBar>

namespace {
constexpr int kStatusTimeout = 5000;
constexpr int kOldFirmwareDisconnectDelay = 500;
constexpr int kPasswordRetryDelay = 10;
} // namespace

void LinkUi::Connection_Init()
{
    connect(&w.controller_link, &ControllerLink::identified, this, [this](const QString &label) {
        w.ui->statusBar->showMessage(LinkText::connected(), kStatusTimeout);
        w.controller_status_label->setText(label);
    });
    connect(&w.controller_link, &ControllerLink::firmwareRefused, this, [this] {
        Msg::critical(&w, LinkText::titleError(), LinkText::oldFirmware());
        QTimer::singleShot(kOldFirmwareDisconnectDelay, &w, SLOT(on_disconnect_triggered()));
    });
    connect(&w.controller_link, &ControllerLink::passwordChecked, this, [this](bool matched) {
        if (!matched) {
            QTimer::singleShot(kPasswordRetryDelay, &w, SLOT(on_enter_password_triggered()));
            return;
        }
        if (!w.settings_table_created) {
            w.settings_table_created = true;
            w.Create_Settings_Table();
        }
        w.Update_Settings_Table();
    });
    w.controller_link.sendTimeCommand = [this] { w.Set_Time_Command(); };

    // The gateway: identification once the connection stands; a connection
    // that cannot be made ends on the failure path at once, with its cause.
    connect(&net->link(), &NetworkLink::opened, this, [this] {
        if (!NetworkConnection::enabled() || w.controller_connected)
            return;
        w.port_open = true;
        traffic_recorder.connectionStarted();
        w.controller_link.startIdentification();
    });
    connect(&net->link(), &NetworkLink::failed, this, [this] { Link_Error(); });
    connect(net.get(), &NetworkConnection::trouble, this,
            [this](const QString &cause) { w.ui->statusBar->showMessage(cause, kStatusTimeout); });
    const PortConfig::s_port_settings conf = PortConfig::Read_Config(w.settings.image(Catalogue::kModbusAddressSlot)->value);
    net->showConnection(conf.port);
}

// ---- port ----

void LinkUi::MB_Port_Connect()
{
    const PortConfig::s_port_settings conf =
        PortConfig::Read_Config(w.settings.image(Catalogue::kModbusAddressSlot)->value);
    w.com_port_name = conf.port;
    w.com_port_descriptor = conf.descriptor;
    w.engine.setServerAddress(conf.mb_address);
    w.ui->statusBar->clearMessage();

    net->showConnection(conf.port);
    if (w.engine.client() != w.mb_master)
        w.engine.setClient(w.mb_master);
    switch (w.controller_link.openPort(w.mb_master, conf)) {
    case ControllerLink::OpenResult::Opened:
        w.port_open = true;
        break;
    case ControllerLink::OpenResult::MissingInterface:
        w.ui->statusBar->showMessage(LinkText::missingInterface(), kStatusTimeout);
        Msg::warning(&w, LinkText::titleWarning(), LinkText::missingInterface());
        break;
    case ControllerLink::OpenResult::OpenFailed:
        w.ui->statusBar->showMessage(LinkText::openFailed(), kStatusTimeout);
        Msg::critical(&w, LinkText::titleError(),
                      PortConfig::openFailureText(w.com_port_name, w.com_port_descriptor));
        break;
    }
}

void LinkUi::Connect()
{
    if (w.controller_connected) {
        w.ui->statusBar->showMessage(LinkText::alreadyConnected(), kStatusTimeout);
        return;
    }
    // An identification still under way (or its failure report pending) would
    // otherwise get a second request beside it.
    if (w.engine.busy()) {
        w.engine.showBusy();
        return;
    }
    if (NetworkConnection::enabled()) {
        Connect_Network();
        return;
    }
    // A port closed under the link (its device went away) is opened again
    // rather than talked to.
    if (w.port_open && w.mb_master->state() != QModbusDevice::ConnectedState)
        w.port_open = false;
    if (!w.port_open) {
        w.MB_Port_Connect();
        if (!w.port_open)
            return;
    }
    traffic_recorder.connectionStarted();
    w.controller_link.startIdentification();
}

// Through the gateway: the TCP connection is made (or found standing), then
// the identification runs as on the serial line.
void LinkUi::Connect_Network()
{
    const PortConfig::s_port_settings conf =
        PortConfig::Read_Config(w.settings.image(Catalogue::kModbusAddressSlot)->value);
    w.engine.setServerAddress(conf.mb_address);
    net->showConnection(conf.port);
    w.ui->statusBar->clearMessage();
    if (w.mb_master->state() != QModbusDevice::UnconnectedState)
        w.mb_master->disconnectDevice();
    if (conf.mb_address == 0 || !net->open()) {
        w.ui->statusBar->showMessage(NetworkConnection::missingGateway(), kStatusTimeout);
        Msg::warning(&w, LinkText::titleWarning(), NetworkConnection::missingGateway());
        return;
    }
    if (!net->isOpen())
        return;   // NetworkLink::opened or failed goes on
    w.port_open = true;
    traffic_recorder.connectionStarted();
    w.controller_link.startIdentification();
}

void LinkUi::Disconnect()
{
    w.status_timer->stop();
    w.error_timer->stop();
    w.engine.dropPending();   // it was meant for this link
    w.mb_master->disconnectDevice();
    net->close();
    // A request the closing aborted is no failure of the link: the user (or the
    // error report itself) ended it, so nothing more is reported.
    w.error_timer->stop();
    w.controller_status_label->setText(LinkText::notConnected());
    w.engine.setAccessGranted(false);
    w.port_open = false;
    w.engine.setControllerConnected(false);
    w.ui->statusBar->showMessage(LinkText::disconnected(), kStatusTimeout);
}

void LinkUi::Port_Settings()
{
    w.on_disconnect_triggered();
    w.settings_dialog->setModal(true);
    w.settings_dialog->show();
    if (w.settings_dialog->exec() != QDialog::Accepted)
        return;
    const PortConfig::s_port_settings s = w.settings_dialog->Get_Settings();
    w.engine.setServerAddress(s.mb_address);
    w.com_port_name = s.port;
    w.com_port_descriptor = s.descriptor;
    PortConfig::Write_Config(s);
    net->showConnection(s.port);
}

void LinkUi::Network_Settings()
{
    w.on_disconnect_triggered();
    const int address = net->editSettings(
        PortConfig::Read_Config(w.settings.image(Catalogue::kModbusAddressSlot)->value).mb_address);
    if (address > 0) {
        w.engine.setServerAddress(address);
        // The same address in the port settings.
        w.settings_dialog->mb_adr->setValue(address);
    }
    net->showConnection(w.com_port_name.isEmpty()
                            ? PortConfig::Read_Config(0).port : w.com_port_name);
}

void LinkUi::Link_Error()
{
    w.error_timer->stop();
    if (w.controller_connected)
        w.on_disconnect_triggered();
    // Over the network the cause (refused, closed, gateway exception) stays readable.
    const QString cause = net->takeCause();
    if (!cause.isEmpty())
        w.ui->statusBar->showMessage(cause, kStatusTimeout);
    Msg::critical(&w, LinkText::titleError(), LinkText::linkError());
}

void LinkUi::Enter_Password()
{
    // Asked from several places (refused operations, the connection sequence):
    // one dialog at a time.
    if (w.password_dialog->isVisible())
        return;
    w.password_dialog->exec();
    w.entered_password = w.password_dialog->Get_Password();
    if (!w.controller_link.passwordMatches()) {
        w.engine.setAccessGranted(false);
        w.engine.dropPending();   // it was allowed under the access now lost
        return;
    }
    w.engine.setAccessGranted(true);
    Ui::MainWindow *ui = w.ui;
    for (QWidget *tab : {ui->settings_tab, ui->driver_tab, ui->counters_tab, ui->pm_tab, ui->measurements_tab})
        ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(tab), true);
    if (!w.settings_table_created) {
        w.settings_table_created = true;
        w.Create_Settings_Table();
    }
    w.Default_Settings_Load();
    w.Update_Settings_Table();
}

void LinkUi::Set_Clock()
{
    // Started during a poll, it runs when the poll's reply is in, with the time of then.
    if (!w.engine.Exchange_Gate([this] { Set_Clock(); }, ExchangeEngine::Turn::Short))
        return;
    w.controller_link.writeClock();
}

void LinkUi::Return_To_Defaults()
{
    if (!w.engine.Exchange_Gate([this] { Return_To_Defaults(); }, ExchangeEngine::Turn::Short))
        return;
    // No poll may start while the questions are open: the command must find
    // the engine free, or the program would drop its settings alone.
    w.status_timer->stop();
    const QString title = LinkText::titleWarning();
    if (Msg::ask(&w, Msg::Kind::Warning, title,
                 MainWindow::tr("ВНИМАНИЕ! Действие приведет к возврату к заводсим настройкам."),
                 {MainWindow::tr("ОК"), MainWindow::tr("Отмена")}) != 0
        || Msg::ask(&w, Msg::Kind::Warning, title,
                    MainWindow::tr("ВНИМАНИЕ! Вы действительно хотите вернуться к заводским настройкам?"),
                    {MainWindow::tr("Да"), MainWindow::tr("Нет")}) != 0) {
        if (w.controller_connected)
            w.engine.pollRestart();
        return;
    }
    w.MB_Send_Command(ExchangeEngine::kFactoryCommand);
    if (w.mb_sts != ExchangeEngine::Command)
        return;   // refused: the program keeps its settings as the controller does
    w.settings.Note_Controller_Defaults();
    w.Default_Settings_Load();
    w.Update_Settings_Table();
}
