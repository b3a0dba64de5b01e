#pragma once
// Reading back what the exports wrote: an RFC 4180 reader (quoted fields,
// doubled quotes, line breaks inside quotes) and the answer to the save dialog.
#include "files/filedialog.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

namespace CsvTest {

// Rows of CSV text; lines end in CRLF or LF.
inline QList<QStringList> parse(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

struct File {
    bool bom = false;
    bool crlf = false;   // every line ends in CRLF
    QList<QStringList> rows;
};

inline File read(const QString &path)
{
    File out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QByteArray bytes = f.readAll();
    out.bom = bytes.startsWith("\xEF\xBB\xBF");
    if (out.bom)
        bytes.remove(0, 3);
    out.crlf = bytes.endsWith("\r\n") && bytes.count('\n') == bytes.count("\r\n");
    out.rows = parse(QString::fromUtf8(bytes));
    return out;
}

// Answers every save dialog with the next path; remembers where each started.
class SaveAnswer
{
public:
    SaveAnswer()
    {
        FileDialog::setHandler([this](const FileDialog::Request &r) {
            requests << r;
            return paths.isEmpty() ? QString() : paths.takeFirst();
        });
    }
    ~SaveAnswer() { FileDialog::setHandler({}); }
    QStringList paths;
    QList<FileDialog::Request> requests;
};

} // namespace CsvTest
