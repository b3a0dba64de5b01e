#include "editors/core/assignchecks.h"

#include "model/settingsmodel.h"

namespace AssignChecks {

const int kRelayFunctionAddresses[kRelayCount] = {1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513};

const int kRelayDriverAddresses[kDriverCount] = {
    1158,   // 2582
    1171,   // 2612 heater
    1176,   // 2622 cooler
    1182,   // 2634 fuel pump
    1625,   // 2655
    1736,   // 9082
    1737,   // 9083
    1765,   // 9153 close before start
};

const int kRelayAlarmAddresses[kAlarmCount] = {
    // generator protections 1001 .. 1366: outputs at the block start + 2 and + 3
    1003, 1004, 1009, 1010, 1015, 1016, 1021, 1022, 1027, 1028, 1033, 1034,
    1039, 1040, 1045, 1046, 1051, 1052, 1057, 1058, 1063, 1064, 1069, 1070,
    1075, 1076, 1081, 1082, 1087, 1088, 1093, 1094,
    // breakers 2022 .. 2103
    1101, 1102, 1107, 1108, 1112, 1113, 1117, 1118, 1124, 1125, 1129, 1130, 1134, 1135,
    // engine 3003 .. 3104
    1189, 1190, 1195, 1196, 1201, 1202, 1207, 1208, 1212, 1213, 1217, 1218,
    1221, 1222, 1225, 1226, 1231, 1232, 1237, 1238, 1243, 1244,
    // analog inputs 6 .. 10: level 1, level 2, connection fault
    1282, 1283, 1289, 1290, 1294, 1295,
    1320, 1321, 1327, 1328, 1332, 1333,
    1358, 1359, 1365, 1366, 1370, 1371,
    1396, 1397, 1403, 1404, 1408, 1409,
    1434, 1435, 1441, 1442, 1446, 1447,
    // battery 6103 .. 6254
    1534, 1535, 1540, 1541, 1612, 1613,
    // CAN 1: 7013
    1647,
    // regulators 9123 .. 9143
    1748, 1749, 1754, 1755, 1759, 1760,
    // close before start 9170
    1774, 1775,
};

const int kInputFunctionAddresses[kInputCount] = {
    1450, 1457, 1464, 1471, 1478, 1485, 1492, 1499,   // 5001 .. 5071
    1627, 1628, 1629, 1630, 1631,                     // 4004 .. 4804
};

const int kAinKindAddresses[kAinCount] = {1260, 1298, 1336, 1374, 1412};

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
    for (int i = 0; i < kRelayCount; ++i)
        t.p_Relay_outs_info[i] = valueAt(model, kRelayFunctionAddresses[i]);
    for (int i = 0; i < kDriverCount; ++i)
        t.p_Relay_Driver_Info[i] = valueAt(model, kRelayDriverAddresses[i]);
    for (int i = 0; i < kAlarmCount; ++i)
        t.p_Relay_Alarm_Info[i] = valueAt(model, kRelayAlarmAddresses[i]);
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
    if (a == kNoRelayFunction || a == kNoRelay)
        return r;

    if (mode == EngineFunction) {
        int own = -1;
        for (int i = 0; i < kRelayCount; ++i)
            if (outs[i] == p_func_relay)
                own = i;
        if (anyHolds(outs, kRelayCount, a, r.holders, p_func_relay))
            r.conflict = EngineConflict;
        else if (own >= 0 && anyHolds(alarm, kAlarmCount, kFirstRelay + own, r.holders))
            r.conflict = ProtectionConflict;
        else if (own >= 0 && anyHolds(driver, kDriverCount, kFirstRelay + own, r.holders))
            r.conflict = DeviceConflict;
        if (r.conflict != NoConflict)
            *p_func_relay = kNoRelayFunction;
    } else if (mode == ExecutiveDevice || mode == ProtectionOutput) {
        // A code from a file or a controller that names no relay cannot clash.
        if (!isRelayCode(a))
            return r;
        const qint16 *func = outs[a - kFirstRelay];
        if (func && *func != kNoRelayFunction) {
            r.conflict = EngineConflict;
            r.holders << func;
        } else if (mode == ExecutiveDevice && anyHolds(alarm, kAlarmCount, a, r.holders)) {
            r.conflict = ProtectionConflict;
        } else if (anyHolds(driver, kDriverCount, a, r.holders, p_func_relay)) {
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
    const qint16 *kind = valueAt(model, kAinKindAddresses[k]);
    return kind && *kind == kAinContactKind;
}

int inputPositionOf(SettingsModel &model, const GlobalVar::s_parametr_item *item)
{
    if (!item)
        return -1;
    for (int i = 0; i < kInputCount; ++i)
        if (model.itemByAddress(kInputFunctionAddresses[i]) == item)
            return i;
    return -1;
}

Result Verify_Bin_Inputs(SettingsModel &model, int num_input, GlobalVar::s_parametr_item *bin_input)
{
    qint16 *functions[kInputCount] = {};
    bool contact[kAinCount] = {};
    for (int i = 0; i < kInputCount; ++i)
        functions[i] = valueAt(model, kInputFunctionAddresses[i]);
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
        if (i >= kBinInputCount && !ainContact[i - kBinInputCount])
            continue;
        const qint16 *other = functions[i];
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

} // namespace AssignChecks
