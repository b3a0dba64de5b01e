#include "link/core/tcpline.h"
#include "link/core/netconfig.h"

#include <QCoreApplication>
#include <QModbusClient>
#include <QModbusReply>
#include <QTimer>

RtuReply *TcpLine::send(const QModbusDataUnit &unit, bool write, int server)
{
    if (!tcp || tcp->state() != QModbusDevice::ConnectedState)
        return nullptr;
    QModbusReply *q = write ? tcp->sendWriteRequest(unit, server) : tcp->sendReadRequest(unit, server);
    if (!q)
        return nullptr;
    auto *r = new RtuReply(unit, write, server);
    r->clock.start();
    if (q->isFinished()) {   // broadcast: nothing comes back
        take(r, q);
        q->deleteLater();
        return r;
    }
    current = r;
    connect(q, &QModbusReply::finished, r, [this, r, q] {
        // The toolkit may finish a reply twice: an answer taken while the
        // connection closes is aborted once more. The first outcome holds.
        if (r->done)
            return;
        take(r, q);
        q->deleteLater();
        if (current == r)
            current = nullptr;
        emit r->finished();
    });
    // The caller connects its observers after send() returns; they learn of
    // the request on the wire from the event loop, as on the serial line.
    QTimer::singleShot(0, r, [r] {
        if (!r->isFinished())
            emit r->attemptSent();
    });
    return r;
}

void TcpLine::take(RtuReply *r, QModbusReply *q)
{
    r->done = true;
    r->err = q->error();
    r->err_text = q->errorString();
    r->unit = q->result();
    // The exception code is the response's one data byte. QModbusPdu's own
    // isException() reads the function code as an enum that has no value for
    // 0x83 or 0x86, which is undefined behaviour.
    if (q->error() == QModbusDevice::ProtocolError) {
        const QByteArray data = q->rawResult().data();
        if (data.size() == 1)
            r->exception = quint8(data.at(0));
    }
    if (r->err == QModbusDevice::TimeoutError) {
        r->last_trouble = RtuReply::Trouble::Timeout;
        r->err_text = QCoreApplication::translate("MainWindow", "Нет ответа через шлюз");
    } else if (r->err == QModbusDevice::ReplyAbortedError) {
        r->err_text = QCoreApplication::translate("MainWindow", "Соединение со шлюзом прервано");
    }
    const QString cause = NetConfig::gatewayCause(r->exception);
    if (!cause.isEmpty())
        r->err_text = cause;
    if (r->err != QModbusDevice::NoError && r->err != QModbusDevice::ProtocolError)
        emit exchangeFailed(r->err_text);
    else if (!cause.isEmpty())
        emit exchangeFailed(cause);
}
