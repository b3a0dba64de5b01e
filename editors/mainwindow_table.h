#pragma once
// The window's side of the all-settings table: one read-only line per
// catalogue row, refreshed from the records, and the single-parameter dialog
// a double click opens.
#include "model/catalogue.h"
#include "model/globalvar.h"

#include <QFont>
#include <QObject>
#include <QVector>
#include <functional>

class QTableWidget;
class QTableWidgetItem;
class SetCaseParam;
class SetNumParam;
class SettingsModel;

class SettingsTableUi : public QObject
{
public:
    // The two single-parameter dialogs (made after this class, in the
    // window's constructor) and the window's signals that load them.
    struct Dialogs {
        SetNumParam *&num;
        SetCaseParam *&choice;
        std::function<void(const GlobalVar::s_num_param_info &)> sendNum;
        std::function<void(const GlobalVar::s_num_param_info &)> sendCase;
    };
    // What a refresh or an accepted dialog runs beyond the table: the review's
    // marks and filter, the settings pages, the check a row names, and the
    // window's own refresh (10 ms after an accepted dialog).
    struct Actions {
        std::function<void()> reviewRefresh;
        std::function<void()> pagesRefresh;
        std::function<void(Catalogue::Check check, GlobalVar::s_parametr_item *record)> runCheck;
        std::function<void()> updateTable;
    };
    SettingsTableUi(SettingsModel &settings, Dialogs dialogs, Actions actions);

    void Settings_Table_Init(QTableWidget *table);   // once, after the form
    void Create_Settings_Table();
    void Update_Settings_Table();
    void Set_Parametr_Dispatcher(QTableWidgetItem *p_item_value, QTableWidgetItem *p_item_min,
                                 QTableWidgetItem *p_item_max, const GlobalVar::s_param_info &param_info);
    void Setup_Parametr_Dispatcher(GlobalVar::s_param_info param_info);
    void Cell_Double_Clicked(int row);
    void Tab_Bar_Clicked(int index);

private:
    // The value cells' font: the header's at point size 12.
    QFont settingsCellFont();

    SettingsModel &settings;
    Dialogs dialogs;
    Actions actions;
    QTableWidget *table = nullptr;
    GlobalVar::s_num_param_info num_param_info;   // filled before each dialog opens
    // Column widths its line heights were last measured at in full.
    QVector<int> settings_table_widths;
    // The cells' font at the last refresh.
    QFont settings_table_font;
    // The value cells' font and the header font it was made from.
    QFont settings_header_font;
    QFont settings_cell_font;
    bool settings_cell_font_known = false;
};
