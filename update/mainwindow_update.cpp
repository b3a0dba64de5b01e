// Firmware update launch: the window's side of it. The utility runs in
// UpdexDialog; the command line and the remembered file come from the core.
#include "update/mainwindow_update.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "files/filedialog.h"
#include "link/networkconnection.h"
#include "update/core/updatelaunch.h"
#include "update/updexdialog.h"

#include <QTimer>

void UpdateUi::on_update_firmware_triggered()
{
    // A launch already choosing its file (a retry firing inside its dialog).
    if (w.update_in_progress)
        return;
    // The boot loader answers on the serial line only; nothing is sent.
    if (NetworkConnection::enabled()) {
        Msg::information(&w, QStringLiteral("Справка"), NetworkConnection::updateRefused());
        return;
    }
    // Wait while a request is queued or anything of an exchange is under way:
    // a reply arriving while the file dialog is open would be ignored and the
    // engine left in its state, refusing the reconnection after the update.
    if (w.engine.ring_write_index != w.engine.ring_send_index || w.engine.exchanging()) {
        if (!update_retry_pending) {
            update_retry_pending = true;
            QTimer::singleShot(UpdateLaunch::kBusyRetryDelay, this, [this] {
                update_retry_pending = false;
                on_update_firmware_triggered();
            });
        }
        return;
    }
    if (UpdateLaunch::isUsbVirtualPort(w.com_port_descriptor)) {
        Msg::warning(&w, QStringLiteral("Предупреждение"),
                     QStringLiteral("Обновление прошивки по USB недоступно. Для обновления "
                                    "необходимо использовать интерфейс RS-485"));
        return;
    }
    w.status_timer->stop();
    w.engine.setUpdateInProgress(true);

    const QString last = UpdateLaunch::lastFirmwarePath();
    const QString filter = UpdateLaunch::firmwareFilter();
    const QString path = FileDialog::getOpenFileName(&w, MainWindow::tr("Выбирете файл прошивки"), last, filter);

    w.engine.setUpdateInProgress(false);
    if (!path.isEmpty()) {
        UpdateLaunch::rememberFirmwarePath(path);
        // A file the utility would refuse must not leave the controller in its boot loader.
        const QString problem = UpdateLaunch::firmwareFileProblem(path);
        if (problem.isEmpty()) {
            update_arguments = UpdateLaunch::arguments(w.com_port_name, path);
            QTimer::singleShot(UpdateLaunch::kGoToBootDelay, &w, SLOT(Go_To_Boot()));
            return;
        }
        Msg::critical(&w, QStringLiteral("Ошибка"), UpdateLaunch::firmwareFileText(path, problem));
    }
    if (!w.controller_connected) {
        // A successful connection sequence starts the polling itself.
        w.on_connect_triggered();
        if (!w.controller_connected)
            return;
    }
    w.status_timer->start(UpdateLaunch::kPollInterval);
}

void UpdateUi::Go_To_Boot()
{
    // Command 26 needs no access; without a controller the update still runs,
    // for a controller already in its bootloader.
    if (w.controller_connected)
        w.MB_Send_Command(ExchangeEngine::kBootCommand);
    else
        Msg::warning(&w, QStringLiteral("Предупреждение"), QStringLiteral("Контроллер не подключен"));
    QTimer::singleShot(UpdateLaunch::kWriteFirmwareDelay, &w, SLOT(Write_Firware()));
}

void UpdateUi::Write_Firware()
{
    // The utility needs the serial port.
    w.on_disconnect_triggered();
    {
        UpdexDialog dialog(&w, update_arguments, UpdateLaunch::kFinishDelay);
        dialog.exec();
    }
    w.on_connect_triggered();
}

// ---- the window's names ----

void MainWindow::on_update_firmware_triggered() { update_ui->on_update_firmware_triggered(); }
void MainWindow::Go_To_Boot() { update_ui->Go_To_Boot(); }
void MainWindow::Write_Firware() { update_ui->Write_Firware(); }
