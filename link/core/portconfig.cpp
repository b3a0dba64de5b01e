/*
 * Keeps the serial port choice and the block transfer switches in an INI file, lists the ports,
 * and prepares a Modbus client for the chosen one. Each settings function opens its own QSettings
 * on the same relative file name, so all of them depend on the current working folder. entryText()
 * and splitEntry() are a pair: the text one builds is what the other takes apart.
 * setLineParameters() passes the port through deviceName() before the client gets it.
 */
#include "link/core/portconfig.h"

#include <QModbusClient>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSettings>
#include <QVariant>

namespace PortConfig {

const char *const kFileName = "vtan_manager_settings.conf";
const char *const kGroup = "ModbusInfo";

namespace {
// One shared holder for the replacement lister, created on first use, so setPortLister() works
// however early it is called.
PortLister &lister()
{
    static PortLister l;
    return l;
}
} // namespace

s_port_settings Read_Config(int defaultAddress)
{
    QSettings conf(QString::fromLatin1(kFileName), QSettings::IniFormat);
    conf.beginGroup(QString::fromLatin1(kGroup));
    s_port_settings s;
    s.port = conf.value(QStringLiteral("COMPort"), QString()).toString();
    s.descriptor = conf.value(QStringLiteral("Descriptor"), QString()).toString();
    // The default applies only when the key is absent; text that is not a number comes out of
    // toInt() as 0.
    s.mb_address = conf.value(QStringLiteral("Address"), QString::number(defaultAddress)).toInt();
    conf.endGroup();
    return s;
}

void Write_Config(const s_port_settings &s)
{
    // Only these three keys are set, so the block switches in the same group keep their values.
    QSettings conf(QString::fromLatin1(kFileName), QSettings::IniFormat);
    conf.beginGroup(QString::fromLatin1(kGroup));
    conf.setValue(QStringLiteral("COMPort"), s.port);
    conf.setValue(QStringLiteral("Descriptor"), s.descriptor);
    conf.setValue(QStringLiteral("Address"), s.mb_address);
    conf.endGroup();
    conf.sync();
}

bool readBlockReading()
{
    QSettings conf(QString::fromLatin1(kFileName), QSettings::IniFormat);
    // The group is written into the key here; "ModbusInfo/BlockReading" names the same place as
    // beginGroup() followed by the bare key.
    return conf.value(QString::fromLatin1(kGroup) + QStringLiteral("/BlockReading"), false).toBool();
}

void writeBlockReading(bool on)
{
    QSettings conf(QString::fromLatin1(kFileName), QSettings::IniFormat);
    conf.setValue(QString::fromLatin1(kGroup) + QStringLiteral("/BlockReading"), on);
    conf.sync();
}

bool readBlockWriting()
{
    QSettings conf(QString::fromLatin1(kFileName), QSettings::IniFormat);
    return conf.value(QString::fromLatin1(kGroup) + QStringLiteral("/BlockWriting"), false).toBool();
}

void writeBlockWriting(bool on)
{
    QSettings conf(QString::fromLatin1(kFileName), QSettings::IniFormat);
    conf.setValue(QString::fromLatin1(kGroup) + QStringLiteral("/BlockWriting"), on);
    conf.sync();
}

QList<PortInfo> availablePorts()
{
    // An empty std::function tests false, which is how clearing the lister brings the system's
    // list back.
    if (lister())
        return lister()();
    QList<PortInfo> out;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &p : ports)
        out.append({p.portName(), p.description()});
    return out;
}

void setPortLister(PortLister l) { lister() = std::move(l); }

QString entryText(const PortInfo &port)
{
    // The space after the name and the opening parenthesis are the marks splitEntry() cuts at, so
    // a change here needs one there.
    return port.first + QStringLiteral("   (") + port.second + QLatin1Char(')');
}

void splitEntry(const QString &text, QString *port, QString *descriptor)
{
    // "COM5   (USB Serial Port)" gives "COM5" and "(USB Serial Port)". Without a space the whole
    // text is the port, and without a parenthesis the whole text is also the descriptor. Both
    // pointers must be valid.
    const int space = text.indexOf(QLatin1Char(' '));
    *port = space < 0 ? text : text.left(space);
    const int paren = text.indexOf(QLatin1Char('('));
    *descriptor = paren < 0 ? text : text.mid(paren);
}

QString deviceName(const QString &port)
{
    if (port.contains(QLatin1Char('/')) || port.contains(QLatin1Char('\\')))
        return port;
    const QSerialPortInfo info(port);
    // A name the system does not list is returned unchanged, so the caller still has something to
    // try to open.
    return info.isNull() || info.systemLocation().isEmpty() ? port : info.systemLocation();
}

bool isControllerUsbPort(const QString &descriptor)
{
    // One parenthesis is stripped at each end, so the stored form "(...)" and the bare description
    // from the port list both match.
    QString d = descriptor;
    if (d.startsWith(QLatin1Char('(')))
        d.remove(0, 1);
    if (d.endsWith(QLatin1Char(')')))
        d.chop(1);
    return d == QLatin1String("V-TAN Virtual COM Port");
}

QString openFailureText(const QString &port, const QString &descriptor)
{
    if (isControllerUsbPort(descriptor))
        return QStringLiteral("Не удается связаться с контроллером по USB (порт - ") + port + QLatin1Char(')');
    return QStringLiteral("Не удается связаться с интерфейсом RS485 (порт - ") + port + QLatin1Char(')');
}

// Qt applies connection parameters when the device connects, so call this before connectDevice().
void setLineParameters(QModbusClient *client, const QString &port)
{
    client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, deviceName(port));
    client->setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
    client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, kBaudRate);
    client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
    // The time-out counts per attempt: one try plus three retries at 1000 ms each makes about 4000
    // ms before a silent device is given up.
    client->setTimeout(kResponseTimeout);
    client->setNumberOfRetries(kRetries);
}

} // namespace PortConfig
