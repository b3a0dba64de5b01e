// Controller link slots of the main window: the window side of the exchange
// engine (status bar, boxes, progress dialog, settings table) and the slots
// under the system's names, each a call into the engine.
#include "link/mainwindow_link.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "app/messagebox.h"
#include "link/core/portconfig.h"

#include <QComboBox>
#include <QCoreApplication>
#include "link/core/modbusrtuclient.h"
#include "model/modelsupport.h"
#include <QPointer>
#include <QStatusBar>

namespace {

// Page widgets that show a setting the model checks may correct, by image slot.
struct CorrectedCombo {
    int slot;
    const char *combo;
};
const CorrectedCombo kCorrectedCombos[] = {
    {ModelSupport::kMpuSlot, "Engine_FB_Type"},
    {ModelSupport::kPmSlot, "s_8001"},
};

class WindowLinkHost : public ExchangeHost
{
public:
    explicit WindowLinkHost(MainWindow *w) : w(w) {}

    void statusMessage(const QString &text, int timeoutMs) override
    {
        w->ui->statusBar->showMessage(text, timeoutMs);
    }
    void clearStatusMessage() override { w->ui->statusBar->clearMessage(); }
    void writeMayBePartial() override
    {
        messageBox(Box::Critical, LinkText::titleError(), LinkText::partialWrite());
    }

    void messageBox(Box kind, const QString &title, const QString &text) override
    {
        switch (kind) {
        case Box::About: Msg::about(w, title, text); break;
        case Box::Critical: Msg::critical(w, title, text); break;
        case Box::Warning: Msg::warning(w, title, text); break;
        }
    }

    void progressStart(const QString &label, int maximum) override
    {
        QProgressDialog *p = w->progress_dialog;
        p->reset();
        p->setLabelText(label);
        p->setRange(0, maximum);
        p->setModal(true);
        p->setMinimumDuration(0);
        p->show();
    }
    void progressStep(int value) override
    {
        w->progress_dialog->setValue(value);
        QCoreApplication::processEvents();
    }
    void progressEnd() override
    {
        w->progress_dialog->hide();
        w->progress_dialog->cancel();
    }

    bool confirmWriteAll() override { return w->Confirm_Write_All(); }
    void settingsTableRefresh() override { w->Update_Settings_Table(); }
    void settingsLabel(const QString &text) override { w->settings_status_label->setText(text); }
    void factoryDefaultsLoad() override { w->Default_Settings_Load(); }
    void enterPassword() override
    {
        QMetaObject::invokeMethod(w, "on_enter_password_triggered", Qt::DirectConnection);
    }

    void settingCorrected(int slot, int comboIndex) override
    {
        for (const auto &c : kCorrectedCombos)
            if (c.slot == slot)
                if (auto *box = w->form_index.find<QComboBox *>(QLatin1String(c.combo)))
                    box->setCurrentIndex(comboIndex);
    }

    bool writeCheck(RegisterMap::Check check, GlobalVar::s_parametr_item *item) override
    {
        const AssignChecks::Result r = w->runCheck(check, item);
        return !(Catalogue::isRelayCheck(check) && r.conflict != 0);
    }

private:
    MainWindow *w;
};

} // namespace

LinkUi::LinkUi(MainWindow &window) : w(window) {}
LinkUi::~LinkUi() = default;

void LinkUi::Create_MB_Master()
{
    w.mb_master = new ModbusRtuClient(&w);
    // The status bar may go before the client when the window is destroyed.
    QPointer<QStatusBar> bar = w.ui->statusBar;
    ModbusRtuClient *client = w.mb_master;
    connect(w.mb_master, &QModbusDevice::errorOccurred, &w, [bar, client](QModbusDevice::Error) {
        if (bar)
            bar->showMessage(client->errorString(), 5000);
    });
    w.engine.setClient(w.mb_master);
    w.engine.setObserver(&traffic_recorder);
}

void LinkUi::Host_Init()
{
    link_host = std::make_unique<WindowLinkHost>(&w);
    w.engine.setHost(link_host.get());
    w.engine.setTimers(w.status_timer, w.error_timer);
    // A read all broken off has stored part of the settings: the label must
    // not go on saying they were read.
    connect(&w.engine, &ExchangeEngine::chainFinished, this, [this](const ExchangeOutcome &o) {
        if (o.chain == ExchangeOutcome::Chain::ReadAll && o.result == ExchangeOutcome::Result::Failed)
            w.settings_status_label->setText(QStringLiteral("Чтение настроек из контроллера не завершено"));
    });
}

// ---- the window's names ----

void MainWindow::MB_Mas_Init()
{
    register_map.MB_Mas_Init();
    link_ui->Host_Init();
}

bool MainWindow::Access_Gate() { return engine.Access_Gate(); }
bool MainWindow::Exchange_Gate() { return engine.Exchange_Gate(); }

void MainWindow::Page_Write(const QString &button)
{
    engine.writePage(PageWrites::indexOf(button));
}

// ---- engine ----

void MainWindow::MB_Dispatcher() { engine.MB_Dispatcher(); }
void MainWindow::MB_Recieve_Data() { engine.MB_Recieve_Data(); }
void MainWindow::MB_Transmit_Data() { engine.MB_Transmit_Data(); }

void MainWindow::Prepare_Settings_To_Receive(int mb_sts, int mb_start_addr, int size)
{
    engine.Prepare_Settings_To_Receive(mb_sts, mb_start_addr, size);
}

void MainWindow::Prepare_Settings_To_Transmit(int mb_sts, int mb_start_addr, int size)
{
    engine.Prepare_Settings_To_Transmit(mb_sts, mb_start_addr, size);
}

void MainWindow::on_read_all_settings_triggered() { engine.readAllSettings(); }
void MainWindow::on_write_all_settings_triggered() { engine.writeAllSettings(); }

void MainWindow::on_block_reading_toggled(bool on)
{
    engine.setBlockReading(on);
    PortConfig::writeBlockReading(on);
}
void MainWindow::read_settings() { engine.read_settings(); }
void MainWindow::read_one_settings() { engine.read_one_settings(); }

// ---- write slots of the dialogs ----

void MainWindow::recieve_mb_write_protect(int req_mb_start_adr, int req_mb_size)
{
    engine.writeBlock(req_mb_start_adr, req_mb_size);
}

void MainWindow::recieve_mb_write_ain_info(int req_mb_start_adr, int req_mb_size)
{
    engine.writeBlock(req_mb_start_adr, req_mb_size);
}

void MainWindow::ain_recieve_mb_write_ain_info(int req_mb_start_adr, int req_mb_size)
{
    engine.writeBlock(req_mb_start_adr, req_mb_size);
}

void MainWindow::recieve_mb_write_num_param(int req_mb_start_adr, int req_mb_size)
{
    engine.writeNumParam(req_mb_start_adr, req_mb_size);
}

void MainWindow::recieve_mb_write_case_param(int req_mb_start_adr, int req_mb_size)
{
    engine.writeCaseParam(req_mb_start_adr, req_mb_size);
}

// ---- commands and checks ----

void MainWindow::MB_Send_Command(int command) { engine.MB_Send_Command(command); }
void MainWindow::Verify_Settings() { engine.Verify_Settings(); }
void MainWindow::Verify_MPU() { engine.Verify_MPU(); }
void MainWindow::Verify_PM() { engine.Verify_PM(); }
