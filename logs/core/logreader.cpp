#include "logs/core/logreader.h"

LogReader::LogReader(ExchangeEngine &e, ControllerData &d, QObject *parent)
    : QObject(parent)
    , engine(e)
    , data(d)
{
    for (LogBook::Log log : {LogBook::Log::Event, LogBook::Log::Alarm})
        engine.setStateHandler(LogBook::window(log).state, [this, log] { onReply(log); });
}

const s_log_record *LogReader::records(LogBook::Log log) const
{
    return log == LogBook::Log::Event ? data.event_log : data.alarm_log;
}

bool LogReader::start(LogBook::Log log)
{
    // Started while a poll is under way, the read waits for it and runs then.
    if (!engine.Exchange_Gate(ExchangeOutcome::Chain::LogRead, [this, log] { start(log); }))
        return false;
    const LogBook::Window &w = LogBook::window(log);
    engine.stopPolling();
    engine.startProgress(true, LogBook::kEntries);
    readEntry(log, w.first);
    return true;
}

void LogReader::readEntry(LogBook::Log log, int address)
{
    engine.startRead(LogBook::window(log).state, QModbusDataUnit::InputRegisters, address, LogBook::kEntryRegisters);
}

void LogReader::onReply(LogBook::Log log)
{
    if (engine.mb_start_addr < LogBook::window(log).lastEntry) {
        engine.progressNext();
        readEntry(log, engine.mb_start_addr + LogBook::kEntryRegisters);
        return;
    }
    // The entries are all alike: on a disturbed line one may hold another's
    // answer, so those read since the line was last clean are read again.
    engine.confirmReadings([this, log] {
        engine.endProgress();
        emit logRead(log);
        engine.pollRestart();
        engine.endChain();
    });
}
