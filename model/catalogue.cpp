// Lookup side of the catalogue: builds the slot and row tables once from the
// constant tables in catalogue_data.cpp and answers the index questions.
#include "model/catalogue.h"
#include "model/catalogue_data.h"

#include <array>

namespace Catalogue {

namespace {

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
    static const Tables t = [] {
        Tables t;
        Data::build(t.slotList, t.rows, t.choices, t.groups);
        t.rowOfSlot.fill(-1);
        t.slotOfAddress.fill(-1);
        for (int r = 0; r < t.rows.size(); ++r)
            t.rowOfSlot[t.rows[r].slot] = r;
        for (int s = 0; s < t.slotList.size(); ++s) {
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
    return tables().slotOfAddress[address - kFirstAddress];
}

int rowOfAddress(int address)
{
    const int slot = slotOfAddress(address);
    return slot < 0 ? -1 : rowOfSlot(slot);
}

namespace {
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

QVector<int> addressesChecked(const QString &verify)
{
    QVector<int> out;
    for (const Row &r : rowTable())
        if (r.verify == verify)
            out << slotTable().at(r.slot).address;
    return out;
}

} // namespace Catalogue
