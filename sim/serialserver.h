#pragma once
// The serving loop: libmodbus receives and frames RTU requests on the serial
// device, the RequestHandler builds the replies, which are written back as
// they are (so a corrupted CRC reaches the line). After command 26 the
// BootLoader answers instead, at its own address and line settings, until it
// starts the application or times out.
#include "sim/bootloader.h"
#include "sim/framelog.h"
#include "sim/requesthandler.h"

#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <atomic>
#include <functional>

typedef struct _modbus modbus_t;

namespace Sim {

class SerialServer
{
public:
    // recover() runs when the line has failed (device gone, pty closed); it may
    // repair what lies behind the device and returns false to give up.
    SerialServer(const QString &device, int address, RequestHandler &handler,
                 ControllerState &state, FrameLog &log, const QElapsedTimer &clock,
                 BootLoader *boot = nullptr);
    SerialServer(const SerialServer &) = delete;
    SerialServer &operator=(const SerialServer &) = delete;
    ~SerialServer();

    // Replies keep the timing of a real line at this baud (0: sent at once).
    void setLineSpeed(int baud) { m_lineSpeed = baud; }

    bool open(QString *error);   // 9600 8N1 (the boot loader's settings while it runs)
    // Random bytes at this rate (bytes a second) while no request is served.
    void setNoise(int bytesPerSecond) { m_noiseRate = bytesPerSecond; }
    void close();
    // Serves until stop is set. Returns false when the line could not be recovered.
    bool run(const std::atomic<bool> &stop, const std::function<bool(QString *)> &recover);

private:
    void serveRequest(const QByteArray &request, const std::atomic<bool> &stop);
    bool writeAll(const QByteArray &frame);
    void bootloaderRequested();
    void leaveBootloader(const QString &why);
    void setLine(int baud, char parity);
    void sendNoise();
    // Frames due later (late and repeated replies); the loop serves meanwhile.
    void schedule(qint64 dueMs, const QByteArray &frame);
    void sendDue();
    int idleWaitMs() const;

    QString m_device;
    int m_address;
    RequestHandler &m_handler;
    ControllerState &m_state;
    FrameLog &m_log;
    const QElapsedTimer &m_clock;
    BootLoader *m_boot;
    modbus_t *m_ctx = nullptr;
    int m_noiseRate = 0;
    qint64 m_noiseSent = 0;       // bytes of noise so far
    qint64 m_noiseStart = -1;     // clock time the noise began
    int m_lineSpeed = 0;
    struct Due {
        qint64 at;   // on m_clock
        QByteArray frame;
    };
    QVector<Due> m_due;   // by time
};

} // namespace Sim
