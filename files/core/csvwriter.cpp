#include "files/core/csvwriter.h"

QString CsvWriter::field(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                       || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString q = text;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString CsvWriter::line(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &f : fields)
        quoted << field(f);
    return quoted.join(QLatin1Char(','));
}

void CsvWriter::addRow(const QStringList &fields)
{
    text += line(fields);
    text += QLatin1String("\r\n");
    ++rows;
}

QByteArray CsvWriter::toUtf8() const
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
