#pragma once
// Serial port choice and the fixed line parameters of the controller link.
// The choice lives in "vtan_manager_settings.conf" (INI) in the working folder,
// group "ModbusInfo". Shared by the window, the settings dialog and vtan-cli.
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QModbusClient;

namespace PortConfig {

extern const char *const kFileName;   // "vtan_manager_settings.conf"
extern const char *const kGroup;      // "ModbusInfo"

constexpr int kBaudRate = 9600;
constexpr int kResponseTimeout = 1000;   // ms
constexpr int kRetries = 3;
constexpr int kMinAddress = 1;
constexpr int kMaxAddress = 247;

struct s_port_settings {
    int mb_address = 0;
    QString port;         // e.g. COM5, ttyUSB0 or a full device path
    QString descriptor;   // e.g. "(USB Serial Port)", parentheses included
};

// Reads the three keys; a missing "Address" key gives defaultAddress.
s_port_settings Read_Config(int defaultAddress);
// Writes "COMPort", "Descriptor" and "Address", in that order.
void Write_Config(const s_port_settings &s);

// "BlockReading" of the same group: read all by blocks (off when absent).
bool readBlockReading();
void writeBlockReading(bool on);
// "BlockWriting" of the same group: write all by blocks (off when absent).
bool readBlockWriting();
void writeBlockWriting(bool on);

// One system serial port: name and description.
using PortInfo = QPair<QString, QString>;
using PortLister = std::function<QList<PortInfo>()>;
QList<PortInfo> availablePorts();
// Tests replace the system's port list; an empty function restores it.
void setPortLister(PortLister lister);

// "COM5   (USB Serial Port)"
QString entryText(const PortInfo &port);
// Port name up to the first space and descriptor from the first "(" on.
void splitEntry(const QString &text, QString *port, QString *descriptor);

// Device the serial port layer should open: a full path stays as it is; a bare
// name becomes the system location the port list reports for it.
QString deviceName(const QString &port);

// The controller's own USB port announces itself with this description.
bool isControllerUsbPort(const QString &descriptor);
// Critical text for a port that could not be opened.
QString openFailureText(const QString &port, const QString &descriptor);

// 9600 8N1, 1000 ms response time-out, 3 retries on the given port.
void setLineParameters(QModbusClient *client, const QString &port);

} // namespace PortConfig
