/*
 * Simulates the registers of a generator set controller: settings with limits, engine and breaker
 * state, measurements, counters and two logs. A register read or write first calls advance(),
 * which brings running hours, energy and fuel up to the request time before anything is read or
 * changed. Written settings are held as pending until a command takes them, and a write that
 * starts at the command register runs that command. Measurements are worked out on each read from
 * the plant state and the settings in force. Callers pass the time in as nowMs.
 */
#include "sim/controllerstate.h"

#include "model/catalogue.h"

#include <QtMath>
#include <algorithm>

namespace Sim {

namespace {

// Event log codes.
enum Event : quint8 {
    EvManualMode = 6,
    EvTestMode = 7,
    EvPowerOn = 9,
    EvAlarmAck = 10,
    EvGbOn = 11,
    EvGbOff = 12,
    EvMbOn = 13,
    EvMbOff = 14,
    EvStartKey = 15,
    EvStopKey = 16,
    EvGbOnKey = 17,
    EvGbOffKey = 18,
    EvMbOnKey = 19,
    EvMbOffKey = 20,
    EvEngineRunning = 21,
    EvGeneratorRunning = 22,
    EvFactorySettings = 26,
    EvAutoMode = 5,
};

// Alarm log codes.
enum Alarm : quint8 {
    AlEmergencyStop = 4,
    AlUnderVoltage1 = 25,
    AlOverFrequency1 = 30,
    AlOvercurrent1 = 10,
    AlGbCloseFailure = 46,
    AlMbCloseFailure = 49,
    AlStartFailure = 58,
    AlBatteryLow = 65,
    AlOilPressureLow1 = 69,
    AlEngineTempHigh1 = 70,
    AlFuelLow1 = 73,
};

constexpr qint64 kHourMs = 3600 * 1000;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr int kAmbient = 20;   // degrees C

// Plant constants of a loaded set: power factor 0.8 and the matching sin.
constexpr int kPowerFactorTenths = 8;
constexpr double kPowerFactor = 0.8;
constexpr double kReactiveFactor = 0.6;

} // namespace

// The order matters: limits and built-in values are filled first, since clamp() needs them for the
// current values. fillHistory() comes last because it stamps its records with the clock set in the
// initializer list.
ControllerState::ControllerState(const Identity &identity, int password, int serverAddress,
                                 qint64 nowMs, const QDateTime &clock)
    : m_identity(identity), m_clockBase(clock), m_clockBaseMs(nowMs)
{
    // Each text has 16 input registers of two bytes, hence 32 bytes. The cut is made in UTF-8
    // bytes, so it can fall inside a multi-byte character.
    m_modelBytes = identity.model.toUtf8().left(32);
    m_serialBytes = identity.serial.toUtf8().left(32);

    for (const Catalogue::Slot &s : Catalogue::slotTable()) {
        // Slots outside the setting range get no entry, which also keeps the index into m_entries
        // within bounds.
        if (s.address < kFirstSetting || s.address > kLastSetting)
            continue;
        Entry &e = m_entries[s.address];
        e.exists = true;
        e.builtIn = s.value;
        e.min = s.min;
        e.max = s.max;
    }
    // The password register exists whatever the catalogue says; its built-in
    // value is this controller's factory password.
    Entry &pw = m_entries[kPasswordRegister];
    // Limits from the catalogue are kept; 0 to 9999 applies only when it has no such slot.
    if (!pw.exists) {
        pw.exists = true;
        pw.min = 0;
        pw.max = 9999;
    }
    // Has to be set before the loop below, which copies built-in values into the current ones and
    // limits them on the way.
    pw.builtIn = static_cast<qint16>(password);

    for (int a = 0; a <= kLastHolding; ++a)
        m_current[a] = m_entries[a].exists ? clamp(a, m_entries[a].builtIn) : 0;
    // The controller answers at the address its own setting names.
    if (m_entries[kModbusAddressRegister].exists)
        m_current[kModbusAddressRegister] = clamp(kModbusAddressRegister, serverAddress);

    // A set with some service life behind it.
    m_counters.runMsAbsolute = 1873 * kHourMs + 25 * 60 * 1000;
    m_counters.runMsRelative = 412 * kHourMs + 7 * 60 * 1000;
    m_counters.energyKWh = 152340;
    m_counters.reactiveKvarh = 61220;
    m_counters.startOk = 318;
    m_counters.startFail = 4;
    m_counters.gbOnOk = 290;
    m_counters.gbOnFail = 2;
    m_counters.gbOffOk = 289;
    m_counters.mbOnOk = 122;
    m_counters.mbOnFail = 1;
    m_counters.mbOffOk = 121;
    m_counters.emergencyStops = 3;
    // The switch totals match the successful operations above, 290 + 289 = 579 and 122 + 121 =
    // 243. command() keeps them in step by raising both counters at each switching.
    m_counters.gbSwitches = 579;
    m_counters.mbSwitches = 243;

    // The first advance() counts from here, so no time before construction is credited.
    m_lastAdvance = nowMs;
    m_stoppedAt = nowMs - 6 * kHourMs;
    m_tempAtChange = kAmbient;
    fillHistory(nowMs);
}

// ---- settings ----

bool ControllerState::hasEntry(int address) const
{
    // The bounds test has to come first, as it protects the array access. The getters below rely
    // on this check and return 0 for an address without a setting.
    return address >= 0 && address <= kLastHolding && m_entries[address].exists;
}

qint16 ControllerState::setting(int address) const
{
    return hasEntry(address) ? m_current[address] : 0;
}

qint16 ControllerState::builtIn(int address) const
{
    return hasEntry(address) ? m_entries[address].builtIn : 0;
}

qint16 ControllerState::minimum(int address) const
{
    return hasEntry(address) ? m_entries[address].min : 0;
}

qint16 ControllerState::maximum(int address) const
{
    return hasEntry(address) ? m_entries[address].max : 0;
}

bool ControllerState::isPending(int address) const
{
    return hasEntry(address) && m_pending[address];
}

int ControllerState::pendingCount() const
{
    return int(std::count(m_pending.begin(), m_pending.end(), true));
}

// Takes effect at once, without a command. Clearing the pending mark keeps a later commitPending()
// from overwriting the new value with an older write.
void ControllerState::setSetting(int address, qint16 value)
{
    if (!hasEntry(address))
        return;
    m_current[address] = clamp(address, value);
    m_pending[address] = false;
}

// Takes an int so that a value too large for 16 bits is limited before it is narrowed. The limits
// may come in either order. The address is not checked here, so callers have to pass a valid
// index.
qint16 ControllerState::clamp(int address, int value) const
{
    const Entry &e = m_entries[address];
    const int lo = std::min(e.min, e.max);
    const int hi = std::max(e.min, e.max);
    return static_cast<qint16>(std::max(lo, std::min(hi, value)));
}

// A value that differs from the one taken, inside the limits when they leave room.
qint16 ControllerState::altered(int address, qint16 value) const
{
    const Entry &e = m_entries[address];
    const int hi = std::max(e.min, e.max);
    const int lo = std::min(e.min, e.max);
    // With limits 0 and 10, 4 becomes 5 and 10 becomes 9.
    if (value < hi)
        return static_cast<qint16>(value + 1);
    if (value > lo)
        return static_cast<qint16>(value - 1);
    // Both limits are equal to the value, so the result has to leave them: 5 becomes 6. 32767
    // steps down, because adding 1 would not fit.
    return static_cast<qint16>(value == 32767 ? value - 1 : value + 1);
}

// Makes the pending values current in address order. Out-of-range values are limited and counted
// here rather than refused at the write, so a client learns of the change by reading back.
void ControllerState::commitPending(QString *note)
{
    int taken = 0;
    int clamped = 0;
    bool alteredOne = false;
    for (int a = kFirstSetting; a <= kLastSetting; ++a) {
        if (!m_pending[a])
            continue;
        m_pending[a] = false;
        qint16 v = clamp(a, m_pendingValue[a]);
        // Counted before the deliberate change below, which therefore does not show up as a
        // clamped value.
        if (v != m_pendingValue[a])
            ++clamped;
        if (a == m_alterAddress) {
            v = altered(a, v);
            alteredOne = true;
        }
        m_current[a] = v;
        ++taken;
    }
    if (note) {
        *note = QStringLiteral("settings taken: %1, clamped: %2").arg(taken).arg(clamped);
        if (alteredOne)
            *note += QStringLiteral(", %1 altered to %2").arg(m_alterAddress).arg(m_current[m_alterAddress]);
    }
}

// Pending writes are dropped too, so a later command 28 cannot bring them back. The controller's
// own address also returns to its built-in value, whatever the constructor was given.
void ControllerState::restoreBuiltIn()
{
    for (int a = 0; a <= kLastHolding; ++a) {
        m_pending[a] = false;
        m_current[a] = m_entries[a].exists ? clamp(a, m_entries[a].builtIn) : 0;
    }
}

// The registers run hour, minute, second, year, month, day from kClockRegister. They are checked
// together, as a day is valid only with its month and year.
Exception ControllerState::setClockFromRegisters(qint64 nowMs, QString *note)
{
    // The clock fields take the values just written; fields not written keep theirs.
    int f[6];
    for (int i = 0; i < 6; ++i) {
        const int a = kClockRegister + i;
        f[i] = m_pending[a] ? m_pendingValue[a] : m_current[a];
    }
    const QDate date(f[3], f[4], f[5]);
    const QTime time(f[0], f[1], f[2]);
    // Nothing has changed up to this point: after a refusal the old clock runs on and the written
    // fields stay pending.
    if (!date.isValid() || !time.isValid()) {
        if (note)
            *note = QStringLiteral("clock not set: invalid date or time %1-%2-%3 %4:%5:%6")
                        .arg(f[3]).arg(f[4]).arg(f[5]).arg(f[0]).arg(f[1]).arg(f[2]);
        return IllegalDataValue;
    }
    // These two belong together: the wall time and the nowMs at which it held. Changing one alone
    // would shift the clock.
    m_clockBase = QDateTime(date, time);
    m_clockBaseMs = nowMs;
    for (int i = 0; i < 6; ++i) {
        const int a = kClockRegister + i;
        if (hasEntry(a))
            m_current[a] = static_cast<qint16>(f[i]);
        // The field has been used, so a later command 28 must not count it as a setting to take.
        m_pending[a] = false;
    }
    if (note)
        *note = QStringLiteral("clock set to ") + m_clockBase.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return Ok;
}

// ---- register access ----

Exception ControllerState::readHolding(int start, int count, QVector<quint16> *out, qint64 nowMs)
{
    // The count is checked before the address, so a request wrong in both gets IllegalDataValue.
    if (count < 1 || count > 125)
        return IllegalDataValue;
    if (start < 1 || start + count - 1 > kLastHolding)
        return IllegalDataAddress;
    advance(nowMs);
    out->clear();
    // Addresses without a setting read as 0, and pending values do not show until they are taken.
    // The command register returns the last command code.
    for (int a = start; a < start + count; ++a)
        out->append(a == kCommandAddress ? m_lastCommand : quint16(setting(a)));
    return Ok;
}

Exception ControllerState::readInput(int start, int count, QVector<quint16> *out, qint64 nowMs)
{
    if (count < 1 || count > 125)
        return IllegalDataValue;
    const int last = start + count - 1;
    // The whole request has to lie inside one range: start 170 with count 10 ends at 179 and is
    // refused. Minima and maxima count as a single range, and any gap between them reads as 0.
    const bool inside = (start >= 1 && last <= 177)
                        || (start >= kMinimaBase && last <= kMaximaBase + (kLastSetting - kFirstSetting))
                        || (start >= kAlarmLogBase && last < kAlarmLogBase + 4 * kLogEntries)
                        || (start >= kEventLogBase && last < kEventLogBase + 4 * kLogEntries);
    if (!inside)
        return IllegalDataAddress;
    advance(nowMs);
    out->clear();
    for (int a = start; a <= last; ++a)
        out->append(inputRegister(a, nowMs));
    return Ok;
}

// Stores settings as pending and runs a command when the block starts at the command register.
// Values after the command word are stored first, so commands 27 and 28 can use data sent in the
// same request.
Exception ControllerState::writeHolding(int start, const QVector<quint16> &values, qint64 nowMs,
                                        QString *note)
{
    const int count = values.size();
    if (count < 1 || count > 123)
        return IllegalDataValue;
    if (start < 1 || start + count - 1 > kLastHolding)
        return IllegalDataAddress;
    advance(nowMs);
    // A block that starts lower and runs across the command register does not run a command; the
    // loop below skips that word.
    const bool hasCommand = start == kCommandAddress;
    const int code = hasCommand ? values.first() : 0;
    // Refused before the loop, so an unknown command leaves no pending values behind.
    if (hasCommand && code > 28) {
        if (note)
            *note = QStringLiteral("unknown command %1").arg(code);
        return IllegalDataValue;
    }
    int held = 0;
    for (int i = 0; i < count; ++i) {
        const int a = start + i;
        if (a == kCommandAddress || !hasEntry(a))
            continue;   // registers without a setting keep reading 0
        // Kept as written; limits are applied when the value is taken.
        m_pendingValue[a] = static_cast<qint16>(values[i]);
        m_pending[a] = true;
        ++held;
    }
    if (!hasCommand) {
        if (note)
            *note = QStringLiteral("%1 pending").arg(held);
        return Ok;
    }
    QString what;
    const Exception e = command(code, nowMs, &what);
    if (note)
        *note = QStringLiteral("command %1: %2").arg(code).arg(what);
    return e;
}

// Carries out one command code. The code is remembered even when the command is then refused. A
// breaker that will not close still returns Ok: the refusal shows in the failure counter, the
// alarm log and the note, not as an exception.
Exception ControllerState::command(int code, qint64 nowMs, QString *note)
{
    m_lastCommand = quint16(code);
    QString dummy;
    QString &n = note ? *note : dummy;
    switch (code) {
    case 0:
        n = QStringLiteral("none");
        return Ok;
    case 1:   // start
        // The key press is logged even when it has no effect; the events for the result follow
        // only if the state changes.
        addEvent(EvStartKey, nowMs);
        if (m_running) {
            n = QStringLiteral("start: already running");
        } else {
            // Has to be read before m_running changes, since that flag selects the heating or
            // cooling curve. An engine restarted at 60 degrees then warms up from 60 instead of
            // jumping.
            m_tempAtChange = engineTemperature(nowMs);
            m_running = true;
            m_startedAt = nowMs;
            // The sum is formed in 64 bits and limited, so a counter at 65535 stays there instead
            // of wrapping to 0.
            m_counters.startOk = saturate16(qint64(m_counters.startOk) + 1);
            addEvent(EvEngineRunning, nowMs);
            addEvent(EvGeneratorRunning, nowMs);
            n = QStringLiteral("engine started");
        }
        return Ok;
    case 2:   // stop
        addEvent(EvStopKey, nowMs);
        // The generator breaker opens before the engine stops, and its opening is counted and
        // logged like a separate breaker command.
        if (m_gbClosed) {
            m_gbClosed = false;
            m_counters.gbOffOk = saturate16(qint64(m_counters.gbOffOk) + 1);
            m_counters.gbSwitches = saturate16(qint64(m_counters.gbSwitches) + 1);
            addEvent(EvGbOff, nowMs);
        }
        if (m_running) {
            // As at the start, the temperature is taken while the old curve still applies.
            m_tempAtChange = engineTemperature(nowMs);
            m_running = false;
            m_stoppedAt = nowMs;
            n = QStringLiteral("engine stopped");
        } else {
            n = QStringLiteral("stop: already stopped");
        }
        return Ok;
    case 3:   // generator breaker on
        addEvent(EvGbOnKey, nowMs);
        if (m_gbClosed) {
            n = QStringLiteral("generator breaker already on");
        } else if (m_running && !m_mbClosed) {
            m_gbClosed = true;
            m_counters.gbOnOk = saturate16(qint64(m_counters.gbOnOk) + 1);
            m_counters.gbSwitches = saturate16(qint64(m_counters.gbSwitches) + 1);
            addEvent(EvGbOn, nowMs);
            n = QStringLiteral("generator breaker on");
        } else {
            // A stopped set or a closed mains breaker (interlock) refuses.
            m_counters.gbOnFail = saturate16(qint64(m_counters.gbOnFail) + 1);
            addAlarm(AlGbCloseFailure, nowMs);
            n = m_running ? QStringLiteral("generator breaker refused: mains breaker on")
                          : QStringLiteral("generator breaker refused: engine stopped");
        }
        return Ok;
    case 4:   // generator breaker off
        addEvent(EvGbOffKey, nowMs);
        if (m_gbClosed) {
            m_gbClosed = false;
            m_counters.gbOffOk = saturate16(qint64(m_counters.gbOffOk) + 1);
            m_counters.gbSwitches = saturate16(qint64(m_counters.gbSwitches) + 1);
            addEvent(EvGbOff, nowMs);
            n = QStringLiteral("generator breaker off");
        } else {
            n = QStringLiteral("generator breaker already off");
        }
        return Ok;
    case 5:   // mains breaker on
        addEvent(EvMbOnKey, nowMs);
        if (m_mbClosed) {
            n = QStringLiteral("mains breaker already on");
        } else if (!m_gbClosed && m_mainsPresent) {
            m_mbClosed = true;
            m_counters.mbOnOk = saturate16(qint64(m_counters.mbOnOk) + 1);
            m_counters.mbSwitches = saturate16(qint64(m_counters.mbSwitches) + 1);
            addEvent(EvMbOn, nowMs);
            n = QStringLiteral("mains breaker on");
        } else {
            m_counters.mbOnFail = saturate16(qint64(m_counters.mbOnFail) + 1);
            addAlarm(AlMbCloseFailure, nowMs);
            n = QStringLiteral("mains breaker refused: generator breaker on");
        }
        return Ok;
    case 6:   // mains breaker off
        addEvent(EvMbOffKey, nowMs);
        if (m_mbClosed) {
            m_mbClosed = false;
            m_counters.mbOffOk = saturate16(qint64(m_counters.mbOffOk) + 1);
            m_counters.mbSwitches = saturate16(qint64(m_counters.mbSwitches) + 1);
            addEvent(EvMbOff, nowMs);
            n = QStringLiteral("mains breaker off");
        } else {
            n = QStringLiteral("mains breaker already off");
        }
        return Ok;
    case 24:
        restoreBuiltIn();
        addEvent(EvFactorySettings, nowMs);
        n = QStringLiteral("built-in settings restored");
        return Ok;
    case 25:
        // Fuel level, logs and settings are left alone; only the counters listed here go to zero.
        m_counters.runMsRelative = 0;
        m_counters.energyKWh = 0;
        m_counters.reactiveKvarh = 0;
        m_counters.startOk = m_counters.startFail = 0;
        m_counters.gbOnOk = m_counters.gbOnFail = m_counters.gbOffOk = m_counters.gbOffFail = 0;
        m_counters.mbOnOk = m_counters.mbOnFail = m_counters.mbOffOk = m_counters.mbOffFail = 0;
        m_counters.emergencyStops = 0;
        m_counters.gbSwitches = m_counters.mbSwitches = 0;
        n = QStringLiteral("counters erased (absolute running hours kept)");
        return Ok;
    case 26:
        // Only raises a flag; takeBootloaderRequest() hands it over, and the switch itself happens
        // outside this class.
        m_bootRequested = true;
        n = QStringLiteral("boot loader requested");
        return Ok;
    case 27:
        return setClockFromRegisters(nowMs, &n);
    case 28:
        commitPending(&n);
        return Ok;
    case 23:
        m_ledTestUntil = nowMs + kLedTestMs;
        addEvent(EvTestMode, nowMs);
        n = QStringLiteral("LED test");
        return Ok;
    default: {
        // 7..22: relay outputs, two codes each; relay 45 has on = 22, off = 21.
        const int relay = (code - 7) / 2;
        // The odd code of a pair switches on: 7 and 8 are index 0 on and off, 9 is index 1 on.
        // Codes 21 and 22 give index 7, where the sense is turned round, so 22 is on.
        bool on = ((code - 7) % 2) == 0;
        if (relay == 7)
            on = !on;
        // Relies on an index of 0 to 7, which holds because writeHolding() stops codes above 28
        // and the other codes outside 7 to 22 have their own cases.
        const quint8 bit = quint8(1u << relay);
        m_relays = on ? quint8(m_relays | bit) : quint8(m_relays & ~bit);
        addEvent(EvTestMode, nowMs);
        n = QStringLiteral("relay %1 %2").arg(kRelayNumbers[relay]).arg(on ? "on" : "off");
        return Ok;
    }
    }
}

// Reading the request clears it, so one command 26 leads to one switch.
bool ControllerState::takeBootloaderRequest()
{
    const bool r = m_bootRequested;
    m_bootRequested = false;
    return r;
}

quint16 ControllerState::statusWord(qint64 nowMs) const
{
    quint16 w = 0;
    if (m_running)
        w |= RunningBit;
    if (m_gbClosed)
        w |= GeneratorBreakerBit;
    if (m_mbClosed)
        w |= MainsBreakerBit;
    if (ledTest(nowMs))
        w |= LedTestBit;
    if (m_mainsPresent)
        w |= MainsPresentBit;
    // The relays fill the high byte: index 0 is bit 8 and index 7 is bit 15.
    return quint16(w | (quint16(m_relays) << 8));
}

// ---- plant ----

void ControllerState::advance(qint64 nowMs)
{
    // Credits the time since the last call to the state that held during it. It therefore has to
    // run before a command changes the engine or a breaker.
    const qint64 dt = nowMs - m_lastAdvance;
    // A repeated or earlier time changes nothing, so several reads in the same millisecond are
    // counted once.
    if (dt <= 0)
        return;
    // Moved on even while the engine stands still; otherwise the next start would be credited with
    // the whole standstill.
    m_lastAdvance = nowMs;
    if (!m_running)
        return;
    m_counters.runMsAbsolute += dt;
    m_counters.runMsRelative += dt;
    const double hours = double(dt) / kHourMs;
    if (m_gbClosed) {
        // Apparent power in kVA, from the load at the end of the interval. 400 V, 100 A and a load
        // of 0.45 give about 31.2 kVA, which adds about 24.9 kWh per hour.
        const double s = kSqrt3 * nominal(1141, 400, 100, 25000)
                         * nominal(1140, 100, 1, 9000) * loadFraction(nowMs) / 1000.0;
        m_counters.energyKWh += s * kPowerFactor * hours;
        m_counters.reactiveKvarh += s * kReactiveFactor * hours;
    }
    // About 1 % of the tank per half hour of running; someone refills at 10 %.
    m_fuelLevel -= hours * 2.0;
    // The level is set rather than added to, so even a very long interval ends at 95.
    if (m_fuelLevel < 10.0)
        m_fuelLevel = 95.0;
}

// A setting that is missing or outside the plausible range is replaced by the fallback, so the
// plant formulas never work with a zero or negative nominal value.
int ControllerState::nominal(int address, int fallback, int lo, int hi) const
{
    const int v = setting(address);
    return (v >= lo && v <= hi) ? v : fallback;
}

// Load on the generator as a share of nominal current, drifting slowly.
double ControllerState::loadFraction(qint64 nowMs) const
{
    // Swings between 0.35 and 0.55 once every 10 minutes. It depends on nowMs alone, so registers
    // read for the same moment agree with each other.
    return 0.45 + 0.10 * qSin(2.0 * M_PI * double(nowMs) / 600000.0);
}

// Approaches 85 degrees while running and kAmbient while stopped, starting from the temperature at
// the last change. From 20 degrees, 300 s of running give 85 - 65 * 0.368, cut to 61. Cooling is
// three times slower.
int ControllerState::engineTemperature(qint64 nowMs) const
{
    if (m_running) {
        const double t = double(nowMs - m_startedAt) / 1000.0;
        return int(85 - (85 - m_tempAtChange) * qExp(-t / 300.0));
    }
    const double t = double(nowMs - m_stoppedAt) / 1000.0;
    return int(kAmbient + (m_tempAtChange - kAmbient) * qExp(-t / 900.0));
}

int ControllerState::jitter(int amplitude)
{
    // For amplitude 2, bounded(5) yields 0 to 4, which becomes -2 to 2. Each call draws a new
    // number, so two reads of one register may differ.
    return int(m_noise.bounded(2 * amplitude + 1)) - amplitude;
}

quint16 ControllerState::saturate16(qint64 v)
{
    return quint16(std::max<qint64>(0, std::min<qint64>(65535, v)));
}

quint16 ControllerState::textRegister(const QByteArray &text, int index)
{
    // Two bytes per register, high byte first, with zeros past the end: "ABC" gives 0x4142, then
    // 0x4300.
    const int i = 2 * index;
    const quint8 hi = i < text.size() ? quint8(text[i]) : 0;
    const quint8 lo = i + 1 < text.size() ? quint8(text[i + 1]) : 0;
    return quint16((hi << 8) | lo);
}

quint16 ControllerState::inputRegister(int a, qint64 nowMs)
{
    if (a >= 1 && a <= 16)
        return textRegister(m_modelBytes, a - 1);
    if (a >= 17 && a <= 32)
        return textRegister(m_serialBytes, a - 17);
    if (a == kStatusRegister)
        return statusWord(nowMs);
    if (a == kFirmwareRegister)
        return quint16(m_identity.firmware);
    if (a >= 101 && a <= 177)
        return measurement(a, nowMs);
    // A minimum is read at the setting's own address, a maximum at that address shifted by the
    // distance between the two bases.
    if (a >= kMinimaBase && a <= kLastSetting)
        return quint16(minimum(a));
    if (a >= kMaximaBase && a <= kMaximaBase + (kLastSetting - kFirstSetting))
        return quint16(maximum(a - (kMaximaBase - kMinimaBase)));
    for (const auto &[base, log] : {std::make_pair(kAlarmLogBase, &m_alarmLog),
                                    std::make_pair(kEventLogBase, &m_eventLog)}) {
        if (a >= base && a < base + 4 * kLogEntries) {
            // A record is 8 bytes in 4 registers, high byte first. Offset 6 is register 2 of
            // record 1: month and low byte of the year.
            const LogRecord &r = (*log)[(a - base) / 4];
            const int reg = (a - base) % 4;
            return quint16((r[2 * reg] << 8) | r[2 * reg + 1]);
        }
    }
    return 0;
}

quint16 ControllerState::measurement(int a, qint64 nowMs)
{
    // Read anew each time, so a setting that has just been taken shows in the next measurement.
    const int nomV = nominal(1141, 400, 100, 25000);
    const int nomF = nominal(1138, 500, 400, 700);
    const int nomI = nominal(1140, 100, 1, 9000);
    const int nomRpm = nominal(1142, 1500, 1000, 4000);
    const bool loaded = m_running && m_gbClosed;
    const double current = loaded ? nomI * loadFraction(nowMs) : 0.0;
    const double apparent = kSqrt3 * nomV * current / 1000.0;

    auto lineToLine = [&](bool live) { return live ? nomV + jitter(2) : 0; };
    // Divides by the square root of 3 and rounds: 400 gives 231 before the jitter.
    auto lineToNeutral = [&](bool live) { return live ? int(nomV / kSqrt3 + 0.5) + jitter(1) : 0; };
    auto frequency = [&](bool live) { return live ? nomF + jitter(1) : 0; };
    // Splits a total over two registers: 152340 becomes 2 and 21268, as 2 * 65536 + 21268. The
    // total is cut to a whole number first.
    auto hiWord = [](double v) { return quint16(quint32(qMax(0.0, v)) >> 16); };
    auto loWord = [](double v) { return quint16(quint32(qMax(0.0, v)) & 0xFFFF); };
    // Units and thousands are separate settings, and negative ones count as 0. With 2 thousands
    // and 500 units, 1873 hours read as 4373. The offset applies to the absolute hours only.
    const qint64 hoursOffset = qint64(qMax<qint16>(0, setting(kHoursOffsetUnits)))
                               + 1000 * qint64(qMax<qint16>(0, setting(kHoursOffsetThousands)));
    const quint32 absHours = quint32(m_counters.runMsAbsolute / kHourMs + hoursOffset);
    const quint32 relHours = quint32(m_counters.runMsRelative / kHourMs);

    switch (a) {
    case 101: case 102: case 103:
        return quint16(lineToNeutral(m_running));
    case 104: case 105: case 106:
        return quint16(lineToLine(m_running));
    case 107:
        return quint16(lineToNeutral(m_running));
    case 108:
        return quint16(lineToLine(m_running));
    case 109: case 110: case 111:
        // The lower limit is needed for small sets: a nominal 1 A at 0.45 load rounds to 0, and a
        // jitter of -1 would otherwise read as 65535.
        return loaded ? quint16(qMax(0, int(current + 0.5) + jitter(1))) : 0;
    case 112: case 113: case 114:
        return quint16(frequency(m_running));
    case 124:
        // No check of loaded is needed here, since the current and with it the apparent power are
        // 0 without load. This power and the two below are rounded to the nearest unit.
        return quint16(apparent * kPowerFactor + 0.5);
    case 128:
        return quint16(apparent * kReactiveFactor + 0.5);
    case 132:
        return quint16(apparent + 0.5);
    case 133:
        return loaded ? quint16(kPowerFactorTenths) : 0;
    case 134: return hiWord(m_counters.energyKWh);
    case 135: return loWord(m_counters.energyKWh);
    case 136: return hiWord(m_counters.reactiveKvarh);
    case 137: return loWord(m_counters.reactiveKvarh);
    case 138: case 139: case 140:
        // Mains values depend on whether the mains is present, not on the mains breaker.
        return quint16(lineToNeutral(m_mainsPresent));
    case 141: case 142: case 143:
        return quint16(lineToLine(m_mainsPresent));
    case 144:
        return quint16(lineToNeutral(m_mainsPresent));
    case 145:
        return quint16(lineToLine(m_mainsPresent));
    case 146: case 147: case 148:
        return quint16(frequency(m_mainsPresent));
    case 155:   // oil pressure, tenths of bar
        return m_running ? quint16(42 + jitter(2)) : 0;
    case 156:   // coolant, degrees
        return quint16(engineTemperature(nowMs));
    case 157:   // fuel, percent
        return quint16(int(m_fuelLevel));
    case 158:   // battery, tenths of volt: charging while running
        return quint16((m_running ? 276 : 248) + jitter(1));
    case 159:
    case 160:
        return m_running ? quint16(nomRpm + jitter(3)) : 0;
    case 161: return quint16(absHours >> 16);
    case 162: return quint16(absHours & 0xFFFF);
    case 163: return quint16(relHours >> 16);
    case 164: return quint16(relHours & 0xFFFF);
    case 165: return m_counters.startOk;
    case 166: return m_counters.startFail;
    case 167: return m_counters.gbOnOk;
    case 168: return m_counters.gbOnFail;
    case 169: return m_counters.gbOffOk;
    case 170: return m_counters.gbOffFail;
    case 171: return m_counters.mbOnOk;
    case 172: return m_counters.mbOnFail;
    case 173: return m_counters.mbOffOk;
    case 174: return m_counters.mbOffFail;
    case 175: return m_counters.emergencyStops;
    // The offset is added on reading and does not touch the counter, so erasing the counters
    // leaves it in effect.
    case 176: return saturate16(qint64(m_counters.gbSwitches) + qMax<qint16>(0, setting(kGbSwitchOffset)));
    case 177: return saturate16(qint64(m_counters.mbSwitches) + qMax<qint16>(0, setting(kMbSwitchOffset)));
    default:
        return 0;
    }
}

// ---- logs ----

void ControllerState::pushLog(std::array<LogRecord, kLogEntries> &log, const QDateTime &when, quint8 code)
{
    // Entry 0 holds the newest record.
    std::move_backward(log.begin(), log.end() - 1, log.end());
    const QDate d = when.date();
    const QTime t = when.time();
    const int year = d.year();
    // The byte order has to match inputRegister(), which sends the bytes in pairs. The year is
    // split low byte first: 2024 is 0x07E8, stored as 0xE8, 0x07.
    log[0] = LogRecord{{quint8(t.second()), quint8(t.minute()), quint8(t.hour()), quint8(d.day()),
                        quint8(d.month()), quint8(year & 0xFF), quint8((year >> 8) & 0xFF), code}};
}

void ControllerState::addEvent(quint8 code, qint64 nowMs)
{
    pushLog(m_eventLog, clock(nowMs), code);
}

void ControllerState::addAlarm(quint8 code, qint64 nowMs)
{
    pushLog(m_alarmLog, clock(nowMs), code);
}

// A few weeks of plausible operation, oldest first, ending with power-on now.
void ControllerState::fillHistory(qint64 nowMs)
{
    // The fixed seed gives the same sequence of draws on each run, apart from the live jitter. The
    // alarms further down go on drawing from it, so an extra draw among the events would move
    // their dates.
    QRandomGenerator rng(1);
    const QDateTime now = clock(nowMs);
    struct Item { QDateTime when; quint8 code; };
    QVector<Item> events;
    QDateTime t = now.addDays(-20);
    int cycle = 0;
    // Each pass is one working cycle: start, transfer to the generator, 1 to 6 hours of running,
    // transfer back and stop. The next start follows 8 to 38 hours later, so the loop is sure to
    // end.
    while (t < now.addSecs(-2 * 3600)) {
        if (cycle % 5 == 0)
            events.append({t, EvManualMode});
        if (cycle % 5 == 2)
            events.append({t, EvAutoMode});
        if (cycle % 7 == 3)
            events.append({t.addSecs(-30), EvAlarmAck});
        events.append({t, EvStartKey});
        events.append({t.addSecs(8), EvEngineRunning});
        events.append({t.addSecs(12), EvGeneratorRunning});
        events.append({t.addSecs(40), EvMbOff});
        events.append({t.addSecs(41), EvGbOnKey});
        events.append({t.addSecs(42), EvGbOn});
        const int run = 3600 + int(rng.bounded(5 * 3600));
        t = t.addSecs(run);
        events.append({t, EvGbOffKey});
        events.append({t.addSecs(1), EvGbOff});
        events.append({t.addSecs(3), EvMbOn});
        events.append({t.addSecs(60), EvStopKey});
        t = t.addSecs(60 + 8 * 3600 + int(rng.bounded(30 * 3600)));
        ++cycle;
    }
    // The last cycle may reach past the present: keep what already happened.
    const QDateTime cutoff = now.addSecs(-60);
    // Leaves a gap of a minute before now, so the power-on record is clearly the newest.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const Item &i) { return i.when >= cutoff; }),
                 events.end());
    // An acknowledgement lies 30 s before its start but may be added after a mode change, as in
    // cycle 10. Stable sorting keeps records of equal time in the order added, the mode change
    // before the start key.
    std::stable_sort(events.begin(), events.end(),
                     [](const Item &x, const Item &y) { return x.when < y.when; });
    // Only the newest records are pushed, with one place left for the power-on event.
    const int first = std::max(0, int(events.size()) - (kLogEntries - 1));
    for (int i = first; i < events.size(); ++i)
        pushLog(m_eventLog, events[i].when, events[i].code);
    pushLog(m_eventLog, now, EvPowerOn);

    const quint8 alarms[] = {AlBatteryLow, AlStartFailure, AlOilPressureLow1, AlUnderVoltage1,
                             AlEngineTempHigh1, AlEmergencyStop, AlOverFrequency1, AlFuelLow1,
                             AlOvercurrent1, AlStartFailure, AlBatteryLow, AlEmergencyStop};
    QDateTime a = now.addDays(-90);
    for (quint8 code : alarms) {
        // Alarms lie 3 to 8 days apart. Twelve of them can span up to 96 days, more than the 90
        // available, hence the stop at the present.
        a = a.addSecs(3 * 24 * 3600 + int(rng.bounded(5 * 24 * 3600)));
        if (a >= now)
            break;
        pushLog(m_alarmLog, a, code);
    }
}

} // namespace Sim
