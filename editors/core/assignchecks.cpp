/*
 * Finds clashes between settings that claim the same relay or the same input function, and resets
 * the setting under check. Address tables are read from the catalogue on first use and kept; from
 * them come arrays of pointers to the live values in the settings model, so a reset writes
 * straight into the model. The checks collect the entries that already hold the value and give
 * back the conflict, a text and the value left. Settings are told apart by where they are stored,
 * so callers have to pass the model's own item, not a copy.
 */
#include "editors/core/assignchecks.h"

#include "editors/core/protectinfo.h"
#include "model/catalogue.h"
#include "model/settingsmodel.h"

#include <algorithm>

namespace AssignChecks {

namespace {

// A table of a fixed size: the catalogue must name exactly that many settings.
const QVector<int> &fixedSize(const QVector<int> &addresses, int size, const char *what)
{
    // The tables are indexed by fixed counts further down, so a catalogue of another size stops
    // the program here instead of letting an index run past the end.
    if (addresses.size() != size)
        qFatal("assignment checks: %s has %d settings, not %d", what, int(addresses.size()), size);
    return addresses;
}

using Catalogue::Check;
QVector<int> checked(Check check) { return Catalogue::addressesChecked(check); }

} // namespace

const QVector<int> &relayFunctionAddresses()
{
    static const QVector<int> t = fixedSize(checked(Check::Verify_Relay_Drv_Eng), kRelayCount, "relay functions");
    return t;
}

const QVector<int> &relayDriverAddresses()
{
    static const QVector<int> t = checked(Check::Verify_Relay_Drv_Dev) << kCloseBeforeStartOutput.address;
    return t;
}

const QVector<int> &relayAlarmAddresses()
{
    static const QVector<int> t = [] {
        QVector<int> a = checked(Check::Verify_Relay_Alarm);
        for (const Unlisted &output : kCloseBeforeStartProtection)
            a << output.address;
        return a;
    }();
    return t;
}

const QVector<int> &inputFunctionAddresses()
{
    static const QVector<int> t = [] {
        QVector<int> a;
        // Positions 0..7 are the discrete inputs and 8..12 the analog ones, an order
        // Verify_Bin_Inputs relies on: 8 + 5 = 13 addresses in all.
        for (int i = 0; i < kInputCount; ++i)
            a << checked(Catalogue::inputCheckAt(i));
        // The lambda's return type is deduced as a plain QVector, so the local a is copied out
        // although fixedSize hands back a reference to it.
        return fixedSize(a, kInputCount, "input functions");
    }();
    return t;
}

const QVector<int> &ainKindAddresses()
{
    static const QVector<int> t = [] {
        QVector<int> a;
        for (int k = 0; k < kAinCount; ++k)
            a << ProtectInfo::ainKindAddress(ProtectInfo::kFirstAin + k);
        return fixedSize(a, kAinCount, "analog input kinds");
    }();
    return t;
}

namespace {
qint16 *valueAt(SettingsModel &model, int address)
{
    GlobalVar::s_parametr_item *item = model.itemByAddress(address);
    return item ? &item->value : nullptr;
}

bool isRelayCode(int a) { return a >= kFirstRelay && a <= kLastRelay; }

// Collects every entry holding code into holders; true when there is one.
bool anyHolds(qint16 *const *table, int count, int code, QVector<const qint16 *> &holders,
              const qint16 *except = nullptr)
{
    const int before = holders.size();
    for (int i = 0; i < count; ++i)
        if (table[i] && table[i] != except && *table[i] == code)
            holders << table[i];
    return holders.size() > before;
}
} // namespace

void buildRelayTables(SettingsModel &model, RelayTables &t)
{
    auto build = [&](std::vector<qint16 *> &table, const QVector<int> &addresses) {
        table.resize(std::size_t(addresses.size()));   // the same size again: the same storage
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = valueAt(model, addresses[int(i)]);
    };
    build(t.p_Relay_outs_info, relayFunctionAddresses());
    build(t.p_Relay_Driver_Info, relayDriverAddresses());
    build(t.p_Relay_Alarm_Info, relayAlarmAddresses());
}

GlobalVar::s_relay_outs_info relayOutsInfo(const RelayTables &t)
{
    GlobalVar::s_relay_outs_info info;
    for (int i = 0; i < kRelayCount; ++i)
        info.p_relay_func[i] = t.p_Relay_outs_info[i];
    return info;
}

QString relayConflictText(int conflict)
{
    switch (conflict) {
    case EngineConflict: return QStringLiteral("Реле занято управлением двигателем");
    case ProtectionConflict: return QStringLiteral("Реле занято защитой");
    case DeviceConflict: return QStringLiteral("Реле занято управлением исполнительным устройством");
    default: return QString();
    }
}

QString inputConflictText() { return QStringLiteral("Функция уже используется другим входом"); }

Result Verify_Relay(qint16 *p_func_relay, int mode, qint16 *const *outs, qint16 *const *driver,
                    qint16 *const *alarm)
{
    Result r;
    if (!p_func_relay)
        return r;
    const int a = *p_func_relay;
    r.value = *p_func_relay;
    // Both idle codes pass in every mode before a table is read, which is why any number of
    // settings may hold them.
    if (a == kNoRelayFunction || a == kNoRelay)
        return r;

    const int drivers = relayDriverAddresses().size();
    const int alarms = relayAlarmAddresses().size();
    if (mode == EngineFunction) {
        int own = -1;
        // The relay is recognised by pointer, not by value. A setting that is not in outs keeps
        // own at -1, and then only the clash of functions is tested.
        for (int i = 0; i < kRelayCount; ++i)
            if (outs[i] == p_func_relay)
                own = i;
        // An engine function may sit on one relay only. After that the relay's own code is looked
        // for: the relay at place 1 has code 3 + 1 = 4, and a protection or device holding 4
        // blocks the function. The first clash found decides the message and the holders.
        if (anyHolds(outs, kRelayCount, a, r.holders, p_func_relay))
            r.conflict = EngineConflict;
        else if (own >= 0 && anyHolds(alarm, alarms, kFirstRelay + own, r.holders))
            r.conflict = ProtectionConflict;
        else if (own >= 0 && anyHolds(driver, drivers, kFirstRelay + own, r.holders))
            r.conflict = DeviceConflict;
        if (r.conflict != NoConflict)
            *p_func_relay = kNoRelayFunction;
    } else if (mode == ExecutiveDevice || mode == ProtectionOutput) {
        // A code from a file or a controller that names no relay cannot clash.
        if (!isRelayCode(a))
            return r;
        // The range test above keeps this index in 0..7: code 4 reads entry 1. Any function but 91
        // there means that the engine has the relay.
        const qint16 *func = outs[a - kFirstRelay];
        if (func && *func != kNoRelayFunction) {
            r.conflict = EngineConflict;
            r.holders << func;
        } else if (mode == ExecutiveDevice && anyHolds(alarm, alarms, a, r.holders)) {
            // Only a device is refused because of a protection; in the protection mode the alarm
            // table is not searched, so several protections can share a relay.
            r.conflict = ProtectionConflict;
        } else if (anyHolds(driver, drivers, a, r.holders, p_func_relay)) {
            r.conflict = DeviceConflict;
        }
        if (r.conflict != NoConflict)
            *p_func_relay = kNoRelay;
    }

    r.value = *p_func_relay;
    r.message = relayConflictText(r.conflict);
    return r;
}

bool ainIsContact(SettingsModel &model, int k)
{
    if (k < 0 || k >= kAinCount)
        return false;
    const qint16 *kind = valueAt(model, ainKindAddresses()[k]);
    return kind && *kind == kAinContactKind;
}

int inputPositionOf(SettingsModel &model, const GlobalVar::s_parametr_item *item)
{
    if (!item)
        return -1;
    for (int i = 0; i < kInputCount; ++i)
        if (model.itemByAddress(inputFunctionAddresses()[i]) == item)
            return i;
    return -1;
}

Result Verify_Bin_Inputs(SettingsModel &model, int num_input, GlobalVar::s_parametr_item *bin_input)
{
    qint16 *functions[kInputCount] = {};
    bool contact[kAinCount] = {};
    for (int i = 0; i < kInputCount; ++i)
        functions[i] = valueAt(model, inputFunctionAddresses()[i]);
    for (int k = 0; k < kAinCount; ++k)
        contact[k] = ainIsContact(model, k);
    return Verify_Bin_Inputs(num_input, bin_input ? &bin_input->value : nullptr, functions, contact);
}

Result Verify_Bin_Inputs(int num_input, qint16 *bin_input, qint16 *const *functions,
                         const bool *ainContact)
{
    Result r;
    if (!bin_input)
        return r;
    const int f = *bin_input;
    r.value = *bin_input;
    if (f == kNoInputFunction)
        return r;
    for (int i = 0; i < kInputCount; ++i) {
        if (i == num_input)
            continue;
        // An analog input takes part only while it is set as a contact: position 9 looks at
        // ainContact[1]. Otherwise its stored function stays as it is but blocks no other input.
        if (i >= kBinInputCount && !ainContact[i - kBinInputCount])
            continue;
        const qint16 *other = functions[i];
        // The pointer test keeps the setting from clashing with itself even if num_input does not
        // name its position.
        if (other && other != bin_input && *other == f)
            r.holders << other;
    }
    if (!r.holders.isEmpty()) {
        r.conflict = 1;
        *bin_input = kNoInputFunction;
        r.value = *bin_input;
        r.message = inputConflictText();
    }
    return r;
}

Result run(Check check, SettingsModel &model, GlobalVar::s_parametr_item *record)
{
    const int position = Catalogue::inputCheckPosition(check);
    // An input check works on the setting at its own position and ignores record.
    if (position >= 0)
        return Verify_Bin_Inputs(model, position, model.itemByAddress(inputFunctionAddresses()[position]));
    RelayMode mode;
    switch (check) {
    case Check::Verify_Relay_Drv_Eng: mode = EngineFunction; break;
    case Check::Verify_Relay_Drv_Dev: mode = ExecutiveDevice; break;
    case Check::Verify_Relay_Alarm: mode = ProtectionOutput; break;
    default: {
        Result r;
        r.value = record ? record->value : 0;
        return r;
    }
    }
    // Built anew for each relay check; the arrays are local, but they point into the model, so a
    // reset outlives them.
    RelayTables t;
    buildRelayTables(model, t);
    return Verify_Relay(record ? &record->value : nullptr, mode, t);
}

} // namespace AssignChecks
