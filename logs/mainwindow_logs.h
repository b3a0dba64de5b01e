#pragma once
// The window's side of the event and alarm logs: the reads, the tables on the
// "Журналы" page and their export.
#include "logs/core/logreader.h"

#include <QObject>

class MainWindow;

class LogsUi : public QObject
{
public:
    explicit LogsUi(MainWindow &window);

    void Logs_Init();   // a finished read rebuilds its table, once at construction
    void Create_Log_Table(LogBook::Log log);
    void Export_Log_Table(LogBook::Log log);   // the shown table as CSV

    LogReader &reader() { return log_reader; }

private:
    MainWindow &w;
    // Engine states 14 and 15: the event and alarm log reads.
    LogReader log_reader;
};
