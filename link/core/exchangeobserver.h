#pragma once
// A watcher of the exchange engine's traffic (the traffic monitor, vtan-cli's
// trace). The engine tells it of every request it hands to the Modbus client;
// the observer follows the reply itself. It only looks: it never sends, and it
// must not change the reply or the engine. With no observer set the engine
// pays one pointer test per request.
#include <QModbusDataUnit>

class QModbusReply;

class ExchangeObserver
{
public:
    virtual ~ExchangeObserver() = default;

    // unit: what was asked for, with the values sent for a write. reply: the
    // client's reply, still running (connect to it to see the outcome); null
    // when the client refused the request at once.
    virtual void requestSent(const QModbusDataUnit &unit, bool write, int serverAddress, QModbusReply *reply) = 0;
};
