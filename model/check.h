#pragma once
// The operations a catalogue row can name to run before its setting is
// written: the relay and input assignment checks and the model check of 2592.
// The catalogue turns the row's name into one of these once, when it is built.
#include <QString>
#include <QtGlobal>

namespace Catalogue {

enum class Check : quint8 {
    None,
    Verify_Relay_Alarm,
    Verify_Relay_Drv_Dev,
    Verify_Relay_Drv_Eng,
    Verify_MPU,
    Verify_Bin_Input_1, Verify_Bin_Input_2, Verify_Bin_Input_3, Verify_Bin_Input_4,
    Verify_Bin_Input_5, Verify_Bin_Input_6, Verify_Bin_Input_7, Verify_Bin_Input_8,
    Verify_AIN_6_Bin, Verify_AIN_7_Bin, Verify_AIN_8_Bin, Verify_AIN_9_Bin, Verify_AIN_10_Bin,
};
constexpr Check kLastCheck = Check::Verify_AIN_10_Bin;

const char *checkName(Check check);        // "Verify_MPU"; nullptr for None
Check checkNamed(const QString &name);     // None for an empty or unknown name
bool isRelayCheck(Check check);
// Position of an input check: 0..7 Verify_Bin_Input_1..8, 8..12 Verify_AIN_6..10_Bin;
// -1 for any other check.
int inputCheckPosition(Check check);
inline Check inputCheckAt(int position) { return Check(int(Check::Verify_Bin_Input_1) + position); }

} // namespace Catalogue
