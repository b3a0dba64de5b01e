#pragma once
// The connection sequence and the periodic status poll, as exchange-engine
// states: identification (3), status poll (4), password check (5) and the
// clock write (11). Opening the port with the fixed line parameters is here
// too. The window and vtan-cli run the same code; each reacts to the signals.
#include "link/core/exchangeengine.h"
#include "link/core/portconfig.h"

#include <QDateTime>
#include <QModbusDevice>
#include <QObject>
#include <functional>

class QModbusClient;

namespace LinkText {
QString missingInterface();   // "Отсутствует интерфейс RS485"
QString openFailed();         // "Ошибка подключения "
QString connected();          // "Контроллер подключен"
QString alreadyConnected();   // "Контроллер уже подключен"
QString disconnected();       // "Контроллер отключен"
QString oldFirmware();        // "Версия встроенного ПО контроллера старая. Необходимо обновление!!!"
QString linkError();          // "Ошибка связи с контроллером"
} // namespace LinkText

class ControllerLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int kLowestFirmware = 3003;   // version x 1000
    static constexpr int kIdentStart = 1;
    static constexpr int kIdentSize = 34;
    static constexpr int kPasswordAddress = 1596;
    static constexpr int kStatusStart = 1;
    static constexpr int kStatusSize = 17;
    static constexpr int kMeasureStart = 101;
    static constexpr int kMeasureSize = 60;
    static constexpr int kClockAddress = 1588;     // hour, minute, second, year, month, day
    static constexpr int kClockSize = 6;
    static constexpr int kClockCommand = 27;
    static constexpr int kClockCommandDelay = 10;

    // Installs its state handlers on the engine.
    ControllerLink(ExchangeEngine &engine, SettingsModel &model, ControllerData &data,
                   QObject *parent = nullptr);

    // Password last taken from the user; compared in state 5.
    quint16 entered_password = 0;
    // Measurements view shown: the poll reads the measurements instead of the identification.
    bool msr_view_active = false;
    // Run after a poll of the measurements was stored (the measurements view).
    std::function<void()> viewMeasurements;
    // Sends the clock command after the clock write; by default command 27 straight to the engine.
    std::function<void()> sendTimeCommand;

    static bool firmwareAccepted(qint16 version) { return version >= kLowestFirmware; }
    static QString versionText(qint16 version);             // 3005 -> "3.005"
    static QString controllerLabel(const ControllerData &d); // "V-TAN-100   v3.005   S/N: ..."
    QString controllerLabel() const { return controllerLabel(data); }
    // The stored controller password equals the entered one.
    bool passwordMatches() const;

    enum class OpenResult { Opened, MissingInterface, OpenFailed };
    // Opens the client on the configured port with 9600 8N1, 1000 ms, 3 retries.
    // A client that is already open counts as a missing interface, as do an
    // empty port name and address 0. The client is watched from then on: a port
    // that fails under it is closed (closeFailedPort).
    OpenResult openPort(QModbusClient *client, const PortConfig::s_port_settings &port);

    // State 3: read the identification block. The caller stops the polling first.
    void startIdentification();
    // State 4: one status poll (VTAN_Read_Status).
    void startStatusPoll();
    // Clock records from one reading of the clock, then state 11: one write of
    // the six registers; the clock command 27 follows. The caller gates it.
    void storeClock(const QDateTime &now);
    void writeClock(const QDateTime &now = QDateTime::currentDateTime());

signals:
    // State 3 stored the identification: the controller counts as connected.
    // The firmware check follows: the password request or firmwareRefused().
    void identified(const QString &label);
    // Firmware 3.002 or older: the sequence ends here, nothing more is sent.
    void firmwareRefused();
    // State 5 ended the connection sequence; polling runs again.
    void passwordChecked(bool matched);
    // State 4 stored a poll of the measurement block (input 101..160); comes
    // before statusPolled(). The trend recording takes its samples from here.
    void measurementsPolled();
    // State 4 stored a poll reply; polling runs again.
    void statusPolled();
    // State 11: the clock registers were written; the clock command is scheduled.
    void clockWritten();

private:
    void onIdentification();
    void onStatusPoll();
    void onPassword();
    void onClockWritten();
    void closeFailedPort(QModbusClient *client, QModbusDevice::Error error);
    void parkPort();

    ExchangeEngine &engine;
    SettingsModel &model;
    ControllerData &data;
    QModbusClient *watched = nullptr;
    bool identifying = false;   // the identification's chain runs
};
