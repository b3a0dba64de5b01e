// "vtan-cli catalogue" and "vtan-cli image": the built-in parameter set as CSV.
#include "files/core/csvwriter.h"
#include "cli/clicommand.h"
#include "model/catalogue.h"
#include "model/settingsmodel.h"

namespace {

// Prints the built-in parameter set as CSV in two views: one line per all-settings row, or one
// line per slot of the settings image. Both handlers first turn away arguments through the shared
// helper, then build a fresh SettingsModel for the values and limits and join them with the
// Catalogue tables. The text is gathered in one string and goes to cliOut in a single call. Two
// constant CliCommand objects tie the command words and help texts to the handlers.
bool refuseArguments(const char *command, const QStringList &args)
{
    if (args.isEmpty())
        return false;
    // The command name fills both %1 markers, so "image x" gives: image takes no arguments (got
    // "x"), followed by the hint for "vtan-cli image --help". Only the first argument is named.
    cliError(QStringLiteral("%1 takes no arguments (got \"%2\"); see \"vtan-cli %1 --help\"")
                 .arg(QLatin1String(command), args.first()));
    // True means the refusal has been printed, so the caller returns CliUsage without a message of
    // its own.
    return true;
}

int runCatalogue(const QStringList &args)
{
    if (refuseArguments("catalogue", args))
        return CliUsage;
    // The model supplies the installed factory password for parameter 6241.
    const SettingsModel model;
    const auto &rows = model.rows();
    const auto &catalogueRows = Catalogue::rowTable();
    QString out = QStringLiteral("row,number,name,kind,unit,value,min,max,slot,address,check,submenu\n");
    // The same index r reads model.rows() and the catalogue's row table, so both must hold the
    // same rows in the same order.
    for (int r = 0; r < rows.size(); ++r) {
        const auto &row = rows[r];
        // Twelve fields for the twelve header columns; a column added here must also go into the
        // header and the help text at the same place.
        const QStringList fields = {
            QString::number(r),
            row.number,
            row.name,
            QString::number(row.type),
            row.unit,
            QString::number(row.item->value),
            QString::number(row.item->min),
            QString::number(row.item->max),
            QString::number(catalogueRows[r].slot),
            QString::number(row.address),
            row.verify,
            Catalogue::submenuOfRow(r),
        };
        out += CsvWriter::line(fields, CsvWriter::kPlain) + QLatin1Char('\n');
    }
    cliOut(out);
    return CliOk;
}

int runImage(const QStringList &args)
{
    if (refuseArguments("image", args))
        return CliUsage;
    const SettingsModel model;
    const auto &slotList = Catalogue::slotTable();
    QString out = QStringLiteral("slot,address,value,min,max,row\n");
    for (int s = 0; s < Catalogue::kSlotCount; ++s) {
        const auto *item = model.image(s);
        const int row = Catalogue::rowOfSlot(s);
        // Every field is a number or empty, so the line needs no CSV quoting. Address 0 and a
        // negative row both print as empty: slot 7 with address 0, value 1, limits 0 and 1 and no
        // row gives "7,,1,0,1,".
        out += QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                   .arg(s)
                   .arg(slotList[s].address ? QString::number(slotList[s].address) : QString())
                   .arg(item->value)
                   .arg(item->min)
                   .arg(item->max)
                   .arg(row >= 0 ? QString::number(row) : QString());
    }
    cliOut(out);
    return CliOk;
}

const CliCommand catalogueCommand(
    "catalogue", "catalogue",
    "Print every all-settings row of the built-in catalogue as CSV.\n"
    "Columns: row,number,name,kind,unit,value,min,max,slot,address,check,submenu\n"
    "kind: 0 tenths, 1 integer, 2 choice, 3 hundredths; value, min and max are raw\n"
    "integers; check is the check operation run after a choice edit, or empty.\n"
    "Parameter 6241 shows the factory password of this installation.",
    runCatalogue);

const CliCommand imageCommand(
    "image", "image",
    "Print the 729 slots of the settings image as CSV, in image order.\n"
    "Columns: slot,address,value,min,max,row\n"
    "address is empty for reserved slots, row is empty for slots without an\n"
    "all-settings row; value, min and max are raw integers.",
    runImage);

} // namespace
