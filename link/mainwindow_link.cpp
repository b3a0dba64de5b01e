// Controller link slots of the main window: the window side of the exchange
// engine (status bar, boxes, progress dialog, settings table) and the slots
// under the system's names, each a call into the engine.
#include "link/mainwindow_link.h"
#include "app/formconnect.h"
#include "app/messagebox.h"
#include "link/core/controllerlink.h"
#include "link/core/exchangeengine.h"
#include "link/core/exchangehost.h"
#include "link/core/portconfig.h"
#include "link/networkconnection.h"

#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include "link/core/modbusrtuclient.h"
#include "model/modelsupport.h"
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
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

// The engine's host: the window's status bar, boxes, progress dialog and
// settings label, and the window's actions on the settings.
class LinkUi::Host : public ExchangeHost
{
public:
    explicit Host(LinkUi &link) : link(link) {}

    void statusMessage(const QString &text, int timeoutMs) override
    {
        link.window->statusBar()->showMessage(text, timeoutMs);
    }
    void clearStatusMessage() override { link.window->statusBar()->clearMessage(); }
    void writeMayBePartial() override
    {
        messageBox(Box::Critical, LinkText::titleError(), LinkText::partialWrite());
    }

    void messageBox(Box kind, const QString &title, const QString &text) override
    {
        QWidget *w = link.window;
        switch (kind) {
        case Box::About: Msg::about(w, title, text); break;
        case Box::Critical: Msg::critical(w, title, text); break;
        case Box::Warning: Msg::warning(w, title, text); break;
        }
    }

    void progressStart(const QString &label, int maximum) override
    {
        QProgressDialog *p = link.widgets.progress;
        p->reset();
        p->setLabelText(label);
        p->setRange(0, maximum);
        p->setModal(true);
        p->setMinimumDuration(0);
        p->show();
    }
    void progressStep(int value) override
    {
        link.widgets.progress->setValue(value);
        QCoreApplication::processEvents();
    }
    void progressEnd() override
    {
        link.widgets.progress->hide();
        link.widgets.progress->cancel();
    }

    bool confirmWriteAll() override { return link.actions.confirmWriteAll(); }
    void settingsTableRefresh() override { link.actions.updateSettingsTable(); }
    void settingsLabel(const QString &text) override { link.widgets.settingsLabel->setText(text); }
    void factoryDefaultsLoad() override { link.actions.defaultSettingsLoad(); }
    void enterPassword() override { link.Enter_Password(); }

    void settingCorrected(int slot, int comboIndex) override
    {
        for (const auto &c : kCorrectedCombos)
            if (c.slot == slot)
                if (auto *box = link.form.find<QComboBox *>(QLatin1String(c.combo)))
                    box->setCurrentIndex(comboIndex);
    }

    bool writeCheck(RegisterMap::Check check, GlobalVar::s_parametr_item *item) override
    {
        const AssignChecks::Result r = link.actions.runCheck(check, item);
        return !(Catalogue::isRelayCheck(check) && r.conflict != 0);
    }

private:
    LinkUi &link;
};

LinkUi::LinkUi(SettingsModel &settings, ExchangeEngine &engine, ControllerLink &controller, QMainWindow *window,
               WidgetIndex &form, State state, Actions actions)
    : settings(settings), engine(engine), controller(controller), window(window), form(form), state(state),
      actions(std::move(actions))
{
}
LinkUi::~LinkUi() = default;

void LinkUi::Create_MB_Master()
{
    ModbusRtuClient *client = new ModbusRtuClient(window);
    state.client = client;
    // The status bar may go before the client when the window is destroyed.
    QPointer<QStatusBar> bar = window->statusBar();
    connect(client, &QModbusDevice::errorOccurred, window, [bar, client](QModbusDevice::Error) {
        if (bar)
            bar->showMessage(client->errorString(), 5000);
    });
    engine.setClient(client);
    engine.setObserver(&traffic_recorder);
    connection_label = new QLabel(window);
    connection_label->setObjectName(QStringLiteral("connection_status_label"));
    // Where the bar is short of room it gives way first; it never widens the window.
    connection_label->setMinimumWidth(1);
    net = std::make_unique<NetworkConnection>(engine, window, connection_label);
}

void LinkUi::Host_Init()
{
    link_host = std::make_unique<Host>(*this);
    engine.setHost(link_host.get());
    engine.setTimers(widgets.statusTimer, widgets.errorTimer);
    // A read all broken off has stored part of the settings: the label must
    // not go on saying they were read.
    connect(&engine, &ExchangeEngine::chainFinished, this, [this](const ExchangeOutcome &o) {
        if (o.chain == ExchangeOutcome::Chain::ReadAll && o.result == ExchangeOutcome::Result::Failed)
            widgets.settingsLabel->setText(QStringLiteral("Чтение настроек из контроллера не завершено"));
    });
}
