#pragma once
// Writing an exported file (CSV, PNG) so that it appears complete or not at
// all, through FileWrite (a failed write keeps the old file). The folder of the
// last export is kept in the configuration file, group "ExportDirGroup".
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace ExportFile {

// Writes data to path. False with the reason in *error; nothing is left behind.
bool write(const QString &path, const QByteArray &data, QString *error);
// fill writes into the open device and returns false when it could not.
bool write(const QString &path, const std::function<bool(QIODevice &)> &fill, QString *error);

// Folder of the last export from "vtan_manager_settings.conf"; empty when none.
QString rememberedDir();
void setRememberedDir(const QString &dir);

} // namespace ExportFile
