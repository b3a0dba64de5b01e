#include "link/core/controllerlink.h"

#include <QCoreApplication>
#include <QModbusClient>
#include <QTimer>

namespace {
QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }
} // namespace

namespace LinkText {
QString missingInterface() { return tr("Отсутствует интерфейс RS485"); }
QString openFailed() { return tr("Ошибка подключения "); }
QString connected() { return tr("Контроллер подключен"); }
QString alreadyConnected() { return tr("Контроллер уже подключен"); }
QString disconnected() { return tr("Контроллер отключен"); }
QString oldFirmware() { return tr("Версия встроенного ПО контроллера старая. Необходимо обновление!!!"); }
QString linkError() { return tr("Ошибка связи с контроллером"); }
} // namespace LinkText

ControllerLink::ControllerLink(ExchangeEngine &e, SettingsModel &m, ControllerData &d, QObject *parent)
    : QObject(parent)
    , engine(e)
    , model(m)
    , data(d)
{
    engine.setStateHandler(ExchangeEngine::Identification, [this] { onIdentification(); });
    engine.setStateHandler(ExchangeEngine::StatusPoll, [this] { onStatusPoll(); });
    engine.setStateHandler(ExchangeEngine::PasswordCheck, [this] { onPassword(); });
    engine.setStateHandler(ExchangeEngine::ClockWritten, [this] { onClockWritten(); });
    connect(&engine, &ExchangeEngine::chainFailed, this, [this] {
        if (identifying && !engine.controller_connected)
            parkPort();
        identifying = false;
    });
}

QString ControllerLink::versionText(qint16 version)
{
    return QString::number(version / 1000.0, 'f', 3);
}

QString ControllerLink::controllerLabel(const ControllerData &d)
{
    return d.modelName() + QStringLiteral("   v") + versionText(d.firmware_version)
           + QStringLiteral("   S/N: ") + d.serialNumber();
}

bool ControllerLink::passwordMatches() const
{
    return entered_password == quint16(model.image(Catalogue::kPasswordSlot)->value);
}

ControllerLink::OpenResult ControllerLink::openPort(QModbusClient *client, const PortConfig::s_port_settings &port)
{
    if (!client || client->state() == QModbusDevice::ConnectedState || port.port.isEmpty()
        || port.mb_address == 0)
        return OpenResult::MissingInterface;
    if (watched != client) {
        watched = client;
        connect(client, &QModbusDevice::errorOccurred, this,
                [this, client](QModbusDevice::Error error) { closeFailedPort(client, error); });
    }
    PortConfig::setLineParameters(client, port.port);
    return client->connectDevice() ? OpenResult::Opened : OpenResult::OpenFailed;
}

// A port that fails under the client (a USB adapter or the controller's own USB
// port pulled out) leaves the client "connected" and the request in flight
// without an end. Depending on how the device went, the client reports a
// connection, a read or a write error (a resource error of the port arrives as
// one of them). Closing the port ends that request as a failed exchange, which
// is then reported once as usual; a poll finds the port closed, and so does
// the next "Подключить", which opens it again instead of talking into it.
void ControllerLink::closeFailedPort(QModbusClient *client, QModbusDevice::Error error)
{
    const bool portFailed = error == QModbusDevice::ConnectionError || error == QModbusDevice::ReadError
                            || error == QModbusDevice::WriteError;
    if (!portFailed || client->state() != QModbusDevice::ConnectedState)
        return;
    QTimer::singleShot(0, client, [client] {
        if (client->state() == QModbusDevice::ConnectedState)
            client->disconnectDevice();
    });
}

// An unanswered identification leaves the link with its port open and
// nothing to send until the user connects again. Bytes that reach an idle
// client meanwhile (noise, other traffic on a shared bus) would pile up in it
// for as long, so the port is closed underneath; the next connection attempt
// finds it closed and opens it again, as it does for a port that failed.
void ControllerLink::parkPort()
{
    QModbusClient *client = engine.client();
    if (!client)
        return;
    QTimer::singleShot(0, client, [this, client] {
        if (!engine.controller_connected && !engine.requestInFlight()
            && client->state() == QModbusDevice::ConnectedState)
            client->disconnectDevice();
    });
}

void ControllerLink::startIdentification()
{
    identifying = true;
    engine.startRead(ExchangeEngine::Identification, QModbusDataUnit::InputRegisters, kIdentStart, kIdentSize);
}

void ControllerLink::startStatusPoll()
{
    if (!engine.controller_connected) {
        engine.stopPolling();
        return;
    }
    // A chain may restart the polling while its last request still waits for
    // a reply (a command on a slow or lossy line): this tick is skipped and
    // the timer keeps running, so the poll comes a second later. Stopping it
    // here would end the polling for good.
    if (engine.busy())
        return;
    engine.stopPolling();
    if (msr_view_active)
        engine.startRead(ExchangeEngine::StatusPoll, QModbusDataUnit::InputRegisters, kMeasureStart, kMeasureSize);
    else
        engine.startRead(ExchangeEngine::StatusPoll, QModbusDataUnit::InputRegisters, kStatusStart, kStatusSize);
}

void ControllerLink::storeClock(const QDateTime &now)
{
    // One reading of the clock for all six fields: a date and a time taken a
    // second apart could set the controller a day off around midnight.
    const QTime t = now.time();
    const QDate d = now.date();
    const struct { int address; int value; } fields[] = {
        {kClockAddress + 0, t.hour()}, {kClockAddress + 1, t.minute()}, {kClockAddress + 2, t.second()},
        {kClockAddress + 5, d.day()},  {kClockAddress + 4, d.month()},  {kClockAddress + 3, d.year()},
    };
    for (const auto &f : fields)
        if (auto *item = model.itemByAddress(f.address))
            item->value = qint16(f.value);
}

void ControllerLink::writeClock(const QDateTime &now)
{
    storeClock(now);
    // A short exchange: an operation started meanwhile waits for it.
    engine.Prepare_Settings_To_Transmit(ExchangeEngine::ClockWritten, kClockAddress, kClockSize,
                                        ExchangeEngine::Turn::Short);
}

void ControllerLink::onIdentification()
{
    identifying = false;
    engine.setControllerConnected(true);
    engine.forgetRefusedBlocks();   // a new connection tries every run again
    emit identified(controllerLabel());
    if (firmwareAccepted(data.firmware_version)) {
        engine.endChain();
        engine.startRead(ExchangeEngine::PasswordCheck, QModbusDataUnit::HoldingRegisters, kPasswordAddress, 1);
        return;
    }
    emit firmwareRefused();
    engine.endChain(ExchangeOutcome::Result::Refused, ExchangeOutcome::Reason::OldFirmware);
}

void ControllerLink::onPassword()
{
    const bool matched = passwordMatches();
    if (matched)
        engine.setAccessGranted(true);
    emit passwordChecked(matched);
    engine.pollRestart();
    if (matched)
        engine.endChain();
    else
        engine.endChain(ExchangeOutcome::Result::Refused, ExchangeOutcome::Reason::WrongPassword);
}

void ControllerLink::onStatusPoll()
{
    if (msr_view_active && viewMeasurements)
        viewMeasurements();
    // What the reply held, not what the view wants now: the view may have been
    // switched on while a status block poll was under way.
    if (engine.mb_start_addr == kMeasureStart && engine.mb_size == kMeasureSize)
        emit measurementsPolled();
    emit statusPolled();
    engine.pollRestart();
    engine.endChain();
}

void ControllerLink::onClockWritten()
{
    engine.endChain();   // the clock command that follows is a command of its own
    emit clockWritten();
    engine.schedule(kClockCommandDelay, [this] {
        if (sendTimeCommand)
            sendTimeCommand();
        else
            engine.MB_Send_Command(kClockCommand);
    });
}
