#pragma once
// The window's side of the themed settings pages (PageBindings): the page
// widgets by binding index, every edit stored at once, the write buttons and
// the buttons that open the protection and analog input dialogs.
#include "model/globalvar.h"

#include <QObject>
#include <QString>
#include <QVector>

class MainWindow;
class QWidget;

class PagesUi : public QObject
{
public:
    explicit PagesUi(MainWindow &window) : w(window) {}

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
    MainWindow &w;
    QVector<QWidget *> page_widgets;
};
