// "Проверить настройки" and the warning before "Записать": the whole settings
// set through the assignment and model checks.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "app/messagebox.h"

#include "editors/settingscheckdialog.h"
#include "files/mainwindow_files.h"

#include <QStatusBar>

namespace {
constexpr int kStatusTimeout = 5000;
// Lines of the warning before a write; the check window lists them all.
constexpr int kWarningLines = 15;
} // namespace

void MainWindow::Settings_Check_Init()
{
    settings_check_dialog = new SettingsCheckDialog(this);
    connect(settings_check_dialog, &SettingsCheckDialog::showParameter, this, &MainWindow::Show_Parametr);
}

QVector<SettingsCheck::Conflict> MainWindow::Check_Settings()
{
    // The model checks need the model: only while a controller is connected.
    std::optional<QString> model;
    if (controller_connected)
        model = controller_data.modelName();
    return SettingsCheck::checkImage(settings, model);
}

void MainWindow::on_check_settings_triggered()
{
    // Values the controller would not take are listed beside the conflicts.
    const QVector<SettingsCheck::Conflict> conflicts = Check_Settings() + SettingsCheck::outOfRange(settings);
    if (conflicts.isEmpty()) {
        settings_check_dialog->hide();
        Msg::information(this, QStringLiteral("Справка"), QStringLiteral("Конфликтов в настройках не найдено"));
        return;
    }
    settings_check_dialog->setConflicts(conflicts);
    settings_check_dialog->show();
    settings_check_dialog->raise();
    settings_check_dialog->activateWindow();
}

bool MainWindow::Confirm_Write_All()
{
    // The controller clamps a value outside its limits: the read-back would
    // differ and the write check would return it to its factory settings.
    const QVector<SettingsCheck::Conflict> outside = SettingsCheck::outOfRange(settings);
    if (!outside.isEmpty()) {
        Msg::critical(this, QStringLiteral("Ошибка"),
                      QStringLiteral("Настройки не записаны: значения вне допустимых пределов:\n\n%1\n\n"
                                     "Исправьте их и повторите запись.")
                          .arg(SettingsCheck::conflictLines(outside, kWarningLines).join(QLatin1Char('\n'))));
        return false;
    }
    const QVector<SettingsCheck::Conflict> conflicts = Check_Settings();
    if (conflicts.isEmpty())
        return true;
    const QString text = QStringLiteral("В настройках найдены конфликты:\n\n%1\n\nЗаписать настройки в контроллер?")
                             .arg(SettingsCheck::conflictLines(conflicts, kWarningLines).join(QLatin1Char('\n')));
    // Enter must not write a set with conflicts.
    const int answer = Msg::ask(this, Msg::Kind::Warning, QStringLiteral("Предупреждение"), text,
                                {QStringLiteral("Да"), QStringLiteral("Нет")}, 1);
    return answer == 0;
}

void MainWindow::Show_Parametr(int slot)
{
    const int row = Catalogue::rowOfSlot(slot);
    if (row < 0) {
        ui->statusBar->showMessage(QStringLiteral("Параметр задается только на страницах настроек"), kStatusTimeout);
        return;
    }
    const int tab = ui->tabWidget->indexOf(ui->settings_tab);
    if (!settings_table_created || !ui->tabWidget->isTabEnabled(tab)) {
        ui->statusBar->showMessage(QStringLiteral("Отказано в доступе. Введите пароль"), kStatusTimeout);
        return;
    }
    ui->tabWidget->setCurrentIndex(tab);
    ui->tabWidget_2->setCurrentWidget(ui->all_settings_tab);
    QTableWidget *table = ui->settingstableWidget;
    table->setRowHidden(row, false);
    files_ui->Review_Count_Refresh();   // the row may lie outside the filter
    table->setCurrentCell(row, 3);
    table->selectRow(row);
    if (QTableWidgetItem *item = table->item(row, 1))
        table->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}
