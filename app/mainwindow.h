#pragma once
// The application's one window. It owns the settings model, the controller link,
// every dialog, both timers and the status-bar labels, and keeps the names the
// rest of the system uses. Each subsystem's window side is a small class of its
// own (LinkUi, SettingsTableUi, AssignChecksUi, PagesUi, ProtectionUi, FilesUi,
// LogsUi, CountersUi, MeasurementsUi, UpdateUi) in the mainwindow_*.h/.cpp files
// beside the subsystem; the window's slots forward to them.
#include "editors/ainsetuprmi.h"
#include "editors/core/assignchecks.h"
#include "editors/core/settingscheck.h"
#include "link/core/controllerlink.h"
#include "app/formconnect.h"
#include "link/core/exchangeengine.h"
#include "link/core/modbusrtuclient.h"
#include "model/globalvar.h"
#include "model/settingsmodel.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTableWidgetItem>
#include <QTimer>
#include <memory>

namespace Ui { class MainWindow; }
class Password;
class ProtectSetup;
class SetNumParam;
class SettingsDialog;
class SetCaseParam;
class SettingsCheckDialog;
class ProtectionUi;
class UpdateUi;
class CountersUi;
class MeasurementsUi;
class LogsUi;
class FilesUi;
class PagesUi;
class LinkUi;
class ArchiveUi;
class SettingsCheckUi;
class SettingsTableUi;
class AssignChecksUi;

class MainWindow : public QMainWindow
{
    Q_OBJECT

    // Declared first: the subsystems' classes below are made from them.
    // ---- model ----
    SettingsModel settings;
    bool settings_table_created = false;

    // ---- link ----
    // Controller fields, both register tables and the exchange engine (GUI-free
    // core). The engine's state is read under the window's names below; only
    // the engine changes it.
    ControllerData controller_data;
    RegisterMap register_map{settings, controller_data};
    ExchangeEngine engine{settings, register_map, controller_data};
    const bool &controller_connected = engine.controller_connected;
    bool port_open = false;
    const bool &access_granted = engine.access_granted;
    const bool &update_in_progress = engine.update_in_progress;
    const int &mb_server_address = engine.mb_server_address;
    const int &mb_sts = engine.mb_sts;
    const int &reg_list_pos = engine.reg_list_pos;
    ModbusRtuClient *mb_master = nullptr;

    // ---- connection ----
    // Connection sequence, status poll and clock: engine states 3, 4, 5 and 11.
    ControllerLink controller_link{engine, settings, controller_data};
    quint16 &entered_password = controller_link.entered_password;
    bool &msr_view_active = controller_link.msr_view_active;   // set by the measurements view
    QString com_port_name;
    QString com_port_descriptor;
    SettingsDialog *settings_dialog = nullptr;
    Password *password_dialog = nullptr;

    // ---- frame ----
    Ui::MainWindow *ui = nullptr;
    WidgetIndex form_index{this};   // object-name lookups over the form's widgets
    QProgressDialog *progress_dialog = nullptr;
    QTimer *status_timer = nullptr;
    QTimer *error_timer = nullptr;
    QLabel *controller_status_label = nullptr;
    QLabel *settings_status_label = nullptr;
    QLabel *file_status_label = nullptr;

    // ---- parameter dialogs ----
    SetNumParam *num_param_dialog = nullptr;
    SetCaseParam *case_param_dialog = nullptr;

    // ---- checks ----
    GlobalVar::s_parametr_item *check_item = nullptr;
    int relay_check_result = 0;   // 0 none, 1 engine function, 2 protection, 3 executive device
    // The whole settings set: assignments, and the model checks while connected.
    SettingsCheckDialog *settings_check_dialog = nullptr;

    // ---- protection ----
    // The protection dialog and the analog input dialog, created once and reused.
    ProtectSetup *protect_setup_dialog = nullptr;
    AinSetupRMI *ain_setup_dialog = nullptr;

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString versionText();       // "3.005"

    // ---- state, for the program's own parts and the tests ----
    // Under the window's own names (private) the code reads them directly.
    SettingsModel &model() { return settings; }
    const SettingsModel &model() const { return settings; }
    bool &settingsTableCreated() { return settings_table_created; }
    ControllerData &controllerData() { return controller_data; }
    const ControllerData &controllerData() const { return controller_data; }
    RegisterMap &registerMap() { return register_map; }
    ExchangeEngine &exchangeEngine() { return engine; }
    const ExchangeEngine &exchangeEngine() const { return engine; }
    bool controllerConnected() const { return controller_connected; }
    bool &portOpen() { return port_open; }
    bool accessGranted() const { return access_granted; }
    bool updateInProgress() const { return update_in_progress; }
    int serverAddress() const { return mb_server_address; }
    int exchangeState() const { return mb_sts; }
    int registerListPos() const { return reg_list_pos; }
    ModbusRtuClient *modbusClient() const { return mb_master; }
    ControllerLink &controllerLink() { return controller_link; }
    quint16 &enteredPassword() { return entered_password; }
    bool &msrViewActive() { return msr_view_active; }
    QString &portName() { return com_port_name; }
    QString &portDescriptor() { return com_port_descriptor; }
    SettingsDialog *settingsDialog() const { return settings_dialog; }
    Password *passwordDialog() const { return password_dialog; }
    QProgressDialog *progressDialog() const { return progress_dialog; }
    QTimer *statusTimer() const { return status_timer; }
    QTimer *errorTimer() const { return error_timer; }
    QLabel *controllerStatusLabel() const { return controller_status_label; }
    QLabel *settingsStatusLabel() const { return settings_status_label; }
    QLabel *fileStatusLabel() const { return file_status_label; }
    SetNumParam *numParamDialog() const { return num_param_dialog; }
    SetCaseParam *caseParamDialog() const { return case_param_dialog; }
    // The setting the next check runs on, and the last relay check's conflict.
    GlobalVar::s_parametr_item *&checkItem() { return check_item; }
    int relayCheckResult() const { return relay_check_result; }
    signed short **relayOutsTable();
    signed short **relayDriverTable();
    signed short **relayAlarmTable();
    SettingsCheckDialog *settingsCheckDialog() const { return settings_check_dialog; }
    ProtectSetup *protectSetupDialog() const { return protect_setup_dialog; }
    AinSetupRMI *ainSetupDialog() const { return ain_setup_dialog; }

    // ---- link ----
    // Access gate of every operation that needs the controller: connected
    // ("Контроллер не подключен"), then password accepted ("Отказано в доступе.
    // Введите пароль" and the password dialog). Shows the refusal, returns false.
    bool Access_Gate();
    // Access_Gate, then refuses (status bar) while an exchange is still running.
    // Every operation that starts an exchange passes this one.
    bool Exchange_Gate();
    // Runs the write of one of the sixteen settings-page write buttons,
    // by button object name (PageWrites::table()).
    void Page_Write(const QString &button);

    // ---- connection ----
    void MB_Port_Connect();

    // The window's side of the link, with the traffic record.
    LinkUi &link() { return *link_ui; }

    // ---- checks ----
    // Runs the check a row names on record (check_item), shows its message and
    // refreshes the boxes; relay_check_result takes the relay check's result.
    AssignChecks::Result runCheck(Catalogue::Check check, GlobalVar::s_parametr_item *record);
    // Before "Записать": true when the set has no conflict or the user writes anyway.
    bool Confirm_Write_All();

    // ---- counters, measurements, logs ----
    CountersUi &counters() { return *counters_ui; }
    MeasurementsUi &measurements() { return *measurements_ui; }
    LogsUi &logs() { return *logs_ui; }

    // ---- protection ----
    // Stores the record, sends it to the dialog and shows the dialog.
    void Prepare_Protect_Info(const GlobalVar::s_protect_info_item &info);
    void Prepare_AIN_Info(const AinSetupRMI::s_AIN_settings &info);
    ProtectionUi &protections() { return *protection_ui; }

    // ---- pages ----
    // The themed settings pages: every edit is stored at once, the write
    // buttons send a page.
    PagesUi &pages() { return *pages_ui; }

    // ---- files and review ----
    FilesUi &files() { return *files_ui; }

    // ---- update ----
    UpdateUi &updater() { return *update_ui; }

    // ---- settings archive ----
    ArchiveUi &archive() { return *archive_ui; }

signals:
    void send_num_param(GlobalVar::s_num_param_info num_param);
    void send_case_param(GlobalVar::s_num_param_info case_param);
    // ---- protection ----
    void send_protect_parameters(GlobalVar::s_protect_info_item prot_param);
    void send_settings_ain_rmi(AinSetupRMI::s_AIN_settings ain_settings);

public slots:
    // ---- model ----
    void Buffering_Settings();   // the write snapshot, before a settings write
    void Default_Settings_Init();
    void Default_Settings_Load();
    void Reseved_Settings();
    int precision_correction_func(int val, int prec);

    // ---- all-settings table ----
    void Create_Settings_Table();
    void Update_Settings_Table();
    void Set_Parametr_Dispatcher(QTableWidgetItem *p_item_value, QTableWidgetItem *p_item_min,
                                 QTableWidgetItem *p_item_max, GlobalVar::s_param_info param_info);
    void Setup_Parametr_Dispatcher(GlobalVar::s_param_info param_info);
    void Window_Data_Init();

    // ---- checks ----
    void Verify_Relay(signed short *p_func_relay, int mode);
    void Verify_Relay_Drv_Eng();
    void Verify_Relay_Drv_Dev();
    void Verify_Relay_Alarm();
    void Update_Relay_Outs();
    void Verify_Bin_Inputs(int num_input, GlobalVar::s_parametr_item *bin_input);
    void Verify_Bin_Input_1();
    void Verify_Bin_Input_2();
    void Verify_Bin_Input_3();
    void Verify_Bin_Input_4();
    void Verify_Bin_Input_5();
    void Verify_Bin_Input_6();
    void Verify_Bin_Input_7();
    void Verify_Bin_Input_8();
    void Verify_AIN_6_Bin();
    void Verify_AIN_7_Bin();
    void Verify_AIN_8_Bin();
    void Verify_AIN_9_Bin();
    void Verify_AIN_10_Bin();
    void Update_Bin_Inputs();

    // ---- link ----
    void on_connect_triggered();
    void on_disconnect_triggered();
    void on_enter_password_triggered();   // password dialog; grants access on a match
    void Set_Time_Command();
    void MB_Mas_Init();
    void VTAN_Read_Status();
    void VTAN_Error_Handler();
    void Prepare_Settings_To_Receive(int mb_sts, int mb_start_addr, int size);
    void recieve_mb_write_protect(int req_mb_start_adr, int req_mb_size);
    void recieve_mb_write_ain_info(int req_mb_start_adr, int req_mb_size);
    void ain_recieve_mb_write_ain_info(int req_mb_start_adr, int req_mb_size);
    void recieve_mb_write_num_param(int req_mb_start_adr, int req_mb_size);
    void recieve_mb_write_case_param(int req_mb_start_adr, int req_mb_size);
    void MB_Send_Command(int command);
    void Verify_Settings();      // the write check: the read-back against the snapshot
    void Verify_MPU();
    void Verify_PM();

    // ---- measurements ----
    void View_Msr();

    // ---- logs ----
    void Create_Event_Log_Table();
    void Create_Alarm_Log_Table();
    QString Display_Number_Special(int num);

private slots:
    // ---- frame ----
    void on_close_triggered();
    void on_version_triggered();

    // ---- link ----
    void on_read_all_settings_triggered();
    void on_write_all_settings_triggered();
    void on_check_settings_triggered();
    void on_block_reading_toggled(bool on);   // "Быстрое чтение блоками", remembered
    void on_block_writing_toggled(bool on);   // "Быстрая запись блоками", remembered
    void on_write_changes_triggered();        // "Записать изменения"

    // ---- all-settings table ----
    void on_settingstableWidget_cellDoubleClicked(int row, int column);
    void on_tabWidget_2_tabBarClicked(int index);

    // ---- files ----
    void on_open_triggered();
    void on_save_triggered();
    void on_save_as_triggered();

    // ---- connection ----
    void on_settings_triggered();
    void on_network_connection_triggered();
    void on_set_clock_triggered();
    void on_traffic_monitor_triggered();
    void on_return_to_default_settings_triggered();

    // ---- control tab ----
    void on_Genset_Start_Button_clicked();
    void on_Genset_Stop_Button_clicked();
    void on_GB_ON_Button_clicked();
    void on_GB_OFF_Button_clicked();
    void on_MB_ON_Button_clicked();
    void on_MB_OFF_Button_clicked();
    void on_Relay3_ON_Button_clicked();
    void on_Relay3_OFF_Button_clicked();
    void on_Relay24_ON_Button_clicked();
    void on_Relay24_OFF_Button_clicked();
    void on_Relay25_ON_Button_clicked();
    void on_Relay25_OFF_Button_clicked();
    void on_Relay26_ON_Button_clicked();
    void on_Relay26_OFF_Button_clicked();
    void on_Relay27_ON_Button_clicked();
    void on_Relay27_OFF_Button_clicked();
    void on_Relay29_ON_Button_clicked();
    void on_Relay29_OFF_Button_clicked();
    void on_Relay43_ON_Button_clicked();
    void on_Relay43_OFF_Button_clicked();
    void on_Relay45_ON_Button_clicked();
    void on_Relay45_OFF_Button_clicked();
    void on_LEDs_Test_Button_clicked();

    // ---- counters ----
    void on_CountersReadpushButton_clicked();
    void on_Offset_Counters_Write_pushButton_clicked();
    void on_s_6121_spinBox_valueChanged(int value);
    void on_s_6122_spinBox_valueChanged(int value);
    void on_s_6123_spinBox_valueChanged(int value);
    void on_s_6124_spinBox_valueChanged(int value);
    void on_erase_counters_triggered();

    // ---- measurements ----
    void on_msr_start_pushButton_clicked();

    // ---- logs ----
    void on_read_event_log_triggered();
    void on_read_alarm_log_triggered();

    // ---- pages ----
    // Each stores its setting, then runs its check (PagesUi).
    void on_Engine_FB_Type_currentIndexChanged(int index);
    void on_s_6021_work_mode_activated(int index);
    void on_Bin_in12_activated(int index);
    void on_Bin_in13_activated(int index);
    void on_Bin_in14_activated(int index);
    void on_Bin_in15_activated(int index);
    void on_Bin_in16_activated(int index);
    void on_Bin_in17_activated(int index);
    void on_Bin_in18_activated(int index);
    void on_Bin_in19_activated(int index);
    void on_Relay3_activated(int index);
    void on_Relay24_activated(int index);
    void on_Relay25_activated(int index);
    void on_Relay26_activated(int index);
    void on_Relay27_activated(int index);
    void on_Relay29_activated(int index);
    void on_Relay43_activated(int index);
    void on_Relay45_activated(int index);
    void on_ain6_type_4001_activated(int index);
    void on_ain7_type_4201_activated(int index);
    void on_ain8_type_4401_activated(int index);
    void on_ain9_type_4601_activated(int index);
    void on_ain10_type_4801_activated(int index);
    void on_ain6_bin_func_4002_activated(int index);
    void on_ain7_bin_func_4202_activated(int index);
    void on_ain8_bin_func_4402_activated(int index);
    void on_ain9_bin_func_4602_activated(int index);
    void on_ain10_bin_func_4802_activated(int index);
    void on_ain6_bin_type_4003_activated(int index);
    void on_ain7_bin_type_4203_activated(int index);
    void on_ain8_bin_type_4403_activated(int index);
    void on_ain9_bin_type_4603_activated(int index);
    void on_ain10_bin_type_4803_activated(int index);
    // Write buttons, the analog inputs' "Настройка" and the protection buttons.
    void on_s_6000_writeButton_clicked();
    void on_s_2500_writeButton_clicked();
    void on_s_2500_add_writeButton_clicked();
    void on_s_AIN_writeButton_clicked();
    void on_s_BIN_writeButton_clicked();
    void on_s_RL_writeButton_clicked();
    void on_s_2000_writeButton_clicked();
    void on_s_2000_add_writeButton_clicked();
    void on_s_3500_writeButton_clicked();
    void on_s_7000_writeButton_clicked();
    void on_s_8000_writeButton_clicked();
    void on_s_8000_add_writeButton_clicked();
    void on_s_8000_2_writeButton_clicked();
    void on_s_9000_writeButton_clicked();
    void on_s_9000_2_writeButton_clicked();
    void on_s_9000_3_writeButton_clicked();
    void on_ain6_SetButton_clicked();
    void on_ain7_SetButton_clicked();
    void on_ain8_SetButton_clicked();
    void on_ain9_SetButton_clicked();
    void on_ain10_SetButton_clicked();
    void on_s_1000_lv1_pushButton_clicked();
    void on_s_1010_lv2_pushButton_clicked();
    void on_s_1050_lv1_pushButton_clicked();
    void on_s_1060_lv2_pushButton_clicked();
    void on_s_1100_lv1_pushButton_clicked();
    void on_s_1110_lv2_pushButton_clicked();
    void on_s_1150_lv1_pushButton_clicked();
    void on_s_1160_lv2_pushButton_clicked();
    void on_s_1200_lv1_pushButton_clicked();
    void on_s_1210_lv2_pushButton_clicked();
    void on_s_1250_lv1_pushButton_clicked();
    void on_s_1260_lv2_pushButton_clicked();
    void on_s_1300_lv1_pushButton_clicked();
    void on_s_1310_lv2_pushButton_clicked();
    void on_s_1350_lv1_pushButton_clicked();
    void on_s_1360_lv2_pushButton_clicked();
    void on_s_2040_pushButton_clicked();
    void on_s_2050_pushButton_clicked();
    void on_s_2060_pushButton_clicked();
    void on_s_2080_pushButton_clicked();
    void on_s_2090_pushButton_clicked();
    void on_s_2100_pushButton_clicked();
    void on_s_3000_lv1_pushButton_clicked();
    void on_s_3010_lv2_pushButton_clicked();
    void on_s_3020_pushButton_clicked();
    void on_s_3030_pushButton_clicked();
    void on_s_3040_pushButton_clicked();
    void on_s_3050_pushButton_clicked();
    void on_s_3060_pushButton_clicked();
    void on_s_3070_pushButton_clicked();
    void on_s_3080_pushButton_clicked();
    void on_s_3090_lv1_pushButton_clicked();
    void on_s_3100_lv2_pushButton_clicked();
    void on_s_6100_pushButton_clicked();
    void on_s_6110_pushButton_clicked();
    void on_s_6250_pushButton_clicked();
    void on_s_9120_pushButton_clicked();
    void on_s_9130_pushButton_clicked();
    void on_s_9140_pushButton_clicked();
    void on_s_9170_pushButton_clicked();

    // ---- update ----
    // File choice, then 1000 ms later the bootloader command, then 500 ms later
    // the update dialog with the port released.
    void on_update_firmware_triggered();
    void Go_To_Boot();
    void Write_Firware();

private:
    void makeDisplayFieldsReadOnly();
    // The five tabs that need the controller: shut at start-up, opened by the password.
    void setControllerTabsEnabled(bool on);

    // Each subsystem's window side, with the state it owns. The checks come
    // first: the protection records carry their relay tables.
    std::unique_ptr<AssignChecksUi> checks_ui;
    std::unique_ptr<SettingsTableUi> table_ui;
    std::unique_ptr<ProtectionUi> protection_ui;
    std::unique_ptr<UpdateUi> update_ui;
    std::unique_ptr<CountersUi> counters_ui;
    std::unique_ptr<MeasurementsUi> measurements_ui;
    std::unique_ptr<LogsUi> logs_ui;
    std::unique_ptr<FilesUi> files_ui;
    std::unique_ptr<PagesUi> pages_ui;
    std::unique_ptr<LinkUi> link_ui;
    std::unique_ptr<SettingsCheckUi> settings_check_ui;
    std::unique_ptr<ArchiveUi> archive_ui;
};
