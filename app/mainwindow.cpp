/*
 * Builds the application's window and ties its subsystem classes to one settings model, one
 * exchange engine and one set of status labels. The subsystem objects are made first, from
 * references and lambdas that lead back into the window; the constructor body then makes the
 * dialogs, timers and labels and hands them over through the Init calls. Editing a parameter runs
 * in a loop: a subsystem has the window emit a signal, the dialog receives it, and its write
 * request returns to a window slot. The remaining methods forward to the model or adjust the form.
 */
#include "app/mainwindow.h"
#include "app/accessibility.h"
#include "app/messagebox.h"
#include "app/mainwindow_form.h"
#include "app/statusroom.h"
#include "editors/setcaseparam.h"
#include "editors/setnumparam.h"
#include "editors/protectsetup.h"
#include "editors/mainwindow_protect.h"
#include "editors/mainwindow_settingscheck.h"
#include "editors/mainwindow_checks.h"
#include "editors/mainwindow_table.h"
#include "update/mainwindow_update.h"
#include "logs/mainwindow_counters.h"
#include "logs/mainwindow_logs.h"
#include "logs/mainwindow_measurements.h"
#include "files/mainwindow_files.h"
#include "editors/mainwindow_pages.h"
#include "link/mainwindow_link.h"
#include "archive/mainwindow_archive.h"
#include "link/password.h"
#include "link/settingsdialog.h"
#include "i18n/qttranslationswitch.h"

#include "editors/core/pagebindings.h"
#include "model/valueformat.h"
#include "link/core/portconfig.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>

namespace {
// Escape would close the progress dialog, the one dialog without a cancel
// button, while the exchange behind it goes on: it is kept open.
class IgnoreEscape : public QObject
{
public:
    using QObject::QObject;
    // True swallows the event before the dialog sees it. The type is tested first because only a
    // key press may be cast to QKeyEvent; everything else returns false and goes on as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel);
    }
};
} // namespace

// The icons live in the static GUI library; register them before first use.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace {
// The exchanges' progress dialog has no cancel: neither Escape nor the
// window's close button may hide it while the chain goes on (the chain
// would run on unseen and the next action be refused as busy).
class ChainProgressDialog : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;
    // Left empty so that QDialog's usual way out does nothing. Code can still hide the dialog:
    // cancel() and reset() call hide() and do not pass through here.
    void reject() override {}

protected:
    // The base class would emit canceled() and close; ignoring the event leaves the dialog open
    // and sends no signal.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};
} // namespace

QString MainWindow::versionText() { return QStringLiteral(VTAN_PROGRAM_VERSION); }

// Members are built in the order the class declares them, not the order written here. checks_ui
// has to precede protection_ui, protection_ui pages_ui, and files_ui archive_ui, because each is
// dereferenced while the later one is being made. Lambdas look members up only when called, so the
// one given to files_ui may name archive_ui, which does not exist yet. The dialog, timer and label
// pointers are still null at this stage, so no subsystem constructor may use them.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , checks_ui(std::make_unique<AssignChecksUi>(settings, this, form_index,
                                                 AssignChecksUi::State{check_item, relay_check_result}))
    , table_ui(std::make_unique<SettingsTableUi>(
          settings,
          SettingsTableUi::Dialogs{num_param_dialog, case_param_dialog,
                                   [this](const GlobalVar::s_num_param_info &info) { emit send_num_param(info); },
                                   [this](const GlobalVar::s_num_param_info &info) { emit send_case_param(info); }},
          SettingsTableUi::Actions{[this] { files_ui->Review_Table_Refresh(); }, [this] { Window_Data_Init(); },
                                   [this](Catalogue::Check check, GlobalVar::s_parametr_item *record) {
                                       runCheck(check, record);
                                   },
                                   [this] { Update_Settings_Table(); }}))
    , protection_ui(std::make_unique<ProtectionUi>(
          settings,
          ProtectionUi::Dialogs{protect_setup_dialog, ain_setup_dialog,
                                [this](const GlobalVar::s_protect_info_item &info) { emit send_protect_parameters(info); },
                                [this](const AinSetupRMI::s_AIN_settings &info) { emit send_settings_ain_rmi(info); }},
          ProtectionUi::RelayTables{checks_ui->relayOutsInfo(), checks_ui->relayOutsTable(),
                                    checks_ui->relayDriverTable(), checks_ui->relayAlarmTable()}))
    , update_ui(std::make_unique<UpdateUi>(
          engine,
          UpdateUi::Port{com_port_name, com_port_descriptor, [this] { on_connect_triggered(); },
                         [this] { on_disconnect_triggered(); }},
          this, status_timer))
    , counters_ui(std::make_unique<CountersUi>(engine, settings, controller_data, this, form_index, status_timer))
    , measurements_ui(std::make_unique<MeasurementsUi>(controller_link, engine, controller_data, form_index))
    , logs_ui(std::make_unique<LogsUi>(engine, controller_data, this))
    , files_ui(std::make_unique<FilesUi>(
          settings, engine, controller_data, this, FilesUi::Labels{file_status_label, settings_status_label},
          FilesUi::Actions{[this] { on_enter_password_triggered(); }, [this] { Update_Settings_Table(); },
                           [this](const QString &name) { archive_ui->Settings_Opened(name); }},
          versionText()))
    , pages_ui(std::make_unique<PagesUi>(
          settings, engine, controller_data, this, form_index, *protection_ui,
          PagesUi::Actions{[this](signed short *value, int mode) { Verify_Relay(value, mode); },
                           [this](int input, GlobalVar::s_parametr_item *item) { Verify_Bin_Inputs(input, item); },
                           [this](const QString &button) { Page_Write(button); }}))
    , link_ui(std::make_unique<LinkUi>(
          settings, engine, controller_link, this, form_index,
          LinkUi::State{mb_master, port_open, com_port_name, com_port_descriptor, settings_table_created},
          LinkUi::Actions{[this] { Create_Settings_Table(); }, [this] { Update_Settings_Table(); },
                          [this] { Default_Settings_Load(); }, [this] { return Confirm_Write_All(); },
                          [this](Catalogue::Check check, GlobalVar::s_parametr_item *record) {
                              return runCheck(check, record);
                          },
                          [this] { setControllerTabsEnabled(true); }}))
    , settings_check_ui(std::make_unique<SettingsCheckUi>(settings, engine, controller_data, this, settings_check_dialog))
    , archive_ui(std::make_unique<ArchiveUi>(settings, engine, controller_data, *files_ui, this))
{
    Accessibility::install();
    initResources();
    ui->setupUi(this);
    link_ui->Create_MB_Master();

    // Only texts made after this follow the language: the form above is Russian.
    QtTranslationSwitch::instance();
    QtTranslationSwitch::instance()->setTranslationsDir(QCoreApplication::applicationDirPath());
    QtTranslationSwitch::instance()->addTranslation(QStringLiteral("qtupdexdialog"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/vtan_translations"));
    QtTranslationSwitch::instance()->setLanguage(QStringLiteral("ru"));

    // The window is the parent of every dialog, timer and label made from here on and deletes them
    // itself. They must exist before the connects and Init calls below.
    settings_dialog = new SettingsDialog(this);
    ain_setup_dialog = new AinSetupRMI(this);
    protect_setup_dialog = new ProtectSetup(this);
    password_dialog = new Password(this);
    progress_dialog = new ChainProgressDialog(this);
    // A new QProgressDialog starts a timer that shows it after its minimum duration even if no
    // progress is ever set. cancel() stops that timer, so no empty dialog pops up after start-up.
    progress_dialog->cancel();
    progress_dialog->setWindowTitle(QStringLiteral("Прогресс"));
    progress_dialog->setCancelButtonText(QStringLiteral("Отмена"));
    progress_dialog->setCancelButton(nullptr);
    // The filter is a child of the dialog it watches and is deleted with it.
    progress_dialog->installEventFilter(new IgnoreEscape(progress_dialog));

    num_param_dialog = new SetNumParam(this);
    case_param_dialog = new SetCaseParam(this);

    status_timer = new QTimer(this);
    error_timer = new QTimer(this);

    settings_status_label = new QLabel(this);
    file_status_label = new QLabel(this);
    controller_status_label = new QLabel(this);
    auto *spacer1 = new QLabel(this);
    auto *spacer2 = new QLabel(this);
    settings_status_label->setText(QStringLiteral("Настройки не загружены"));
    file_status_label->setText(QStringLiteral("Файл с настройками не открыт"));
    controller_status_label->setText(QStringLiteral("Контроллер не подключен"));
    spacer1->setText(QStringLiteral("     "));
    spacer2->setText(QStringLiteral("     "));
    ui->statusBar->addPermanentWidget(settings_status_label, 0);
    ui->statusBar->addPermanentWidget(spacer1, 0);
    ui->statusBar->addPermanentWidget(file_status_label, 0);
    ui->statusBar->addPermanentWidget(spacer2, 0);
    ui->statusBar->addPermanentWidget(controller_status_label, 0);
    QLabel *connection_label = link_ui->connectionLabel();
    ui->statusBar->addPermanentWidget(connection_label, 0);
    // A temporary message is read whole: the permanent labels step aside while it shows.
    new StatusRoom(ui->statusBar,
                   {settings_status_label, spacer1, file_status_label, spacer2, controller_status_label, connection_label},
                   {spacer1, spacer2, connection_label, file_status_label, settings_status_label, controller_status_label});

    // These string-based connects are matched at run time: a misspelt signature, or a null dialog,
    // still compiles and gives only a warning on the console, and the signal then goes nowhere.
    // The argument types must be spelt as in the declarations, scope included.
    connect(this, SIGNAL(send_settings_ain_rmi(AinSetupRMI::s_AIN_settings)), ain_setup_dialog,
            SLOT(recieve_settings_ain_rmi(AinSetupRMI::s_AIN_settings)));
    connect(this, SIGNAL(send_protect_parameters(GlobalVar::s_protect_info_item)), protect_setup_dialog,
            SLOT(recieve_protect_parameters(GlobalVar::s_protect_info_item)));
    connect(protect_setup_dialog, SIGNAL(send_mb_write_protect(int,int)), this, SLOT(recieve_mb_write_protect(int,int)));
    connect(ain_setup_dialog, SIGNAL(send_mb_write_ain_info(int,int)), this, SLOT(recieve_mb_write_ain_info(int,int)));
    connect(ain_setup_dialog, SIGNAL(ain_send_mb_write_protect(int,int)), this,
            SLOT(ain_recieve_mb_write_ain_info(int,int)));
    // The way back from the dialogs: a start address and a size, with no values, so the slot has
    // to find the data to write elsewhere.
    connect(num_param_dialog, SIGNAL(send_mb_write_num_param(int,int)), this, SLOT(recieve_mb_write_num_param(int,int)));
    connect(case_param_dialog, SIGNAL(send_mb_write_case_param(int,int)), this, SLOT(recieve_mb_write_case_param(int,int)));
    connect(this, SIGNAL(send_num_param(GlobalVar::s_num_param_info)), num_param_dialog, SLOT(recieve_num_param(GlobalVar::s_num_param_info)));
    connect(this, SIGNAL(send_case_param(GlobalVar::s_num_param_info)), case_param_dialog, SLOT(recieve_case_param(GlobalVar::s_num_param_info)));
    connect(status_timer, SIGNAL(timeout()), this, SLOT(VTAN_Read_Status()));
    connect(error_timer, SIGNAL(timeout()), this, SLOT(VTAN_Error_Handler()));
    // Takes plain pointers to the dialogs, timers and labels, so it has to follow their creation.
    link_ui->Connection_Init({progress_dialog, status_timer, error_timer, controller_status_label,
                              settings_status_label, settings_dialog, password_dialog});
    // The link is a member of the window, so it cannot outlive the captured pointer.
    controller_link.sendTimeCommand = [this] { Set_Time_Command(); };
    logs_ui->Logs_Init(ui->tabWidget, ui->logs_tab);
    counters_ui->Counters_Init();
    measurements_ui->Measurements_Init(findChild<QWidget *>(QStringLiteral("msr_trend_tab")));
    pages_ui->Pages_Init();
    table_ui->Settings_Table_Init(ui->settingstableWidget);
    files_ui->Review_Init({ui->all_settings_tab, ui->settingstableWidget, ui->file_menu, ui->save_as});
    archive_ui->Archive_Init(ui->file_menu);
    settings_check_ui->Settings_Check_Init({ui->tabWidget, ui->settings_tab, ui->tabWidget_2, ui->all_settings_tab,
                                            ui->settingstableWidget, settings_table_created,
                                            [this] { files_ui->Review_Count_Refresh(); }});

    // This is a reference to the link's own field, so the assignment clears the value the link
    // reads.
    entered_password = 0;   // the engine's state starts at 0 on its own

    makeDisplayFieldsReadOnly();

    Reseved_Settings();
    Default_Settings_Init();

    setControllerTabsEnabled(false);
    ui->textEdit->hide();

    MB_Mas_Init();

    // Block reading as last chosen; setting it up here writes nothing back.
    {
        // setChecked() emits toggled when the state changes, which would run the slot that stores
        // the choice. The braces end the blocker, so later clicks by the user are heard again.
        const QSignalBlocker quiet(ui->block_reading);
        ui->block_reading->setChecked(PortConfig::readBlockReading());
    }
    // The toggled slot was kept from running, so the engine is told the choice directly.
    engine.setBlockReading(ui->block_reading->isChecked());
    {
        const QSignalBlocker quiet(ui->block_writing);
        ui->block_writing->setChecked(PortConfig::readBlockWriting());
    }
    engine.setBlockWriting(ui->block_writing->isChecked());

    // Fires from the event loop, so the first connection attempt comes after main() has shown the
    // window and entered exec(). It is dropped if the window is destroyed earlier.
    QTimer::singleShot(500, this, SLOT(on_connect_triggered()));
}

MainWindow::~MainWindow()
{
    // Frees only the struct of pointers; the widgets belong to the window. The subsystem objects
    // go next, last declared first, so their destructors must not reach into ui. The dialogs and
    // other child objects go last, in the base class, when the settings, engine and link are
    // already gone.
    delete ui;
}

// Sets nothing read-only itself: it hides two widgets, and a name missing from the form is passed
// over.
void MainWindow::makeDisplayFieldsReadOnly()
{
    // The counters and measurements pages make every value field read-only
    // as they build it; of the counters the minutes are not shown at all.
    if (auto *w = form_index.find<QWidget *>(QStringLiteral("Counter_min")))
        w->hide();
    if (auto *w = form_index.find<QWidget *>(QStringLiteral("label_10")))
        w->hide();
}

void MainWindow::setControllerTabsEnabled(bool on)
{
    // The index is looked up from the page, so reordering tabs does no harm. A page no longer in
    // the widget gives -1, which setTabEnabled() ignores.
    for (QWidget *tab : {ui->settings_tab, ui->driver_tab, ui->counters_tab, ui->pm_tab, ui->measurements_tab})
        ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(tab), on);
}

void MainWindow::on_close_triggered()
{
    close();
}

void MainWindow::on_version_triggered()
{
    QString text = QStringLiteral("V-TAN Manager\nВерсия %1").arg(versionText());
    // Added after arg() has run, so a percent sign in the address is never taken for a
    // placeholder.
    const QString web = Installation::webAddress();
    if (!web.isEmpty())
        text += QLatin1Char('\n') + web;
    Msg::about(this, QStringLiteral("О программе"), text);
}

// ---- model ----

void MainWindow::Buffering_Settings() { settings.Buffering_Settings(); }
void MainWindow::Default_Settings_Init() { settings.Default_Settings_Init(); }

// Also handed to the link's window side as an action, so the message appears on that route too.
void MainWindow::Default_Settings_Load()
{
    settings.Default_Settings_Load();
    // The labels must not go on naming a file whose values are gone.
    files_ui->Defaults_Loaded();
    Msg::about(this, QStringLiteral("Справка"), QStringLiteral("Загружены заводские настройки"));
}

void MainWindow::Reseved_Settings()
{
    for (const QString &name : PageBindings::reservedGroupBoxes())
        if (auto *box = form_index.find<QGroupBox *>(name))
            box->hide();
    // Index 6 is the seventh tab: with seven, one goes, and a repeated call finds six and does
    // nothing. With eight or more, each call would remove another. removeTab() does not delete the
    // page, so its fields can still be found by name.
    if (auto *tabs = form_index.find<QTabWidget *>(QStringLiteral("tabWidget_4")))
        if (tabs->count() > 6)
            tabs->removeTab(6);
}

int MainWindow::precision_correction_func(int val, int prec)
{
    return ValueFormat::precision_correction_func(val, prec);
}
