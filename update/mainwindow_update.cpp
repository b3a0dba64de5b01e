// Firmware update launch: the window's side of it. The utility runs in
// UpdexDialog; the command line and the remembered file come from the core.
#include "mainwindow.h"
#include "messagebox.h"
#include "files/filedialog.h"
#include "update/core/updatelaunch.h"
#include "update/updexdialog.h"

#include <QTimer>

void MainWindow::on_update_firmware_triggered()
{
    // A launch already choosing its file (a retry firing inside its dialog).
    if (update_in_progress)
        return;
    // Wait while a request is queued or anything of an exchange is under way:
    // a reply arriving while the file dialog is open would be ignored and the
    // engine left in its state, refusing the reconnection after the update.
    if (engine.ring_write_index != engine.ring_send_index || engine.exchanging()) {
        if (!update_retry_pending) {
            update_retry_pending = true;
            QTimer::singleShot(UpdateLaunch::kBusyRetryDelay, this, [this] {
                update_retry_pending = false;
                on_update_firmware_triggered();
            });
        }
        return;
    }
    if (UpdateLaunch::isUsbVirtualPort(com_port_descriptor)) {
        Msg::warning(this, QStringLiteral("Предупреждение"),
                     QStringLiteral("Обновление прошивки по USB недоступно. Для обновления "
                                    "необходимо использовать интерфейс RS-485"));
        return;
    }
    status_timer->stop();
    engine.setUpdateInProgress(true);

    const QString last = UpdateLaunch::lastFirmwarePath();
    const QString filter = UpdateLaunch::firmwareFilter();
    const QString path = FileDialog::getOpenFileName(this, tr("Выбирете файл прошивки"), last, filter);

    engine.setUpdateInProgress(false);
    if (!path.isEmpty()) {
        UpdateLaunch::rememberFirmwarePath(path);
        update_arguments = UpdateLaunch::arguments(com_port_name, path);
        QTimer::singleShot(UpdateLaunch::kGoToBootDelay, this, SLOT(Go_To_Boot()));
        return;
    }
    if (!controller_connected) {
        // A successful connection sequence starts the polling itself.
        on_connect_triggered();
        if (!controller_connected)
            return;
    }
    status_timer->start(UpdateLaunch::kPollInterval);
}

void MainWindow::Go_To_Boot()
{
    // Command 26 needs no access; without a controller the update still runs,
    // for a controller already in its bootloader.
    if (controller_connected)
        MB_Send_Command(ExchangeEngine::kBootCommand);
    else
        Msg::warning(this, QStringLiteral("Предупреждение"), QStringLiteral("Контроллер не подключен"));
    QTimer::singleShot(UpdateLaunch::kWriteFirmwareDelay, this, SLOT(Write_Firware()));
}

void MainWindow::Write_Firware()
{
    // The utility needs the serial port.
    on_disconnect_triggered();
    {
        UpdexDialog dialog(this, update_arguments, UpdateLaunch::kFinishDelay);
        dialog.exec();
    }
    on_connect_triggered();
}
