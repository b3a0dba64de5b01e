#pragma once
// Relay and input assignment checks over the settings image. The window, the
// settings pages, the protection dialog and the tests share these; none of them
// shows anything: the caller shows the message and refreshes its boxes.
#include "model/catalogue.h"
#include "model/globalvar.h"

#include <QString>
#include <QVector>
#include <vector>

class SettingsModel;

namespace AssignChecks {

// Tables of fixed size: one entry a relay, a discrete input, an analog input.
constexpr int kRelayCount = 8;        // relays 3, 24, 25, 26, 27, 29, 43, 45
constexpr int kBinInputCount = 8;     // discrete inputs 12..19
constexpr int kAinCount = 5;          // analog inputs 6..10
constexpr int kInputCount = kBinInputCount + kAinCount;
// The executive-device and protection-output tables take as many entries as
// the catalogue has rows naming their check (see relayDriverAddresses()).

// Relay codes.
using Catalogue::kNoRelay;
using Catalogue::kFirstRelay;
using Catalogue::kLastRelay;
// Relay function codes.
constexpr int kNoRelayFunction = 91;
// Input function codes and the analog input kind that makes it a contact input.
constexpr int kNoInputFunction = 66;
constexpr int kAinContactKind = 60;

enum RelayMode { EngineFunction = 0, ExecutiveDevice = 1, ProtectionOutput = 2 };
enum RelayConflict { NoConflict = 0, EngineConflict = 1, ProtectionConflict = 2, DeviceConflict = 3 };

// Settings the relay tables hold that have no all-settings row (so no check
// name in the catalogue): edited only on a page or in the protection dialog.
struct Unlisted {
    int address;
    const char *number;
    const char *name;
};
constexpr Unlisted kCloseBeforeStartOutput = {1765, "9153", "Выход 1"};   // an executive device
constexpr Unlisted kCloseBeforeStartProtection[] = {                    // protection 9171..9175
    {1774, "9172", "Выход 1"},
    {1775, "9173", "Выход 2"},
};

// Holding addresses behind the tables, in table order: the catalogue rows that
// name each check, in row order, and the unlisted settings above at the end.
// Built once from the catalogue.
const QVector<int> &relayFunctionAddresses();   // 5510 .. 5580
const QVector<int> &relayDriverAddresses();     // 2582 2612 2622 2634 2655 9082 9083 9153
const QVector<int> &relayAlarmAddresses();      // 1003 1004 1013 ... 9170 outputs
const QVector<int> &inputFunctionAddresses();   // 5001 .. 5071, 4004 .. 4804
const QVector<int> &ainKindAddresses();         // 4001 .. 4801

// The three relay tables: references to the value of each setting, one per
// address above. An entry is null only when the image has no record at its
// address. Built again, a table keeps its storage: the protection records
// hold pointers to it.
struct RelayTables {
    std::vector<qint16 *> p_Relay_outs_info;
    std::vector<qint16 *> p_Relay_Driver_Info;
    std::vector<qint16 *> p_Relay_Alarm_Info;
};
void buildRelayTables(SettingsModel &model, RelayTables &tables);
GlobalVar::s_relay_outs_info relayOutsInfo(const RelayTables &tables);

struct Result {
    int conflict = NoConflict;   // relay check: RelayConflict; input check: 0 or 1
    QString message;             // empty when accepted
    qint16 value = 0;            // what the checked setting holds afterwards
    // The table entries that hold what the setting asked for (the other relay
    // functions, the devices or protections on its relay, the other inputs).
    QVector<const qint16 *> holders;
};

// Message texts (title "Ошибка").
QString relayConflictText(int conflict);
QString inputConflictText();

// The relay check of one setting. Mode 0: the setting is a relay's engine
// function (its relay is found by its place in p_Relay_outs_info); modes 1 and 2:
// the setting holds a relay code. On a conflict the setting is reset (function
// to 91, relay code to 2). A relay code outside 3..10 is taken as no relay: it
// is never used to index a table and is accepted unchanged. The tables hold
// one entry per address of relayFunctionAddresses() and so on.
Result Verify_Relay(qint16 *p_func_relay, int mode, qint16 *const *p_Relay_outs_info,
                    qint16 *const *p_Relay_Driver_Info, qint16 *const *p_Relay_Alarm_Info);
inline Result Verify_Relay(qint16 *p_func_relay, int mode, const RelayTables &t)
{
    return Verify_Relay(p_func_relay, mode, t.p_Relay_outs_info.data(), t.p_Relay_Driver_Info.data(),
                        t.p_Relay_Alarm_Info.data());
}

// The input-function check for position num_input (0..7 discrete inputs 12..19,
// 8..12 analog inputs 6..10) whose function setting is bin_input. On a conflict
// the setting is reset to 66.
Result Verify_Bin_Inputs(SettingsModel &model, int num_input, GlobalVar::s_parametr_item *bin_input);
// The same check over explicit tables: functions[i] is the function setting of
// position i (null when absent), ainContact[k] whether analog input k takes part.
Result Verify_Bin_Inputs(int num_input, qint16 *bin_input, qint16 *const *functions,
                         const bool *ainContact);

// The check a catalogue row names, run on its record: a relay check on the
// record's value (engine function, executive device or protection output by
// the check), an input check on the function setting of the input it names.
// Any other check accepts unchanged.
Result run(Catalogue::Check check, SettingsModel &model, GlobalVar::s_parametr_item *record);

// Position of an input function setting, -1 when the record is none of them.
int inputPositionOf(SettingsModel &model, const GlobalVar::s_parametr_item *item);
// Whether analog input k (0..4) currently takes part as a contact input.
bool ainIsContact(SettingsModel &model, int k);

} // namespace AssignChecks
