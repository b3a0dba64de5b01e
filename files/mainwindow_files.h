#pragma once
// The window's side of settings files: open, save and save as, and the review
// of settings (search and filter above the all-settings table, the compare
// window and the settings report under "Файл").
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

class CompareDialog;
class ControllerData;
class ExchangeEngine;
class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QTableWidget;
class SettingsFilterBar;
class SettingsModel;
namespace SettingsFile { struct Result; }

class FilesUi : public QObject
{
public:
    // The status-bar labels naming where the settings came from (made after
    // this class, in the window's constructor).
    struct Labels {
        QLabel *&file;
        QLabel *&settings;
    };
    // What the window does for the files: the password dialog and the
    // all-settings table's refresh.
    struct Actions {
        std::function<void()> enterPassword;
        std::function<void()> updateSettingsTable;
        std::function<void(const QString &)> settingsOpened;   // the archive notes the source file
    };
    // The all-settings page (filter bar above the table) and the "Файл" menu
    // (the review's entries after "Сохранить как").
    struct Widgets {
        QWidget *allSettingsTab;
        QTableWidget *table;
        QMenu *fileMenu;
        QAction *saveAs;
    };
    // window: parent of the dialogs, its status bar shows the results.
    FilesUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data, QMainWindow *window,
            Labels labels, Actions actions, QString programVersion);

    // Without the password: the refusal, then the password dialog; false.
    bool Files_Access_Gate();
    void Open_File();
    // "Открыть" without its dialog, behind the caller's gate; shown_name (when
    // given) names the settings instead of file_name, which is then not remembered.
    bool Open_Settings_File(const QString &file_name, const QString &shown_name = QString());
    void Save_File();
    void Save_File_As();
    void Save_Settings_File(const QString &file_name);

    void Review_Init(const Widgets &widgets);
    // Marks values that differ from the factory defaults and hides the rows
    // the search and filter leave out; the end of every table refresh.
    void Review_Table_Refresh();
    // Reads a settings file with the checks and refusal messages of "Открыть";
    // false when refused. Nothing of the settings changes.
    bool Read_Settings_File(const QString &file_name, SettingsFile::Result &result, bool remember = false);
    // Takes these rows' values from a file's values into the settings, as
    // loading the file would; refused like loading without access.
    bool Take_Settings_Values(const QVector<int> &rows, const QVector<qint16> &fileValues);
    // After values came in from a file (opened or taken from the compare
    // window): refreshes the table and pages and names, in one warning, every
    // value of `slots` outside its limits, and what the pages made of it.
    void Loaded_Values_Refresh(const QVector<int> &changed);
    // The shown-row count after a row was shown outside the filter.
    void Review_Count_Refresh();
    // The settings are the factory defaults now: no file is their source.
    void Defaults_Loaded();
    QString Report_Source() const;
    bool Write_Settings_Report(const QString &path);
    void Open_Compare_Window();
    void Make_Settings_Report();
    void Compare_File_Wanted();

    SettingsFilterBar *filterBar() const { return settings_filter; }
    CompareDialog *compareDialog() const { return compare_dialog; }

private:
    SettingsModel &settings;
    ExchangeEngine &engine;
    ControllerData &data;
    QMainWindow *const window;
    Labels labels;
    Actions actions;
    const QString programVersion;   // in the settings report
    QTableWidget *table = nullptr;
    SettingsFilterBar *settings_filter = nullptr;
    CompareDialog *compare_dialog = nullptr;       // made on first use, then reused
    QAction *compare_settings = nullptr;
    QAction *settings_report = nullptr;
    QString review_file;                           // last settings file opened or saved
};
