#include "files/filedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace FileDialog {
namespace {
Handler &handler()
{
    static Handler h;
    return h;
}
} // namespace

void setHandler(Handler h) { handler() = std::move(h); }

QString defaultDir()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:");
#else
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return (!docs.isEmpty() && QDir(docs).exists()) ? docs : QDir::homePath();
#endif
}

QString getOpenFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    if (handler())
        return handler()({Mode::Open, title, dir, filter});
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    if (handler())
        return handler()({Mode::Save, title, dir, filter});
    // A name typed without an extension still gets ".vdat".
    QFileDialog dialog(parent, title, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("vdat"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString getExportFileName(QWidget *parent, const QString &title, const QString &path, const QString &filter,
                          const QString &suffix)
{
    if (handler())
        return handler()({Mode::Save, title, path, filter});
    QFileDialog dialog(parent, title, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace FileDialog
