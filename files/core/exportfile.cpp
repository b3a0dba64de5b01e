#include "files/core/exportfile.h"

#include <QSaveFile>
#include <QSettings>

namespace ExportFile {
namespace {
const char kConfigFile[] = "vtan_manager_settings.conf";
const char kDirKey[] = "ExportDirGroup/ExportDir";
} // namespace

bool write(const QString &path, const QByteArray &data, QString *error)
{
    return write(path, [&data](QIODevice &out) { return out.write(data) == data.size(); }, error);
}

bool write(const QString &path, const std::function<bool(QIODevice &)> &fill, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!fill(file)) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("write failed");
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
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
