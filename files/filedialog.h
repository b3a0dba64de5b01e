#pragma once
// File dialogs of the program, replaceable in tests like the message boxes: a
// handler, when installed, answers instead of a real dialog.
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace FileDialog {

enum class Mode { Open, Save };

struct Request {
    Mode mode;
    QString title;
    QString dir;      // starting place
    QString filter;
    QString suffix;   // a save dialog's suffix for a name typed without one
};

// The chosen path; empty when cancelled.
QString getOpenFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
// A save dialog: a name typed without an extension gets the suffix of the
// filter selected in it ("PDF (*.pdf);;HTML (*.html)" gives ".pdf", or
// ".html" once that filter is chosen). A handler's answer is taken as the
// name typed with the first filter selected.
QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
// A save dialog for an export: path is the suggested file (folder and name),
// a name typed without an extension gets suffix. Answered as Mode::Save.
QString getExportFileName(QWidget *parent, const QString &title, const QString &path, const QString &filter,
                          const QString &suffix);

// The save dialog those two show, not yet shown; its suffix follows the filter chosen.
QFileDialog *makeSaveDialog(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                            const QString &suffix);

// The extension of the first pattern of a filter's first entry: "pdf" for
// "PDF (*.pdf);;HTML (*.html)", "csv" for "*.csv"; empty for "*" or "*.*".
QString filterSuffix(const QString &filter);
// path with ".suffix" added when its file name has no extension.
QString withSuffix(const QString &path, const QString &suffix);

// Where a dialog starts when no file is remembered: "c:" on Windows, the
// documents folder (or home) elsewhere.
QString defaultDir();

using Handler = std::function<QString(const Request &)>;
void setHandler(Handler handler);   // empty function restores real dialogs

} // namespace FileDialog
