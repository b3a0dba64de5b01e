/*
 * Builds CSV text in memory: addRow() appends what line() joins from fields passed through
 * field(), and toUtf8() returns all of it without clearing it.
 */
#include "files/core/csvwriter.h"

// Before C++17 a static constexpr member needs such a definition once a reference to it is bound.
constexpr CsvWriter::Format CsvWriter::kExport;
constexpr CsvWriter::Format CsvWriter::kPlain;
constexpr CsvWriter::Format CsvWriter::kCompare;

QString CsvWriter::field(const QString &text, Format format)
{
    bool quote = text.contains(QLatin1Char(format.separator)) || text.contains(QLatin1Char('"'))
                 || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (format.quoteEdgeSpaces)
        quote = quote || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString q = text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString CsvWriter::line(const QStringList &fields, Format format)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &f : fields)
        quoted << field(f, format);
    return quoted.join(QLatin1Char(format.separator));
}

void CsvWriter::addRow(const QStringList &fields)
{
    text += line(fields, format);
    text += QLatin1String("\r\n");
    ++rows;
}

QByteArray CsvWriter::toUtf8() const
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
