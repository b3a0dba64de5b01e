/*
 * Builds the widget tree of the main window and keeps the pointers in Ui::MainWindow fields,
 * through which the rest of the window reaches them. The actions come first, from a table, because
 * the menus and the toolbar later share those same objects. Tab contents are left to page
 * builders, which receive an empty tab and fill it. Matching slots to objects by name is the last
 * step, so each object name set here is half of a pair with a slot such as on_open_triggered. Qt
 * parents own the widgets; the fields are plain pointers that must not outlive the window.
 */
#include "app/mainwindow_form.h"
#include "app/wraptabbar.h"
#include "app/formconnect.h"
#include "link/driverpage.h"
#include "logs/logspage.h"
#include "logs/counterspage.h"
#include "logs/measurementspage.h"
#include "editors/pages.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QVBoxLayout>

namespace Ui {
namespace {

// Translates in the "MainWindow" context from a free function, since Ui::MainWindow is not a
// QObject and has no tr of its own. Without a matching translation Qt returns the source text, so
// the Russian literals are also the default wording.
QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

// One row per action. The pointer to member lets a single loop create the action and store it in
// the right field; a null shortcut or icon means that the action gets none.
struct ActionDef {
    QAction *MainWindow::*member;
    const char *objectName;
    const char *text;
    const char *shortcut;
    const char *icon;
};

// Row order has no effect on menus or toolbar, which are filled by hand in setupUi. An action used
// there needs a row here or its own creation code, otherwise its field is still null when the
// menus are built.
const ActionDef kActions[] = {
    {&MainWindow::open, "open", "Открыть", "Ctrl+O", ":/images/images/010.png"},
    {&MainWindow::save, "save", "Сохранить", "Ctrl+S", ":/images/images/014.png"},
    {&MainWindow::save_as, "save_as", "Сохранить как", nullptr, ":/images/images/013.png"},
    {&MainWindow::settings, "settings", "Настройки", nullptr, ":/images/images/015.png"},
    {&MainWindow::close, "close", "Закрыть", nullptr, ":/images/images/005.png"},
    {&MainWindow::version, "version", "Версия", nullptr, ":/images/images/006.png"},
    {&MainWindow::connect, "connect", "Подключить", nullptr, ":/images/images/002.png"},
    {&MainWindow::disconnect, "disconnect", "Отключить", nullptr, ":/images/images/003.png"},
    {&MainWindow::read_all_settings, "read_all_settings", "Читать", nullptr, ":/images/images/012.png"},
    {&MainWindow::write_all_settings, "write_all_settings", "Записать", nullptr, ":/images/images/004.png"},
    {&MainWindow::write_changes, "write_changes", "Записать изменения", nullptr, nullptr},
    {&MainWindow::check_settings, "check_settings", "Проверить настройки", nullptr, nullptr},
    {&MainWindow::enter_password, "enter_password", "Ввести пароль", nullptr, ":/images/images/008.png"},
    {&MainWindow::update_firmware, "update_firmware", "Обновить прошивку", nullptr, ":/images/images/001.png"},
    {&MainWindow::erase_counters, "erase_counters", "Обнулить счетчики", nullptr, ":/images/images/009.png"},
    {&MainWindow::set_clock, "set_clock", "Синхронизация часов", nullptr, ":/images/images/016.png"},
    {&MainWindow::return_to_default_settings, "return_to_default_settings", "Возврат к зав. настройке", nullptr, ":/images/images/007.png"},
    {&MainWindow::read_event_log, "read_event_log", "Читать журнал событий", nullptr, ":/images/images/018.png"},
    {&MainWindow::read_alarm_log, "read_alarm_log", "Читать журнал аварий", nullptr, ":/images/images/019.png"},
    {&MainWindow::traffic_monitor, "traffic_monitor", "Монитор обмена", nullptr, nullptr},
};

// Appends an empty page, so the order of calls fixes the tab indexes. The page starts without a
// parent and passes to the tab widget in tabs->addTab. The title is translated here, so callers
// pass the raw literal.
QWidget *addTab(QTabWidget *tabs, const char *objectName, const char *title)
{
    auto *w = new QWidget();
    w->setObjectName(QString::fromLatin1(objectName));
    tabs->addTab(w, tr(title));
    return w;
}

} // namespace

void MainWindow::setupUi(QMainWindow *window)
{
    // A name the caller has already given to the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1177, 646);
    window->setWindowIcon(QIcon(QStringLiteral(":/images/images/017.png")));
    window->setWindowTitle(tr("V-TAN Manager"));

    for (const ActionDef &a : kActions) {
        QAction *act = new QAction(window);
        act->setObjectName(QString::fromLatin1(a.objectName));
        act->setText(tr(a.text));
        if (a.icon)
            act->setIcon(QIcon(QString::fromLatin1(a.icon)));
        if (a.shortcut)
            act->setShortcut(QKeySequence(QString::fromLatin1(a.shortcut)));
        // Stores the new action in the field the row names: for the first row this is the same as
        // open = act.
        this->*(a.member) = act;
    }

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    auto *centralLayout = new QVBoxLayout(centralWidget);
    centralLayout->setContentsMargins(4, 4, 4, 4);
    tabWidget = new QTabWidget(centralWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setStyleSheet(QStringLiteral("background-color: rgb(234, 234, 234);"));
    centralLayout->addWidget(tabWidget);

    settings_tab = addTab(tabWidget, "settings_tab", "Настройки ДГУ");
    pm_tab = addTab(tabWidget, "pm_tab", "СУЭС");
    driver_tab = addTab(tabWidget, "driver_tab", "Управление ДГУ");
    counters_tab = addTab(tabWidget, "counters_tab", "Счетчики");
    logs_tab = addTab(tabWidget, "logs_tab", "Журналы");
    measurements_tab = addTab(tabWidget, "measurements_tab", "Измерения");
    // The builders get tabs that already sit in tabWidget. They have to run before the name
    // matching at the end of setupUi, or the widgets they create would not be there to match.
    // pm_tab is filled later, together with the settings pages.
    DriverPage::Build_Driver_Page(driver_tab);
    LogsPage::Build_Logs_Page(logs_tab);
    CountersPage::Build_Counters_Page(counters_tab);
    MeasurementsPage::Build_Measurements_Page(measurements_tab);

    // Settings area: the all-settings page first; themed pages follow it.
    auto *settingsLayout = new QVBoxLayout(settings_tab);
    settingsLayout->setContentsMargins(2, 2, 2, 2);
    // Eleven long page titles: they take two lines rather than scroll arrows.
    tabWidget_2 = new WrapTabWidget(settings_tab);
    tabWidget_2->setObjectName(QStringLiteral("tabWidget_2"));
    settingsLayout->addWidget(tabWidget_2);
    all_settings_tab = addTab(tabWidget_2, "all_settings_tab", "Все настройки");
    auto *allLayout = new QVBoxLayout(all_settings_tab);
    allLayout->setContentsMargins(2, 2, 2, 2);
    settingstableWidget = new QTableWidget(all_settings_tab);
    settingstableWidget->setObjectName(QStringLiteral("settingstableWidget"));
    settingstableWidget->setAccessibleName(tr("Все настройки"));
    // The column count comes before the titles because QTableWidget ignores a header item beyond
    // its current columns. The 7 here, the loop bound and the length of headers must change
    // together.
    settingstableWidget->setColumnCount(7);
    const char *headers[] = {"Подменю", "Номер", "Название", "Значение", "Мни. знач.", "Макс.знач.", "Ед. измер."};
    for (int c = 0; c < 7; ++c)
        settingstableWidget->setHorizontalHeaderItem(c, new QTableWidgetItem(tr(headers[c])));
    allLayout->addWidget(settingstableWidget);
    SettingsPages::Build_Settings_Pages(tabWidget_2, pm_tab);

    textEdit = new QTextEdit(centralWidget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    centralLayout->addWidget(textEdit);

    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    file_menu = new QMenu(menuBar);
    file_menu->setObjectName(QStringLiteral("file_menu"));
    file_menu->setTitle(tr("Файл"));
    work_menu = new QMenu(menuBar);
    work_menu->setObjectName(QStringLiteral("work_menu"));
    work_menu->setTitle(tr("Работа"));
    service_menu = new QMenu(menuBar);
    service_menu->setObjectName(QStringLiteral("service_menu"));
    service_menu->setTitle(tr("Сервис"));
    about_menu = new QMenu(menuBar);
    about_menu->setObjectName(QStringLiteral("about_menu"));
    about_menu->setTitle(tr("О программе"));
    window->setMenuBar(menuBar);
    menuBar->addAction(file_menu->menuAction());
    menuBar->addAction(work_menu->menuAction());
    menuBar->addAction(service_menu->menuAction());
    menuBar->addAction(about_menu->menuAction());

    // Inside this method open, close and connect are the QAction fields, which hide any functions
    // of the same names.
    file_menu->addAction(open);
    file_menu->addAction(save);
    file_menu->addAction(save_as);
    file_menu->addSeparator();
    file_menu->addAction(settings);
    file_menu->addSeparator();
    file_menu->addAction(close);
    for (QAction *a : {connect, disconnect, read_all_settings, write_all_settings, enter_password,
                       read_event_log, read_alarm_log})
        work_menu->addAction(a);
    // insertAction puts the new entry before the given one. Inserting check_settings before
    // enter_password, then write_changes before check_settings, gives: write_all_settings,
    // write_changes, check_settings, enter_password. The second call relies on the first having
    // placed check_settings.
    work_menu->insertAction(enter_password, check_settings);
    work_menu->insertAction(check_settings, write_changes);   // menu only
    for (QAction *a : {update_firmware, erase_counters, set_clock, return_to_default_settings})
        service_menu->addAction(a);
    service_menu->addSeparator();
    service_menu->addAction(traffic_monitor);
    // The two block switches are created outside kActions because they are checkable, which the
    // table cannot express. Their slots listen to toggled(bool) instead of triggered.
    block_reading = new QAction(window);
    block_reading->setObjectName(QStringLiteral("block_reading"));
    block_reading->setText(tr("Быстрое чтение блоками"));
    block_reading->setCheckable(true);
    service_menu->addSeparator();
    service_menu->addAction(block_reading);
    block_writing = new QAction(window);
    block_writing->setObjectName(QStringLiteral("block_writing"));
    block_writing->setText(tr("Быстрая запись блоками"));
    block_writing->setCheckable(true);
    service_menu->addAction(block_writing);
    about_menu->addAction(version);

    mainToolBar = new QToolBar(window);
    mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);
    for (QAction *a : {open, save_as, save, settings, close})
        mainToolBar->addAction(a);
    mainToolBar->addSeparator();
    for (QAction *a : {connect, disconnect, read_all_settings, write_all_settings, enter_password,
                       read_event_log, read_alarm_log})
        mainToolBar->addAction(a);
    mainToolBar->addSeparator();
    for (QAction *a : {update_firmware, erase_counters, set_clock, return_to_default_settings})
        mainToolBar->addAction(a);
    mainToolBar->addSeparator();
    mainToolBar->addAction(version);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    tabWidget->setCurrentIndex(0);
    // With a single page the count is 1 and index 0 is chosen; with two or more, the first page
    // after the full table opens.
    tabWidget_2->setCurrentIndex(tabWidget_2->count() > 1 ? 1 : 0);   // "Общие настройки"
    // Kept last so that all objects named above, and those made by the page builders, exist when
    // slots are looked up by object name.
    FormConnect::connectSlotsByName(window);
}

} // namespace Ui
