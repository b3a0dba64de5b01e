/*
 * Carries one export from the dialog to the disk: save() asks for a path, hands the caller's fill
 * function to ExportFile::write() and reports the outcome. The folder is kept by ExportFile;
 * startDir() reads it before the dialog opens and remember() updates it after a successful write.
 * saveCsv() takes the same route with bytes that are already complete.
 */
#include "files/exportdialog.h"
#include "files/core/exportfile.h"
#include "files/filedialog.h"
#include "link/core/exchangehost.h"
#include "app/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QMainWindow>
#include <QStatusBar>

namespace ExportDialog {

QString csvButton() { return QStringLiteral("Экспорт в CSV..."); }
QString pngButton() { return QStringLiteral("Сохранить PNG..."); }

QString failedText(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось сохранить файл %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString startDir()
{
    const QString dir = ExportFile::rememberedDir();
    // The folder may have been deleted or unmounted since the last export, so it is tested each
    // time.
    return dir.isEmpty() || !QDir(dir).exists() ? FileDialog::defaultDir() : dir;
}

void remember(const QString &writtenPath)
{
    ExportFile::setRememberedDir(QFileInfo(writtenPath).absolutePath());
}

QString save(QWidget *parent, const QString &title, const QString &suggestedName, const QString &filter,
             const QString &suffix, const std::function<bool(QIODevice &)> &fill)
{
    const QString path = FileDialog::getExportFileName(parent, title, QDir(startDir()).filePath(suggestedName), filter, suffix);
    if (path.isEmpty())
        return QString();
    QString reason;
    if (!ExportFile::write(path, fill, &reason)) {
        Msg::critical(parent, LinkText::titleError(), failedText(path, reason));
        return QString();
    }
    // Only a folder that took a file is worth starting in next time.
    remember(path);
    // Without a parent, or in a window that is not a QMainWindow, the message is skipped; the path
    // is still returned.
    if (auto *window = qobject_cast<QMainWindow *>(parent ? parent->window() : nullptr))
        window->statusBar()->showMessage(QStringLiteral("Файл сохранен: ") + QDir::toNativeSeparators(path), 5000);
    return path;
}

QString saveCsv(QWidget *parent, const QString &title, const QString &suggestedName, const QByteArray &csv)
{
    // write() returns the number of bytes taken or -1, so a short write counts as a failure too.
    return save(parent, title, suggestedName, QStringLiteral("CSV (*.csv)"), QStringLiteral("csv"),
                [&csv](QIODevice &out) { return out.write(csv) == csv.size(); });
}

} // namespace ExportDialog
