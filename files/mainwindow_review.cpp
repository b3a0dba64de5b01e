// Reviewing settings: search and filter in the all-settings table, the compare
// window and the settings report.
#include "files/mainwindow_files.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "app/messagebox.h"
#include "editors/valuecell.h"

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

void FilesUi::Review_Init()
{
    settings_filter = new SettingsFilterBar(w.ui->all_settings_tab);
    if (auto *layout = qobject_cast<QVBoxLayout *>(w.ui->all_settings_tab->layout()))
        layout->insertWidget(0, settings_filter);
    connect(settings_filter, &SettingsFilterBar::changed, this, [this] { Review_Table_Refresh(); });
    connect(settings_filter, &SettingsFilterBar::comparisonFileWanted, this, [this] { Compare_File_Wanted(); });

    compare_settings = new QAction(QStringLiteral("Сравнить настройки..."), &w);
    compare_settings->setObjectName(QStringLiteral("compare_settings"));
    settings_report = new QAction(QStringLiteral("Отчет о настройках..."), &w);
    settings_report->setObjectName(QStringLiteral("settings_report"));
    const QList<QAction *> actions = w.ui->file_menu->actions();
    const int after = actions.indexOf(w.ui->save_as);
    QAction *before = (after >= 0 && after + 1 < actions.size()) ? actions.at(after + 1) : nullptr;
    w.ui->file_menu->insertAction(before, compare_settings);
    w.ui->file_menu->insertAction(before, settings_report);
    w.ui->file_menu->insertSeparator(compare_settings);
    connect(compare_settings, &QAction::triggered, this, [this] { Open_Compare_Window(); });
    connect(settings_report, &QAction::triggered, this, [this] { Make_Settings_Report(); });
}

void FilesUi::Review_Table_Refresh()
{
    QTableWidget *table = w.ui->settingstableWidget;
    const auto &rows = Catalogue::rowTable();
    const int n = qMin(rows.size(), table->rowCount());
    int shown = 0;
    const bool blocked = table->blockSignals(true);
    for (int i = 0; i < n; ++i) {
        const int slot = rows.at(i).slot;
        // The value column holds only value cells (none before the first refresh).
        if (ValueCell *value = ValueCell::of(table->item(i, 3))) {
            const bool changed = w.settings.differsFromDefault(slot);
            value->mark(changed, changed ? QStringLiteral("%1\nЗаводское значение: %2")
                                               .arg(value->shown(), ValueFormat::formatRaw(w.settings.defaults[slot], rows.at(i).type))
                                         : value->shown());
        }
        const bool show = SettingsReview::isReviewRow(i) && settings_filter->shows(i, w.settings);
        table->setRowHidden(i, !show);
        shown += show ? 1 : 0;
    }
    table->blockSignals(blocked);
    settings_filter->setCount(shown, n);
}

void FilesUi::Review_Count_Refresh()
{
    QTableWidget *table = w.ui->settingstableWidget;
    const int n = qMin(int(Catalogue::rowTable().size()), table->rowCount());
    int shown = 0;
    for (int i = 0; i < n; ++i)
        shown += table->isRowHidden(i) ? 0 : 1;
    settings_filter->setCount(shown, n);
}

void FilesUi::Compare_File_Wanted()
{
    const QString start = settings_filter->comparisonPath().isEmpty() ? SettingsFile::rememberedPath()
                                                                      : settings_filter->comparisonPath();
    const QString file_name = FileDialog::getOpenFileName(&w, QStringLiteral("Файл для сравнения"),
                                                          start.isEmpty() ? FileDialog::defaultDir() : start,
                                                          QStringLiteral("*.vdat"));
    SettingsFile::Result result;
    if (file_name.isEmpty() || !Read_Settings_File(file_name, result)) {
        settings_filter->comparisonRefused();
        return;
    }
    settings_filter->setComparison(file_name, result.values);
}

void FilesUi::Open_Compare_Window()
{
    if (!compare_dialog) {
        compare_dialog = new CompareDialog(
            w.settings,
            [this](const QString &path, QVector<qint16> &values) {
                SettingsFile::Result result;
                if (!Read_Settings_File(path, result))
                    return false;
                values = result.values;
                return true;
            },
            &w);
        connect(compare_dialog, &CompareDialog::takeValues, this,
                [this](const QVector<int> &rows, const QVector<qint16> &values) { Take_Settings_Values(rows, values); });
    }
    compare_dialog->refresh();
    compare_dialog->show();
    compare_dialog->raise();
    compare_dialog->activateWindow();
}

bool FilesUi::Take_Settings_Values(const QVector<int> &rows, const QVector<qint16> &fileValues)
{
    if (!Files_Access_Gate())
        return false;
    const auto &catalogueRows = Catalogue::rowTable();
    QVector<int> taken;
    for (int r : rows) {
        if (!SettingsReview::isReviewRow(r))
            continue;
        const int slot = catalogueRows.at(r).slot;
        if (slot >= fileValues.size())
            continue;
        w.settings.image(slot)->value = fileValues.at(slot);
        taken << slot;
    }
    if (taken.isEmpty())
        return false;
    // As after loading a file: only the program's settings change; the
    // values go to the controller with the usual write commands.
    w.ui->statusBar->showMessage(QStringLiteral("Настройки загружены"), kStatusTimeout);
    Loaded_Values_Refresh(taken);
    w.settings_status_label->setText(QStringLiteral("Настройки загружены из файла"));
    if (compare_dialog)
        compare_dialog->refresh();
    return true;
}

QString FilesUi::Report_Source() const
{
    int unwritten = 0;
    for (int r = 0; r < Catalogue::rowTable().size(); ++r)
        if (SettingsReview::isReviewRow(r) && w.settings.differsFromController(Catalogue::rowTable().at(r).slot))
            ++unwritten;
    const QString controller = SettingsReview::controllerSource(
        w.controller_data.modelName(), ControllerLink::versionText(w.controller_data.firmware_version),
        w.controller_data.serialNumber());
    const QString notWritten = QStringLiteral("; не записаны в контроллер: %1").arg(unwritten);
    if (w.controller_connected && unwritten == 0)
        return controller;
    if (!review_file.isEmpty())
        return SettingsReview::fileSource(review_file) + (w.controller_connected ? notWritten : QString());
    if (w.controller_connected)
        return controller + notWritten;
    return QStringLiteral("Настройки программы");
}

bool FilesUi::Write_Settings_Report(const QString &path)
{
    SettingsReview::ReportInfo info;
    info.programVersion = MainWindow::versionText();
    info.when = QDateTime::currentDateTime();
    info.source = Report_Source();
    QString error;
    if (!ReportWriter::write(path, SettingsReview::reportHtml(w.settings, info), &error)) {
        Msg::warning(&w, QStringLiteral("Ошибка"),
                     SettingsFile::writeErrorText(QDir::toNativeSeparators(path), error));
        return false;
    }
    w.ui->statusBar->showMessage(QStringLiteral("Отчет сохранен: ") + QDir::toNativeSeparators(path), kStatusTimeout);
    return true;
}

void FilesUi::Make_Settings_Report()
{
    if (!Files_Access_Gate())
        return;
    QString path = FileDialog::getSaveFileName(&w, QStringLiteral("Отчет о настройках"), FileDialog::defaultDir(),
                                               QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        path += QStringLiteral(".pdf");
    Write_Settings_Report(path);
}
