/*
 * Ties the settings archive to the main window. Exchange results reach the archive through the
 * recorder, whose signals update the status bar and a visible archive window. The archive window
 * in turn asks by snapshot id for opening, comparing or a report. Opening and comparing first turn
 * the stored image into a temporary settings file and hand its path to the ordinary file code,
 * while the report decodes the image in memory. The recorder and the archive window both work on
 * the one archive object held here, so replacing it means dealing with both.
 */
#include "archive/mainwindow_archive.h"
#include "app/messagebox.h"
#include "app/windowplace.h"
#include "archive/archivewindow.h"
#include "archive/core/archiverecorder.h"
#include "archive/core/settingsarchive.h"
#include "files/comparedialog.h"
#include "files/core/filewrite.h"
#include "files/core/settingsfile.h"
#include "files/core/settingsreview.h"
#include "files/exportdialog.h"
#include "files/filedialog.h"
#include "files/mainwindow_files.h"
#include "link/core/controllerlink.h"
#include "report/reportwriter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>

namespace {
// Milliseconds.
const int kStatusTimeout = 5000;

// The stored time is UTC and is shown in local time. The id closes the name, so two snapshots of
// one controller stored within the same second still read differently.
QString snapshotName(const SettingsArchive::Snapshot &s)
{
    return QStringLiteral("архив %1 %2 №%3")
        .arg(s.serial, s.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")))
        .arg(s.id);
}
} // namespace

// The recorder gets a bare pointer to the archive, so settings_archive must stay declared before
// archive_recorder: it is then built first and destroyed last.
ArchiveUi::ArchiveUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data, FilesUi &files,
                     QMainWindow *window)
    : controller_data(data)
    , files_ui(files)
    , w(window)
    , settings_archive(std::make_unique<SettingsArchive>())
    , archive_recorder(std::make_unique<ArchiveRecorder>(engine, settings, data, settings_archive.get()))
{
    connect(archive_recorder.get(), &ArchiveRecorder::notStored, this,
            [this](const QString &text) { w->statusBar()->showMessage(text, kStatusTimeout); });
    connect(archive_recorder.get(), &ArchiveRecorder::stored, this, [this] {
        // A hidden window is skipped because Open_Archive_Window() refreshes it before showing it.
        if (archive_window && archive_window->isVisible())
            archive_window->refresh();
    });
}

// Defaulted here and not in the header, where the unique_ptr members' types are only
// forward-declared and could not be deleted.
ArchiveUi::~ArchiveUi() = default;

void ArchiveUi::Archive_Init(QMenu *fileMenu)
{
    archive_action = new QAction(QStringLiteral("Архив настроек..."), w);
    archive_action->setObjectName(QStringLiteral("settings_archive"));
    // Beside the other reviews of settings, before the rest of the menu.
    const QList<QAction *> actions = fileMenu->actions();
    int after = -1;
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->objectName() == QLatin1String("settings_report"))
            after = i;
    // With the report at index 4 of 7 actions, the entry goes before action 5. If the report is
    // last or absent, before is null and insertAction() appends.
    QAction *before = (after >= 0 && after + 1 < actions.size()) ? actions.at(after + 1) : nullptr;
    fileMenu->insertAction(before, archive_action);
    connect(archive_action, &QAction::triggered, this, [this] { Open_Archive_Window(); });
}

void ArchiveUi::setArchivePath(const QString &path)
{
    // The window was built on a reference to the old archive, so it goes before that archive does.
    // Clearing the pointer makes the next Open_Archive_Window() build one on the new archive.
    delete archive_window;
    archive_window = nullptr;
    // This destroys the old archive while the recorder still points to it; the recorder must get
    // the new pointer before anything can be stored.
    settings_archive = std::make_unique<SettingsArchive>(path);
    archive_recorder->setArchive(settings_archive.get());
}

void ArchiveUi::Settings_Opened(const QString &name)
{
    archive_recorder->setSourceFile(name);
}

void ArchiveUi::Open_Archive_Window()
{
    // Built on first use and then kept, so the signals are connected once and one request runs its
    // action once.
    if (!archive_window) {
        archive_window = new ArchiveWindow(*settings_archive, w);
        connect(archive_window, &ArchiveWindow::openWanted, this, [this](qint64 id) { Open_Snapshot(id); });
        connect(archive_window, &ArchiveWindow::compareWithCurrentWanted, this,
                [this](qint64 id) { Compare_With_Current(id); });
        connect(archive_window, &ArchiveWindow::compareTwoWanted, this,
                [this](qint64 a, qint64 b) { Compare_Two(a, b); });
        connect(archive_window, &ArchiveWindow::reportWanted, this, [this](qint64 id) { Snapshot_Report(id); });
    }
    archive_window->refresh();
    const QString serial = controller_data.serialNumber();
    if (!serial.isEmpty())
        archive_window->selectController(serial);
    // Placed only when hidden, so a window already on screen stays where the user put it.
    if (!archive_window->isVisible())
        WindowPlace::onScreenOf(archive_window, w);
    archive_window->show();
    archive_window->raise();
    archive_window->activateWindow();
}

// The file lives as long as the temporary folder, that is, until this object is destroyed. An
// empty result covers an unknown id, a record without an image and a failed write; shownName is
// then left untouched.
QString ArchiveUi::snapshotFile(qint64 id, QString *shownName)
{
    SettingsArchive::Snapshot s;
    if (!settings_archive->snapshot(id, &s) || s.image.isEmpty())
        return QString();
    if (!files || !files->isValid())
        files = std::make_unique<QTemporaryDir>();
    // The id keeps snapshots of one controller apart, as Compare_Two() needs both files at once:
    // VT-000007_41.vdat and VT-000007_42.vdat.
    const QString path = files->filePath(QStringLiteral("%1_%2.vdat").arg(s.serial).arg(id));
    if (!FileWrite::write(path, s.image).ok())
        return QString();
    if (shownName)
        *shownName = snapshotName(s);
    return path;
}

bool ArchiveUi::Open_Snapshot(qint64 id)
{
    // Asked first, so a refusal leaves no temporary file behind.
    if (!files_ui.Files_Access_Gate())
        return false;
    QString shown;
    const QString path = snapshotFile(id, &shown);
    if (path.isEmpty())
        return false;
    return files_ui.Open_Settings_File(path, shown);
}

bool ArchiveUi::Compare_With_Current(qint64 id)
{
    const QString path = snapshotFile(id);
    if (path.isEmpty())
        return false;
    files_ui.Open_Compare_Window();
    CompareDialog *compare = files_ui.compareDialog();
    compare->setTwoFiles(false);
    return compare->setFile(1, path);
}

bool ArchiveUi::Compare_Two(qint64 older, qint64 newer)
{
    // Both files are made before the compare window opens, so a snapshot without an image leaves
    // that window as it was.
    const QString a = snapshotFile(older);
    const QString b = snapshotFile(newer);
    if (a.isEmpty() || b.isEmpty())
        return false;
    files_ui.Open_Compare_Window();
    CompareDialog *compare = files_ui.compareDialog();
    compare->setTwoFiles(true);
    return compare->setFile(0, a) && compare->setFile(1, b);
}

// False means a cancelled dialog as well as a failure; only a failed write shows a message. A
// given wantedPath skips the dialog and is used as it stands, without the suffix check.
bool ArchiveUi::Snapshot_Report(qint64 id, const QString &wantedPath)
{
    SettingsArchive::Snapshot s;
    if (!settings_archive->snapshot(id, &s) || s.image.isEmpty())
        return false;
    const SettingsFile::Result file = SettingsFile::decode(s.image);
    if (!file.ok())
        return false;
    QString path = wantedPath;
    if (path.isEmpty()) {
        path = FileDialog::getSaveFileName(archive_window ? static_cast<QWidget *>(archive_window) : static_cast<QWidget *>(w),
                                           QStringLiteral("Отчет о настройках"), ExportDialog::startDir(),
                                           QStringLiteral("PDF (*.pdf);;HTML (*.html)"));
        if (path.isEmpty())
            return false;
        const QString suffix = QFileInfo(path).suffix().toLower();
        // "plan.HTML" is kept, since the suffix is compared in lower case; "plan.v2" has the
        // suffix "v2" and becomes "plan.v2.pdf".
        if (suffix != QLatin1String("pdf") && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
            path += QStringLiteral(".pdf");
    }
    // A local model, so reporting an old snapshot does not touch the settings now in the program.
    SettingsModel model;
    model.Default_Settings_Init();
    SettingsFile::apply(file, model);
    SettingsReview::ReportInfo info;
    info.programVersion = QStringLiteral(VTAN_PROGRAM_VERSION);
    info.when = QDateTime::currentDateTime();
    info.source = SettingsReview::controllerSource(s.model, ControllerLink::versionText(qint16(s.firmware)), s.serial)
                  + QStringLiteral("; ") + snapshotName(s);
    QString error;
    if (!ReportWriter::write(path, SettingsReview::reportHtml(model, info), &error)) {
        Msg::warning(archive_window ? static_cast<QWidget *>(archive_window) : static_cast<QWidget *>(w), QStringLiteral("Ошибка"),
                     SettingsFile::writeErrorText(QDir::toNativeSeparators(path), error));
        return false;
    }
    ExportDialog::remember(path);
    w->statusBar()->showMessage(QStringLiteral("Отчет сохранен: ") + QDir::toNativeSeparators(path), kStatusTimeout);
    return true;
}
