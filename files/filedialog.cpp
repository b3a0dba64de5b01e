/*
 * Answers requests for a file path from an installed handler or, without one, from a Qt dialog.
 * getSaveFileName() takes the suffix from the filter and passes on to getExportFileName(), which
 * either shows the dialog built by makeSaveDialog() or completes the handler's answer with
 * withSuffix(). The handler is a single shared function object, looked up again at each request.
 */
#include "files/filedialog.h"
#include "app/windowplace.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace FileDialog {
namespace {
// A function-local static is built at first use, so setHandler() does not depend on the order of
// static initialisation.
Handler &handler()
{
    static Handler h;
    return h;
}

QString chosen(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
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

QString filterSuffix(const QString &filter)
{
    const QString entry = filter.section(QStringLiteral(";;"), 0, 0);
    // Needs a letter, digit or underscore after "*.", so "*" and "*.*" give no suffix; "*.tar.gz"
    // gives "tar".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = pattern.match(entry);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString withSuffix(const QString &path, const QString &suffix)
{
    // Whatever follows the last dot counts as an extension: with "csv", "report" becomes
    // "report.csv" but "report.v2" stays. An empty path stays empty, which keeps a cancelled
    // request recognisable.
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}

QString getOpenFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    if (handler())
        return handler()({Mode::Open, title, dir, filter, QString()});
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QFileDialog *makeSaveDialog(QWidget *parent, const QString &title, const QString &dir, const QString &filter,
                            const QString &suffix)
{
    auto *dialog = new QFileDialog(parent, title, dir, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(suffix);
    // Choosing another file type changes the suffix a bare name gets.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, suffix](const QString &f) {
        const QString own = filterSuffix(f);
        // A filter without a usable suffix, such as "*", falls back to the one the caller gave.
        dialog->setDefaultSuffix(own.isEmpty() ? suffix : own);
    });
    WindowPlace::onScreenOf(dialog, parent);
    return dialog;
}

QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    return getExportFileName(parent, title, dir, filter, filterSuffix(filter));
}

QString getExportFileName(QWidget *parent, const QString &title, const QString &path, const QString &filter,
                          const QString &suffix)
{
    // A real dialog adds its default suffix itself; a handler's answer has to be completed here.
    if (handler())
        return withSuffix(handler()({Mode::Save, title, path, filter, suffix}), suffix);
    // The dialog also has a Qt parent; the scoped pointer deletes it on return instead of leaving
    // it until the parent goes.
    QScopedPointer<QFileDialog> dialog(makeSaveDialog(parent, title, path, filter, suffix));
    return chosen(*dialog);
}

} // namespace FileDialog
