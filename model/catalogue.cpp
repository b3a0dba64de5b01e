// Placeholder until the full tables land.
#include "model/catalogue.h"

namespace Catalogue {

const QVector<Slot> &slotTable()
{
    static const QVector<Slot> s(kSlotCount, Slot{0, 0, 0, 0});
    return s;
}

const QVector<Row> &rowTable()
{
    static const QVector<Row> r;
    return r;
}

const QStringList &choiceTexts()
{
    static const QStringList t;
    return t;
}

QString choiceText(int index)
{
    const auto &t = choiceTexts();
    return (index >= 0 && index < t.size()) ? t.at(index) : QString();
}

QString submenuOfRow(int) { return QString(); }
int rowOfSlot(int) { return -1; }
int slotOfAddress(int) { return -1; }

} // namespace Catalogue
