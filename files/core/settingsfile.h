#pragma once
// Settings files (".vdat"): the 729 image values in a QDataStream byte stream
// with three identification texts, a 64-bit count and two CRC-16 checks.
// GUI-free: used by the window, vtan-cli, the simulator and the fuzzer.
#include "model/catalogue.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class QIODevice;
class SettingsModel;

namespace SettingsFile {

QString headerText();        // "V-TAN Manager file settings genset"
QString versionPrefix();     // "version = "
QString expansionText();     // "expansion = .vdat"
constexpr unsigned kVersion = 3;
constexpr qint64 kFileSizeFor729 = 1606;
// Larger files are refused before anything is read (a real one is under 2 KiB).
constexpr qint64 kMaxFileSize = 1 << 20;

// CRC-16/XMODEM (poly 0x1021, init 0, no reflection, no final xor).
quint16 crc16(const char *data, qint64 size, quint16 crc = 0);

enum class Status {
    Ok,
    CannotOpen,   // "Не удается открыть файл %1\n%2"
    WrongFile,    // header or expansion text differs
    Damaged,      // a check differs or the file ends early
    ReadError,    // the loading pass failed after a good verification
    WriteError,   // "Ошибка записи файла %1\n%2"
};

enum class VersionWarning { None, Older, Newer };

struct Result {
    Status status = Status::Ok;
    QString message;          // user text of the failure; empty when ok
    QString versionText;      // field 2 as stored
    qint64 count = 0;         // field 4 as stored
    QVector<qint16> values;   // the first min(count, 729) values (loading pass only)

    bool ok() const { return status == Status::Ok; }
    unsigned version() const;            // number after "version = ", 0 when not a number
    VersionWarning warning() const;
    QString warningText() const;         // empty for version 3
};

// Texts shown to the user.
QString wrongFileText();      // "Неправильный файл или файл поврежден"
QString damagedText();        // "Файл поврежден"
QString cannotOpenText(const QString &path, const QString &error);
QString readErrorText(const QString &path);
QString writeErrorText(const QString &path, const QString &error);
QString notRegularText();      // second line of cannotOpenText for a FIFO, device or folder
QString fileSizeLimitText();   // second line of writeErrorText over the file-size limit
QString tooLargeText();        // second line of cannotOpenText for a file over kMaxFileSize

// Empty for a regular file (or a link to one) and for a path that does not
// exist; otherwise why it is not read (notRegularText()). Checked before any
// opening, since opening a FIFO blocks.
QString notRegularFile(const QString &path);
QString olderVersionText();
QString newerVersionText();

// The exact bytes of a file holding these values (normally 729 of them).
QByteArray encode(const QVector<qint16> &values, const QString &versionText = QString());
QVector<qint16> imageValues(const SettingsModel &model);

// First pass: checks texts, count check and values check; keeps no values and
// reads only what the device holds, whatever the count claims.
Result verify(QIODevice &in);
// Second pass: reads the fields again and keeps the first 729 values; the
// texts are not checked, the checks are. Status is ReadError on any failure.
Result readValues(QIODevice &in);

// Both passes over an in-memory file.
Result decode(const QByteArray &bytes);

// Both passes over a file on disk (the file is opened again for the second
// pass); a file over kMaxFileSize is refused unread.
Result load(const QString &path);

// Stores value k into image slot k for k below min(count, 729);
// the other slots keep their values.
void apply(const Result &result, SettingsModel &model);

// load() + apply() when it succeeded; the image is untouched otherwise.
Result open(const QString &path, SettingsModel &model);
Result openBytes(const QByteArray &bytes, SettingsModel &model);

// Writes the 729 image values through FileWrite: a failed save keeps the old
// file, a target that is not a regular file is refused (CannotOpen).
Result save(const QString &path, const QVector<qint16> &values);
Result save(const QString &path, const SettingsModel &model);

// The last settings file path, kept in "vtan_manager_settings.conf" (INI,
// current working folder), group "SettingsDirGroup", key "SettingsDir".
QString rememberedPath();
void setRememberedPath(const QString &path);

} // namespace SettingsFile
