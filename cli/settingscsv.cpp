/*
 * Turns a slot and its raw number into CSV columns, and loads settings files with their messages
 * on standard error. The column functions look up the slot's catalogue row; a negative row means
 * there is none, and they then return empty text or the raw number, so callers can pass such slots
 * without a test.
 */
#include "files/core/csvwriter.h"
#include "cli/settingscsv.h"
#include "cli/clicommand.h"
#include "model/catalogue.h"
#include "model/valueformat.h"

namespace SettingsCsv {

// The result is overwritten on failure too, so after false it holds the refused load.
bool loadFile(const QString &path, SettingsFile::Result *result)
{
    *result = SettingsFile::load(path);
    if (!result->ok()) {
        QString reason = result->message;
        reason.replace(QLatin1Char('\n'), QStringLiteral(": "));
        cliError(QStringLiteral("%1: %2").arg(path, reason));
        return false;
    }
    const QString warning = result->warningText();
    // The first arg() fills %1 to %3 together, which leaves %4 for the count.
    if (!warning.isEmpty())
        cliError(QStringLiteral("%1: %2 (%3, %4 values)").arg(path, warning, result->versionText).arg(result->count));
    return true;
}

QStringList rowColumns(int slot)
{
    const int row = Catalogue::rowOfSlot(slot);
    // Three empty strings, not an empty list: the later columns would otherwise move to the left.
    if (row < 0)
        return {QString(), QString(), QString()};
    const Catalogue::Row &r = Catalogue::rowTable().at(row);
    return {QString::number(row), r.number, r.name};
}

QString unit(int slot)
{
    const int row = Catalogue::rowOfSlot(slot);
    return row < 0 ? QString() : Catalogue::rowTable().at(row).unit;
}

QString value(int slot, qint16 raw)
{
    const int row = Catalogue::rowOfSlot(slot);
    if (row < 0)
        return QString::number(raw);
    const QString text = ValueFormat::formatRaw(raw, Catalogue::rowTable().at(row).type);
    // An empty text would look like a missing value, so the number itself is shown.
    return text.isEmpty() ? QString::number(raw) : text;
}

QString line(const QStringList &fields)
{
    return CsvWriter::line(fields, CsvWriter::kPlain) + QLatin1Char('\n');
}

} // namespace SettingsCsv
