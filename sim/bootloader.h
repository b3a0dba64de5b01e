#pragma once
// The controller's boot loader as vtan-sim plays it after command 26: a
// Modbus server of its own at Boot::kDefaultAddress that takes a firmware
// image in blocks (update/updex/bootprotocol.h) and then starts it. Pure: no
// I/O, no sleeping; the serial server switches to it and back.
#include "sim/requesthandler.h"
#include "update/updex/bootprotocol.h"

#include <QByteArray>

namespace Sim {

struct BootOptions {
    int failAtBlock = -1;      // refuse the block at offset N x block size with a flash error; -1 = never
    int loseReplyEvery = 0;    // carry out every N-th request but send no reply; 0 = never
    int timeoutMs = 20000;     // back to the application after this long without a request
    int blockBytes = 128;
    int capacity = 256 * 1024; // flash for the application, bytes
    int version = 1000;        // boot loader version x1000
};

class BootLoader
{
public:
    explicit BootLoader(const BootOptions &options = BootOptions(), int address = Boot::kDefaultAddress);

    int address() const { return m_address; }
    bool active() const { return m_active; }

    void enter(qint64 nowMs);
    void leave() { m_active = false; }

    // request: a whole frame including its CRC, as RequestHandler::handle.
    RequestHandler::Result handle(const QByteArray &request, qint64 nowMs);

    // No request for the time-out while a whole application is in the flash
    // (nothing erased, or the last image verified): time to run it again.
    // With a half-written flash the boot loader stays.
    bool timedOut(qint64 nowMs) const;
    bool applicationIntact() const { return m_appIntact; }

    // Set when the start command has been answered; taking it clears it.
    bool takeStartRequest();
    // Version from the header of the image last verified, -1 without one.
    int imageVersion() const { return m_imageVersion; }
    const QByteArray &flash() const { return m_flash; }
    int status() const { return m_status; }

private:
    Exception read(int start, int count, QVector<quint16> *out) const;
    Exception write(int start, const QVector<quint16> &values, QString *text);
    Exception command(const QVector<quint16> &values, QString *text);
    Exception block(const QVector<quint16> &values, QString *text);
    Exception refuse(int code, QString *text, const QString &why);

    BootOptions m_opt;
    int m_address;
    bool m_active = false;
    qint64 m_lastRequest = 0;
    int m_requests = 0;
    int m_status = 0;

    bool m_erased = false;
    bool m_verified = false;
    bool m_appIntact = true;
    bool m_startRequested = false;
    quint32 m_expected = 0;      // image size announced by the erase
    quint32 m_lastOffset = 0;    // offset of the last block taken
    QByteArray m_flash;          // bytes written since the erase
    int m_imageVersion = -1;
};

} // namespace Sim
