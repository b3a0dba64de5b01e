#pragma once
// Requests through a Modbus TCP client (an Ethernet gateway to the controller's
// RS-485 line). The MBAP header numbers every request, so the client matches
// each reply to its own request: none of the serial line's framing, silences
// or quiet waits apply here. Replies come as the same RtuReply the serial
// line gives, so the engine and its observers see one kind of reply.
#include "link/core/rtuline.h"

#include <QObject>
#include <QPointer>

class QModbusClient;
class QModbusReply;

class TcpLine : public QObject
{
    Q_OBJECT

public:
    explicit TcpLine(QObject *parent = nullptr) : QObject(parent) {}

    // The TCP client the requests go through; null detaches.
    void setClient(QModbusClient *client) { tcp = client; }
    bool attached() const { return !tcp.isNull(); }

    // Null when the client is not connected. The reply is the caller's.
    RtuReply *send(const QModbusDataUnit &unit, bool write, int server);
    bool busy() const { return !current.isNull(); }

signals:
    // A request ended without an answer, or the gateway answered for a
    // controller it could not reach (exception 10 or 11); cause is readable.
    void exchangeFailed(const QString &cause);

private:
    void take(RtuReply *r, QModbusReply *q);

    QPointer<QModbusClient> tcp;
    QPointer<RtuReply> current;
};
