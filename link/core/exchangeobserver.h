#pragma once
// A watcher of the exchange engine's traffic (the traffic monitor, vtan-cli's
// trace). The engine tells it of every request it hands to the Modbus client;
// the observer follows the reply itself. It only looks: it never sends, and it
// must not change the reply or the engine. With no observer set the engine
// pays one pointer test per request.
#include <QByteArray>
#include <QModbusDataUnit>

class RtuReply;

class ExchangeObserver
{
public:
    virtual ~ExchangeObserver() = default;

    // unit: what was asked for, with the values sent for a write. reply: the
    // line's reply, still running (connect to it to see the outcome and every
    // attempt); null when the request could not be sent at all.
    virtual void requestSent(const QModbusDataUnit &unit, bool write, int serverAddress, RtuReply *reply) = 0;
    // A frame the line dropped: noise, a broken frame, or (answer) a whole
    // frame that answered nothing of ours: a disturbed line.
    virtual void frameDropped(const QByteArray &frame, bool answer) { Q_UNUSED(frame) Q_UNUSED(answer) }
};
