/*
 * Turns Modbus TCP requests into serial frames for the request handler and wraps its answers for
 * TCP again. open() must succeed before run(), which loops over poll, receive and serve on the
 * calling thread until the stop flag is set. Replies held back for later wait in a queue sorted by
 * due time; run() sends them between polls and shortens its wait to meet the next one. accept()
 * and dropClient() change the current client descriptor, and a queued frame remembers the one it
 * was meant for.
 */
#include "sim/tcpserver.h"
#include "sim/fdwrite.h"
#include "sim/linespeed.h"

#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Sim {

namespace {
constexpr int kPollMs = 200;   // how often an idle loop looks at the stop flag
constexpr int kHeader = 7;     // MBAP: transaction, protocol, length, unit
constexpr int kGatewayNoResponse = 11;

// Transaction and protocol come back as received, so the client can match the reply. The length
// field counts the unit byte plus the PDU: a 5-byte PDU gives length 6 and a 12-byte frame.
QByteArray tcpFrame(const QByteArray &header, quint8 unit, const QByteArray &pdu)
{
    QByteArray f = header.left(4);
    appendWord(f, pdu.size() + 1);
    f.append(char(unit));
    f.append(pdu);
    return f;
}

// The high bit marks an exception: function 3 with code 11 becomes the bytes 83 0B.
QByteArray exceptionPdu(quint8 function, int code)
{
    QByteArray pdu;
    pdu.append(char(function | 0x80));
    pdu.append(char(code));
    return pdu;
}
} // namespace

// Handler, state, log and clock are kept as references, so they must outlive the server.
TcpServer::TcpServer(const QString &host, int port, RequestHandler &handler, ControllerState &state,
                     FrameLog &log, const QElapsedTimer &clock)
    : m_host(host), m_port(port), m_handler(handler), m_state(state), m_log(log), m_clock(clock)
{
}

TcpServer::~TcpServer()
{
    close();
}

bool TcpServer::open(QString *error)
{
    close();
    const QByteArray node = m_host.toLocal8Bit();
    const QByteArray service = QByteArray::number(m_port);
    // A null node makes libmodbus listen on all local addresses.
    m_ctx = modbus_new_tcp_pi(node.isEmpty() ? nullptr : node.constData(), service.constData());
    if (!m_ctx) {
        *error = QStringLiteral("cannot use %1: %2").arg(endpoint(), QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    m_listen = modbus_tcp_pi_listen(m_ctx, 1);
    // The message is built before close(), which could overwrite errno.
    if (m_listen < 0) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(endpoint(), QString::fromLocal8Bit(modbus_strerror(errno)));
        close();
        return false;
    }
    // With port 0 the system picks the port; reading it back lets endpoint() name the real one. If
    // the query fails, m_port stays as it was.
    sockaddr_storage a {};
    socklen_t len = sizeof a;
    if (getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        m_port = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&a)->sin6_port
                                               : reinterpret_cast<sockaddr_in *>(&a)->sin_port);
    // Keeps modbus_receive() from blocking for good on a silent client, so run() gets back to the
    // stop flag.
    modbus_set_indication_timeout(m_ctx, 0, kPollMs * 1000);
    return true;
}

QString TcpServer::endpoint() const
{
    // An IPv6 host needs brackets to set its colons apart from the port's: ::1 with port 502 gives
    // [::1]:502.
    const QString h = m_host.contains(QLatin1Char(':')) ? QLatin1Char('[') + m_host + QLatin1Char(']') : m_host;
    return h + QLatin1Char(':') + QString::number(m_port);
}

void TcpServer::close()
{
    if (m_client >= 0)
        ::close(m_client);
    m_client = -1;
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
    if (m_ctx) {
        modbus_set_socket(m_ctx, -1);
        modbus_free(m_ctx);
        m_ctx = nullptr;
    }
}

bool TcpServer::run(const std::atomic<bool> &stop)
{
    uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!stop) {
        sendDue();
        int wait = kPollMs;
        // A frame due in 35 ms waits 35, one due in 900 waits 200, and one just overdue waits 1.
        if (!m_due.isEmpty())
            wait = int(qBound(qint64(1), qint64(m_due.first().at - m_clock.elapsed()), qint64(kPollMs)));
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_client, POLLIN, 0}};
        const int n = ::poll(fds, m_client >= 0 ? 2 : 1, wait);
        if (n <= 0)
            continue;   // idle, or a signal
        if (fds[0].revents & POLLIN)
            accept();
        if (m_client < 0 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        modbus_set_socket(m_ctx, m_client);
        // Cleared so that the checks below can't act on an errno left by an earlier call.
        errno = 0;
        const int rc = modbus_receive(m_ctx, req);
        if (rc > 0) {
            serveRequest(QByteArray(reinterpret_cast<const char *>(req), rc), stop);
            continue;
        }
        // A time-out or a signal leaves the client connected; other errors end its connection, but
        // listening goes on.
        if (rc == 0 || errno == ETIMEDOUT || errno == EINTR)
            continue;
        dropClient(QStringLiteral("connection ended: %1").arg(QString::fromLocal8Bit(modbus_strerror(errno))));
    }
    return true;
}

void TcpServer::accept()
{
    const int s = ::accept(m_listen, nullptr, nullptr);
    if (s < 0)
        return;
    // The old client must go before m_client is overwritten, or its descriptor would leak.
    if (m_client >= 0)
        dropClient(QStringLiteral("replaced by a new connection"));
    m_client = s;
    m_log.note(QStringLiteral("client connected"));
}

void TcpServer::dropClient(const QString &why)
{
    if (m_client < 0)
        return;
    ::close(m_client);
    m_client = -1;
    modbus_set_socket(m_ctx, -1);
    m_log.note(why);
}

void TcpServer::serveRequest(const QByteArray &adu, const std::atomic<bool> &stop)
{
    // Started before the handler runs, so the handler's own time counts towards the hold below.
    QElapsedTimer arrived;
    arrived.start();
    m_log.frame("RX", adu);
    if (adu.size() <= kHeader)
        return;
    // Counts from 1 and runs on across connections.
    ++m_requests;
    const QByteArray header = adu.left(kHeader);
    const quint8 unit = quint8(adu.at(6));
    const QByteArray pdu = adu.mid(kHeader);
    const quint8 function = quint8(pdu.at(0));
    // What the gateway puts on its serial side, and what comes back there.
    const RequestHandler::Result r = m_handler.handle(withCrc(char(unit) + pdu), m_clock.elapsed());
    // The 3 extra bytes are the unit and the CRC of the serial frame: a 5-byte PDU is timed as 8
    // bytes.
    const qint64 holdUs = qint64(r.delayMs) * 1000 + lineTimeUs(pdu.size() + 3, r.reply.size(), m_lineSpeed);
    // Sleeps in slices of at most 20 ms so that a stop request cuts the hold short; the reply is
    // still processed.
    for (qint64 left = holdUs - arrived.nsecsElapsed() / 1000; !stop && left > 0;
         left = holdUs - arrived.nsecsElapsed() / 1000)
        QThread::usleep(quint64(qMin<qint64>(20000, left)));
    m_log.note(r.decoded);

    QByteArray reply;
    // A configured exception replaces whatever the handler answered, even silence, but the handler
    // has already processed the request.
    if (m_gatewayExceptions.contains(m_requests)) {
        const int code = m_gatewayExceptions.value(m_requests);
        reply = tcpFrame(header, unit, exceptionPdu(function, code));
        m_log.note(QStringLiteral("gateway answers exception %1").arg(code));
    } else if (!r.reply.isEmpty()) {
        const QByteArray body = r.reply.left(r.reply.size() - 2);
        if (withCrc(body) != r.reply) {
            reply = tcpFrame(header, unit, exceptionPdu(function, kGatewayNoResponse));
            m_log.note(QStringLiteral("bad CRC on the serial side: gateway answers exception 11"));
        } else {
            // The unit comes from the reply, not the request, so an answer from another address
            // reaches the client as such.
            reply = tcpFrame(header, quint8(body.at(0)), body.mid(1));
        }
    }
    if (!reply.isEmpty()) {
        qint64 sentAt = m_clock.elapsed();
        if (r.lateMs > 0) {
            sentAt += r.lateMs;
            schedule(sentAt, reply);
        } else if (writeAll(reply)) {
            m_log.frame("TX", reply);
        } else {
            m_log.note(QStringLiteral("reply could not be written"));
        }
        // The repeat counts from the first sending: at clock 1000, lateMs 300 and repeatMs 100
        // queue frames for 1300 and 1400. A repeatMs of 0 still repeats; a negative one doesn't.
        if (r.repeatMs >= 0)
            schedule(sentAt + r.repeatMs, reply);
    }
    if (m_state.takeBootloaderRequest())
        m_log.note(QStringLiteral("boot loader requested: not reachable through the gateway, staying in the application"));
    if (m_dropAfter >= 0 && m_requests == m_dropAfter)
        dropClient(QStringLiteral("connection closed after %1 requests (--drop-connection-after)").arg(m_requests));
}

// Keeps m_due sorted, since run() and sendDue() look only at its first entry. Equal times keep
// their order of arrival: 200 added to 100, 200, 300 goes in at index 2.
void TcpServer::schedule(qint64 dueMs, const QByteArray &frame)
{
    int at = m_due.size();
    while (at > 0 && m_due.at(at - 1).at > dueMs)
        --at;
    m_due.insert(at, Due{dueMs, m_client, frame});
}

void TcpServer::sendDue()
{
    while (!m_due.isEmpty() && m_due.first().at <= m_clock.elapsed()) {
        // Taken out before the write, so a frame that fails is logged and not tried again.
        const Due d = m_due.takeFirst();
        if (d.client == m_client && m_client >= 0 && writeAll(d.frame))
            m_log.frame("TX", d.frame);
        else
            m_log.note(QStringLiteral("late reply could not be written"));
    }
}

bool TcpServer::writeAll(const QByteArray &frame)
{
    return writeFully(m_client, frame, true);
}

} // namespace Sim
