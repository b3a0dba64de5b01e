/*
 * Drives a Modbus TCP client through connecting to a gateway and turns its state changes, errors
 * and silence into opened, failed or lost. Everything hangs on the link's own state, which is kept
 * apart from the client's: handlers check it first, so late or repeated signals fall through.
 * Failures and losses that are reported end in giveUp(), and close() ends the link without a
 * report.
 */
#include "link/core/networklink.h"
#include "link/core/netconfig.h"

#include <QCoreApplication>
#include <QModbusTcpClient>

NetworkLink::NetworkLink(QModbusTcpClient &c, QObject *parent)
    : QObject(parent)
    , client(c)
{
    open_limit.setSingleShot(true);
    connect(&open_limit, &QTimer::timeout, this, [this] {
        if (state == State::Opening)
            giveUp(tr("Шлюз не отвечает"), QStringLiteral("no answer within %1 ms").arg(kOpenLimitMs));
    });
    connect(&client, &QModbusDevice::stateChanged, this, [this](QModbusDevice::State s) { clientStateChanged(s); });
    // Other errors, such as a request's time-out, concern one exchange and leave the link up.
    connect(&client, &QModbusDevice::errorOccurred, this, [this](QModbusDevice::Error e) {
        if (e == QModbusDevice::ConnectionError)
            clientError();
    });
}

QString NetworkLink::endpoint() const { return NetConfig::endpoint(host, port); }

QString NetworkLink::causeOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return tr("Шлюз отказал в соединении");
    case QAbstractSocket::HostNotFoundError: return tr("Адрес шлюза не найден");
    case QAbstractSocket::RemoteHostClosedError: return tr("Шлюз закрыл соединение");
    case QAbstractSocket::SocketTimeoutError: return tr("Шлюз не отвечает");
    case QAbstractSocket::NetworkError: return tr("Нет связи со шлюзом");
    default: return tr("Ошибка сетевого соединения");
    }
}

bool NetworkLink::open(const QString &h, int p)
{
    host = h;
    port = p;
    last_cause.clear();
    last_detail.clear();
    // connectDevice() refuses a client that is not unconnected, and new parameters count only from
    // the next connect.
    if (client.state() != QModbusDevice::UnconnectedState)
        client.disconnectDevice();
    NetConfig::setNetworkParameters(&client, host, port);
    // Set before connecting, because the client may signal from inside connectDevice().
    state = State::Opening;
    if (!client.connectDevice()) {
        // Told from the event loop, as every other failure to connect.
        const QString detail = client.errorString();
        QTimer::singleShot(0, this, [this, detail] {
            // After a close(), or a failure already reported, the state is no longer Opening and
            // nothing more is told.
            if (state == State::Opening)
                giveUp(causeOf(QAbstractSocket::UnknownSocketError), detail);
        });
        return false;
    }
    if (client.state() == QModbusDevice::ConnectedState) {
        // If the client's own signal has already moved the state to Open, this call does nothing,
        // so opened() is not emitted twice.
        QTimer::singleShot(0, this, [this] { clientStateChanged(QModbusDevice::ConnectedState); });
        return true;
    }
    open_limit.start(kOpenLimitMs);
    return true;
}

void NetworkLink::close()
{
    open_limit.stop();
    // Closed comes before the disconnect, so the state change it causes is taken as our own and
    // not as a loss.
    state = State::Closed;
    if (client.state() != QModbusDevice::UnconnectedState)
        client.disconnectDevice();
}

void NetworkLink::clientStateChanged(int s)
{
    if (s == QModbusDevice::ConnectedState && state == State::Opening) {
        open_limit.stop();
        state = State::Open;
        emit opened();
        return;
    }
    if (s != QModbusDevice::UnconnectedState || state == State::Closed)
        return;
    // The client drops to unconnected before it tells why: the error follows
    // at once, from the same socket signal.
    QTimer::singleShot(0, this, [this] {
        // Checked again because errorOccurred may have ended the link meanwhile, or a new open()
        // may be connecting.
        if (state != State::Closed && client.state() == QModbusDevice::UnconnectedState)
            clientError();
    });
}

void NetworkLink::clientError()
{
    if (state == State::Closed)
        return;
    // The client reports only a general connection error; the socket behind it knows the exact
    // one, such as a refused connection or an unknown host.
    const auto *socket = qobject_cast<const QAbstractSocket *>(client.device());
    const QAbstractSocket::SocketError error = socket ? socket->error() : QAbstractSocket::UnknownSocketError;
    const QString detail = socket ? socket->errorString() : client.errorString();
    // An open connection whose socket reports trouble but stays up goes on;
    // one closed from this side (no socket error) is no loss.
    if (state == State::Open && client.state() != QModbusDevice::UnconnectedState)
        return;
    if (state == State::Open && error == QAbstractSocket::UnknownSocketError) {
        state = State::Closed;
        return;
    }
    giveUp(causeOf(error), detail);
}

void NetworkLink::giveUp(const QString &cause, const QString &detail)
{
    // Read before the state is overwritten, since it decides between lost and failed.
    const bool wasOpen = state == State::Open;
    open_limit.stop();
    state = State::Closed;
    last_cause = cause;
    last_detail = detail;
    if (client.state() != QModbusDevice::UnconnectedState)
        client.disconnectDevice();
    // Emitted last, when state and cause are settled, so a slot may call open() again at once.
    if (wasOpen)
        emit lost(cause);
    else
        emit failed(cause);
}
