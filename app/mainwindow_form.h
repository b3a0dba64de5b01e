#pragma once
// The main window's form, built in code: frame, menus, actions, tabs and the
// widgets other modules fill in. Texts go through the "MainWindow" context.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>

namespace Ui {

class MainWindow
{
public:
    QWidget *centralWidget = nullptr;
    QTabWidget *tabWidget = nullptr;
    QWidget *settings_tab = nullptr;
    QWidget *pm_tab = nullptr;
    QWidget *driver_tab = nullptr;
    QWidget *counters_tab = nullptr;
    QWidget *logs_tab = nullptr;
    QWidget *measurements_tab = nullptr;

    QTabWidget *tabWidget_2 = nullptr;       // settings area; index 0 is the all-settings page
    QWidget *all_settings_tab = nullptr;
    QTableWidget *settingstableWidget = nullptr;
    QTextEdit *textEdit = nullptr;

    QMenuBar *menuBar = nullptr;
    QMenu *file_menu = nullptr;
    QMenu *work_menu = nullptr;
    QMenu *service_menu = nullptr;
    QMenu *about_menu = nullptr;
    QToolBar *mainToolBar = nullptr;
    QStatusBar *statusBar = nullptr;

    QAction *open = nullptr;
    QAction *save = nullptr;
    QAction *save_as = nullptr;
    QAction *settings = nullptr;
    QAction *close = nullptr;
    QAction *version = nullptr;
    QAction *connect = nullptr;
    QAction *disconnect = nullptr;
    QAction *read_all_settings = nullptr;
    QAction *write_all_settings = nullptr;
    QAction *write_changes = nullptr;        // "Работа" only
    QAction *check_settings = nullptr;
    QAction *enter_password = nullptr;
    QAction *update_firmware = nullptr;
    QAction *erase_counters = nullptr;
    QAction *set_clock = nullptr;
    QAction *return_to_default_settings = nullptr;
    QAction *block_reading = nullptr;        // checkable, "Сервис" only
    QAction *block_writing = nullptr;        // checkable, "Сервис" only
    QAction *read_event_log = nullptr;
    QAction *read_alarm_log = nullptr;
    QAction *traffic_monitor = nullptr;

    void setupUi(QMainWindow *window);
};

} // namespace Ui
