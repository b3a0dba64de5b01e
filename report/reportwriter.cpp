#include "report/reportwriter.h"

#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace ReportWriter {

Format formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) ? Format::Html : Format::Pdf;
}

bool write(const QString &path, const QString &html, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (formatOf(path) == Format::Html) {
        file.write(html.toUtf8());
    } else {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Portrait);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Отчет о настройках V-TAN-100"));
        pdf.setCreator(QStringLiteral("V-TAN Manager"));
        QTextDocument doc;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        doc.setDefaultFont(font);
        doc.setHtml(html);
        // An unpaginated document is laid out on the page by print(), which
        // also puts the page number at the foot of every page.
        doc.print(&pdf);
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReportWriter
