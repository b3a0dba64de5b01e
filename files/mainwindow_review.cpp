// Reviewing settings: search and filter in the all-settings table, the compare
// window and the settings report.
#include "mainwindow.h"
#include "mainwindow_form.h"
#include "messagebox.h"

#include "files/comparedialog.h"
#include "files/core/settingsfile.h"
#include "files/core/settingsreview.h"
#include "files/filedialog.h"
#include "files/settingsfilterbar.h"
#include "link/core/controllerlink.h"
#include "model/valueformat.h"
#include "report/reportwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
const int kStatusTimeout = 5000;
}

void MainWindow::Review_Init()
{
    settings_filter = new SettingsFilterBar(ui->all_settings_tab);
    if (auto *layout = qobject_cast<QVBoxLayout *>(ui->all_settings_tab->layout()))
        layout->insertWidget(0, settings_filter);
    connect(settings_filter, &SettingsFilterBar::changed, this, &MainWindow::Review_Table_Refresh);
    connect(settings_filter, &SettingsFilterBar::comparisonFileWanted, this, &MainWindow::Compare_File_Wanted);

    compare_settings = new QAction(QStringLiteral("Сравнить настройки..."), this);
    compare_settings->setObjectName(QStringLiteral("compare_settings"));
    settings_report = new QAction(QStringLiteral("Отчет о настройках..."), this);
    settings_report->setObjectName(QStringLiteral("settings_report"));
    const QList<QAction *> actions = ui->file_menu->actions();
    const int after = actions.indexOf(ui->save_as);
    QAction *before = (after >= 0 && after + 1 < actions.size()) ? actions.at(after + 1) : nullptr;
    ui->file_menu->insertAction(before, compare_settings);
    ui->file_menu->insertAction(before, settings_report);
    ui->file_menu->insertSeparator(compare_settings);
    connect(compare_settings, &QAction::triggered, this, &MainWindow::Open_Compare_Window);
    connect(settings_report, &QAction::triggered, this, &MainWindow::Make_Settings_Report);
}

void MainWindow::Review_Table_Refresh()
{
    QTableWidget *table = ui->settingstableWidget;
    const auto &rows = Catalogue::rowTable();
    const int n = qMin(rows.size(), table->rowCount());
    int shown = 0;
    const bool blocked = table->blockSignals(true);
    for (int i = 0; i < n; ++i) {
        const int slot = rows.at(i).slot;
        if (QTableWidgetItem *value = table->item(i, 3)) {
            const bool changed = settings.differsFromDefault(slot);
            QFont f = value->font();
            f.setBold(changed);
            value->setFont(f);
            value->setToolTip(changed ? QStringLiteral("%1\nЗаводское значение: %2")
                                            .arg(value->text(), ValueFormat::formatRaw(settings.defaults[slot], rows.at(i).type))
                                      : value->text());
        }
        const bool show = SettingsReview::isReviewRow(i) && settings_filter->shows(i, settings);
        table->setRowHidden(i, !show);
        shown += show ? 1 : 0;
    }
    table->blockSignals(blocked);
    settings_filter->setCount(shown, n);
}

void MainWindow::Compare_File_Wanted()
{
    const QString start = settings_filter->comparisonPath().isEmpty() ? SettingsFile::rememberedPath()
                                                                      : settings_filter->comparisonPath();
    const QString file_name = FileDialog::getOpenFileName(this, QStringLiteral("Файл для сравнения"),
                                                          start.isEmpty() ? FileDialog::defaultDir() : start,
                                                          QStringLiteral("*.vdat"));
    SettingsFile::Result result;
    if (file_name.isEmpty() || !Read_Settings_File(file_name, result)) {
        settings_filter->comparisonRefused();
        return;
    }
    settings_filter->setComparison(file_name, result.values);
}

void MainWindow::Open_Compare_Window()
{
    if (!compare_dialog) {
        compare_dialog = new CompareDialog(
            settings,
            [this](const QString &path, QVector<qint16> &values) {
                SettingsFile::Result result;
                if (!Read_Settings_File(path, result))
                    return false;
                values = result.values;
                return true;
            },
            this);
        connect(compare_dialog, &CompareDialog::takeValues, this, &MainWindow::Take_Settings_Values);
    }
    compare_dialog->refresh();
    compare_dialog->show();
    compare_dialog->raise();
    compare_dialog->activateWindow();
}

bool MainWindow::Take_Settings_Values(const QVector<int> &rows, const QVector<qint16> &fileValues)
{
    if (!Files_Access_Gate())
        return false;
    const auto &catalogueRows = Catalogue::rowTable();
    int taken = 0;
    for (int r : rows) {
        if (!SettingsReview::isReviewRow(r))
            continue;
        const int slot = catalogueRows.at(r).slot;
        if (slot >= fileValues.size())
            continue;
        settings.image(slot)->value = fileValues.at(slot);
        ++taken;
    }
    if (taken == 0)
        return false;
    // As after loading a file: only the program's settings change; the
    // values go to the controller with the usual write commands.
    ui->statusBar->showMessage(QStringLiteral("Настройки загружены"), kStatusTimeout);
    Update_Settings_Table();
    settings_status_label->setText(QStringLiteral("Настройки загружены из файла"));
    if (compare_dialog)
        compare_dialog->refresh();
    return true;
}

QString MainWindow::Report_Source() const
{
    int unwritten = 0;
    for (int r = 0; r < Catalogue::rowTable().size(); ++r)
        if (SettingsReview::isReviewRow(r) && settings.differsFromController(Catalogue::rowTable().at(r).slot))
            ++unwritten;
    const QString controller = SettingsReview::controllerSource(
        controller_data.modelName(), ControllerLink::versionText(controller_data.firmware_version),
        controller_data.serialNumber());
    const QString notWritten = QStringLiteral("; не записаны в контроллер: %1").arg(unwritten);
    if (controller_connected && unwritten == 0)
        return controller;
    if (!review_file.isEmpty())
        return SettingsReview::fileSource(review_file) + (controller_connected ? notWritten : QString());
    if (controller_connected)
        return controller + notWritten;
    return QStringLiteral("Настройки программы");
}

bool MainWindow::Write_Settings_Report(const QString &path)
{
    SettingsReview::ReportInfo info;
    info.programVersion = versionText();
    info.when = QDateTime::currentDateTime();
    info.source = Report_Source();
    QString error;
    if (!ReportWriter::write(path, SettingsReview::reportHtml(settings, info), &error)) {
        Msg::warning(this, QStringLiteral("Ошибка"),
                     SettingsFile::writeErrorText(QDir::toNativeSeparators(path), error));
        return false;
    }
    ui->statusBar->showMessage(QStringLiteral("Отчет сохранен: ") + QDir::toNativeSeparators(path), kStatusTimeout);
    return true;
}

void MainWindow::Make_Settings_Report()
{
    if (!Files_Access_Gate())
        return;
    QString path = FileDialog::getSaveFileName(this, QStringLiteral("Отчет о настройках"), FileDialog::defaultDir(),
                                               QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        path += QStringLiteral(".pdf");
    Write_Settings_Report(path);
}
