#pragma once
// Helpers for the settings file tests: whole files in and out, the model's
// values as one vector, and a file size limit that makes writes fail.
#include "model/settingsmodel.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

#include <csignal>
#include <sys/resource.h>

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QVector<qint16> modelValues(const SettingsModel &m)
{
    QVector<qint16> v(Catalogue::kSlotCount);
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        v[i] = m.image(i)->value;
    return v;
}

// Built-in values with about a dozen exchanged settings moved to a limit; the
// variant picks which. The password and the Modbus address are left alone.
inline QVector<qint16> valuesAtLimits(int variant)
{
    const auto &slotTab = Catalogue::slotTable();
    QVector<qint16> v = modelValues(SettingsModel(1234));
    int changed = 0;
    for (int s = 0; s < Catalogue::kSlotCount && changed < 12; ++s) {
        const auto &slot = slotTab[s];
        if (slot.address == 0 || slot.min == slot.max || s == Catalogue::kPasswordSlot
            || s == Catalogue::kModbusAddressSlot || Catalogue::rowOfSlot(s) < 0 || (s + variant) % 7 != 0)
            continue;
        v[s] = v[s] == slot.max ? slot.min : slot.max;
        ++changed;
    }
    return v;
}

// Folds values into each slot's own limits (slots beyond the image keep theirs).
// The settings pages clamp what lies outside their widgets' ranges whenever they
// are refreshed, so window tests that load files use values a controller could hold.
inline QVector<qint16> withinLimits(QVector<qint16> v)
{
    const auto &slotTab = Catalogue::slotTable();
    for (int i = 0; i < v.size() && i < Catalogue::kSlotCount; ++i) {
        const int lo = slotTab[i].min, span = slotTab[i].max - lo + 1;
        v[i] = qint16(lo + ((v[i] - lo) % span + span) % span);
    }
    return v;
}

inline void setModel(SettingsModel &m, const QVector<qint16> &v)
{
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        m.image(i)->value = v[i];
}

// Lowers the file size limit so every write beyond `bytes` fails, even for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
};
