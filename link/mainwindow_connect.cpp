// Connection slots of the main window: port settings, connecting and
// disconnecting, identification and polling, the password dialog, the clock
// and the return to factory settings. The sequence itself runs in ControllerLink.
#include "mainwindow.h"
#include "mainwindow_form.h"
#include "messagebox.h"
#include "link/password.h"
#include "link/settingsdialog.h"

#include "link/core/modbusrtuclient.h"
#include <QStatusBar>

namespace {
constexpr int kStatusTimeout = 5000;
constexpr int kOldFirmwareDisconnectDelay = 500;
constexpr int kPasswordRetryDelay = 10;
constexpr int kFactoryCommand = 24;
} // namespace

void MainWindow::Connection_Init()
{
    connect(&controller_link, &ControllerLink::identified, this, [this](const QString &label) {
        ui->statusBar->showMessage(LinkText::connected(), kStatusTimeout);
        controller_status_label->setText(label);
    });
    connect(&controller_link, &ControllerLink::firmwareRefused, this, [this] {
        Msg::critical(this, LinkText::titleError(), LinkText::oldFirmware());
        QTimer::singleShot(kOldFirmwareDisconnectDelay, this, SLOT(on_disconnect_triggered()));
    });
    connect(&controller_link, &ControllerLink::passwordChecked, this, [this](bool matched) {
        if (!matched) {
            QTimer::singleShot(kPasswordRetryDelay, this, SLOT(on_enter_password_triggered()));
            return;
        }
        if (!settings_table_created) {
            settings_table_created = true;
            Create_Settings_Table();
        }
        Update_Settings_Table();
    });
    controller_link.sendTimeCommand = [this] { Set_Time_Command(); };
}

// ---- port ----

void MainWindow::MB_Port_Connect()
{
    const PortConfig::s_port_settings conf =
        PortConfig::Read_Config(settings.image(Catalogue::kModbusAddressSlot)->value);
    com_port_name = conf.port;
    com_port_descriptor = conf.descriptor;
    engine.setServerAddress(conf.mb_address);
    ui->statusBar->clearMessage();

    switch (controller_link.openPort(mb_master, conf)) {
    case ControllerLink::OpenResult::Opened:
        port_open = true;
        break;
    case ControllerLink::OpenResult::MissingInterface:
        ui->statusBar->showMessage(LinkText::missingInterface(), kStatusTimeout);
        Msg::warning(this, LinkText::titleWarning(), LinkText::missingInterface());
        break;
    case ControllerLink::OpenResult::OpenFailed:
        ui->statusBar->showMessage(LinkText::openFailed(), kStatusTimeout);
        Msg::critical(this, LinkText::titleError(),
                      PortConfig::openFailureText(com_port_name, com_port_descriptor));
        break;
    }
}

void MainWindow::on_connect_triggered()
{
    if (controller_connected) {
        ui->statusBar->showMessage(LinkText::alreadyConnected(), kStatusTimeout);
        return;
    }
    // An identification still under way (or its failure report pending) would
    // otherwise get a second request beside it.
    if (engine.busy()) {
        engine.showBusy();
        return;
    }
    // A port closed under the link (its device went away) is opened again
    // rather than talked to.
    if (port_open && mb_master->state() != QModbusDevice::ConnectedState)
        port_open = false;
    if (!port_open) {
        MB_Port_Connect();
        if (!port_open)
            return;
    }
    traffic_recorder.connectionStarted();
    controller_link.startIdentification();
}

void MainWindow::on_disconnect_triggered()
{
    status_timer->stop();
    error_timer->stop();
    engine.dropPending();   // it was meant for this link
    mb_master->disconnectDevice();
    // A request the closing aborted is no failure of the link: the user (or the
    // error report itself) ended it, so nothing more is reported.
    error_timer->stop();
    controller_status_label->setText(LinkText::notConnected());
    engine.setAccessGranted(false);
    port_open = false;
    engine.setControllerConnected(false);
    ui->statusBar->showMessage(LinkText::disconnected(), kStatusTimeout);
}

void MainWindow::on_settings_triggered()
{
    on_disconnect_triggered();
    settings_dialog->setModal(true);
    settings_dialog->show();
    if (settings_dialog->exec() != QDialog::Accepted)
        return;
    const PortConfig::s_port_settings s = settings_dialog->Get_Settings();
    engine.setServerAddress(s.mb_address);
    com_port_name = s.port;
    com_port_descriptor = s.descriptor;
    PortConfig::Write_Config(s);
}

// ---- polling and failures ----

void MainWindow::VTAN_Read_Status()
{
    controller_link.startStatusPoll();
}

void MainWindow::VTAN_Error_Handler()
{
    error_timer->stop();
    if (controller_connected)
        on_disconnect_triggered();
    Msg::critical(this, LinkText::titleError(), LinkText::linkError());
}

// ---- password ----

void MainWindow::on_enter_password_triggered()
{
    // Asked from several places (refused operations, the connection sequence):
    // one dialog at a time.
    if (password_dialog->isVisible())
        return;
    password_dialog->exec();
    entered_password = password_dialog->Get_Password();
    if (!controller_link.passwordMatches()) {
        engine.setAccessGranted(false);
        engine.dropPending();   // it was allowed under the access now lost
        return;
    }
    engine.setAccessGranted(true);
    for (QWidget *tab : {ui->settings_tab, ui->driver_tab, ui->counters_tab, ui->pm_tab, ui->measurements_tab})
        ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(tab), true);
    if (!settings_table_created) {
        settings_table_created = true;
        Create_Settings_Table();
    }
    Default_Settings_Load();
    Update_Settings_Table();
}

// ---- clock and factory settings ----

void MainWindow::Set_Time_Command()
{
    MB_Send_Command(ControllerLink::kClockCommand);
}

void MainWindow::on_set_clock_triggered()
{
    // Started during a poll, it runs when the poll's reply is in, with the time of then.
    if (!engine.Exchange_Gate([this] { on_set_clock_triggered(); }, ExchangeEngine::Turn::Short))
        return;
    controller_link.writeClock();
}

void MainWindow::on_return_to_default_settings_triggered()
{
    if (!engine.Exchange_Gate([this] { on_return_to_default_settings_triggered(); }, ExchangeEngine::Turn::Short))
        return;
    // No poll may start while the questions are open: the command must find
    // the engine free, or the program would drop its settings alone.
    status_timer->stop();
    const QString title = LinkText::titleWarning();
    if (Msg::ask(this, Msg::Kind::Warning, title,
                 tr("ВНИМАНИЕ! Действие приведет к возврату к заводсим настройкам."),
                 {tr("ОК"), tr("Отмена")}) != 0
        || Msg::ask(this, Msg::Kind::Warning, title,
                    tr("ВНИМАНИЕ! Вы действительно хотите вернуться к заводским настройкам?"),
                    {tr("Да"), tr("Нет")}) != 0) {
        if (controller_connected)
            engine.pollRestart();
        return;
    }
    MB_Send_Command(kFactoryCommand);
    if (mb_sts != ExchangeEngine::Command)
        return;   // refused: the program keeps its settings as the controller does
    settings.Note_Controller_Defaults();
    Default_Settings_Load();
    Update_Settings_Table();
}
