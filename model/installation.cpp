/*
 * Derives the data folder from the executable's folder, and from that the search folders, the
 * configuration folder and the ini paths. Only isInstalled looks at the disk; the rest is path
 * arithmetic, so returned files need not exist.
 */
#include "model/installation.h"

#include <QDir>
#include <QFileInfo>

namespace Installation {

static const char kIniName[] = "vtan_manager_install.ini";

QString dataDir(const QString &appDir)
{
    return QDir::cleanPath(appDir + QLatin1Char('/') + QStringLiteral(VTAN_DATA_FROM_BIN));
}

bool isInstalled(const QString &appDir)
{
    return !appDir.isEmpty() && QFileInfo(dataDir(appDir)).isDir();
}

QStringList searchDirs(const QString &dir, const QString &appDir)
{
    QStringList dirs{dir};
    if (appDir.isEmpty())
        return dirs;
    const QString app = QDir::cleanPath(appDir);
    // Both paths are cleaned so they compare textually; the slash added to the prefix keeps
    // /opt/bin2 from counting as inside /opt/bin.
    const QString wanted = QDir::cleanPath(dir);
    QString below;
    if (wanted == app)
        below = QString();
    else if (wanted.startsWith(app + QLatin1Char('/')))
        below = wanted.mid(app.size());
    else
        return dirs;
    // With the application in /opt/bin, /opt/bin/help leaves "/help", which is appended to the
    // data folder.
    const QString data = dataDir(app) + below;
    if (data != wanted)
        dirs << data;
    return dirs;
}

QString systemConfigDir(const QString &appDir)
{
    if (!isInstalled(appDir))
        return QString();
    // The data folder is PREFIX/share/vtan-manager.
    const QString prefix = QDir::cleanPath(dataDir(appDir) + QStringLiteral("/../.."));
    // /usr/share/vtan-manager gives /usr and so /etc; a /usr/local prefix gives /usr/local/etc.
    return prefix == QLatin1String("/usr") ? QStringLiteral("/etc") : prefix + QStringLiteral("/etc");
}

QStringList iniCandidates(const QString &appDir)
{
    QStringList files{appDir + QLatin1Char('/') + QLatin1String(kIniName)};
    const QString etc = systemConfigDir(appDir);
    if (!etc.isEmpty())
        files << etc + QLatin1Char('/') + QLatin1String(kIniName);
    return files;
}

} // namespace Installation
