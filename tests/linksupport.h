#pragma once
// Helpers for the window tests that talk to vtan-sim: the working folder's
// port configuration, the simulator's decoded log and an automatic answer to
// the modal password dialog.
#include "link/password.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>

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
