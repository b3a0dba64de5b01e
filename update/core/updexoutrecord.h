#pragma once
// One line of the update utility's machine-readable output ("dsv" format):
//   stage:event[:key=value]...
// Fields are split at every ':' (empty ones dropped), parameters at '='; there
// is no escaping. Texts are English and pass through translation in the
// context "UpdexOutRecord".
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

class UpdexOutRecord : public QObject
{
    Q_OBJECT

public:
    // One raw line as read from the utility, line end included or not.
    explicit UpdexOutRecord(const QByteArray &line);
    explicit UpdexOutRecord(const QString &line);
    explicit UpdexOutRecord(const char *line) : UpdexOutRecord(QByteArray(line)) {}

    // The line as the dialog logs and parses it: UTF-8 up to the first NUL,
    // white space trimmed off both ends.
    static QString decodeLine(const QByteArray &line);

    QString stage;
    QString event;
    QHash<QString, QString> params;

    QString stageText() const;       // empty for an unknown stage
    QString errorTypeText() const;   // by "err_type"; empty for an unknown one
    int errorCode() const;           // "err_code" of an error event, else 0
    QString errorText() const;       // by errorCode(); "err_str" for an unknown code

    // "<type> (<raw err_code>): <text>", as the error box shows it.
    QString errorMessage() const;
    // Bar position for a write_firmware progress line, 5..90 while the firmware
    // is written; -1 for any other line or when the numbers give no position
    // within 0..100 (full_size 0, counts beyond the total).
    int progressValue() const;

    // The code table, for checks that every text has its translation.
    struct CodeText { int code; const char *text; };
    struct StageName { const char *stage; const char *text; };
    static const QVector<CodeText> &errorTexts();
    static const QVector<StageName> &stageTexts();
    static const QVector<StageName> &errorTypeTexts();

private:
    void parse(const QString &line);
};
