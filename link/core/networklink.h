#pragma once
// Opening a Modbus TCP client to a gateway, and what became of it. The
// toolkit's client connects in the background: opened() or failed() tells
// how it went, lost() that an open connection ended without being asked to
// (the gateway closed it, the network went). Each comes with a readable cause
// for the status bar; detail() keeps the socket's own text for vtan-cli.
#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

class QModbusTcpClient;

class NetworkLink : public QObject
{
    Q_OBJECT

public:
    // A gateway that neither accepts nor refuses within this long counts as
    // unreachable: the time-out and retries of one request.
    static constexpr int kOpenLimitMs = 4000;

    explicit NetworkLink(QModbusTcpClient &client, QObject *parent = nullptr);

    // Starts connecting to host:port (with the line's time-out and retries).
    // False when the client cannot even start; failed() follows all the same.
    bool open(const QString &host, int port);
    // Closes the connection; nothing is reported as lost.
    void close();
    bool opening() const { return state == State::Opening; }
    bool isOpen() const { return state == State::Open; }
    QString endpoint() const;
    QString cause() const { return last_cause; }
    QString detail() const { return last_detail; }

    static QString causeOf(QAbstractSocket::SocketError error);

signals:
    void opened();
    void failed(const QString &cause);
    void lost(const QString &cause);

private:
    enum class State { Closed, Opening, Open };
    void clientStateChanged(int s);
    void clientError();
    void giveUp(const QString &cause, const QString &detail);

    QModbusTcpClient &client;
    State state = State::Closed;
    QString host;
    int port = 0;
    QString last_cause;
    QString last_detail;
    QTimer open_limit;
};
