// Relay and input assignment checks of the main window: thin wrappers that run
// the shared checks, show their message and refresh the page boxes.
#include "app/mainwindow.h"
#include "app/messagebox.h"

#include <QComboBox>

using namespace AssignChecks;

namespace {
// Page boxes the checks refresh, in table order.
const char *const kRelayBoxes[kRelayCount] = {
    "Relay3", "Relay24", "Relay25", "Relay26", "Relay27", "Relay29", "Relay43", "Relay45",
};
const char *const kBinInputBoxes[kBinInputCount] = {
    "Bin_in12", "Bin_in13", "Bin_in14", "Bin_in15", "Bin_in16", "Bin_in17", "Bin_in18", "Bin_in19",
};
const char *const kAinContactBoxes[kAinCount] = {
    "ain6_bin_func_4002", "ain7_bin_func_4202", "ain8_bin_func_4402", "ain9_bin_func_4602",
    "ain10_bin_func_4802",
};
} // namespace

void MainWindow::Relay_Tables_Init()
{
    RelayTables t;
    buildRelayTables(settings, t);
    std::copy(std::begin(t.p_Relay_outs_info), std::end(t.p_Relay_outs_info), p_Relay_outs_info);
    std::copy(std::begin(t.p_Relay_Driver_Info), std::end(t.p_Relay_Driver_Info), p_Relay_Driver_Info);
    std::copy(std::begin(t.p_Relay_Alarm_Info), std::end(t.p_Relay_Alarm_Info), p_Relay_Alarm_Info);
    relay_outs_info = relayOutsInfo(t);
}

AssignChecks::Result MainWindow::runCheck(Catalogue::Check check, GlobalVar::s_parametr_item *record)
{
    check_item = record;
    const Result r = AssignChecks::run(check, settings, record);
    if (Catalogue::isRelayCheck(check))
        relay_check_result = r.conflict;
    if (r.conflict == NoConflict)
        return r;
    Msg::critical(this, QStringLiteral("Ошибка"), r.message);
    if (check == Catalogue::Check::Verify_Relay_Drv_Eng)
        Update_Relay_Outs();
    else if (Catalogue::inputCheckPosition(check) >= 0)
        Update_Bin_Inputs();
    return r;
}

void MainWindow::Verify_Relay(signed short *p_func_relay, int mode)
{
    const Result r = AssignChecks::Verify_Relay(p_func_relay, mode, p_Relay_outs_info,
                                                p_Relay_Driver_Info, p_Relay_Alarm_Info);
    relay_check_result = r.conflict;
    if (r.conflict == NoConflict)
        return;
    Msg::critical(this, QStringLiteral("Ошибка"), r.message);
    if (mode == EngineFunction)
        Update_Relay_Outs();
}

void MainWindow::Verify_Relay_Drv_Eng() { runCheck(Catalogue::Check::Verify_Relay_Drv_Eng, check_item); }
void MainWindow::Verify_Relay_Drv_Dev() { runCheck(Catalogue::Check::Verify_Relay_Drv_Dev, check_item); }
void MainWindow::Verify_Relay_Alarm() { runCheck(Catalogue::Check::Verify_Relay_Alarm, check_item); }

void MainWindow::Update_Relay_Outs()
{
    for (int i = 0; i < kRelayCount; ++i) {
        auto *box = form_index.find<QComboBox *>(QLatin1String(kRelayBoxes[i]));
        if (box && p_Relay_outs_info[i])
            box->setCurrentIndex(*p_Relay_outs_info[i] - kNoRelayFunction);
    }
}

void MainWindow::Verify_Bin_Inputs(int num_input, GlobalVar::s_parametr_item *bin_input)
{
    const Result r = AssignChecks::Verify_Bin_Inputs(settings, num_input, bin_input);
    if (r.conflict == NoConflict)
        return;
    Msg::critical(this, QStringLiteral("Ошибка"), r.message);
    Update_Bin_Inputs();
}

void MainWindow::Verify_Bin_Input_1() { runCheck(Catalogue::Check::Verify_Bin_Input_1, check_item); }
void MainWindow::Verify_Bin_Input_2() { runCheck(Catalogue::Check::Verify_Bin_Input_2, check_item); }
void MainWindow::Verify_Bin_Input_3() { runCheck(Catalogue::Check::Verify_Bin_Input_3, check_item); }
void MainWindow::Verify_Bin_Input_4() { runCheck(Catalogue::Check::Verify_Bin_Input_4, check_item); }
void MainWindow::Verify_Bin_Input_5() { runCheck(Catalogue::Check::Verify_Bin_Input_5, check_item); }
void MainWindow::Verify_Bin_Input_6() { runCheck(Catalogue::Check::Verify_Bin_Input_6, check_item); }
void MainWindow::Verify_Bin_Input_7() { runCheck(Catalogue::Check::Verify_Bin_Input_7, check_item); }
void MainWindow::Verify_Bin_Input_8() { runCheck(Catalogue::Check::Verify_Bin_Input_8, check_item); }
void MainWindow::Verify_AIN_6_Bin() { runCheck(Catalogue::Check::Verify_AIN_6_Bin, check_item); }
void MainWindow::Verify_AIN_7_Bin() { runCheck(Catalogue::Check::Verify_AIN_7_Bin, check_item); }
void MainWindow::Verify_AIN_8_Bin() { runCheck(Catalogue::Check::Verify_AIN_8_Bin, check_item); }
void MainWindow::Verify_AIN_9_Bin() { runCheck(Catalogue::Check::Verify_AIN_9_Bin, check_item); }
void MainWindow::Verify_AIN_10_Bin() { runCheck(Catalogue::Check::Verify_AIN_10_Bin, check_item); }

void MainWindow::Update_Bin_Inputs()
{
    for (int i = 0; i < kBinInputCount; ++i) {
        auto *box = form_index.find<QComboBox *>(QLatin1String(kBinInputBoxes[i]));
        const auto *item = settings.itemByAddress(inputFunctionAddresses()[i]);
        if (box && item)
            box->setCurrentIndex(item->value - kNoInputFunction);
    }
    for (int k = 0; k < kAinCount; ++k) {
        auto *box = form_index.find<QComboBox *>(QLatin1String(kAinContactBoxes[k]));
        const auto *item = settings.itemByAddress(inputFunctionAddresses()[kBinInputCount + k]);
        if (box && item)
            box->setCurrentIndex(ainIsContact(settings, k) ? item->value - kNoInputFunction : 0);
    }
}
