#pragma once
// Reading a whole log as exchange-engine states 14 (event log) and 15 (alarm
// log): one read of the entry's four input registers a reply, 50 in ascending
// order, each stored into ControllerData through the register map as it
// arrives. The window and vtan-cli run the same code.
#include "link/core/exchangeengine.h"
#include "logs/core/logbook.h"

#include <QObject>

class LogReader : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers of both log states on the engine.
    LogReader(ExchangeEngine &engine, ControllerData &data, QObject *parent = nullptr);

    // Gate (connected, password accepted, engine free), then the progress
    // display and the read of entry 0. False when the gate refused it, or kept
    // it to run once a short exchange under way (a poll) has ended.
    bool start(LogBook::Log log);

    // The 50 records of a log: what the last replies stored.
    const s_log_record *records(LogBook::Log log) const;

signals:
    // All 50 entries of the log were stored; the progress has ended, polling
    // resumes right after.
    void logRead(LogBook::Log log);

private:
    void onReply(LogBook::Log log);
    void readEntry(LogBook::Log log, int address);

    ExchangeEngine &engine;
    ControllerData &data;
};
