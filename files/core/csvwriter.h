#pragma once
// Every CSV the program and vtan-cli write: UTF-8, "." as the decimal point
// (numbers are formatted without a locale), fields quoted as RFC 4180 says.
// The window's exports add a byte order mark (so spreadsheet programs take the
// Russian texts as UTF-8) and end lines by CRLF.
#include <QByteArray>
#include <QString>
#include <QStringList>

class CsvWriter
{
public:
    struct Format {
        char separator;
        // Also quote a field with leading or trailing spaces (the window's
        // exports); vtan-cli and the traffic file keep such a field bare.
        bool quoteEdgeSpaces;
    };
    static constexpr Format kExport{',', true};
    static constexpr Format kPlain{',', false};
    // The settings comparison: ";" between fields, as spreadsheet programs
    // set to a Russian locale expect.
    static constexpr Format kCompare{';', false};

    explicit CsvWriter(Format format = kExport) : format(format) {}

    // The field as it goes into a line: quoted, inner quotes doubled, when it
    // holds the separator, a quote or a line break (or edge spaces, by format).
    static QString field(const QString &text, Format format = kExport);
    // The fields quoted and joined, without a line end.
    static QString line(const QStringList &fields, Format format = kExport);

    void addRow(const QStringList &fields);
    int rowCount() const { return rows; }
    // Byte order mark, then every row ended by CRLF.
    QByteArray toUtf8() const;

private:
    Format format;
    QString text;
    int rows = 0;
};
