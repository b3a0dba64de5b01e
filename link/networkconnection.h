#pragma once
// The network way to the controller: the Modbus TCP client, its opening and
// the "Сетевое подключение" dialog. It knows the engine (whose client it sets
// and whose TCP line tells of failed exchanges), the parent of its dialog and
// the status bar label that says how the program is connected; the window's
// link side asks it what to do and reacts to its signals.
#include "link/core/netconfig.h"
#include "link/core/networklink.h"

#include <QModbusTcpClient>
#include <QObject>

class ExchangeEngine;
class NetworkDialog;
class QLabel;
class QModbusClient;
class QWidget;

class NetworkConnection : public QObject
{
    Q_OBJECT

public:
    NetworkConnection(ExchangeEngine &engine, QWidget *dialogParent, QLabel *connectionLabel);
    ~NetworkConnection() override;

    // "Подключаться по сети" as stored (read anew every time, as the port is).
    static bool enabled();
    QModbusTcpClient *client() { return &tcp; }
    NetworkLink &link() { return net; }
    NetworkDialog *dialog() const { return net_dialog; }

    // Runs the dialog with the stored values and address. Accepted: writes the
    // network group and the address, returns the address; otherwise 0.
    int editSettings(int address);

    // The engine talks through the gateway from now on, which is being
    // connected to (opened() or failed() of link() follow). False when no
    // gateway is set (missing interface).
    bool open();
    bool isOpen() const;
    void close();

    // "Порт: COM5" or "Шлюз: host:port" in the label.
    void showConnection(const QString &serialPort);
    // The last cause of a failed connection or exchange, once.
    QString takeCause();
    void noteCause(const QString &cause) { last_cause = cause; }

    static QString missingGateway();   // "Не указан адрес шлюза"
    static QString updateRefused();    // firmware update over the network

signals:
    // A readable cause for the status bar (refused, closed, gateway exception).
    void trouble(const QString &cause);

private:
    ExchangeEngine &engine;
    QLabel *label;
    QModbusTcpClient tcp;
    NetworkLink net{tcp};
    NetworkDialog *net_dialog;
    QString last_cause;
};
