#include "report/reportwriter.h"
#include "files/core/filewrite.h"

#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace ReportWriter {

Format formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) ? Format::Html : Format::Pdf;
}

bool write(const QString &path, const QString &html, QString *error)
{
    const FileWrite::Result r = FileWrite::write(path, [&](QIODevice &out) {
        if (formatOf(path) == Format::Html) {
            const QByteArray bytes = html.toUtf8();
            return out.write(bytes) == bytes.size();
        }
        QPdfWriter pdf(&out);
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
        // also puts the page number at the foot of every page. The painter's
        // writes are checked by FileWrite.
        doc.print(&pdf);
        return true;
    });
    if (!r.ok() && error)
        *error = r.reason;
    return r.ok();
}

} // namespace ReportWriter
