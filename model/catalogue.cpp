// Lookup side of the catalogue: builds the slot and row tables once from the
// constant tables in catalogue_data.cpp and answers the index questions.
#include "model/catalogue.h"
#include "model/catalogue_data.h"

#include <array>

namespace Catalogue {

namespace {

// The four lists come from Data::build(). The two arrays are reverse indexes worked out from them,
// so a lookup by slot or address costs one array access.
struct Tables {
    QVector<Slot> slotList;
    QVector<Row> rows;
    QStringList choices;
    QVector<ProtectionGroup> groups;
    std::array<int, kSlotCount> rowOfSlot{};
    std::array<int, kLastAddress - kFirstAddress + 1> slotOfAddress{};
};

const Tables &tables()
{
    // The lambda runs once, on the first call. Later calls return the same object, so the
    // references handed out below stay valid until static destruction.
    static const Tables t = [] {
        Tables t;
        Data::build(t.slotList, t.rows, t.choices, t.groups);
        // -1 has to be in place before the loops run, since the initial 0 would read as a real row
        // or slot.
        t.rowOfSlot.fill(-1);
        t.slotOfAddress.fill(-1);
        for (int r = 0; r < t.rows.size(); ++r)
            t.rowOfSlot[t.rows[r].slot] = r;
        for (int s = 0; s < t.slotList.size(); ++s) {
            // Reserved slots carry address 0, fail the range test and so never enter the index.
            const int a = t.slotList[s].address;
            if (a >= kFirstAddress && a <= kLastAddress)
                t.slotOfAddress[a - kFirstAddress] = s;
        }
        return t;
    }();
    return t;
}

} // namespace

const QVector<Slot> &slotTable() { return tables().slotList; }
const QVector<Row> &rowTable() { return tables().rows; }
const QStringList &choiceTexts() { return tables().choices; }
const QVector<ProtectionGroup> &protectionGroups() { return tables().groups; }

QString choiceText(int index)
{
    const auto &t = choiceTexts();
    return (index >= 0 && index < t.size()) ? t.at(index) : QString();
}

QString submenuOfRow(int row)
{
    return QString::fromUtf8(Data::submenuOfRow(row));
}

int rowOfSlot(int slot)
{
    return (slot >= 0 && slot < kSlotCount) ? tables().rowOfSlot[slot] : -1;
}

int slotOfAddress(int address)
{
    if (address < kFirstAddress || address > kLastAddress)
        return -1;
    // Address 1001 is entry 0. An address in range that no slot uses, such as 1451, still yields
    // -1.
    return tables().slotOfAddress[address - kFirstAddress];
}

int rowOfAddress(int address)
{
    // Address 1544 leads to slot 500, which has no row, so the answer is -1 although the address
    // exists.
    const int slot = slotOfAddress(address);
    return slot < 0 ? -1 : rowOfSlot(slot);
}

namespace {
// Rows are scanned in table order and the first match wins, which matters for repeated numbers:
// "4031" belongs to two rows of input 6 and gives 1278, the 4 mA point.
template <typename Match>
int firstAddress(Match match)
{
    for (const Row &r : rowTable())
        if (match(r))
            return slotTable().at(r.slot).address;
    return 0;
}
} // namespace

int addressOfNumber(const QString &number)
{
    return firstAddress([&number](const Row &r) { return r.number == number; });
}

int addressOfName(const QString &name)
{
    return firstAddress([&name](const Row &r) { return r.name == name; });
}

QVector<int> addressesChecked(Check check)
{
    QVector<int> out;
    for (const Row &r : rowTable())
        if (r.check == check)
            out << slotTable().at(r.slot).address;
    return out;
}

const char *checkName(Check check)
{
    switch (check) {
    case Check::None: return nullptr;
    case Check::Verify_Relay_Alarm: return "Verify_Relay_Alarm";
    case Check::Verify_Relay_Drv_Dev: return "Verify_Relay_Drv_Dev";
    case Check::Verify_Relay_Drv_Eng: return "Verify_Relay_Drv_Eng";
    case Check::Verify_MPU: return "Verify_MPU";
    case Check::Verify_Bin_Input_1: return "Verify_Bin_Input_1";
    case Check::Verify_Bin_Input_2: return "Verify_Bin_Input_2";
    case Check::Verify_Bin_Input_3: return "Verify_Bin_Input_3";
    case Check::Verify_Bin_Input_4: return "Verify_Bin_Input_4";
    case Check::Verify_Bin_Input_5: return "Verify_Bin_Input_5";
    case Check::Verify_Bin_Input_6: return "Verify_Bin_Input_6";
    case Check::Verify_Bin_Input_7: return "Verify_Bin_Input_7";
    case Check::Verify_Bin_Input_8: return "Verify_Bin_Input_8";
    case Check::Verify_AIN_6_Bin: return "Verify_AIN_6_Bin";
    case Check::Verify_AIN_7_Bin: return "Verify_AIN_7_Bin";
    case Check::Verify_AIN_8_Bin: return "Verify_AIN_8_Bin";
    case Check::Verify_AIN_9_Bin: return "Verify_AIN_9_Bin";
    case Check::Verify_AIN_10_Bin: return "Verify_AIN_10_Bin";
    }
    return nullptr;
}

Check checkNamed(const QString &name)
{
    // None stands for an empty and for an unknown name alike. A caller that must tell them apart
    // tests the text itself, as addRow() does.
    if (name.isEmpty())
        return Check::None;
    // The search inverts checkName(), so the texts are kept in one place. It starts after None,
    // whose name is a null pointer.
    for (int c = int(Check::None) + 1; c <= int(kLastCheck); ++c)
        if (name == QLatin1String(checkName(Check(c))))
            return Check(c);
    return Check::None;
}

bool isRelayCheck(Check check)
{
    return check == Check::Verify_Relay_Alarm || check == Check::Verify_Relay_Drv_Dev
        || check == Check::Verify_Relay_Drv_Eng;
}

int inputCheckPosition(Check check)
{
    // Verify_Bin_Input_1 gives 0. The position is a difference of enumerator values, so their
    // order up to kLastCheck must be kept.
    const int p = int(check) - int(Check::Verify_Bin_Input_1);
    return check >= Check::Verify_Bin_Input_1 && check <= kLastCheck ? p : -1;
}

} // namespace Catalogue
