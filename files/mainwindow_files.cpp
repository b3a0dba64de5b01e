// Settings files: open, save and save as from the "Файл" menu.
#include "mainwindow.h"
#include "mainwindow_form.h"
#include "messagebox.h"

#include "files/core/settingsfile.h"
#include "files/filedialog.h"

#include <QDir>
#include <QFile>
#include <QStatusBar>

namespace {
const int kStatusTimeout = 5000;
QString filter() { return QStringLiteral("*.vdat"); }
QString saveTitle() { return QStringLiteral("Сохранить файл настроек"); }
QString errorTitle() { return QStringLiteral("Ошибка"); }
QString warningTitle() { return QStringLiteral("Предупреждение"); }
} // namespace

bool MainWindow::Files_Access_Gate()
{
    if (access_granted)
        return true;
    ui->statusBar->showMessage(QStringLiteral("Отказано в доступе. Введите правильный пароль"), kStatusTimeout);
    Msg::information(this, QStringLiteral("Справка"), QStringLiteral("Отказано в доступе. Введите пароль"));
    on_enter_password_triggered();
    return false;
}

void MainWindow::on_open_triggered()
{
    if (!Files_Access_Gate())
        return;
    const QString remembered = SettingsFile::rememberedPath();
    const QString file_name = FileDialog::getOpenFileName(this, QStringLiteral("Открыть файл настроек"),
                                                          remembered.isEmpty() ? FileDialog::defaultDir() : remembered,
                                                          filter());
    if (file_name.isEmpty())
        return;

    SettingsFile::Result result;
    if (!Read_Settings_File(file_name, result, true))
        return;
    SettingsFile::apply(result, settings);

    const QString version_warning = result.warningText();
    if (!version_warning.isEmpty())
        Msg::warning(this, warningTitle(), version_warning);

    ui->statusBar->showMessage(QStringLiteral("Настройки загружены"), kStatusTimeout);
    Update_Settings_Table();
    file_status_label->setText(QStringLiteral("Открыт файл: ") + file_name);
    settings_status_label->setText(QStringLiteral("Настройки загружены из файла"));
    review_file = file_name;
}

bool MainWindow::Read_Settings_File(const QString &file_name, SettingsFile::Result &result, bool remember)
{
    // A FIFO or device would block the window on open.
    const QString irregular = SettingsFile::notRegularFile(file_name);
    if (!irregular.isEmpty()) {
        Msg::warning(this, errorTitle(), SettingsFile::cannotOpenText(QDir::toNativeSeparators(file_name), irregular));
        return false;
    }
    {
        QFile file(file_name);
        if (!file.open(QIODevice::ReadOnly)) {
            Msg::warning(this, errorTitle(),
                         SettingsFile::cannotOpenText(QDir::toNativeSeparators(file_name), file.errorString()));
            return false;
        }
    }
    if (remember)
        SettingsFile::setRememberedPath(file_name);

    result = SettingsFile::load(file_name);
    switch (result.status) {
    case SettingsFile::Status::Ok:
        return true;
    case SettingsFile::Status::WrongFile:
    case SettingsFile::Status::Damaged:
        ui->statusBar->showMessage(result.message, kStatusTimeout);
        Msg::critical(this, errorTitle(), result.message);
        return false;
    default:
        Msg::warning(this, errorTitle(), result.message);
        return false;
    }
}

void MainWindow::on_save_triggered()
{
    if (!Files_Access_Gate())
        return;
    QString file_name = SettingsFile::rememberedPath();
    if (!file_name.isEmpty()) {
        const int answer = Msg::ask(this, Msg::Kind::Warning, warningTitle(),
                                    QStringLiteral("ВНИМАНИЕ! Настройки будут перезаписаны. Продолжить?"),
                                    {QStringLiteral("Да"), QStringLiteral("Нет")});
        if (answer != 0)
            return;
    } else {
        file_name = FileDialog::getSaveFileName(this, saveTitle(), FileDialog::defaultDir(), filter());
        // Stored even when cancelled: the next Save asks for a name again.
        SettingsFile::setRememberedPath(file_name);
    }
    if (file_name.isEmpty())
        return;
    Save_Settings_File(file_name);
}

void MainWindow::on_save_as_triggered()
{
    if (!Files_Access_Gate())
        return;
    const QString remembered = SettingsFile::rememberedPath();
    const QString file_name = FileDialog::getSaveFileName(this, saveTitle(),
                                                          remembered.isEmpty() ? FileDialog::defaultDir() : remembered,
                                                          filter());
    if (file_name.isEmpty())
        return;
    SettingsFile::setRememberedPath(file_name);
    Save_Settings_File(file_name);
}

void MainWindow::Save_Settings_File(const QString &file_name)
{
    const SettingsFile::Result result = SettingsFile::save(file_name, settings);
    if (!result.ok()) {
        Msg::warning(this, errorTitle(), result.message);
        return;
    }
    ui->statusBar->showMessage(QStringLiteral("Настройки сохранены"), kStatusTimeout);
    file_status_label->setText(QStringLiteral("Открыт файл: ") + file_name);
    settings_status_label->setText(QStringLiteral("Настройки были сохранены в файл"));
    review_file = file_name;
}
