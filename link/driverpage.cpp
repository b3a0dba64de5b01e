/*
 * One constant table drives both halves of this code: the tab's widgets are built from it, and a
 * button's command code is looked up in it. The object name ties the two together, since the
 * builder puts it on each button and the lookup turns it back into the code. Table order is also
 * screen order.
 */
#include "link/driverpage.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace DriverPage {

// Built on the first call and kept until the program ends, so references into it stay valid.
// Button names must be unique, as the lookup stops at the first match.
const QVector<Group> &groups()
{
    // Relay 45 is wired the other way round in the controller: on 22, off 21.
    static const QVector<Group> table = {
        {"genset_groupBox", "Пуск / останов ДГУ",
         {{"Genset_Start_Button", "Пуск ДГУ", 1}, {"Genset_Stop_Button", "Останов ДГУ", 2}}},
        {"gb_groupBox", "Выключатель генератора",
         {{"GB_ON_Button", "Включить ВГ", 3}, {"GB_OFF_Button", "Выключить ВГ", 4}}},
        {"mb_groupBox", "Выключатель сети",
         {{"MB_ON_Button", "Включить ВС", 5}, {"MB_OFF_Button", "Выключить ВС", 6}}},
        {"leds_groupBox", "Тест светодиодов", {{"LEDs_Test_Button", "Запустить", 23}}},
        {"relay3_groupBox", "Релейный выход 3",
         {{"Relay3_ON_Button", "Включить", 7}, {"Relay3_OFF_Button", "Отключить", 8}}},
        {"relay24_groupBox", "Релейный выход 24",
         {{"Relay24_ON_Button", "Включить", 9}, {"Relay24_OFF_Button", "Отключить", 10}}},
        {"relay25_groupBox", "Релейный выход 25",
         {{"Relay25_ON_Button", "Включить", 11}, {"Relay25_OFF_Button", "Отключить", 12}}},
        {"relay26_groupBox", "Релейный выход 26",
         {{"Relay26_ON_Button", "Включить", 13}, {"Relay26_OFF_Button", "Отключить", 14}}},
        {"relay27_groupBox", "Релейный выход 27",
         {{"Relay27_ON_Button", "Включить", 15}, {"Relay27_OFF_Button", "Отключить", 16}}},
        {"relay29_groupBox", "Релейный выход 29",
         {{"Relay29_ON_Button", "Включить", 17}, {"Relay29_OFF_Button", "Отключить", 18}}},
        {"relay43_groupBox", "Релейный выход 43",
         {{"Relay43_ON_Button", "Включить", 19}, {"Relay43_OFF_Button", "Отключить", 20}}},
        {"relay45_groupBox", "Релейный выход 45",
         {{"Relay45_ON_Button", "Включить", 22}, {"Relay45_OFF_Button", "Отключить", 21}}},
    };
    return table;
}

// Compares exactly, case included: "Relay45_ON_Button" gives 22, while an empty or unknown name
// falls through to -1, which is no command code.
int commandOf(const QString &objectName)
{
    for (const Group &g : groups())
        for (const Button &b : g.buttons)
            if (objectName == QLatin1String(b.objectName))
                return b.command;
    return -1;
}

void Build_Driver_Page(QWidget *driver_tab)
{
    constexpr int kColumns = 4;
    // The table holds untranslated literals, so they are translated here, when the tab is built,
    // and not when the table is.
    auto tr = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };

    // A widget takes only one layout, so the tab must come without one and be filled once.
    auto *grid = new QGridLayout(driver_tab);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);

    int index = 0;
    for (const Group &g : groups()) {
        auto *box = new QGroupBox(tr(g.title), driver_tab);
        box->setObjectName(QString::fromLatin1(g.objectName));
        auto *row = new QHBoxLayout(box);
        for (const Button &b : g.buttons) {
            auto *button = new QPushButton(tr(b.text), box);
            button->setObjectName(QString::fromLatin1(b.objectName));
            button->setMinimumSize(110, 32);
            row->addWidget(button);
        }
        // Fills row by row: index 5 goes to row 1, column 1.
        grid->addWidget(box, index / kColumns, index % kColumns);
        ++index;
    }
    // Rounds up to the rows in use: 12 groups give 15 / 4 = 3, so rows 0 to 2 are filled and row 3
    // is the first empty one.
    const int rows = (index + kColumns - 1) / kColumns;
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);
    // The empty row takes the spare height, which keeps the boxes together at the top.
    grid->setRowStretch(rows, 1);
}

} // namespace DriverPage
