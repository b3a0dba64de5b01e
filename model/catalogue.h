#pragma once
// The controller's built-in parameter catalogue: image slots, all-settings rows
// and choice texts. The one description of every parameter; the register map,
// the page bindings and the assignment checks take their facts from here.
// Static data; built once on first use.
#include "model/check.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace Catalogue {

constexpr int kSlotCount = 729;
constexpr int kChoiceCount = 142;
constexpr int kReservedCount = 61;
constexpr int kFirstAddress = 1001;     // holding addresses of the image
constexpr int kLastAddress = 1777;

// Choice indexes of a relay setting: "Не испол-ся", then relays 3 .. 45.
constexpr int kNoRelay = 2;
constexpr int kFirstRelay = 3;
constexpr int kLastRelay = 10;

// Value kinds of a setting: how its raw value is shown (ValueFormat) and
// edited. The codes are those of s_param_info::type.
enum Kind { Tenths = 0, Integer = 1, Choice = 2, Hundredths = 3 };

struct Slot {
    qint16 value;
    qint16 min;
    qint16 max;
    int address;      // holding address; 0 for a reserved slot
    int kind;         // Kind; that of its row, Integer for a reserved slot
};

struct Row {
    int slot;
    int type;         // Kind
    QString unit;
    QString number;
    QString name;
    QString verify;   // check operation name, empty for none
    Check check;      // the same, resolved when the catalogue is built
};

// One protection group: consecutive numbers and rows, items in this order.
// Item codes: 'V' value, 'T' timer, '1' output 1, '2' output 2, 'P' protection
// on/off, 'C' fault class. Row firstRow + k holds items[k], numbered
// firstNumber + k; its slot and address are those of the row.
struct ProtectionGroup {
    int firstNumber;
    QString prefix;   // empty for groups named by the base texts alone
    QString items;
    int firstRow;
};

// Slot table in image order; slot 552 (parameter 6241) carries a placeholder
// value: the factory password comes from the installation setting.
const QVector<Slot> &slotTable();
const QVector<Row> &rowTable();
const QStringList &choiceTexts();
const QVector<ProtectionGroup> &protectionGroups();   // in row order
QString choiceText(int index);          // empty outside 0..141
QString submenuOfRow(int row);          // empty outside the table
int rowOfSlot(int slot);                // -1 when the slot has no row
int slotOfAddress(int address);         // -1 when no slot has that address
int rowOfAddress(int address);          // -1 when the address has no row
// Holding address of the first row numbered so ("4001"); 0 when none is.
int addressOfNumber(const QString &number);
int addressOfName(const QString &name);  // the same by the row's name
// Holding addresses of the rows naming the check operation, in row order.
QVector<int> addressesChecked(Check check);

constexpr int kPasswordSlot = 552;      // parameter 6241, holding 1596
constexpr int kModbusAddressSlot = 481; // parameter 6081, holding 1525

} // namespace Catalogue
