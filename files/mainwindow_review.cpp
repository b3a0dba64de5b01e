// Reviewing settings: search and filter in the all-settings table, the compare
// window and the settings report.
#include "files/mainwindow_files.h"
#include "app/messagebox.h"
#include "app/windowplace.h"
#include "editors/valuecell.h"

#include "files/comparedialog.h"
#include "files/core/settingsfile.h"
#include "files/core/settingsreview.h"
#include "files/exportdialog.h"
#include "files/filedialog.h"
#include "files/settingsfilterbar.h"
#include "link/core/controllerlink.h"
#include "link/core/exchangeengine.h"
#include "model/settingsmodel.h"
#include "model/valueformat.h"
#include "report/reportwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// In milliseconds, the unit QStatusBar::showMessage takes.
const int kStatusTimeout = 5000;
}

// Has to run before the first table refresh: table and settings_filter are null until here, and
// the refresh and count methods use them directly.
void FilesUi::Review_Init(const Widgets &widgets)
{
    table = widgets.table;
    settings_filter = new SettingsFilterBar(widgets.allSettingsTab);
    // Index 0 puts the bar above the table. In a page without a vertical layout the bar is still a
    // child widget, but nothing positions it.
    if (auto *layout = qobject_cast<QVBoxLayout *>(widgets.allSettingsTab->layout()))
        layout->insertWidget(0, settings_filter);
    connect(settings_filter, &SettingsFilterBar::changed, this, [this] { Review_Table_Refresh(); });
    connect(settings_filter, &SettingsFilterBar::comparisonFileWanted, this, [this] { Compare_File_Wanted(); });

    compare_settings = new QAction(QStringLiteral("Сравнить настройки..."), window);
    compare_settings->setObjectName(QStringLiteral("compare_settings"));
    settings_report = new QAction(QStringLiteral("Отчет о настройках..."), window);
    settings_report->setObjectName(QStringLiteral("settings_report"));
    const QList<QAction *> menu = widgets.fileMenu->actions();
    const int after = menu.indexOf(widgets.saveAs);
    // The new entries go in front of whatever follows widgets.saveAs. With saveAs at index 2 of 5
    // actions, before is action 3. If saveAs is last or not in the menu, before is null and
    // insertAction appends.
    QAction *before = (after >= 0 && after + 1 < menu.size()) ? menu.at(after + 1) : nullptr;
    widgets.fileMenu->insertAction(before, compare_settings);
    widgets.fileMenu->insertAction(before, settings_report);
    // Inserted last but placed ahead of compare_settings, so the order becomes separator,
    // comparison, report.
    widgets.fileMenu->insertSeparator(compare_settings);
    connect(compare_settings, &QAction::triggered, this, [this] { Open_Compare_Window(); });
    connect(settings_report, &QAction::triggered, this, [this] { Make_Settings_Report(); });
}

// Table row i stands for catalogue row i, so one pass can mark the value, decide visibility and
// count. The filter bar only answers whether a row passes; hiding happens here.
void FilesUi::Review_Table_Refresh()
{
    const auto &rows = Catalogue::rowTable();
    // The table can hold fewer rows than the catalogue, so the smaller number keeps both lookups
    // in range.
    const int n = qMin(rows.size(), table->rowCount());
    int shown = 0;
    // Changes to table items are signalled just like edits, so the signals are held back during
    // the pass. The earlier state is restored at the end, which leaves them blocked for a caller
    // that had already blocked them.
    const bool blocked = table->blockSignals(true);
    for (int i = 0; i < n; ++i) {
        const int slot = rows.at(i).slot;
        // The value column holds only value cells (none before the first refresh).
        if (ValueCell *value = ValueCell::of(table->item(i, 3))) {
            const bool changed = settings.differsFromDefault(slot);
            // Unchanged values go through mark as well, with false, so a value that returned to
            // its default loses the mark of an earlier pass. The factory value is formatted with
            // the row's own type to read like the shown one.
            value->mark(changed, changed ? QStringLiteral("%1\nЗаводское значение: %2")
                                               .arg(value->shown(), ValueFormat::formatRaw(settings.defaults[slot], rows.at(i).type))
                                         : value->shown());
        }
        // Rows that are not review rows stay hidden whatever the filter says, yet they are part of
        // the total n.
        const bool show = SettingsReview::isReviewRow(i) && settings_filter->shows(i, settings);
        table->setRowHidden(i, !show);
        shown += show ? 1 : 0;
    }
    table->blockSignals(blocked);
    settings_filter->setCount(shown, n);
}

// Counts the rows' hidden flags instead of asking the filter again, so a row that was shown
// although the filter leaves it out is counted and stays visible.
void FilesUi::Review_Count_Refresh()
{
    const int n = qMin(int(Catalogue::rowTable().size()), table->rowCount());
    int shown = 0;
    for (int i = 0; i < n; ++i)
        shown += table->isRowHidden(i) ? 0 : 1;
    settings_filter->setCount(shown, n);
}

// Answers the filter bar's request for a file. The combo box already stands on the file entry by
// now, so each path ends in setComparison or comparisonRefused; otherwise the box would name a
// filter that has no file behind it.
void FilesUi::Compare_File_Wanted()
{
    // The dialog starts at the last comparison file, else at the remembered settings path, else in
    // the default folder.
    const QString start = settings_filter->comparisonPath().isEmpty() ? SettingsFile::rememberedPath()
                                                                      : settings_filter->comparisonPath();
    const QString file_name = FileDialog::getOpenFileName(window, QStringLiteral("Файл для сравнения"),
                                                          start.isEmpty() ? FileDialog::defaultDir() : start,
                                                          QStringLiteral("*.vdat"));
    SettingsFile::Result result;
    // A cancelled dialog gives an empty name and skips the read, so it brings up no refusal
    // message.
    if (file_name.isEmpty() || !Read_Settings_File(file_name, result)) {
        settings_filter->comparisonRefused();
        return;
    }
    settings_filter->setComparison(file_name, result.values);
}

void FilesUi::Open_Compare_Window()
{
    // The window is built once, and the connection to takeValues is made in the same block.
    // Connecting on each opening would take the same values several times.
    if (!compare_dialog) {
        compare_dialog = new CompareDialog(
            settings,
            [this](const QString &path, QVector<qint16> &values) {
                SettingsFile::Result result;
                // On refusal the caller's values are left untouched.
                if (!Read_Settings_File(path, result))
                    return false;
                values = result.values;
                return true;
            },
            window);
        connect(compare_dialog, &CompareDialog::takeValues, this,
                [this](const QVector<int> &rows, const QVector<qint16> &values) { Take_Settings_Values(rows, values); });
    }
    // The settings may have changed since the window was last open, so a reused window is brought
    // up to date before it shows.
    compare_dialog->refresh();
    // Only a hidden window is placed; a visible one stays where the user moved it.
    if (!compare_dialog->isVisible())
        WindowPlace::onScreenOf(compare_dialog, window);
    compare_dialog->show();
    // show does nothing for a window that is already visible, so raise and activateWindow bring it
    // to the front.
    compare_dialog->raise();
    compare_dialog->activateWindow();
}

// Copies value by value and collects slots, not rows, because Loaded_Values_Refresh works on
// slots. Returns true only when at least one value was taken.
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
        // A file may hold fewer values than there are slots. With 100 values, slot 99 is taken and
        // slot 100 keeps its present value.
        if (slot >= fileValues.size())
            continue;
        settings.image(slot)->value = fileValues.at(slot);
        taken << slot;
    }
    // With nothing taken, the status bar, the pages and the source label stay as they were.
    if (taken.isEmpty())
        return false;
    // As after loading a file: only the program's settings change; the
    // values go to the controller with the usual write commands.
    window->statusBar()->showMessage(QStringLiteral("Настройки загружены"), kStatusTimeout);
    Loaded_Values_Refresh(taken);
    labels.settings->setText(QStringLiteral("Настройки загружены из файла"));
    // The taken rows now equal the file, so an existing comparison has to be worked out again.
    if (compare_dialog)
        compare_dialog->refresh();
    return true;
}

// Names the source by priority. Connected with nothing unwritten, the controller is the source
// even if a file was opened. Otherwise the file comes first, then the controller, then the program
// itself. Connected with a file and 3 unwritten values, the text is the file's source followed by
// "; не записаны в контроллер: 3"; without a connection the count is left out.
QString FilesUi::Report_Source() const
{
    int unwritten = 0;
    for (int r = 0; r < Catalogue::rowTable().size(); ++r)
        if (SettingsReview::isReviewRow(r) && settings.differsFromController(Catalogue::rowTable().at(r).slot))
            ++unwritten;
    const QString controller = SettingsReview::controllerSource(
        data.modelName(), ControllerLink::versionText(data.firmware_version),
        data.serialNumber());
    const QString notWritten = QStringLiteral("; не записаны в контроллер: %1").arg(unwritten);
    if (engine.controller_connected && unwritten == 0)
        return controller;
    if (!review_file.isEmpty())
        return SettingsReview::fileSource(review_file) + (engine.controller_connected ? notWritten : QString());
    if (engine.controller_connected)
        return controller + notWritten;
    return QStringLiteral("Настройки программы");
}

// Asks for no password itself; Make_Settings_Report passes the gate before calling it. The source
// and time are taken at the moment of writing.
bool FilesUi::Write_Settings_Report(const QString &path)
{
    SettingsReview::ReportInfo info;
    info.programVersion = programVersion;
    info.when = QDateTime::currentDateTime();
    info.source = Report_Source();
    QString error;
    if (!ReportWriter::write(path, SettingsReview::reportHtml(settings, info), &error)) {
        Msg::warning(window, QStringLiteral("Ошибка"),
                     SettingsFile::writeErrorText(QDir::toNativeSeparators(path), error));
        return false;
    }
    // Reached only after a successful write, so a path that failed is not remembered.
    ExportDialog::remember(path);
    window->statusBar()->showMessage(QStringLiteral("Отчет сохранен: ") + QDir::toNativeSeparators(path), kStatusTimeout);
    return true;
}

void FilesUi::Make_Settings_Report()
{
    if (!Files_Access_Gate())
        return;
    QString path = FileDialog::getSaveFileName(window, QStringLiteral("Отчет о настройках"), ExportDialog::startDir(),
                                               QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
    if (path.isEmpty())
        return;
    // Lower case lets "REPORT.HTML" pass as it is. Any other ending counts as part of the name:
    // "report" becomes "report.pdf" and "report.v2" becomes "report.v2.pdf".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        path += QStringLiteral(".pdf");
    Write_Settings_Report(path);
}
