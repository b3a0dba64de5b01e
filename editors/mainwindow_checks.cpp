// Relay and input assignment checks of the main window: thin wrappers that run
// the shared checks, show their message and refresh the page boxes.
#include "app/mainwindow.h"
#include "app/messagebox.h"

#include <QComboBox>

using namespace AssignChecks;

namespace {
struct CheckEntry {
    const char *name;
    MainWindow::CheckOperation op;
    bool relay;
};

const CheckEntry kChecks[] = {
    {"Verify_Relay_Drv_Eng", &MainWindow::Verify_Relay_Drv_Eng, true},
    {"Verify_Relay_Drv_Dev", &MainWindow::Verify_Relay_Drv_Dev, true},
    {"Verify_Relay_Alarm", &MainWindow::Verify_Relay_Alarm, true},
    {"Verify_Bin_Input_1", &MainWindow::Verify_Bin_Input_1, false},
    {"Verify_Bin_Input_2", &MainWindow::Verify_Bin_Input_2, false},
    {"Verify_Bin_Input_3", &MainWindow::Verify_Bin_Input_3, false},
    {"Verify_Bin_Input_4", &MainWindow::Verify_Bin_Input_4, false},
    {"Verify_Bin_Input_5", &MainWindow::Verify_Bin_Input_5, false},
    {"Verify_Bin_Input_6", &MainWindow::Verify_Bin_Input_6, false},
    {"Verify_Bin_Input_7", &MainWindow::Verify_Bin_Input_7, false},
    {"Verify_Bin_Input_8", &MainWindow::Verify_Bin_Input_8, false},
    {"Verify_AIN_6_Bin", &MainWindow::Verify_AIN_6_Bin, false},
    {"Verify_AIN_7_Bin", &MainWindow::Verify_AIN_7_Bin, false},
    {"Verify_AIN_8_Bin", &MainWindow::Verify_AIN_8_Bin, false},
    {"Verify_AIN_9_Bin", &MainWindow::Verify_AIN_9_Bin, false},
    {"Verify_AIN_10_Bin", &MainWindow::Verify_AIN_10_Bin, false},
};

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

MainWindow::CheckOperation MainWindow::checkOperation(const QString &name)
{
    for (const CheckEntry &e : kChecks)
        if (name == QLatin1String(e.name))
            return e.op;
    return nullptr;
}

bool MainWindow::isRelayCheck(CheckOperation op)
{
    for (const CheckEntry &e : kChecks)
        if (op && e.op == op)
            return e.relay;
    return false;
}

void MainWindow::Relay_Tables_Init()
{
    RelayTables t;
    buildRelayTables(settings, t);
    std::copy(std::begin(t.p_Relay_outs_info), std::end(t.p_Relay_outs_info), p_Relay_outs_info);
    std::copy(std::begin(t.p_Relay_Driver_Info), std::end(t.p_Relay_Driver_Info), p_Relay_Driver_Info);
    std::copy(std::begin(t.p_Relay_Alarm_Info), std::end(t.p_Relay_Alarm_Info), p_Relay_Alarm_Info);
    relay_outs_info = relayOutsInfo(t);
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

void MainWindow::Verify_Relay_Drv_Eng()
{
    if (check_item)
        Verify_Relay(&check_item->value, EngineFunction);
}

void MainWindow::Verify_Relay_Drv_Dev()
{
    if (check_item)
        Verify_Relay(&check_item->value, ExecutiveDevice);
}

void MainWindow::Verify_Relay_Alarm()
{
    if (check_item)
        Verify_Relay(&check_item->value, ProtectionOutput);
}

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

void MainWindow::Verify_Input_Position(int num_input)
{
    Verify_Bin_Inputs(num_input, settings.itemByAddress(inputFunctionAddresses()[num_input]));
}

void MainWindow::Verify_Bin_Input_1() { Verify_Input_Position(0); }
void MainWindow::Verify_Bin_Input_2() { Verify_Input_Position(1); }
void MainWindow::Verify_Bin_Input_3() { Verify_Input_Position(2); }
void MainWindow::Verify_Bin_Input_4() { Verify_Input_Position(3); }
void MainWindow::Verify_Bin_Input_5() { Verify_Input_Position(4); }
void MainWindow::Verify_Bin_Input_6() { Verify_Input_Position(5); }
void MainWindow::Verify_Bin_Input_7() { Verify_Input_Position(6); }
void MainWindow::Verify_Bin_Input_8() { Verify_Input_Position(7); }
void MainWindow::Verify_AIN_6_Bin() { Verify_Input_Position(8); }
void MainWindow::Verify_AIN_7_Bin() { Verify_Input_Position(9); }
void MainWindow::Verify_AIN_8_Bin() { Verify_Input_Position(10); }
void MainWindow::Verify_AIN_9_Bin() { Verify_Input_Position(11); }
void MainWindow::Verify_AIN_10_Bin() { Verify_Input_Position(12); }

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
