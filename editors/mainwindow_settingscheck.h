#pragma once
// The window's side of the whole-settings check: "Проверить настройки" with its
// list window, the warning before "Записать", and the jump from a listed
// conflict to its line of the all-settings table.
#include "editors/core/settingscheck.h"

#include <QObject>
#include <QVector>
#include <functional>
#include <memory>

class ControllerData;
class ExchangeEngine;
class QMainWindow;
class QTableWidget;
class QTabWidget;
class QWidget;
class SettingsCheckDialog;
class SettingsModel;

class SettingsCheckUi : public QObject
{
public:
    // The all-settings table and the tabs that lead to it; whether it is
    // built yet; the refresh of its shown-row count (the review's filter).
    struct Table {
        QTabWidget *tabs;
        QWidget *settingsTab;
        QTabWidget *settingsTabs;
        QWidget *allSettingsTab;
        QTableWidget *table;
        const bool &created;
        std::function<void()> countRefresh;
    };
    // window: parent of the boxes and the list window, its status bar shows
    // the refusals. The list window is made here, into dialog.
    SettingsCheckUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data, QMainWindow *window,
                    SettingsCheckDialog *&dialog);

    void Settings_Check_Init(Table table);   // once at construction, after the form
    QVector<SettingsCheck::Conflict> Check_Settings();
    void Check_All();            // "Проверить настройки"
    bool Confirm_Write_All();    // before "Записать": true when there is no conflict or the user writes anyway
    void Show_Parametr(int slot);

private:
    SettingsModel &settings;
    ExchangeEngine &engine;
    ControllerData &data;
    QMainWindow *const window;
    SettingsCheckDialog *&dialog;
    std::unique_ptr<Table> table;
};
