// Firmware update launch: the window's side of it. The utility runs in
// UpdexDialog; the command line and the remembered file come from the core.
#include "update/mainwindow_update.h"
#include "link/core/exchangeengine.h"
#include "app/messagebox.h"
#include "files/filedialog.h"
#include "link/networkconnection.h"
#include "update/core/updatelaunch.h"
#include "update/updexdialog.h"

#include <QCoreApplication>
#include <QTimer>

void UpdateUi::on_update_firmware_triggered()
{
    // A launch already choosing its file (a retry firing inside its dialog).
    if (engine.update_in_progress)
        return;
    // The boot loader answers on the serial line only; nothing is sent.
    if (NetworkConnection::enabled()) {
        Msg::information(window, QStringLiteral("Справка"), NetworkConnection::updateRefused());
        return;
    }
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
    if (UpdateLaunch::isUsbVirtualPort(port.descriptor)) {
        Msg::warning(window, QStringLiteral("Предупреждение"),
                     QStringLiteral("Обновление прошивки по USB недоступно. Для обновления "
                                    "необходимо использовать интерфейс RS-485"));
        return;
    }
    status_timer->stop();
    engine.setUpdateInProgress(true);

    const QString last = UpdateLaunch::lastFirmwarePath();
    const QString filter = UpdateLaunch::firmwareFilter();
    const QString path = FileDialog::getOpenFileName(window, QCoreApplication::translate("MainWindow", "Выбирете файл прошивки"), last, filter);

    engine.setUpdateInProgress(false);
    if (!path.isEmpty()) {
        UpdateLaunch::rememberFirmwarePath(path);
        // A file the utility would refuse must not leave the controller in its boot loader.
        const QString problem = UpdateLaunch::firmwareFileProblem(path);
        if (problem.isEmpty()) {
            update_arguments = UpdateLaunch::arguments(port.name, path);
            QTimer::singleShot(UpdateLaunch::kGoToBootDelay, this, [this] { Go_To_Boot(); });
            return;
        }
        Msg::critical(window, QStringLiteral("Ошибка"), UpdateLaunch::firmwareFileText(path, problem));
    }
    if (!engine.controller_connected) {
        // A successful connection sequence starts the polling itself.
        port.connect();
        if (!engine.controller_connected)
            return;
    }
    status_timer->start(UpdateLaunch::kPollInterval);
}

void UpdateUi::Go_To_Boot()
{
    // Command 26 needs no access; without a controller the update still runs,
    // for a controller already in its bootloader.
    if (engine.controller_connected)
        engine.MB_Send_Command(ExchangeEngine::kBootCommand);
    else
        Msg::warning(window, QStringLiteral("Предупреждение"), QStringLiteral("Контроллер не подключен"));
    QTimer::singleShot(UpdateLaunch::kWriteFirmwareDelay, this, [this] { Write_Firware(); });
}

void UpdateUi::Write_Firware()
{
    // The utility needs the serial port.
    port.disconnect();
    {
        UpdexDialog dialog(window, update_arguments, UpdateLaunch::kFinishDelay);
        dialog.exec();
    }
    port.connect();
}
