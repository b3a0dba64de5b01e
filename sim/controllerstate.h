#pragma once
// The simulated controller behind vtan-sim: settings with pending writes,
// commands, a small generator-set plant, counters, logs and identification.
// Knows nothing about serial lines or frames; every call carries the
// monotonic time in milliseconds so tests can drive the clock.
#include "model/catalogue.h"
#include "model/modelsupport.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QVector>
#include <array>

namespace Sim {

// Modbus exception codes a request may end with; Ok means a normal reply.
enum Exception : quint8 {
    Ok = 0,
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    DeviceFailure = 4,
};

struct Identity {
    QString model = QString::fromLatin1(ModelSupport::kSupportedModel);
    QString serial = QStringLiteral("SIM-000001");
    int firmware = 3005;   // version x 1000, sent as 16 bits
};

// One log entry as the controller stores it: second, minute, hour, day,
// month, year low byte, year high byte, code (0 = no entry).
using LogRecord = std::array<quint8, 8>;

class ControllerState
{
public:
    static constexpr int kCommandAddress = 1;
    static constexpr int kFirstSetting = Catalogue::kFirstAddress;
    static constexpr int kLastSetting = Catalogue::kLastAddress;
    static constexpr int kLastHolding = Catalogue::kLastAddress;
    static constexpr int kModbusAddressRegister = 1525;   // parameter 6081
    static constexpr int kClockRegister = 1588;           // hour, minute, second, year, month, day
    static constexpr int kPasswordRegister = 1596;        // parameter 6241
    static constexpr int kHoursOffsetUnits = 1544;        // parameter 6121
    static constexpr int kHoursOffsetThousands = 1545;    // parameter 6122
    static constexpr int kGbSwitchOffset = 1546;          // parameter 6123
    static constexpr int kMbSwitchOffset = 1547;          // parameter 6124
    static constexpr int kMinimaBase = kFirstSetting;     // input 1001..1777: minimum of holding 1001..1777
    static constexpr int kMaximaBase = 3001;              // input 3001..3777: maximum of holding 1001..1777
    static constexpr int kStatusRegister = 33;            // input: plant state bits (see statusWord)
    static constexpr int kFirmwareRegister = 34;
    static constexpr int kAlarmLogBase = 10001;
    static constexpr int kEventLogBase = 12001;
    static constexpr int kLogEntries = 50;
    static constexpr int kLedTestMs = 3000;

    // Bits of input register 33 (not used by the program, handy when watching the plant).
    enum StatusBit : quint16 {
        RunningBit = 0x0001,
        GeneratorBreakerBit = 0x0002,
        MainsBreakerBit = 0x0004,
        LedTestBit = 0x0008,
        MainsPresentBit = 0x0010,
        // bits 8..15: relay outputs 3, 24, 25, 26, 27, 29, 43, 45
    };

    ControllerState(const Identity &identity, int password, int serverAddress,
                    qint64 nowMs, const QDateTime &clock = QDateTime::currentDateTime());

    // Register access; the return value is a Modbus exception code (Ok on success).
    // note, when given, receives a short description of what a write did.
    Exception readHolding(int start, int count, QVector<quint16> *out, qint64 nowMs);
    Exception readInput(int start, int count, QVector<quint16> *out, qint64 nowMs);
    Exception writeHolding(int start, const QVector<quint16> &values, qint64 nowMs,
                           QString *note = nullptr);

    // Settings as the controller holds them (what reads return).
    bool hasEntry(int address) const;
    qint16 setting(int address) const;
    qint16 builtIn(int address) const;
    qint16 minimum(int address) const;
    qint16 maximum(int address) const;
    bool isPending(int address) const;
    int pendingCount() const;
    // Makes a setting current at once (clamped), as when starting from a settings file.
    void setSetting(int address, qint16 value);

    // On command 28 the value taken for this address is changed, so that a
    // client's write check sees a difference. 0 switches it off.
    void setAlterOnCommit(int address) { m_alterAddress = address; }

    // Plant.
    bool running() const { return m_running; }
    bool generatorBreakerClosed() const { return m_gbClosed; }
    bool mainsBreakerClosed() const { return m_mbClosed; }
    quint8 relays() const { return m_relays; }   // bit i: relay output kRelayNumbers[i]
    bool ledTest(qint64 nowMs) const { return nowMs < m_ledTestUntil; }
    quint16 statusWord(qint64 nowMs) const;
    quint16 lastCommand() const { return m_lastCommand; }
    // Set by command 26; the server decides what going to the boot loader means.
    bool takeBootloaderRequest();
    // A firmware image started by the boot loader reports its own version.
    void setFirmware(int version) { m_identity.firmware = version; }
    int firmware() const { return m_identity.firmware; }
    QDateTime clock(qint64 nowMs) const { return m_clockBase.addMSecs(nowMs - m_clockBaseMs); }

    const LogRecord &alarmLog(int k) const { return m_alarmLog[k]; }
    const LogRecord &eventLog(int k) const { return m_eventLog[k]; }

    static constexpr std::array<int, 8> kRelayNumbers{{3, 24, 25, 26, 27, 29, 43, 45}};

private:
    struct Entry {
        bool exists = false;
        qint16 builtIn = 0;
        qint16 min = 0;
        qint16 max = 0;
    };
    struct Counters {
        qint64 runMsAbsolute = 0;
        qint64 runMsRelative = 0;
        double energyKWh = 0;
        double reactiveKvarh = 0;
        quint16 startOk = 0, startFail = 0;
        quint16 gbOnOk = 0, gbOnFail = 0, gbOffOk = 0, gbOffFail = 0;
        quint16 mbOnOk = 0, mbOnFail = 0, mbOffOk = 0, mbOffFail = 0;
        quint16 emergencyStops = 0;
        quint16 gbSwitches = 0, mbSwitches = 0;
    };

    Exception command(int code, qint64 nowMs, QString *note);
    void commitPending(QString *note);
    void restoreBuiltIn();
    Exception setClockFromRegisters(qint64 nowMs, QString *note);
    void advance(qint64 nowMs);
    quint16 inputRegister(int address, qint64 nowMs);
    quint16 measurement(int address, qint64 nowMs);
    qint16 clamp(int address, int value) const;
    qint16 altered(int address, qint16 value) const;
    int nominal(int address, int fallback, int lo, int hi) const;
    double loadFraction(qint64 nowMs) const;
    int engineTemperature(qint64 nowMs) const;
    int jitter(int amplitude);
    void addEvent(quint8 code, qint64 nowMs);
    void addAlarm(quint8 code, qint64 nowMs);
    static void pushLog(std::array<LogRecord, kLogEntries> &log, const QDateTime &when, quint8 code);
    void fillHistory(qint64 nowMs);
    static quint16 textRegister(const QByteArray &text, int index);
    static quint16 saturate16(qint64 v);

    Identity m_identity;
    QByteArray m_modelBytes;
    QByteArray m_serialBytes;
    std::array<Entry, kLastHolding + 1> m_entries{};
    std::array<qint16, kLastHolding + 1> m_current{};
    std::array<qint16, kLastHolding + 1> m_pendingValue{};
    std::array<bool, kLastHolding + 1> m_pending{};
    int m_alterAddress = 0;
    quint16 m_lastCommand = 0;
    bool m_bootRequested = false;

    bool m_running = false;
    bool m_gbClosed = false;
    bool m_mbClosed = true;
    bool m_mainsPresent = true;
    quint8 m_relays = 0;
    qint64 m_ledTestUntil = 0;
    qint64 m_startedAt = 0;      // when the engine last started
    qint64 m_stoppedAt = 0;      // when the engine last stopped
    int m_tempAtChange = 20;     // coolant temperature at the last start or stop
    double m_fuelLevel = 78.0;   // percent
    qint64 m_lastAdvance = 0;
    Counters m_counters;

    QDateTime m_clockBase;
    qint64 m_clockBaseMs = 0;
    std::array<LogRecord, kLogEntries> m_alarmLog{};
    std::array<LogRecord, kLogEntries> m_eventLog{};
    QRandomGenerator m_noise{2};
};

} // namespace Sim
