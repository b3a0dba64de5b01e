#pragma once
// What the protection dialog and the analog input dialog are opened with:
// which protection each settings-page button edits, and how its record
// (references, box titles, which boxes apply, register block) is built from the
// catalogue and the settings image. The window adds its relay tables.
#include "model/globalvar.h"

#include <QString>
#include <QVector>

class SettingsModel;

namespace ProtectInfo {

// One protection button of the settings pages and the protection it opens.
struct Button {
    const char *button;   // object name, e.g. "s_1000_lv1_pushButton"
    int firstNumber;      // number of the protection's first present parameter
    int lastNumber;       // and of its last
    QString unit;         // value box: unit, step (also the scale) and decimals
    double step;
    int decimals;
};
const QVector<Button> &buttons();          // the 40 buttons, page order
int firstNumberOfButton(const QString &button);   // -1 when no such button
int lastNumberOfButton(const QString &button);    // -1 when no such button

// Fills info (all but the relay tables) for the protection whose first present
// parameter is firstNumber; absent fields point at spare. False, info
// untouched, for a number that opens no protection.
bool protectionOf(SettingsModel &model, int firstNumber, GlobalVar::s_parametr_item *spare,
                  GlobalVar::s_protect_info_item &info);

// Analog inputs 6..10.
constexpr int kFirstAin = 6;
constexpr int kLastAin = 10;
constexpr int kAinBlockSize = 19;          // quantity, R1..R8, V1..V8, 4 mA, 20 mA
inline bool isAin(int input) { return input >= kFirstAin && input <= kLastAin; }
inline int ainNumberBase(int input) { return 4001 + 200 * (input - kFirstAin); }   // B
int ainKindAddress(int input);   // R, the catalogue's address of parameter B
inline int ainBlockStart(int input) { return ainKindAddress(input) + 1; }
// Holding address of the block's i-th setting (0 quantity, 1..8 R, 9..16 V,
// 17 the 4 mA value, 18 the 20 mA value).
inline int ainBlockAddress(int input, int i) { return ainBlockStart(input) + i; }

enum AinProtection { AinLevel1 = 0, AinLevel2 = 1, AinConnection = 2 };
// The record of one of the input's three protections (all but the relay tables).
bool ainProtectionOf(SettingsModel &model, int input, int which, GlobalVar::s_parametr_item *spare,
                     GlobalVar::s_protect_info_item &info);

} // namespace ProtectInfo
