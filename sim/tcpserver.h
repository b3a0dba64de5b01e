#pragma once
// The controller behind an Ethernet gateway: libmodbus listens for Modbus TCP
// and receives the requests; each is handed to the RequestHandler as the RTU
// frame the gateway would put on its serial side (unit identifier as server
// address), and the RTU reply goes back in the request's MBAP header. So
// every fault of the serial controller applies. A reply whose CRC is broken
// never gets past a gateway: it answers exception 11 instead. One client
// connection at a time; a new one replaces the old.
#include "sim/framelog.h"
#include "sim/requesthandler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVector>
#include <atomic>

typedef struct _modbus modbus_t;

namespace Sim {

class TcpServer
{
public:
    TcpServer(const QString &host, int port, RequestHandler &handler, ControllerState &state, FrameLog &log,
              const QElapsedTimer &clock);
    TcpServer(const TcpServer &) = delete;
    TcpServer &operator=(const TcpServer &) = delete;
    ~TcpServer();

    void setLineSpeed(int baud) { m_lineSpeed = baud; }
    // Close the client's connection once, right after answering N requests.
    void setDropAfter(int n) { m_dropAfter = n; }
    // Request number -> the gateway answers it with this exception (10, 11).
    void setGatewayExceptions(const QHash<int, int> &e) { m_gatewayExceptions = e; }

    bool open(QString *error);   // listens; port 0 takes a free one
    QString endpoint() const;    // host:port actually listened on
    void close();
    bool run(const std::atomic<bool> &stop);

private:
    void accept();
    void dropClient(const QString &why);
    void serveRequest(const QByteArray &adu, const std::atomic<bool> &stop);
    bool writeAll(const QByteArray &frame);
    void schedule(qint64 dueMs, const QByteArray &frame);
    void sendDue();

    QString m_host;
    int m_port;
    RequestHandler &m_handler;
    ControllerState &m_state;
    FrameLog &m_log;
    const QElapsedTimer &m_clock;
    modbus_t *m_ctx = nullptr;
    int m_listen = -1;
    int m_client = -1;
    int m_lineSpeed = 0;
    int m_dropAfter = -1;
    int m_requests = 0;
    QHash<int, int> m_gatewayExceptions;
    struct Due {
        qint64 at;
        int client;   // the connection it belongs to
        QByteArray frame;
    };
    QVector<Due> m_due;
};

} // namespace Sim
