// "vtan-cli diff A B": the slots whose values differ between two settings files;
// "vtan-cli diff --defaults A": those that differ from the factory defaults.
#include "cli/clicommand.h"
#include "cli/settingscsv.h"
#include "model/settingsmodel.h"

namespace {

// Compares two sets of slot values and prints a CSV line for each slot that differs. Set a comes
// from a file; set b comes from a second file or, with --defaults, from the model's factory
// defaults, and both end up in the same Result type, so the comparison does not care about the
// source. Raw values decide whether a slot differs, and the texts are made only for printing. The
// exit code reports whether a line was printed.
int runDiff(const QStringList &args)
{
    QStringList files;
    bool exchangedOnly = false;
    bool againstDefaults = false;
    // Options may stand before, between or after the files. The files keep their order, so the
    // first becomes column a and the second column b.
    for (const QString &a : args) {
        if (a == QLatin1String("--exchanged")) {
            exchangedOnly = true;
        } else if (a == QLatin1String("--defaults")) {
            againstDefaults = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            cliError(QStringLiteral("diff: unknown option \"%1\"; see \"vtan-cli diff --help\"").arg(a));
            return CliUsage;
        } else {
            files << a;
        }
    }
    // Tested after the loop because --defaults may follow the file name. With it one file is
    // needed, without it two, so "diff --defaults A B" is refused.
    if (files.size() != (againstDefaults ? 1 : 2)) {
        cliError(againstDefaults
                     ? QStringLiteral("diff --defaults takes one settings file; see \"vtan-cli diff --help\"")
                     : QStringLiteral("diff takes two settings files; see \"vtan-cli diff --help\""));
        return CliUsage;
    }
    SettingsFile::Result a, b;
    if (!SettingsCsv::loadFile(files[0], &a))
        return CliFailed;
    if (againstDefaults) {
        // The factory defaults as the window takes them: the built-in values
        // with the installed factory password.
        SettingsModel model;
        // Must run before model.defaults is copied in the next step.
        model.Default_Settings_Init();
        b.values = QVector<qint16>(model.defaults.begin(), model.defaults.end());
    } else if (!SettingsCsv::loadFile(files[1], &b)) {
        return CliFailed;
    }

    const auto &slotTab = Catalogue::slotTable();
    QString out = QStringLiteral("slot,row,number,name,a,b,unit\n");
    bool differ = false;
    for (int slot = 0; slot < Catalogue::kSlotCount; ++slot) {
        // The size test comes first and keeps the index into the slot table within bounds. Address
        // 0 marks a slot that is not exchanged.
        if (exchangedOnly && (slot >= slotTab.size() || slotTab[slot].address == 0))
            continue;
        // The sets may differ in length. With 700 values in a and 729 in b, slot 700 has inA false
        // and inB true, so it is printed with an empty column a.
        const bool inA = slot < a.values.size();
        const bool inB = slot < b.values.size();
        if (!inA && !inB)
            continue;
        if (inA && inB && a.values[slot] == b.values[slot])
            continue;
        // A slot missing from one file (an older file with fewer values) differs too.
        QString textA = inA ? SettingsCsv::value(slot, a.values[slot]) : QString();
        QString textB = inB ? SettingsCsv::value(slot, b.values[slot]) : QString();
        // Without the raw numbers the line would show two equal values: raw 2 and 5 that both read
        // "X" become "X (2)" and "X (5)".
        if (inA && inB && textA == textB) {
            // Different raw values with the same text (repeated choice texts).
            textA += QStringLiteral(" (%1)").arg(a.values[slot]);
            textB += QStringLiteral(" (%1)").arg(b.values[slot]);
        }
        // The header fixes the order: slot, then the row, number and name from rowColumns, then
        // both values and the unit.
        out += SettingsCsv::line(QStringList{QString::number(slot)} + SettingsCsv::rowColumns(slot)
                                 + QStringList{textA, textB, SettingsCsv::unit(slot)});
        differ = true;
    }
    cliOut(out);
    // CliFailed also stands for a file that cannot be used, but those paths return before the CSV
    // header is printed here.
    return differ ? CliFailed : CliOk;
}

const CliCommand diffCommand(
    "diff", "diff A B [--exchanged] | diff --defaults A [--exchanged]",
    "Compare two settings files (.vdat), or one with the factory defaults.\n"
    "Compares the values slot by slot; with --defaults column b holds the\n"
    "factory defaults.\n"
    "Prints, as CSV, one line per slot whose values differ:\n"
    "  slot,row,number,name,a,b,unit\n"
    "with both values as the all-settings table shows them (slots without a row:\n"
    "the raw number; a slot one file does not hold: empty). Only the header line\n"
    "is printed when the files hold the same values.\n"
    "--exchanged  compare only the slots exchanged with the controller (reserved\n"
    "             slots are skipped).\n"
    "--defaults   compare file A with the factory defaults.\n"
    "Exit codes: 0 same values, 1 values differ or a file cannot be used\n"
    "(message on standard error), 2 usage error.",
    runDiff);

} // namespace
