#pragma once
// The window's side of the themed settings pages (PageBindings): the page
// widgets by binding index, every edit stored at once, the write buttons and
// the buttons that open the protection and analog input dialogs.
#include "model/globalvar.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

class ControllerData;
class ExchangeEngine;
class ProtectionUi;
class QWidget;
class SettingsModel;
class WidgetIndex;

class PagesUi : public QObject
{
public:
    // What an edit or a button runs beyond storing its setting: the window's
    // assignment checks and the page writes.
    struct Actions {
        std::function<void(signed short *value, int mode)> verifyRelay;
        std::function<void(int input, GlobalVar::s_parametr_item *item)> verifyBinInputs;
        std::function<void(const QString &button)> writePage;
    };
    // window: parent of the boxes; its meta-object tells which widgets reach a
    // slot of their own by name. The page widgets are found through form.
    PagesUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data, QWidget *window,
            WidgetIndex &form, ProtectionUi &protections, Actions actions);

    void Pages_Init();   // the widgets without a slot of their own get one generic connection
    GlobalVar::s_parametr_item *Page_Item(int binding);
    void Page_Value_Edited(int binding, double value);
    void Page_Choice_Edited(int binding, int index);
    // By object name: a choice box's slot, and every button of the pages.
    void Page_Choice_Edited(const char *widget, int index);
    void Page_Button_Clicked(const QString &button);
    void Fill_Page_Widget(int binding);
    void Fill_Pages();   // every bound widget from the settings, then enabling
    void Update_Presence_Breaker();
    void Update_Ain_Page(int input);   // 0..4: enabling and contact function box

private:
    SettingsModel &settings;
    ExchangeEngine &engine;
    ControllerData &data;
    QWidget *const window;
    WidgetIndex &form;
    ProtectionUi &protections;
    Actions actions;
    QVector<QWidget *> page_widgets;
};
