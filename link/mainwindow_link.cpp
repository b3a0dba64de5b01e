// Controller link slots of the main window: the window side of the exchange
// engine (status bar, boxes, progress dialog, settings table) and the slots
// under the system's names, each a call into the engine.
#include "link/mainwindow_link.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "app/messagebox.h"
#include "link/core/portconfig.h"
#include "link/networkconnection.h"

#include <QComboBox>
#include <QLabel>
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
} // namespace

// The engine's host: reads the window's own members (a friend of it).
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
    connection_label = new QLabel(&w);
    connection_label->setObjectName(QStringLiteral("connection_status_label"));
    // Where the bar is short of room it gives way first; it never widens the window.
    connection_label->setMinimumWidth(1);
    net = std::make_unique<NetworkConnection>(w.engine, &w, connection_label);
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
