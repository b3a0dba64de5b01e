#pragma once
// File dialogs of the settings files, replaceable in tests like the message
// boxes: a handler, when installed, answers instead of a real dialog.
#include <QString>
#include <functional>

class QWidget;

namespace FileDialog {

enum class Mode { Open, Save };

struct Request {
    Mode mode;
    QString title;
    QString dir;      // starting place
    QString filter;
};

// The chosen path; empty when cancelled.
QString getOpenFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
// A save dialog for an export: path is the suggested file (folder and name),
// a name typed without an extension gets suffix. Answered as Mode::Save.
QString getExportFileName(QWidget *parent, const QString &title, const QString &path, const QString &filter,
                          const QString &suffix);

// Where a dialog starts when no file is remembered: "c:" on Windows, the
// documents folder (or home) elsewhere.
QString defaultDir();

using Handler = std::function<QString(const Request &)>;
void setHandler(Handler handler);   // empty function restores real dialogs

} // namespace FileDialog
