// "vtan-cli diff A B": the slots whose values differ between two settings files.
#include "cli/clicommand.h"
#include "cli/settingscsv.h"

namespace {

int runDiff(const QStringList &args)
{
    QStringList files;
    bool exchangedOnly = false;
    for (const QString &a : args) {
        if (a == QLatin1String("--exchanged")) {
            exchangedOnly = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            cliError(QStringLiteral("diff: unknown option \"%1\"; see \"vtan-cli diff --help\"").arg(a));
            return CliUsage;
        } else {
            files << a;
        }
    }
    if (files.size() != 2) {
        cliError(QStringLiteral("diff takes two settings files; see \"vtan-cli diff --help\""));
        return CliUsage;
    }
    SettingsFile::Result a, b;
    if (!SettingsCsv::loadFile(files[0], &a) || !SettingsCsv::loadFile(files[1], &b))
        return CliFailed;

    const auto &slotTab = Catalogue::slotTable();
    QString out = QStringLiteral("slot,row,number,name,a,b,unit\n");
    bool differ = false;
    for (int slot = 0; slot < Catalogue::kSlotCount; ++slot) {
        if (exchangedOnly && (slot >= slotTab.size() || slotTab[slot].address == 0))
            continue;
        const bool inA = slot < a.values.size();
        const bool inB = slot < b.values.size();
        if (!inA && !inB)
            continue;
        if (inA && inB && a.values[slot] == b.values[slot])
            continue;
        // A slot missing from one file (an older file with fewer values) differs too.
        QString textA = inA ? SettingsCsv::value(slot, a.values[slot]) : QString();
        QString textB = inB ? SettingsCsv::value(slot, b.values[slot]) : QString();
        if (inA && inB && textA == textB) {
            // Different raw values with the same text (repeated choice texts).
            textA += QStringLiteral(" (%1)").arg(a.values[slot]);
            textB += QStringLiteral(" (%1)").arg(b.values[slot]);
        }
        out += SettingsCsv::line(QStringList{QString::number(slot)} + SettingsCsv::rowColumns(slot)
                                 + QStringList{textA, textB, SettingsCsv::unit(slot)});
        differ = true;
    }
    cliOut(out);
    return differ ? CliFailed : CliOk;
}

const CliCommand diffCommand(
    "diff", "diff A B [--exchanged]",
    "Compare the values of two settings files (.vdat) slot by slot.\n"
    "Prints, as CSV, one line per slot whose values differ:\n"
    "  slot,row,number,name,a,b,unit\n"
    "with both values as the all-settings table shows them (slots without a row:\n"
    "the raw number; a slot one file does not hold: empty). Only the header line\n"
    "is printed when the files hold the same values.\n"
    "--exchanged  compare only the slots exchanged with the controller (reserved\n"
    "             slots are skipped).\n"
    "Exit codes: 0 same values, 1 values differ or a file cannot be used\n"
    "(message on standard error), 2 usage error.",
    runDiff);

} // namespace
