#pragma once
// The application's one window. It owns the settings model, the controller link,
// every dialog, both timers and the status-bar labels. Subsystem slots live in
// mainwindow_*.cpp files beside the subsystem they belong to.
#include "model/globalvar.h"
#include "model/settingsmodel.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTableWidgetItem>
#include <QTimer>

namespace Ui { class MainWindow; }

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString versionText();       // "3.005"

    // ---- model ----
    SettingsModel settings;
    bool settings_table_created = false;

    // ---- link ----
    bool controller_connected = false;
    bool port_open = false;
    bool access_granted = false;
    int mb_server_address = 0;
    int reg_list_pos = 0;
    int entered_password = 0;
    int mb_sts = 0;

    // ---- frame ----
    Ui::MainWindow *ui = nullptr;
    QProgressDialog *progress_dialog = nullptr;
    QTimer *status_timer = nullptr;
    QTimer *error_timer = nullptr;
    QLabel *controller_status_label = nullptr;
    QLabel *settings_status_label = nullptr;
    QLabel *file_status_label = nullptr;

signals:
    void send_num_param(GlobalVar::s_num_param_info num_param);
    void send_case_param(GlobalVar::s_num_param_info case_param);

public slots:
    // ---- model ----
    void Buffering_Settings();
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

    // ---- link ----
    void MB_Mas_Init();
    void VTAN_Read_Status();
    void VTAN_Error_Handler();

private slots:
    // ---- frame ----
    void on_close_triggered();
    void on_version_triggered();

    // ---- link ----
    void on_connect_triggered();
    void on_enter_password_triggered();   // password dialog; lands with the commands work

    // ---- all-settings table ----
    void on_settingstableWidget_cellDoubleClicked(int row, int column);
    void on_tabWidget_2_tabBarClicked(int index);

    // ---- files ----
    void on_open_triggered();
    void on_save_triggered();
    void on_save_as_triggered();

private:
    // ---- files ----
    bool Files_Access_Gate();
    void Save_Settings_File(const QString &file_name);

    void makeDisplayFieldsReadOnly();
};
