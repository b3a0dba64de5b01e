#pragma once
// The window's side of the firmware update launch: the file choice, the wait
// for a busy link and the utility's command line.
#include <QObject>
#include <QStringList>
#include <functional>

class ExchangeEngine;
class QTimer;
class QWidget;

class UpdateUi : public QObject
{
public:
    // The window's connection commands: the utility needs the port alone.
    struct Port {
        QString &name;         // "COM3", "/dev/ttyUSB0"
        QString &descriptor;   // the port's description, tells a USB adapter
        std::function<void()> connect;
        std::function<void()> disconnect;
    };
    // window: parent of the dialogs; status_timer: the poll held during the launch.
    UpdateUi(ExchangeEngine &engine, Port port, QWidget *window, QTimer *&status_timer)
        : engine(engine), port(std::move(port)), window(window), status_timer(status_timer) {}

    void on_update_firmware_triggered();
    void Go_To_Boot();
    void Write_Firware();

    // The update utility's command line, built when a firmware file is chosen.
    const QStringList &arguments() const { return update_arguments; }

private:
    ExchangeEngine &engine;
    Port port;
    QWidget *const window;
    QTimer *&status_timer;   // made after this class, in the window's constructor
    QStringList update_arguments;
    bool update_retry_pending = false;   // one retry while the engine is busy, however many clicks
};
