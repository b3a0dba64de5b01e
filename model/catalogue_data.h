#pragma once
// Internal to the catalogue: the constant tables and the routine that expands
// them into slot and row lists. Everyone else uses model/catalogue.h.
#include "model/catalogue.h"

namespace Catalogue {
namespace Data {

// Fills the 729 slots, the rows in table order, the 142 choice texts and the
// protection groups. Every slot is set exactly once: by its row, by the table
// of exchanged slots without a row, or as reserved.
void build(QVector<Slot> &slotList, QVector<Row> &rows, QStringList &choices,
           QVector<ProtectionGroup> &groups);

// Submenu text of a row (UTF-8), "" outside the table.
const char *submenuOfRow(int row);

} // namespace Data
} // namespace Catalogue
