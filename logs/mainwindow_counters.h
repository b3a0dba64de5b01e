#pragma once
// The window's side of the counters: the read, the offsets and their write,
// the page's fields and their export.
#include "logs/core/counters.h"

#include <QObject>

class MainWindow;

class CountersUi : public QObject
{
public:
    explicit CountersUi(MainWindow &window);

    void Counters_Init();          // the read's signals to the page, once at construction
    void Counters_Data_Init();     // page refresh: fields to 0, offset boxes from the settings
    void Show_Counter(const Counters::Field &field);
    void Export_Counters();        // the shown counters as CSV
    void Store_Counter_Offset(const char *spinBox, int value);

    CounterExchange &exchange() { return counter_exchange; }

private:
    MainWindow &w;
    // Engine states 12 and 13: the counter read.
    CounterExchange counter_exchange;
};
