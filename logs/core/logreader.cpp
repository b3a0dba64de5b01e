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
    if (!engine.Exchange_Gate([this, log] { start(log); }))
        return false;
    const LogBook::Window &w = LogBook::window(log);
    engine.stopPolling();
    engine.mb_sts = w.state;
    engine.mb_start_addr = w.first;
    engine.mb_size = LogBook::kEntryRegisters;
    engine.startProgress(true, LogBook::kEntries);
    readEntry();
    return true;
}

void LogReader::readEntry()
{
    engine.buildRequest(QModbusDataUnit::InputRegisters, engine.mb_start_addr, engine.mb_size);
    engine.pushRequest();
    engine.MB_Recieve_Data();
}

void LogReader::onReply(LogBook::Log log)
{
    if (engine.mb_start_addr < LogBook::window(log).lastEntry) {
        engine.mb_start_addr += LogBook::kEntryRegisters;
        engine.mb_size = LogBook::kEntryRegisters;
        engine.progressNext();
        readEntry();
        return;
    }
    engine.endProgress();
    emit logRead(log);
    engine.pollRestart();
    engine.mb_sts = ExchangeEngine::Idle;
}
