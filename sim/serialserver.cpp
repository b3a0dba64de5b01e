#include "sim/serialserver.h"
#include "sim/fdwrite.h"
#include "sim/linespeed.h"

#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <modbus.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Sim {

namespace {
constexpr int kPollMs = 200;        // how often an idle loop looks at the stop flag
constexpr int kNoisePollMs = 20;    // how often a noisy line gets its next bytes
constexpr int kRecoverPauseMs = 250;
constexpr int kBootBaud = 115200;   // the boot loader's line: 115200 8E1
constexpr char kBootParity = 'E';

void warn(const QString &text)
{
    std::fprintf(stderr, "vtan-sim: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}
} // namespace

SerialServer::SerialServer(const QString &device, int address, RequestHandler &handler,
                           ControllerState &state, FrameLog &log, const QElapsedTimer &clock,
                           BootLoader *boot)
    : m_device(device), m_address(address), m_handler(handler), m_state(state), m_log(log), m_clock(clock),
      m_boot(boot)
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
    const bool boot = m_boot && m_boot->active();
    m_ctx = modbus_new_rtu(device.constData(), boot ? kBootBaud : 9600, boot ? kBootParity : 'N', 8, 1);
    if (!m_ctx) {
        *error = QStringLiteral("cannot use %1: %2").arg(m_device, QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    modbus_set_slave(m_ctx, boot ? m_boot->address() : m_address);
    if (modbus_connect(m_ctx) != 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(m_device, QString::fromLocal8Bit(modbus_strerror(errno)));
        modbus_free(m_ctx);
        m_ctx = nullptr;
        return false;
    }
    // Idle waits end regularly so the loop sees the stop flag.
    modbus_set_indication_timeout(m_ctx, 0, (m_noiseRate > 0 ? kNoisePollMs : kPollMs) * 1000);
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
        if (m_boot && m_boot->timedOut(m_clock.elapsed()))
            leaveBootloader(QStringLiteral("no request for a while"));
        sendDue();
        modbus_set_indication_timeout(m_ctx, 0, idleWaitMs() * 1000);
        errno = 0;
        const int rc = modbus_receive(m_ctx, req);
        if (rc > 0) {
            serveRequest(QByteArray(reinterpret_cast<const char *>(req), rc), stop);
            continue;
        }
        if (rc == 0)
            continue;   // a frame for another server
        const int err = errno;
        if (err == ETIMEDOUT || err == EINTR) {
            sendNoise();
            continue;   // idle, or a frame that never finished
        }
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
    QElapsedTimer arrived;   // the request is whole: on a line it began its way earlier
    arrived.start();
    m_log.frame("RX", request);
    const bool boot = m_boot && m_boot->active();
    const RequestHandler::Result r = boot ? m_boot->handle(request, m_clock.elapsed())
                                          : m_handler.handle(request, m_clock.elapsed());
    const qint64 holdUs = qint64(r.delayMs) * 1000
                          + lineTimeUs(request.size(), r.reply.size(), boot ? 0 : m_lineSpeed);
    for (qint64 left = holdUs - arrived.nsecsElapsed() / 1000; !stop && left > 0;
         left = holdUs - arrived.nsecsElapsed() / 1000)
        QThread::usleep(quint64(qMin<qint64>(20000, left)));
    // The decoded line goes out before the reply, so a client that has its
    // answer can already find its request in the log.
    m_log.note(r.decoded);
    if (!r.reply.isEmpty()) {
        qint64 sentAt = m_clock.elapsed();
        if (r.lateMs > 0) {
            sentAt += r.lateMs;
            schedule(sentAt, r.reply);
        } else if (writeAll(r.reply)) {
            m_log.frame("TX", r.reply);
        } else {
            m_log.note(QStringLiteral("reply could not be written"));
        }
        if (r.repeatMs >= 0)
            schedule(sentAt + r.repeatMs, r.reply);
    }
    if (boot) {
        if (m_boot->takeStartRequest())
            leaveBootloader(QStringLiteral("application started"));
        return;
    }
    if (m_state.takeBootloaderRequest())
        bootloaderRequested();
}

// Command 26, once acknowledged: the application gives way to the boot loader,
// which listens at its own address and line settings.
void SerialServer::bootloaderRequested()
{
    if (!m_boot) {
        m_log.note(QStringLiteral("boot loader requested: not simulated, staying in the application"));
        return;
    }
    m_boot->enter(m_clock.elapsed());
    if (m_ctx) {
        modbus_set_slave(m_ctx, m_boot->address());
        setLine(kBootBaud, kBootParity);
    }
    m_log.note(QStringLiteral("boot loader running at address %1, %2 8%3 1")
                   .arg(m_boot->address()).arg(kBootBaud).arg(QLatin1Char(kBootParity)));
}

void SerialServer::leaveBootloader(const QString &why)
{
    m_boot->leave();
    const int version = m_boot->imageVersion();
    if (version >= 0)
        m_state.setFirmware(version);
    if (m_ctx) {
        modbus_set_slave(m_ctx, m_address);
        setLine(9600, 'N');
    }
    m_log.note(QStringLiteral("boot loader left (%1): application at address %2, 9600 8N1, firmware %3")
                   .arg(why).arg(m_address).arg(m_state.firmware()));
}

// Switches the open line after the reply has gone out at the old settings.
void SerialServer::setLine(int baud, char parity)
{
    const int fd = modbus_get_socket(m_ctx);
    termios t {};
    if (fd < 0 || tcgetattr(fd, &t) != 0)
        return;
    const speed_t speed = baud == kBootBaud ? B115200 : B9600;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~tcflag_t(PARENB | PARODD);
    if (parity == 'E')
        t.c_cflag |= PARENB;
    if (tcsetattr(fd, TCSADRAIN, &t) != 0)
        m_log.note(QStringLiteral("line settings not changed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void SerialServer::schedule(qint64 dueMs, const QByteArray &frame)
{
    int at = m_due.size();
    while (at > 0 && m_due.at(at - 1).at > dueMs)
        --at;
    m_due.insert(at, Due{dueMs, frame});
}

void SerialServer::sendDue()
{
    while (!m_due.isEmpty() && m_due.first().at <= m_clock.elapsed()) {
        const QByteArray frame = m_due.takeFirst().frame;
        if (m_ctx && writeAll(frame))
            m_log.frame("TX", frame);
        else
            m_log.note(QStringLiteral("late reply could not be written"));
    }
}

// How long modbus_receive may wait for a request: until the next due frame,
// and short enough to see the stop flag and to keep the noise coming.
int SerialServer::idleWaitMs() const
{
    int wait = m_noiseRate > 0 ? kNoisePollMs : kPollMs;
    if (!m_due.isEmpty())
        wait = int(qBound(qint64(1), qint64(m_due.first().at - m_clock.elapsed()), qint64(wait)));
    return wait;
}

// Noise on an idle line, as other traffic or interference would put there,
// at the chosen rate on average; the same bytes on every run.
void SerialServer::sendNoise()
{
    if (m_noiseRate <= 0 || !m_ctx)
        return;
    static QRandomGenerator random(20261214);
    const qint64 now = m_clock.elapsed();
    if (m_noiseStart < 0)
        m_noiseStart = now;
    const qint64 due = (now - m_noiseStart) * m_noiseRate / 1000 - m_noiseSent;
    if (due <= 0)
        return;
    QByteArray bytes(int(qMin<qint64>(due, 4096)), Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    if (writeAll(bytes))
        m_noiseSent += bytes.size();
    else
        m_noiseSent += due;   // the line took none: do not pile them up
}

bool SerialServer::writeAll(const QByteArray &frame)
{
    return writeFully(modbus_get_socket(m_ctx), frame, false);
}

} // namespace Sim
