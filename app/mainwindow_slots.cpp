// The window's slots under the names the rest of the system knows, each
// forwarding to its subsystem's window-side class.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "editors/mainwindow_checks.h"
#include "editors/mainwindow_pages.h"
#include "editors/mainwindow_protect.h"
#include "editors/mainwindow_settingscheck.h"
#include "editors/mainwindow_table.h"
#include "files/mainwindow_files.h"
#include "link/core/pagewrites.h"
#include "link/core/portconfig.h"
#include "link/driverpage.h"
#include "link/mainwindow_link.h"
#include "logs/mainwindow_counters.h"
#include "logs/mainwindow_logs.h"
#include "logs/mainwindow_measurements.h"
#include "update/mainwindow_update.h"

// ---- all-settings table ----

void MainWindow::Create_Settings_Table() { table_ui->Create_Settings_Table(); }
void MainWindow::Update_Settings_Table() { table_ui->Update_Settings_Table(); }
// The caller supplies the value, minimum and maximum cells along with the parameter description,
// so this form works on a table row that the caller has picked. Setup_Parametr_Dispatcher below
// takes the description alone.
void MainWindow::Set_Parametr_Dispatcher(QTableWidgetItem *p_item_value, QTableWidgetItem *p_item_min,
                                         QTableWidgetItem *p_item_max, GlobalVar::s_param_info param_info)
{
    table_ui->Set_Parametr_Dispatcher(p_item_value, p_item_min, p_item_max, param_info);
}
void MainWindow::Setup_Parametr_Dispatcher(GlobalVar::s_param_info param_info) { table_ui->Setup_Parametr_Dispatcher(param_info); }
// The column is dropped on purpose: a double click anywhere in a row leads to the same call, and
// the row number is all that table_ui gets to find the parameter.
void MainWindow::on_settingstableWidget_cellDoubleClicked(int row, int /*column*/) { table_ui->Cell_Double_Clicked(row); }
// tabBarClicked comes from a mouse click on the bar, not from setCurrentIndex, so choosing the
// opening page in setupUi does not run this slot. Qt also sends it with index -1 when the click
// misses every tab.
void MainWindow::on_tabWidget_2_tabBarClicked(int index) { table_ui->Tab_Bar_Clicked(index); }

// ---- relay and input assignment checks ----

AssignChecks::Result MainWindow::runCheck(Catalogue::Check check, GlobalVar::s_parametr_item *record)
{
    // Takes the record as an argument and returns the check's result. The parameterless Verify
    // methods below use the same Run_Check but read the record from check_item and drop the
    // result.
    return checks_ui->Run_Check(check, record);
}
void MainWindow::Verify_Relay(signed short *p_func_relay, int mode) { checks_ui->Verify_Relay(p_func_relay, mode); }
// Having no parameters, this method and the similar ones below depend on shared state: check_item
// must point to the record being checked before the call. Code that already holds a record can
// call runCheck instead and leave check_item alone.
void MainWindow::Verify_Relay_Drv_Eng() { checks_ui->Run_Check(Catalogue::Check::Verify_Relay_Drv_Eng, check_item); }
void MainWindow::Verify_Relay_Drv_Dev() { checks_ui->Run_Check(Catalogue::Check::Verify_Relay_Drv_Dev, check_item); }
void MainWindow::Verify_Relay_Alarm() { checks_ui->Run_Check(Catalogue::Check::Verify_Relay_Alarm, check_item); }
void MainWindow::Update_Relay_Outs() { checks_ui->Update_Relay_Outs(); }
// The general form, where both the input number and the record come from the caller. The numbered
// methods that follow fix the input through the Check value and take the record from check_item.
void MainWindow::Verify_Bin_Inputs(int num_input, GlobalVar::s_parametr_item *bin_input)
{
    checks_ui->Verify_Bin_Inputs(num_input, bin_input);
}
// One method per input, differing only in the Check value: number 1 passes Verify_Bin_Input_1,
// number 8 passes Verify_Bin_Input_8. The number in the method name and the one in the enumerator
// must agree, since a mismatch would still compile and check another input.
void MainWindow::Verify_Bin_Input_1() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_1, check_item); }
void MainWindow::Verify_Bin_Input_2() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_2, check_item); }
void MainWindow::Verify_Bin_Input_3() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_3, check_item); }
void MainWindow::Verify_Bin_Input_4() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_4, check_item); }
void MainWindow::Verify_Bin_Input_5() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_5, check_item); }
void MainWindow::Verify_Bin_Input_6() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_6, check_item); }
void MainWindow::Verify_Bin_Input_7() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_7, check_item); }
void MainWindow::Verify_Bin_Input_8() { checks_ui->Run_Check(Catalogue::Check::Verify_Bin_Input_8, check_item); }
// The same pattern for AIN 6 to 10, again with the record taken from check_item.
void MainWindow::Verify_AIN_6_Bin() { checks_ui->Run_Check(Catalogue::Check::Verify_AIN_6_Bin, check_item); }
void MainWindow::Verify_AIN_7_Bin() { checks_ui->Run_Check(Catalogue::Check::Verify_AIN_7_Bin, check_item); }
void MainWindow::Verify_AIN_8_Bin() { checks_ui->Run_Check(Catalogue::Check::Verify_AIN_8_Bin, check_item); }
void MainWindow::Verify_AIN_9_Bin() { checks_ui->Run_Check(Catalogue::Check::Verify_AIN_9_Bin, check_item); }
void MainWindow::Verify_AIN_10_Bin() { checks_ui->Run_Check(Catalogue::Check::Verify_AIN_10_Bin, check_item); }
void MainWindow::Update_Bin_Inputs() { checks_ui->Update_Bin_Inputs(); }

// These three return bare pointers without a length, so the caller has to know the number of
// entries. The pointers are not const: a write through them changes the values that checks_ui
// exposes.
signed short **MainWindow::relayOutsTable() { return checks_ui->relayOutsTable(); }
signed short **MainWindow::relayDriverTable() { return checks_ui->relayDriverTable(); }
signed short **MainWindow::relayAlarmTable() { return checks_ui->relayAlarmTable(); }

// ---- logs ----

void MainWindow::on_read_event_log_triggered() { logs_ui->reader().start(LogBook::Log::Event); }
// Both log actions take the same route through the reader and differ only in the LogBook::Log
// value, which must match the action the slot is named after.
void MainWindow::on_read_alarm_log_triggered() { logs_ui->reader().start(LogBook::Log::Alarm); }

void MainWindow::Create_Event_Log_Table() { logs_ui->Create_Log_Table(LogBook::Log::Event); }
void MainWindow::Create_Alarm_Log_Table() { logs_ui->Create_Log_Table(LogBook::Log::Alarm); }

// Goes straight to LogBook and needs no logs_ui, so the result depends on no window-side log
// object.
QString MainWindow::Display_Number_Special(int num) { return LogBook::Display_Number_Special(num); }

// ---- counters ----

void MainWindow::on_s_6121_spinBox_valueChanged(int value) { counters_ui->Store_Counter_Offset("s_6121_spinBox", value); }
// The spin box is identified to counters_ui by its name as text, so the literal must follow the
// widget when it is renamed. valueChanged fires for changes made from code as well as by the user,
// so filling the box with a different value also stores an offset unless signals are blocked.
void MainWindow::on_s_6122_spinBox_valueChanged(int value) { counters_ui->Store_Counter_Offset("s_6122_spinBox", value); }
void MainWindow::on_s_6123_spinBox_valueChanged(int value) { counters_ui->Store_Counter_Offset("s_6123_spinBox", value); }
void MainWindow::on_s_6124_spinBox_valueChanged(int value) { counters_ui->Store_Counter_Offset("s_6124_spinBox", value); }
void MainWindow::on_CountersReadpushButton_clicked() { counters_ui->exchange().readCounters(); }
// Writing the offsets is a separate step, started by this button through the exchange object; the
// spin box slots above only call Store_Counter_Offset.
void MainWindow::on_Offset_Counters_Write_pushButton_clicked() { counters_ui->exchange().writeOffsets(); }
void MainWindow::on_erase_counters_triggered() { counters_ui->Erase_Counters(); }

// ---- measurements ----

void MainWindow::View_Msr() { measurements_ui->View_Msr(); }
// No state is passed along: the button reports just the click, and measurements_ui has to know by
// itself which way to switch.
void MainWindow::on_msr_start_pushButton_clicked() { measurements_ui->Switch_View(); }

// ---- update ----

void MainWindow::on_update_firmware_triggered() { update_ui->on_update_firmware_triggered(); }
void MainWindow::Go_To_Boot() { update_ui->Go_To_Boot(); }
void MainWindow::Write_Firware() { update_ui->Write_Firware(); }

// ---- protections ----

void MainWindow::Prepare_Protect_Info(const GlobalVar::s_protect_info_item &info) { protection_ui->Prepare_Protect_Info(info); }
void MainWindow::Prepare_AIN_Info(const AinSetupRMI::s_AIN_settings &info) { protection_ui->Prepare_AIN_Info(info); }

// ---- pages ----

void MainWindow::Window_Data_Init()
{
    // The order matters for whoever changes this: the engine's MPU and PM checks finish first, so
    // Fill_Pages works on whatever state they leave. Counters and measurements are initialised
    // after the pages.
    Verify_MPU();
    Verify_PM();
    pages_ui->Fill_Pages();
    counters_ui->Counters_Data_Init();
    measurements_ui->Msr_Data_Init();
}

// Slots named after their widgets, reached by name when the form is set up.

void MainWindow::on_Engine_FB_Type_currentIndexChanged(int index) { pages_ui->Page_Choice_Edited("Engine_FB_Type", index); }
// activated is sent only when the user picks an item, even if it is the current one again. The
// Engine_FB_Type slot above listens to currentIndexChanged instead, which also fires when code
// changes the selection, for example while a page is being filled.
void MainWindow::on_s_6021_work_mode_activated(int index) { pages_ui->Page_Choice_Edited("s_6021_work_mode", index); }
// The index is the zero-based position in the list: picking the third item of Bin_in12 arrives as
// "Bin_in12" and 2. The name tells Page_Choice_Edited which of the many combo boxes was edited, so
// one handler can serve them all.
void MainWindow::on_Bin_in12_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in12", index); }
void MainWindow::on_Bin_in13_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in13", index); }
void MainWindow::on_Bin_in14_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in14", index); }
void MainWindow::on_Bin_in15_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in15", index); }
void MainWindow::on_Bin_in16_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in16", index); }
void MainWindow::on_Bin_in17_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in17", index); }
void MainWindow::on_Bin_in18_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in18", index); }
void MainWindow::on_Bin_in19_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in19", index); }
// The relay numbers are not consecutive: 3, 24 to 27, 29, 43 and 45. The ON and OFF buttons of the
// control tab use the same set, so a relay added to one group probably concerns the other too.
void MainWindow::on_Relay3_activated(int index) { pages_ui->Page_Choice_Edited("Relay3", index); }
void MainWindow::on_Relay24_activated(int index) { pages_ui->Page_Choice_Edited("Relay24", index); }
void MainWindow::on_Relay25_activated(int index) { pages_ui->Page_Choice_Edited("Relay25", index); }
void MainWindow::on_Relay26_activated(int index) { pages_ui->Page_Choice_Edited("Relay26", index); }
void MainWindow::on_Relay27_activated(int index) { pages_ui->Page_Choice_Edited("Relay27", index); }
void MainWindow::on_Relay29_activated(int index) { pages_ui->Page_Choice_Edited("Relay29", index); }
void MainWindow::on_Relay43_activated(int index) { pages_ui->Page_Choice_Edited("Relay43", index); }
void MainWindow::on_Relay45_activated(int index) { pages_ui->Page_Choice_Edited("Relay45", index); }
// The number at the end of these names grows by 200 per input: ain6 has 4001, ain8 has 4001 + 2 *
// 200 = 4401 and ain10 has 4801. The bin_func and bin_type names below follow the same step from
// 4002 and 4003.
void MainWindow::on_ain6_type_4001_activated(int index) { pages_ui->Page_Choice_Edited("ain6_type_4001", index); }
void MainWindow::on_ain7_type_4201_activated(int index) { pages_ui->Page_Choice_Edited("ain7_type_4201", index); }
void MainWindow::on_ain8_type_4401_activated(int index) { pages_ui->Page_Choice_Edited("ain8_type_4401", index); }
void MainWindow::on_ain9_type_4601_activated(int index) { pages_ui->Page_Choice_Edited("ain9_type_4601", index); }
void MainWindow::on_ain10_type_4801_activated(int index) { pages_ui->Page_Choice_Edited("ain10_type_4801", index); }
void MainWindow::on_ain6_bin_func_4002_activated(int index) { pages_ui->Page_Choice_Edited("ain6_bin_func_4002", index); }
void MainWindow::on_ain7_bin_func_4202_activated(int index) { pages_ui->Page_Choice_Edited("ain7_bin_func_4202", index); }
void MainWindow::on_ain8_bin_func_4402_activated(int index) { pages_ui->Page_Choice_Edited("ain8_bin_func_4402", index); }
void MainWindow::on_ain9_bin_func_4602_activated(int index) { pages_ui->Page_Choice_Edited("ain9_bin_func_4602", index); }
void MainWindow::on_ain10_bin_func_4802_activated(int index) { pages_ui->Page_Choice_Edited("ain10_bin_func_4802", index); }
void MainWindow::on_ain6_bin_type_4003_activated(int index) { pages_ui->Page_Choice_Edited("ain6_bin_type_4003", index); }
void MainWindow::on_ain7_bin_type_4203_activated(int index) { pages_ui->Page_Choice_Edited("ain7_bin_type_4203", index); }
void MainWindow::on_ain8_bin_type_4403_activated(int index) { pages_ui->Page_Choice_Edited("ain8_bin_type_4403", index); }
void MainWindow::on_ain9_bin_type_4603_activated(int index) { pages_ui->Page_Choice_Edited("ain9_bin_type_4603", index); }
void MainWindow::on_ain10_bin_type_4803_activated(int index) { pages_ui->Page_Choice_Edited("ain10_bin_type_4803", index); }

// Every write button reaches the one handler under its own name. The name stands in three places
// that must agree: the widget's object name, the slot name and this literal. The compiler checks
// none of these pairs, so a slip shows up only when the button is pressed.
void MainWindow::on_s_6000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6000_writeButton")); }
void MainWindow::on_s_2500_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2500_writeButton")); }
// The _add_, _2_ and _3_ variants are separate buttons with names of their own, not repeats of the
// base button, and Page_Button_Clicked receives the full name with its suffix.
void MainWindow::on_s_2500_add_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2500_add_writeButton")); }
void MainWindow::on_s_AIN_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_AIN_writeButton")); }
void MainWindow::on_s_BIN_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_BIN_writeButton")); }
void MainWindow::on_s_RL_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_RL_writeButton")); }
void MainWindow::on_s_2000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2000_writeButton")); }
void MainWindow::on_s_2000_add_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2000_add_writeButton")); }
void MainWindow::on_s_3500_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3500_writeButton")); }
void MainWindow::on_s_7000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_7000_writeButton")); }
void MainWindow::on_s_8000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_8000_writeButton")); }
void MainWindow::on_s_8000_add_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_8000_add_writeButton")); }
void MainWindow::on_s_8000_2_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_8000_2_writeButton")); }
void MainWindow::on_s_9000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9000_writeButton")); }
void MainWindow::on_s_9000_2_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9000_2_writeButton")); }
void MainWindow::on_s_9000_3_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9000_3_writeButton")); }

// The SetButton group uses the same click handler as the write buttons; only the name lets
// pages_ui treat them differently.
void MainWindow::on_ain6_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain6_SetButton")); }
void MainWindow::on_ain7_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain7_SetButton")); }
void MainWindow::on_ain8_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain8_SetButton")); }
void MainWindow::on_ain9_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain9_SetButton")); }
void MainWindow::on_ain10_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain10_SetButton")); }

// These names come in lv1 and lv2 pairs, with lv2 numbered 10 above lv1 and each pair 50 above the
// last: 1000 and 1010, then 1050 and 1060, up to 1350 and 1360.
void MainWindow::on_s_1000_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1000_lv1_pushButton")); }
void MainWindow::on_s_1010_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1010_lv2_pushButton")); }
void MainWindow::on_s_1050_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1050_lv1_pushButton")); }
void MainWindow::on_s_1060_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1060_lv2_pushButton")); }
void MainWindow::on_s_1100_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1100_lv1_pushButton")); }
void MainWindow::on_s_1110_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1110_lv2_pushButton")); }
void MainWindow::on_s_1150_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1150_lv1_pushButton")); }
void MainWindow::on_s_1160_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1160_lv2_pushButton")); }
void MainWindow::on_s_1200_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1200_lv1_pushButton")); }
void MainWindow::on_s_1210_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1210_lv2_pushButton")); }
void MainWindow::on_s_1250_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1250_lv1_pushButton")); }
void MainWindow::on_s_1260_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1260_lv2_pushButton")); }
void MainWindow::on_s_1300_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1300_lv1_pushButton")); }
void MainWindow::on_s_1310_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1310_lv2_pushButton")); }
void MainWindow::on_s_1350_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1350_lv1_pushButton")); }
void MainWindow::on_s_1360_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1360_lv2_pushButton")); }
// From here on most names have no level suffix, and the numbers do not run evenly: 2060 is
// followed by 2080. Copy names from the widgets instead of counting on in tens.
void MainWindow::on_s_2040_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2040_pushButton")); }
void MainWindow::on_s_2050_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2050_pushButton")); }
void MainWindow::on_s_2060_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2060_pushButton")); }
void MainWindow::on_s_2080_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2080_pushButton")); }
void MainWindow::on_s_2090_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2090_pushButton")); }
void MainWindow::on_s_2100_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2100_pushButton")); }
// In this group 3000 with 3010 and 3090 with 3100 are lv1 and lv2 pairs, while 3020 to 3080 stand
// alone without a level in the name.
void MainWindow::on_s_3000_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3000_lv1_pushButton")); }
void MainWindow::on_s_3010_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3010_lv2_pushButton")); }
void MainWindow::on_s_3020_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3020_pushButton")); }
void MainWindow::on_s_3030_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3030_pushButton")); }
void MainWindow::on_s_3040_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3040_pushButton")); }
void MainWindow::on_s_3050_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3050_pushButton")); }
void MainWindow::on_s_3060_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3060_pushButton")); }
void MainWindow::on_s_3070_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3070_pushButton")); }
void MainWindow::on_s_3080_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3080_pushButton")); }
void MainWindow::on_s_3090_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3090_lv1_pushButton")); }
void MainWindow::on_s_3100_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3100_lv2_pushButton")); }
void MainWindow::on_s_6100_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6100_pushButton")); }
void MainWindow::on_s_6110_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6110_pushButton")); }
void MainWindow::on_s_6250_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6250_pushButton")); }
void MainWindow::on_s_9120_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9120_pushButton")); }
void MainWindow::on_s_9130_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9130_pushButton")); }
void MainWindow::on_s_9140_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9140_pushButton")); }
void MainWindow::on_s_9170_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9170_pushButton")); }

// ---- files ----

void MainWindow::on_open_triggered() { files_ui->Open_File(); }
// The part between on_ and _triggered is the object name given in kActions, as with save and
// save_as here. Renaming an action there without its slot breaks the match by name.
void MainWindow::on_save_triggered() { files_ui->Save_File(); }
void MainWindow::on_save_as_triggered() { files_ui->Save_File_As(); }

// ---- whole-settings check ----

void MainWindow::on_check_settings_triggered() { settings_check_ui->Check_All(); }
// Passes back a yes or no and starts no write itself; acting on the answer is up to the caller.
bool MainWindow::Confirm_Write_All() { return settings_check_ui->Confirm_Write_All(); }

// ---- traffic ----

void MainWindow::on_traffic_monitor_triggered() { link_ui->Show_Traffic_Monitor(); }

// ---- control tab ----

// Command buttons of the control tab: each sends the code its table row gives.
#define VTAN_DRIVER_SLOT(name) \
    void MainWindow::on_##name##_clicked() { MB_Send_Command(DriverPage::commandOf(QStringLiteral(#name))); }

// The macro pastes the name into the slot and also turns it into text. GB_ON_Button gives
// on_GB_ON_Button_clicked, which sends commandOf("GB_ON_Button"), so slot and lookup key cannot
// drift apart. It produces the definition only: each slot still needs its declaration in the
// class, and the widget must carry the same object name. No semicolon follows, as the expansion is
// a complete function.
VTAN_DRIVER_SLOT(Genset_Start_Button)
VTAN_DRIVER_SLOT(Genset_Stop_Button)
VTAN_DRIVER_SLOT(GB_ON_Button)
VTAN_DRIVER_SLOT(GB_OFF_Button)
VTAN_DRIVER_SLOT(MB_ON_Button)
VTAN_DRIVER_SLOT(MB_OFF_Button)
VTAN_DRIVER_SLOT(Relay3_ON_Button)
VTAN_DRIVER_SLOT(Relay3_OFF_Button)
VTAN_DRIVER_SLOT(Relay24_ON_Button)
VTAN_DRIVER_SLOT(Relay24_OFF_Button)
VTAN_DRIVER_SLOT(Relay25_ON_Button)
VTAN_DRIVER_SLOT(Relay25_OFF_Button)
VTAN_DRIVER_SLOT(Relay26_ON_Button)
VTAN_DRIVER_SLOT(Relay26_OFF_Button)
VTAN_DRIVER_SLOT(Relay27_ON_Button)
VTAN_DRIVER_SLOT(Relay27_OFF_Button)
VTAN_DRIVER_SLOT(Relay29_ON_Button)
VTAN_DRIVER_SLOT(Relay29_OFF_Button)
VTAN_DRIVER_SLOT(Relay43_ON_Button)
VTAN_DRIVER_SLOT(Relay43_OFF_Button)
VTAN_DRIVER_SLOT(Relay45_ON_Button)
VTAN_DRIVER_SLOT(Relay45_OFF_Button)
VTAN_DRIVER_SLOT(LEDs_Test_Button)

// ---- link ----

void MainWindow::MB_Mas_Init()
{
    // The register map is initialised before the host side, so Host_Init runs with the map already
    // prepared. Keep this order.
    register_map.MB_Mas_Init();
    link_ui->Host_Init();
}

bool MainWindow::Access_Gate() { return engine.Access_Gate(); }
bool MainWindow::Exchange_Gate() { return engine.Exchange_Gate(); }

// Turns a button name into its position in PageWrites and hands that to the engine. The index is
// passed on without a check here, so callers must use a name that PageWrites lists.
void MainWindow::Page_Write(const QString &button)
{
    engine.writePage(PageWrites::indexOf(button));
}

// ---- engine ----

void MainWindow::Prepare_Settings_To_Receive(int mb_sts, int mb_start_addr, int size)
{
    engine.Prepare_Settings_To_Receive(mb_sts, mb_start_addr, size);
}

void MainWindow::on_read_all_settings_triggered() { engine.readAllSettings(); }
void MainWindow::on_write_all_settings_triggered() { engine.writeAllSettings(); }

// A toggle does two things: it switches the running engine and writes the choice to PortConfig.
// Since toggled also fires when code changes the check mark, restoring a saved state through
// setChecked takes this path as well and writes the value again.
void MainWindow::on_block_reading_toggled(bool on)
{
    engine.setBlockReading(on);
    PortConfig::writeBlockReading(on);
}

// Mirrors the reading switch, with its own engine setting and its own stored value, so the two
// modes can be turned on independently.
void MainWindow::on_block_writing_toggled(bool on)
{
    engine.setBlockWriting(on);
    PortConfig::writeBlockWriting(on);
}
void MainWindow::on_write_changes_triggered() { engine.writeChanges(); }

// ---- write slots of the dialogs ----

void MainWindow::recieve_mb_write_protect(int req_mb_start_adr, int req_mb_size)
{
    // The protection slot and the two AIN slots below all end in writeBlock with the start address
    // first and the size second. Both are plain int, so swapped arguments would compile unnoticed.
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

// A numeric parameter has its own engine call, as does a case parameter below. Neither goes
// through writeBlock, so a change made there for the dialogs above does not by itself cover these
// two.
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
// Window_Data_Init calls this and Verify_PM before it fills the pages, so a change in either check
// also affects how the window starts.
void MainWindow::Verify_MPU() { engine.Verify_MPU(); }
void MainWindow::Verify_PM() { engine.Verify_PM(); }

// ---- connection ----

void MainWindow::MB_Port_Connect() { link_ui->MB_Port_Connect(); }
void MainWindow::on_connect_triggered() { link_ui->Connect(); }
void MainWindow::on_disconnect_triggered() { link_ui->Disconnect(); }
void MainWindow::on_settings_triggered() { link_ui->Port_Settings(); }
void MainWindow::on_network_connection_triggered() { link_ui->Network_Settings(); }
// Goes to controller_link directly, while the neighbouring connection slots pass through link_ui.
void MainWindow::VTAN_Read_Status() { controller_link.startStatusPoll(); }
void MainWindow::VTAN_Error_Handler() { link_ui->Link_Error(); }
void MainWindow::on_enter_password_triggered() { link_ui->Enter_Password(); }
// The clock command uses the same MB_Send_Command path as the control tab buttons. The menu action
// does not call this method directly but enters through link_ui->Set_Clock.
void MainWindow::Set_Time_Command() { MB_Send_Command(ControllerLink::kClockCommand); }
void MainWindow::on_set_clock_triggered() { link_ui->Set_Clock(); }
void MainWindow::on_return_to_default_settings_triggered() { link_ui->Return_To_Defaults(); }
