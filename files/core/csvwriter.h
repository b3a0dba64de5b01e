#pragma once
// CSV as every export writes it: UTF-8 with a byte order mark (so spreadsheet
// programs take the Russian texts as UTF-8), "," between fields, "." as the
// decimal point (numbers are formatted without a locale), fields quoted as
// RFC 4180 says and lines ended by CRLF.
#include <QByteArray>
#include <QString>
#include <QStringList>

class CsvWriter
{
public:
    // The field as it goes into a line: quoted, inner quotes doubled, when it
    // holds a comma, a quote, a line break or leading or trailing spaces.
    static QString field(const QString &text);
    // The fields quoted and joined, without a line end.
    static QString line(const QStringList &fields);

    void addRow(const QStringList &fields);
    int rowCount() const { return rows; }
    // Byte order mark, then every row ended by CRLF.
    QByteArray toUtf8() const;

private:
    QString text;
    int rows = 0;
};
