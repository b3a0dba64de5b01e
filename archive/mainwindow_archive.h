#pragma once
// The window's side of the settings archive: the recorder that stores what the
// exchange engine read and wrote, the status-bar message when a snapshot could
// not be stored, "Файл → Архив настроек..." and the window's actions that
// reuse "Открыть", the compare window and the settings report.
#include <QObject>
#include <QString>
#include <memory>

class ControllerData;
class ExchangeEngine;
class FilesUi;
class QMainWindow;
class QMenu;
class SettingsModel;
class ArchiveWindow;
class ArchiveRecorder;
class SettingsArchive;
class QAction;
class QTemporaryDir;

class ArchiveUi : public QObject
{
public:
    ArchiveUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data, FilesUi &files,
              QMainWindow *window);
    ~ArchiveUi() override;

    // The menu entry goes after the settings report in fileMenu.
    void Archive_Init(QMenu *fileMenu);
    // The program's settings now come from this file (or archive snapshot).
    void Settings_Opened(const QString &name);
    void Open_Archive_Window();

    // Another database file (tests; the configuration names the usual one).
    void setArchivePath(const QString &path);
    SettingsArchive &archive() const { return *settings_archive; }
    ArchiveRecorder &recorder() const { return *archive_recorder; }
    ArchiveWindow *archiveWindow() const { return archive_window; }
    QAction *menuAction() const { return archive_action; }

    // The window's actions on a snapshot.
    bool Open_Snapshot(qint64 id);
    bool Compare_With_Current(qint64 id);
    bool Compare_Two(qint64 older, qint64 newer);
    bool Snapshot_Report(qint64 id, const QString &path = QString());

private:
    // The snapshot as a settings file in a temporary folder; empty when it has none.
    QString snapshotFile(qint64 id, QString *shownName = nullptr);

    ControllerData &controller_data;
    FilesUi &files_ui;
    QMainWindow *w;   // parent of the archive window, owner of the status bar
    std::unique_ptr<SettingsArchive> settings_archive;
    std::unique_ptr<ArchiveRecorder> archive_recorder;
    std::unique_ptr<QTemporaryDir> files;
    ArchiveWindow *archive_window = nullptr;
    QAction *archive_action = nullptr;
};
