#pragma once
// The window's side of the event and alarm logs: the reads, the tables on the
// "Журналы" page and their export.
#include "logs/core/logreader.h"

#include <QObject>

class ControllerData;
class ExchangeEngine;
class QTabWidget;
class QWidget;

class LogsUi : public QObject
{
public:
    // window: parent of the export dialog and root of the page's widgets;
    // tabs and logs_tab: the page a finished read brings to the front.
    LogsUi(ExchangeEngine &engine, ControllerData &data, QWidget *window);

    // A finished read rebuilds its table and shows it, once at construction.
    void Logs_Init(QTabWidget *tabs, QWidget *logs_tab);
    void Create_Log_Table(LogBook::Log log);
    void Export_Log_Table(LogBook::Log log);   // the shown table as CSV

    LogReader &reader() { return log_reader; }

private:
    QWidget *const window;
    // Engine states 14 and 15: the event and alarm log reads.
    LogReader log_reader;
};
