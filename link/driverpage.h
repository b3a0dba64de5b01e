#pragma once
// The control tab "Управление ДГУ": operator command buttons built from one
// constant table. Each button reaches its window slot on_<name>_clicked by name.
#include <QString>
#include <QVector>

class QWidget;

namespace DriverPage {

struct Button {
    const char *objectName;   // e.g. "Relay45_ON_Button"
    const char *text;
    int command;              // code written to holding register 1
};

struct Group {
    const char *objectName;
    const char *title;
    QVector<Button> buttons;
};

const QVector<Group> &groups();
// Command code of a button by object name; -1 when there is no such button.
int commandOf(const QString &objectName);
// Fills the tab; must run before the window's slots are connected by name.
void Build_Driver_Page(QWidget *driver_tab);

} // namespace DriverPage
