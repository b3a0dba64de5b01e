/*
 * Prepares a launch of the update utility from plain values, leaving the dialogs and the process
 * itself to the caller. A chosen file first passes through the problem check, and only a file with
 * no problem should get a command line. The utility lookup and the child's environment share one
 * filtered folder list, so both follow the same search order. The last two functions keep the
 * chosen path between runs in a settings file.
 */
#include "update/core/updatelaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace UpdateLaunch {

bool isUsbVirtualPort(const QString &portDescriptor)
{
    return portDescriptor == QLatin1String("(V-TAN Virtual Com Port)");
}

// The baud rate, even parity and address 192 match the boot loader's defaults in bootprotocol.h;
// change them together. The firmware path stays last, after the options.
QStringList arguments(const QString &portName, const QString &firmwarePath)
{
    QStringList args{QStringLiteral("mbrtu")};
    if (!portName.isEmpty())
        args << QStringLiteral("--mb-port=") + portName;
    args << QStringLiteral("--mb-baudrate=115200") << QStringLiteral("--mb-parity=E")
         << QStringLiteral("--mb-addr=192") << QStringLiteral("--con-time=2000")
         << QStringLiteral("--mb-retry-cnt=5") << QStringLiteral("--mb-tout=1000") << firmwarePath;
    return args;
}

QString utilityName() { return QStringLiteral("updex"); }

QString firmwareFilter()
{
    // Only the words are translated; the patterns and the ";;" between filters are joined on
    // afterwards, so a translation cannot alter them.
    return QCoreApplication::translate("MainWindow", "Firmware files") + QStringLiteral("(*.bin);;")
           + QCoreApplication::translate("MainWindow", "All files") + QStringLiteral("(*.*)");
}

// Absolute folders only: a relative PATH entry ("." or an empty one) would
// run whatever "updex" lies in the working folder.
static QStringList searchPath(const QString &appDir, const QProcessEnvironment &env)
{
    QStringList dirs;
    if (QDir::isAbsolutePath(appDir))
        dirs << QDir::toNativeSeparators(appDir);
    // Duplicates are found by exact text, so the application folder is put in native separators
    // first to match a PATH entry spelled that way.
    for (const QString &d : env.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d) && !dirs.contains(d))
            dirs << d;
    return dirs;
}

QString firmwareFileProblem(const QString &path, qint64 flashBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("файл не найден");
    // Opening a FIFO or a device could block the window.
    if (!info.isFile())
        return QStringLiteral("это не обычный файл");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("файл не удается прочитать (%1)").arg(file.errorString());
    if (file.size() == 0)
        return QStringLiteral("файл пуст");
    // A file of exactly flashBytes passes: with the default, 262144 bytes are accepted and 262145
    // refused.
    if (file.size() > flashBytes)
        return QStringLiteral("файл размером %1 байт больше памяти программы контроллера (%2 байт)")
            .arg(file.size())
            .arg(flashBytes);
    return QString();
}

QString firmwareFileText(const QString &path, const QString &problem)
{
    return QStringLiteral("Прошивка не может быть записана из файла %1: %2.\n"
                          "Контроллер не переведен в режим загрузчика.")
        .arg(QDir::toNativeSeparators(path), problem);
}

QString locateUtility(const QString &appDir, const QProcessEnvironment &env)
{
    const QString found = QStandardPaths::findExecutable(utilityName(), searchPath(appDir, env));
    if (!found.isEmpty())
        return found;
    // Not found: a path that names no file, so starting it fails the ordinary
    // way. The bare name would be looked up again, in the working folder too.
    return QDir(QDir::isAbsolutePath(appDir) ? appDir : QDir::rootPath()).absoluteFilePath(utilityName());
}

QProcessEnvironment utilityEnvironment(const QString &appDir, QProcessEnvironment env)
{
    // The list is built from the old PATH before insert() replaces it; env is a copy, so the
    // caller's environment stays as it was.
    env.insert(QStringLiteral("PATH"), searchPath(appDir, env).join(QDir::listSeparator()));
    return env;
}

} // namespace UpdateLaunch

#include <QSettings>

namespace UpdateLaunch {

// A relative name, so reading and remembering meet in the same file only while the working folder
// is unchanged.
static const char kConfigFile[] = "vtan_manager_settings.conf";

QString lastFirmwarePath()
{
    QSettings ini(QString::fromLatin1(kConfigFile), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("FirmDirGroup"));
    return ini.value(QStringLiteral("FirmwareDir")).toString();
}

void rememberFirmwarePath(const QString &path)
{
    QSettings ini(QString::fromLatin1(kConfigFile), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("FirmDirGroup"));
    ini.setValue(QStringLiteral("FirmwareDir"), path);
}

} // namespace UpdateLaunch
