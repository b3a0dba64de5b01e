// "vtan-cli show FILE": a settings file's values as CSV.
#include "cli/clicommand.h"
#include "cli/settingscsv.h"
#include "editors/core/settingscheck.h"
#include "model/settingsmodel.h"

namespace {

// The CSV goes to standard output and the messages to standard error, so a redirected table holds
// no warnings. Values outside their limits are named but leave the exit code at 0.
int runShow(const QStringList &args)
{
    // The size is tested first because first() must not be called on an empty list.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        cliError(QStringLiteral("show takes one settings file; see \"vtan-cli show --help\""));
        return CliUsage;
    }
    SettingsFile::Result file;
    if (!SettingsCsv::loadFile(args.first(), &file))
        return CliFailed;
    // The column order must match the three groups joined in the loop: slot; then row, number and
    // name; then raw, value and unit.
    QString out = QStringLiteral("slot,row,number,name,raw,value,unit\n");
    // Goes by slot, not by table row, so a slot without a row still gets its line, and that line
    // still has seven fields.
    for (int slot = 0; slot < file.values.size(); ++slot) {
        const qint16 raw = file.values[slot];
        out += SettingsCsv::line(QStringList{QString::number(slot)} + SettingsCsv::rowColumns(slot)
                                 + QStringList{QString::number(raw), SettingsCsv::value(slot, raw),
                                               SettingsCsv::unit(slot)});
    }
    cliOut(out);
    // Named, not refused: "show" only shows; "check" and "write" refuse.
    SettingsModel model;
    // This model serves the limit check alone; the table above was made from the file's own raw
    // values.
    SettingsFile::apply(file, model);
    for (const SettingsCheck::Conflict &c : SettingsCheck::outOfRange(model))
        cliError(QStringLiteral("%1: %2").arg(args.first(), SettingsCheck::conflictLine(c)));
    return CliOk;
}

// The general usage text prints the synopsis and the first line of the help, so that first line
// has to make sense alone.
const CliCommand showCommand(
    "show", "show FILE",
    "Print the values of a settings file (.vdat) as CSV.\n"
    "Columns: slot,row,number,name,raw,value,unit\n"
    "slot is the image index (0 to 728), row the all-settings row, raw the stored\n"
    "integer and value the same value as the all-settings table shows it. Slots\n"
    "without a row leave row, number and name empty and show the raw number.\n"
    "A damaged or foreign file is refused with exit code 1; a file of another\n"
    "version is shown with a warning on standard error, and so is every value\n"
    "outside its parameter's limits (one line each, as \"vtan-cli check\" gives).",
    runShow);

} // namespace
