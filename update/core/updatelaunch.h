#pragma once
// The firmware update launch without widgets: the update utility's command
// line, the port refusal, the fixed delays and how the utility is found.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace UpdateLaunch {

constexpr int kBusyRetryDelay = 100;     // a request still waits in the ring
constexpr int kGoToBootDelay = 1000;     // file chosen -> bootloader command
constexpr int kWriteFirmwareDelay = 500; // bootloader command -> update dialog
constexpr int kFinishDelay = 2500;       // success shown after this long
constexpr int kPollInterval = 1000;      // polling restored after a cancelled choice
constexpr qint64 kFlashBytes = 256 * 1024;   // the controller's flash for the application

// The controller's own USB virtual COM port, by its stored description.
// Exact comparison, letter case included.
bool isUsbVirtualPort(const QString &portDescriptor);

// The utility's command line for a firmware file; the port entry is left out
// when portName is empty. Every entry is one argument, nothing is split.
QStringList arguments(const QString &portName, const QString &firmwarePath);

// The utility is found by its bare name. Like the Windows loader does for
// the program's own folder, the application folder is searched before PATH;
// only absolute PATH entries count. Always an absolute path: when nothing is
// found, the utility's name in the application folder (which then fails to start).
QString utilityName();   // "updex"
// Filter of the firmware file dialog, translated in the context "MainWindow":
// "Firmware files(*.bin);;All files(*.*)" in the source texts.
QString firmwareFilter();
// Why a chosen firmware file cannot be sent, in Russian; empty when it can: it
// must be a readable regular file, not empty and not larger than the flash.
// Looked at before the controller is sent to its boot loader.
QString firmwareFileProblem(const QString &path, qint64 flashBytes = kFlashBytes);
// The error box text for that cause.
QString firmwareFileText(const QString &path, const QString &problem);
QString locateUtility(const QString &appDir, const QProcessEnvironment &env);
// The child's environment: the absolute PATH entries with the application folder in front.
QProcessEnvironment utilityEnvironment(const QString &appDir, QProcessEnvironment env);

} // namespace UpdateLaunch

namespace UpdateLaunch {
// The firmware file chosen last, in "FirmDirGroup"/"FirmwareDir" of
// vtan_manager_settings.conf in the working folder; empty when absent.
QString lastFirmwarePath();
void rememberFirmwarePath(const QString &path);
} // namespace UpdateLaunch
