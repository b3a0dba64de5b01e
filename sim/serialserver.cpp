#include "sim/serialserver.h"

#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <modbus.h>
#include <poll.h>
#include <unistd.h>

namespace Sim {

namespace {
constexpr int kPollMs = 200;        // how often an idle loop looks at the stop flag
constexpr int kRecoverPauseMs = 250;

void warn(const QString &text)
{
    std::fprintf(stderr, "vtan-sim: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

SerialServer::SerialServer(const QString &device, int address, RequestHandler &handler,
                           ControllerState &state, FrameLog &log, const QElapsedTimer &clock)
    : m_device(device), m_address(address), m_handler(handler), m_state(state), m_log(log), m_clock(clock)
{
}

SerialServer::~SerialServer()
{
    close();
}

bool SerialServer::open(QString *error)
{
    close();
    const QByteArray device = QFile::encodeName(m_device);
    m_ctx = modbus_new_rtu(device.constData(), 9600, 'N', 8, 1);
    if (!m_ctx) {
        *error = QStringLiteral("cannot use %1: %2").arg(m_device, QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    modbus_set_slave(m_ctx, m_address);
    if (modbus_connect(m_ctx) != 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(m_device, QString::fromLocal8Bit(modbus_strerror(errno)));
        modbus_free(m_ctx);
        m_ctx = nullptr;
        return false;
    }
    // Idle waits end regularly so the loop sees the stop flag.
    modbus_set_indication_timeout(m_ctx, 0, kPollMs * 1000);
    modbus_flush(m_ctx);
    return true;
}

void SerialServer::close()
{
    if (m_ctx) {
        modbus_close(m_ctx);
        modbus_free(m_ctx);
        m_ctx = nullptr;
    }
}

bool SerialServer::run(const std::atomic<bool> &stop, const std::function<bool(QString *)> &recover)
{
    uint8_t req[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop) {
        if (!m_ctx) {
            QString why;
            if (!recover(&why)) {
                warn(why);
                return false;
            }
            if (!open(&why)) {
                m_log.note(why);
                QThread::msleep(kRecoverPauseMs);
                continue;
            }
            m_log.note(QStringLiteral("serving %1 again").arg(m_device));
        }
        errno = 0;
        const int rc = modbus_receive(m_ctx, req);
        if (rc > 0) {
            serveRequest(QByteArray(reinterpret_cast<const char *>(req), rc), stop);
            continue;
        }
        if (rc == 0)
            continue;   // a frame for another server
        const int err = errno;
        if (err == ETIMEDOUT || err == EINTR)
            continue;   // idle, or a frame that never finished
        if (err == EMBBADCRC || err == EMBBADDATA || err == EMBMDATA || err == EMBBADSLAVE
            || err == EMBXILFUN || err == EMBBADEXC || err == EMBUNKEXC) {
            // Garbage on the line: let it pass, then drop what is left of it.
            m_log.note(QStringLiteral("receive error: %1, input flushed").arg(QString::fromLocal8Bit(modbus_strerror(err))));
            QThread::msleep(20);
            modbus_flush(m_ctx);
            continue;
        }
        // The device itself failed (unplugged, pty closed): start over.
        m_log.note(QStringLiteral("line error on %1: %2").arg(m_device, QString::fromLocal8Bit(modbus_strerror(err))));
        close();
        QThread::msleep(kRecoverPauseMs);
    }
    return true;
}

void SerialServer::serveRequest(const QByteArray &request, const std::atomic<bool> &stop)
{
    m_log.frame("RX", request);
    const RequestHandler::Result r = m_handler.handle(request, m_clock.elapsed());
    if (r.delayMs > 0) {
        QElapsedTimer waited;
        waited.start();
        while (!stop && waited.elapsed() < r.delayMs)
            QThread::msleep(quint32(qMin<qint64>(20, r.delayMs - waited.elapsed())));
    }
    if (!r.reply.isEmpty()) {
        if (writeAll(r.reply))
            m_log.frame("TX", r.reply);
        else
            m_log.note(QStringLiteral("reply could not be written"));
    }
    m_log.note(r.decoded);
    if (m_state.takeBootloaderRequest())
        bootloaderRequested();
}

// Command 26 is acknowledged; the boot loader itself is not simulated, the
// controller stays in its application at the same address and speed.
void SerialServer::bootloaderRequested()
{
    m_log.note(QStringLiteral("boot loader requested: not simulated, staying in the application"));
}

bool SerialServer::writeAll(const QByteArray &frame)
{
    const int fd = modbus_get_socket(m_ctx);
    int done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(fd, frame.constData() + done, size_t(frame.size() - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace Sim
