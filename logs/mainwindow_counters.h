#pragma once
// The window's side of the counters: the read, the offsets and their write,
// the page's fields and their export.
#include "logs/core/counters.h"

#include <QObject>

class ControllerData;
class ExchangeEngine;
class QTimer;
class QWidget;
class SettingsModel;
class WidgetIndex;

class CountersUi : public QObject
{
public:
    // window: parent of the boxes and root of the page's fields (looked up
    // through form); status_timer: the poll held while the erase question is open.
    CountersUi(ExchangeEngine &engine, SettingsModel &settings, ControllerData &data, QWidget *window,
               WidgetIndex &form, QTimer *&status_timer);

    void Counters_Init();          // the read's signals to the page, once at construction
    void Counters_Data_Init();     // page refresh: fields to 0, offset boxes from the settings
    void Show_Counter(const Counters::Field &field);
    void Export_Counters();        // the shown counters as CSV
    void Store_Counter_Offset(const char *spinBox, int value);
    void Erase_Counters();         // after the user's yes, the erase command

    CounterExchange &exchange() { return counter_exchange; }

private:
    ExchangeEngine &engine;
    SettingsModel &settings;
    ControllerData &data;
    QWidget *const window;
    WidgetIndex &form;
    QTimer *&status_timer;   // made after this class, in the window's constructor
    // Engine states 12 and 13: the counter read.
    CounterExchange counter_exchange;
};
