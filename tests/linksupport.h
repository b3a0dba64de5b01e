#pragma once
// Helpers for the window tests that talk to vtan-sim: the working folder's
// port configuration, the simulator's decoded log and an automatic answer to
// the modal password dialog, and a register map to feed stored replies into.
#include "link/core/controllerdata.h"
#include "link/core/registermap.h"
#include "link/password.h"
#include "model/settingsmodel.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <QVector>

namespace LinkTest {

// "ModbusInfo" of vtan_manager_settings.conf in the current folder; address < 0 leaves "Address" out.
inline void writeConfig(const QString &port, const QString &descriptor = QStringLiteral("(pty)"), int address = 10)
{
    QSettings conf(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
    conf.clear();
    conf.setValue(QStringLiteral("ModbusInfo/COMPort"), port);
    conf.setValue(QStringLiteral("ModbusInfo/Descriptor"), descriptor);
    if (address >= 0)
        conf.setValue(QStringLiteral("ModbusInfo/Address"), address);
    conf.sync();
}

// The decoded lines of a vtan-sim --log file ("write holding 1: 22 (command 22: ...)").
inline QStringList simLog(const QString &path)
{
    QFile f(path);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int at = line.indexOf(QLatin1String(" -- "));
        if (at >= 0)
            out << line.mid(at + 4);
    }
    return out;
}

// Lines of the log that start with prefix.
inline QStringList simLogMatching(const QString &path, const QString &prefix, int from = 0)
{
    QStringList out;
    const QStringList all = simLog(path);
    for (int i = from; i < all.size(); ++i)
        if (all[i].startsWith(prefix))
            out << all[i];
    return out;
}

// The register map as the window sets it up, to feed stored poll replies into.
struct StoredInputs
{
    SettingsModel model;
    ControllerData data;
    RegisterMap map{model, data};

    StoredInputs() { map.MB_Mas_Init(); }
    void store(int start, const QVector<quint16> &block) { map.store(QModbusDataUnit::InputRegisters, start, block); }
};

// Holding-register requests of the log (polling and identification left out).
inline QStringList holdingTraffic(const QString &log)
{
    QStringList out;
    for (const QString &line : simLog(log))
        if (line.startsWith(QLatin1String("write holding")) || line.startsWith(QLatin1String("read holding")))
            out << line;
    return out;
}

// The values of the last "read input <start> x<count>: v v v" line starting with prefix.
inline QVector<quint32> lastRead(const QString &logPath, const QString &prefix)
{
    const QStringList lines = simLogMatching(logPath, prefix);
    QVector<quint32> out;
    if (lines.isEmpty())
        return out;
    const QString values = lines.last().section(QStringLiteral(": "), 1).section(QLatin1Char(';'), 0, 0);
    for (const QString &v : values.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << v.toUInt();
    return out;
}

// Answers the password dialog whenever it is open: types value and presses
// "Ввод", or presses "Отмена" when value is negative.
class PasswordAnswer : public QObject
{
public:
    explicit PasswordAnswer(int value) : value(value)
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *d = qobject_cast<Password *>(QApplication::activeModalWidget());
            if (!d)
                return;
            ++opened;
            if (this->value < 0) {
                d->cancel_pushButton->click();
            } else {
                d->password->setValue(this->value);
                d->ok_pushButton->click();
            }
        });
        timer.start(10);
    }
    int value;
    int opened = 0;

private:
    QTimer timer;
};

} // namespace LinkTest
