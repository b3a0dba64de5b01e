#pragma once
// Shared by "show" and "diff": loading a settings file with CLI error reporting
// and the per-slot CSV columns.
#include "files/core/settingsfile.h"

#include <QStringList>

namespace SettingsCsv {

// Loads a settings file; on failure prints "PATH: reason" and returns false.
// Version warnings go to standard error as well; they do not fail.
bool loadFile(const QString &path, SettingsFile::Result *result);

// row, number and name of a slot: empty when the slot has no all-settings row.
QStringList rowColumns(int slot);
// The unit of the slot's row, empty without a row.
QString unit(int slot);
// The value as the all-settings table shows it; the raw number without a row
// or when the kind has no text for it.
QString value(int slot, qint16 raw);

QString line(const QStringList &fields);   // CSV line with newline

} // namespace SettingsCsv
