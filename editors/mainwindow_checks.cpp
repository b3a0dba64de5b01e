// Relay and input assignment checks, window side: they run the shared checks,
// show their message and refresh the page boxes.
#include "editors/mainwindow_checks.h"
#include "app/formconnect.h"
#include "app/messagebox.h"
#include "model/settingsmodel.h"

#include <QComboBox>

using namespace AssignChecks;

namespace {
// Page boxes the checks refresh, in table order.
const char *const kRelayBoxes[kRelayCount] = {
    "Relay3", "Relay24", "Relay25", "Relay26", "Relay27", "Relay29", "Relay43", "Relay45",
};
// Entry i belongs to entry i of inputFunctionAddresses(), so the order here must follow that
// table.
const char *const kBinInputBoxes[kBinInputCount] = {
    "Bin_in12", "Bin_in13", "Bin_in14", "Bin_in15", "Bin_in16", "Bin_in17", "Bin_in18", "Bin_in19",
};
// These continue the same address table after the digital inputs: entry k pairs with address
// kBinInputCount + k, so entry 2 (ain8) uses index 8 + 2 = 10.
const char *const kAinContactBoxes[kAinCount] = {
    "ain6_bin_func_4002", "ain7_bin_func_4202", "ain8_bin_func_4402", "ain9_bin_func_4602",
    "ain10_bin_func_4802",
};
} // namespace

AssignChecksUi::AssignChecksUi(SettingsModel &settings, QWidget *window, WidgetIndex &form, State state)
    : settings(settings), window(window), form(form), state(state)
{
    // The tables must be filled first, because relayOutsInfo reads them on the next line.
    buildRelayTables(settings, tables);
    relay_outs_info = AssignChecks::relayOutsInfo(tables);
}

Result AssignChecksUi::Run_Check(Catalogue::Check check, GlobalVar::s_parametr_item *record)
{
    // state holds references, so this sets the window's own pointer, and it stays on this record
    // after the check, whether or not there was a conflict.
    state.checkItem = record;
    const Result r = AssignChecks::run(check, settings, record);
    // Other checks leave the last relay result as it was.
    if (Catalogue::isRelayCheck(check))
        state.relayCheckResult = r.conflict;
    if (r.conflict == NoConflict)
        return r;
    Msg::critical(window, QStringLiteral("Ошибка"), r.message);
    // Only the engine function check and the input checks refresh page boxes here; after the
    // others the caller has just the returned result to act on.
    if (check == Catalogue::Check::Verify_Relay_Drv_Eng)
        Update_Relay_Outs();
    else if (Catalogue::inputCheckPosition(check) >= 0)
        Update_Bin_Inputs();
    return r;
}

void AssignChecksUi::Verify_Relay(signed short *p_func_relay, int mode)
{
    const Result r = AssignChecks::Verify_Relay(p_func_relay, mode, tables);
    state.relayCheckResult = r.conflict;
    if (r.conflict == NoConflict)
        return;
    Msg::critical(window, QStringLiteral("Ошибка"), r.message);
    if (mode == EngineFunction)
        Update_Relay_Outs();
}

void AssignChecksUi::Update_Relay_Outs()
{
    for (int i = 0; i < kRelayCount; ++i) {
        auto *box = form.find<QComboBox *>(QLatin1String(kRelayBoxes[i]));
        // The list starts at kNoRelayFunction, so that value selects entry 0. setCurrentIndex does
        // not emit activated, so the generic page connection does not take this refresh for a
        // user's edit.
        if (box && tables.p_Relay_outs_info[i])
            box->setCurrentIndex(*tables.p_Relay_outs_info[i] - kNoRelayFunction);
    }
}

void AssignChecksUi::Verify_Bin_Inputs(int num_input, GlobalVar::s_parametr_item *bin_input)
{
    const Result r = AssignChecks::Verify_Bin_Inputs(settings, num_input, bin_input);
    if (r.conflict == NoConflict)
        return;
    Msg::critical(window, QStringLiteral("Ошибка"), r.message);
    Update_Bin_Inputs();
}

void AssignChecksUi::Update_Bin_Inputs()
{
    for (int i = 0; i < kBinInputCount; ++i) {
        auto *box = form.find<QComboBox *>(QLatin1String(kBinInputBoxes[i]));
        const auto *item = settings.itemByAddress(inputFunctionAddresses()[i]);
        if (box && item)
            box->setCurrentIndex(item->value - kNoInputFunction);
    }
    for (int k = 0; k < kAinCount; ++k) {
        auto *box = form.find<QComboBox *>(QLatin1String(kAinContactBoxes[k]));
        const auto *item = settings.itemByAddress(inputFunctionAddresses()[kBinInputCount + k]);
        // Outside contact mode the box shows entry 0 while the stored function stays in the
        // settings, ready for a return to contact mode.
        if (box && item)
            box->setCurrentIndex(ainIsContact(settings, k) ? item->value - kNoInputFunction : 0);
    }
}
