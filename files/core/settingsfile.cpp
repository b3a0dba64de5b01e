#include "files/core/settingsfile.h"
#include "files/core/filewrite.h"
#include "model/settingsmodel.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <array>

namespace SettingsFile {

namespace {

constexpr int kChunkValues = 16384;   // values per raw read in a pass

const std::array<quint16, 256> &crcTable()
{
    static const std::array<quint16, 256> table = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 c = quint16(i << 8);
            for (int b = 0; b < 8; ++b)
                c = (c & 0x8000) ? quint16((c << 1) ^ 0x1021) : quint16(c << 1);
            t[i] = c;
        }
        return t;
    }();
    return table;
}

quint16 countCrc(qint64 count)
{
    // Little-endian bytes, as the count lies in memory on the controller's side.
    char le[8];
    const quint64 u = quint64(count);
    for (int i = 0; i < 8; ++i)
        le[i] = char((u >> (8 * i)) & 0xff);
    return crc16(le, 8);
}

// Big-endian stored pairs to the little-endian order the values check runs over.
void swapPairs(char *data, int bytes)
{
    for (int i = 0; i + 1 < bytes; i += 2)
        std::swap(data[i], data[i + 1]);
}

Result failure(Status status, const QString &message)
{
    Result r;
    r.status = status;
    r.message = message;
    return r;
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

QString headerText() { return QStringLiteral("V-TAN Manager file settings genset"); }
QString versionPrefix() { return QStringLiteral("version = "); }
QString expansionText() { return QStringLiteral("expansion = .vdat"); }

QString wrongFileText() { return QStringLiteral("Неправильный файл или файл поврежден"); }
QString damagedText() { return QStringLiteral("Файл поврежден"); }
QString cannotOpenText(const QString &path, const QString &error)
{ return QStringLiteral("Не удается открыть файл %1\n%2").arg(path, error); }
QString readErrorText(const QString &path)
{ return QStringLiteral("Ошибка чтения файла %1").arg(path); }
QString writeErrorText(const QString &path, const QString &error)
{ return QStringLiteral("Ошибка записи файла %1\n%2").arg(path, error); }
QString notRegularText() { return QStringLiteral("Это не обычный файл (канал, устройство или папка)"); }
QString tooLargeText() { return QStringLiteral("Файл слишком большой для файла настроек (больше 1 МиБ)"); }
QString fileSizeLimitText()
{ return QStringLiteral("Превышен предельный размер файла, установленный для программы"); }

QString notRegularFile(const QString &path)
{
    // A FIFO would block the opening until someone writes into it, a device
    // could feed it without end: only regular files (or links to them) are read.
    const QFileInfo info(path);
    return info.exists() && !info.isFile() ? notRegularText() : QString();
}
QString olderVersionText()
{ return QStringLiteral("Файл старой версии. Некоторые настройки не были загружены"); }
QString newerVersionText()
{ return QStringLiteral("Файл был сохранен в новой версии программы. Некоторые настройки не были прочитаны"); }

quint16 crc16(const char *data, qint64 size, quint16 crc)
{
    const auto &table = crcTable();
    for (qint64 i = 0; i < size; ++i)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ quint8(data[i])) & 0xff]);
    return crc;
}

unsigned Result::version() const
{
    QString rest = versionText;
    rest.remove(versionPrefix());
    bool ok = false;
    const unsigned v = rest.toUInt(&ok);
    return ok ? v : 0;
}

VersionWarning Result::warning() const
{
    const unsigned v = version();
    if (v <= 2)
        return VersionWarning::Older;
    if (v != kVersion)
        return VersionWarning::Newer;
    return VersionWarning::None;
}

QString Result::warningText() const
{
    switch (warning()) {
    case VersionWarning::Older: return olderVersionText();
    case VersionWarning::Newer: return newerVersionText();
    case VersionWarning::None: break;
    }
    return QString();
}

QByteArray encode(const QVector<qint16> &values, const QString &versionText)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const qint64 count = values.size();
    out << headerText()
        << (versionText.isNull() ? versionPrefix() + QString::number(kVersion) : versionText)
        << expansionText()
        << count << qint16(countCrc(count));
    quint16 crc = 0;
    for (qint16 v : values) {
        out << v;
        const char le[2] = {char(quint16(v) & 0xff), char(quint16(v) >> 8)};
        crc = crc16(le, 2, crc);
    }
    out << qint16(crc);
    return bytes;
}

QVector<qint16> imageValues(const SettingsModel &model)
{
    QVector<qint16> values(Catalogue::kSlotCount);
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        values[i] = model.image(i)->value;
    return values;
}

namespace {

// One pass over the fields. The verification pass checks and keeps nothing;
// the loading pass keeps the first 729 values. Both read only what the device
// holds: a huge count in a short file costs one short read, not a long loop or
// an allocation of that size.
Result pass(QIODevice &in, bool keepValues)
{
    QDataStream s(&in);
    Result r;
    const Status broken = keepValues ? Status::ReadError : Status::Damaged;
    QString header, expansion;
    s >> header;
    // A wrong header is a wrong file whatever follows; no need to read on.
    if (!keepValues && header != headerText())
        return failure(Status::WrongFile, wrongFileText());
    s >> r.versionText >> expansion;
    if (!keepValues && expansion != expansionText())
        return failure(Status::WrongFile, wrongFileText());

    qint16 countCheck = 0;
    s >> r.count >> countCheck;
    if (s.status() != QDataStream::Ok || quint16(countCheck) != countCrc(r.count) || r.count < 0)
        return failure(broken, damagedText());

    if (keepValues)
        r.values.reserve(int(qMin<qint64>(r.count, Catalogue::kSlotCount)));
    QByteArray chunk(kChunkValues * 2, Qt::Uninitialized);
    quint16 crc = 0;
    for (qint64 left = r.count; left > 0;) {
        const int n = int(qMin<qint64>(left, kChunkValues)) * 2;
        if (s.readRawData(chunk.data(), n) != n)
            return failure(broken, damagedText());
        for (int i = 0; keepValues && i < n && r.values.size() < Catalogue::kSlotCount; i += 2)
            r.values.append(qint16((quint8(chunk[i]) << 8) | quint8(chunk[i + 1])));
        swapPairs(chunk.data(), n);
        crc = crc16(chunk.constData(), n, crc);
        left -= n / 2;
    }
    qint16 valuesCheck = 0;
    s >> valuesCheck;
    if (s.status() != QDataStream::Ok || quint16(valuesCheck) != crc)
        return failure(broken, damagedText());
    return r;
}

} // namespace

Result verify(QIODevice &in) { return pass(in, false); }

Result readValues(QIODevice &in) { return pass(in, true); }

Result decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Result checked = verify(buffer);
    if (!checked.ok())
        return checked;
    buffer.seek(0);
    return readValues(buffer);
}

Result load(const QString &path)
{
    const QString irregular = notRegularFile(path);
    if (!irregular.isEmpty())
        return failure(Status::CannotOpen, cannotOpenText(native(path), irregular));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(Status::CannotOpen, cannotOpenText(native(path), file.errorString()));
    // The size of the open file, not of the name: a text length in a huge
    // file would otherwise be read as far as the file goes.
    if (file.size() > kMaxFileSize)
        return failure(Status::CannotOpen, cannotOpenText(native(path), tooLargeText()));
    const Result checked = verify(file);
    file.close();
    if (!checked.ok())
        return checked;

    // The loading pass reads the file again, as the verification kept nothing.
    if (!file.open(QIODevice::ReadOnly))
        return failure(Status::CannotOpen, cannotOpenText(native(path), file.errorString()));
    if (file.size() > kMaxFileSize)
        return failure(Status::ReadError, readErrorText(native(path)));
    Result loaded = readValues(file);
    file.close();
    // The loading pass repeats the checks, so a file that changed between the
    // passes is refused as a read error instead of loading unchecked values.
    if (!loaded.ok())
        loaded.message = readErrorText(native(path));
    return loaded;
}

void apply(const Result &result, SettingsModel &model)
{
    const int n = qMin(result.values.size(), Catalogue::kSlotCount);
    for (int k = 0; k < n; ++k)
        model.image(k)->value = result.values[k];
}

Result open(const QString &path, SettingsModel &model)
{
    Result r = load(path);
    if (r.ok())
        apply(r, model);
    return r;
}

Result openBytes(const QByteArray &bytes, SettingsModel &model)
{
    Result r = decode(bytes);
    if (r.ok())
        apply(r, model);
    return r;
}

Result save(const QString &path, const QVector<qint16> &values)
{
    const FileWrite::Result written = FileWrite::write(path, encode(values));
    switch (written.status) {
    case FileWrite::Status::Ok:
        break;
    case FileWrite::Status::Refused:
    case FileWrite::Status::CannotOpen:
        return failure(Status::CannotOpen, cannotOpenText(native(path), written.reason));
    case FileWrite::Status::WriteFailed:
        return failure(Status::WriteError, writeErrorText(native(path), written.reason));
    }
    Result r;
    r.versionText = versionPrefix() + QString::number(kVersion);
    r.count = values.size();
    r.values = values;
    return r;
}

Result save(const QString &path, const SettingsModel &model)
{
    return save(path, imageValues(model));
}

QString rememberedPath()
{
    QSettings ini(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("SettingsDirGroup"));
    return ini.value(QStringLiteral("SettingsDir")).toString();
}

void setRememberedPath(const QString &path)
{
    QSettings ini(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("SettingsDirGroup"));
    ini.setValue(QStringLiteral("SettingsDir"), path);
}

} // namespace SettingsFile
