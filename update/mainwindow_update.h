#pragma once
// The window's side of the firmware update launch: the file choice, the wait
// for a busy link and the utility's command line.
#include <QObject>
#include <QStringList>

class MainWindow;

class UpdateUi : public QObject
{
public:
    explicit UpdateUi(MainWindow &window) : w(window) {}

    void on_update_firmware_triggered();
    void Go_To_Boot();
    void Write_Firware();

    // The update utility's command line, built when a firmware file is chosen.
    const QStringList &arguments() const { return update_arguments; }

private:
    MainWindow &w;
    QStringList update_arguments;
    bool update_retry_pending = false;   // one retry while the engine is busy, however many clicks
};
