#pragma once
// Saving an export from a page: the save dialog starts in the folder of the
// last export, the file is written whole or not at all (ExportFile), a failure
// is told in an error box and a success in the window's status bar.
#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;
class QWidget;

namespace ExportDialog {

// Texts of the export buttons.
QString csvButton();   // "Экспорт в CSV..."
QString pngButton();   // "Сохранить PNG..."

// Where an export's save dialog starts: the folder of the last export while
// it exists, otherwise FileDialog::defaultDir().
QString startDir();
// Keeps the folder of a file just written for the next export.
void remember(const QString &writtenPath);

// Asks for a file (suggestedName in the remembered folder) and writes it.
// Returns the path written; empty when cancelled or when writing failed.
QString save(QWidget *parent, const QString &title, const QString &suggestedName, const QString &filter,
             const QString &suffix, const std::function<bool(QIODevice &)> &fill);
QString saveCsv(QWidget *parent, const QString &title, const QString &suggestedName, const QByteArray &csv);

// The text of the error box after a failed write.
QString failedText(const QString &path, const QString &reason);

} // namespace ExportDialog
