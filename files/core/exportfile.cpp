/*
 * Hands export data to FileWrite::write(), reduces its result to a bool with an optional reason,
 * and keeps the last export folder in an INI file.
 */
#include "files/core/exportfile.h"

#include "files/core/filewrite.h"

#include <QSettings>

namespace ExportFile {
namespace {
// A relative name, so the file is looked up from the working directory.
const char kConfigFile[] = "vtan_manager_settings.conf";
const char kDirKey[] = "ExportDirGroup/ExportDir";
} // namespace

bool write(const QString &path, const QByteArray &data, QString *error)
{
    return write(path, [&data](QIODevice &out) { return out.write(data) == data.size(); }, error);
}

bool write(const QString &path, const std::function<bool(QIODevice &)> &fill, QString *error)
{
    const FileWrite::Result r = FileWrite::write(path, fill);
    // error may be null, and on success it keeps its old content.
    if (!r.ok() && error)
        *error = r.reason;
    return r.ok();
}

QString rememberedDir()
{
    QSettings ini(QString::fromLatin1(kConfigFile), QSettings::IniFormat);
    return ini.value(QLatin1String(kDirKey)).toString();
}

void setRememberedDir(const QString &dir)
{
    QSettings ini(QString::fromLatin1(kConfigFile), QSettings::IniFormat);
    ini.setValue(QLatin1String(kDirKey), dir);
}

} // namespace ExportFile
