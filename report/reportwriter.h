#pragma once
// Writes the settings report: PDF through Qt's own PDF writer (A4, page numbers
// on every page) or the HTML page itself. Needs a QGuiApplication for fonts.
#include <QString>

namespace ReportWriter {

enum class Format { Pdf, Html };

// ".html" / ".htm" (any case) is HTML, everything else PDF.
Format formatOf(const QString &path);

// Writes the report through FileWrite (a failed write keeps the old report);
// false with a reason otherwise.
bool write(const QString &path, const QString &html, QString *error);

} // namespace ReportWriter
