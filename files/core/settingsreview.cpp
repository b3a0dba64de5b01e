/*
 * Turns catalogue rows and raw qint16 values into lists of differing rows, a CSV of differences
 * and an HTML report. A row number indexes Catalogue::rowTable(), while the row's slot indexes the
 * value lists, the model image and the defaults; isReviewRow() checks the step from one to the
 * other. compare() and rowsDifferingFromDefaults() select rows through that test, and the CSV and
 * report functions format rows with the password's value masked. No state is kept between calls.
 */
#include "files/core/settingsreview.h"
#include "files/core/csvwriter.h"
#include "model/settingsmodel.h"
#include "model/valueformat.h"

#include <QFileInfo>
#include <QStringList>

namespace SettingsReview {

namespace {

// The row must already be a valid table index; callers that start from an unchecked number go
// through isReviewRow() first.
const Catalogue::Row &rowAt(int row) { return Catalogue::rowTable().at(row); }

// Escapes the text itself, so callers pass plain text and never markup. An empty text becomes a
// non-breaking space, which keeps the cell's borders and height.
QString cell(const QString &text, const char *cls = nullptr)
{
    const QString body = text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped();
    // The two-argument arg() substitutes both places in one pass, so a "%1" inside the body is
    // left as it is.
    return cls ? QStringLiteral("<td class=\"%1\">%2</td>").arg(QLatin1String(cls), body)
               : QStringLiteral("<td>%1</td>").arg(body);
}

// Value of a row without its unit: the table's text, the raw number when the
// kind has none (a choice index outside the texts).
QString bareValue(int row, qint16 raw)
{
    // Limits and defaults are formatted through here too, so they read in the same form as the
    // value beside them.
    const QString text = ValueFormat::formatRaw(raw, rowAt(row).type);
    return text.isEmpty() ? QString::number(raw) : text;
}

// The controller password stays out of documents that leave the program.
bool isSecret(int row) { return rowAt(row).slot == Catalogue::kPasswordSlot; }
// A fixed text, so not even the length of the password shows.
const QString kHidden = QStringLiteral("****");

} // namespace

// The functions below rely on this test before they use a row's slot as an index.
bool isReviewRow(int row)
{
    const auto &rows = Catalogue::rowTable();
    if (row < 0 || row >= rows.size())
        return false;
    // The slot is checked against the table before it is used as an index. An address of 0 marks a
    // setting that is not exchanged, and its row is left out.
    const auto &slotTab = Catalogue::slotTable();
    const int slot = rows.at(row).slot;
    return slot >= 0 && slot < slotTab.size() && slotTab.at(slot).address != 0;
}

bool matches(int row, const QString &text)
{
    // Blanks around the text are dropped, so a search of spaces alone counts as empty and finds
    // every row without looking the row up.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    const Catalogue::Row &r = rowAt(row);
    // The number is matched by part as well: "2.1" finds both "2.1" and "12.10".
    return r.number.contains(t, Qt::CaseInsensitive) || r.name.contains(t, Qt::CaseInsensitive)
           || Catalogue::submenuOfRow(row).contains(t, Qt::CaseInsensitive);
}

QString unitText(int row)
{
    // The catalogue writes "-" for a setting without a unit; it is turned into an empty text so
    // that no caller prints it.
    const QString unit = rowAt(row).unit.trimmed();
    return unit == QLatin1String("-") ? QString() : unit;
}

QString valueText(int row, qint16 raw)
{
    const QString unit = unitText(row);
    const QString value = bareValue(row, raw);
    return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

// Differences come out in row order, not slot order, and rows that share a slot would each give an
// entry.
QVector<Difference> compare(const QVector<qint16> &a, const QVector<qint16> &b)
{
    QVector<Difference> out;
    const auto &rows = Catalogue::rowTable();
    for (int r = 0; r < rows.size(); ++r) {
        if (!isReviewRow(r))
            continue;
        const int slot = rows.at(r).slot;
        // The size tests must come before at(). With 729 values in one list and 700 in the other,
        // slots 700 to 728 are passed over rather than reported as different.
        if (slot >= a.size() || slot >= b.size() || a.at(slot) == b.at(slot))
            continue;
        out.append({r, a.at(slot), b.at(slot)});
    }
    return out;
}

QByteArray differencesCsv(const QVector<Difference> &list, const QString &nameA, const QString &nameB)
{
    CsvWriter csv(CsvWriter::kCompare);
    csv.addRow({QStringLiteral("Номер"), QStringLiteral("Название"), QStringLiteral("Подменю"), nameA, nameB});
    // A changed password still gets its line, so the reader learns that it differs, but both
    // values are replaced by the mask.
    for (const Difference &d : list)
        csv.addRow({rowAt(d.row).number, rowAt(d.row).name, Catalogue::submenuOfRow(d.row),
                    isSecret(d.row) ? kHidden : valueText(d.row, d.a),
                    isSecret(d.row) ? kHidden : valueText(d.row, d.b)});
    return csv.toUtf8();
}

QVector<int> rowsDifferingFromDefaults(const SettingsModel &model)
{
    QVector<int> out;
    const auto &rows = Catalogue::rowTable();
    // isReviewRow() stands first in the condition, so the model is asked only about slots it has
    // accepted.
    for (int r = 0; r < rows.size(); ++r)
        if (isReviewRow(r) && model.differsFromDefault(rows.at(r).slot))
            out << r;
    return out;
}

QString controllerSource(const QString &model, const QString &firmware, const QString &serial)
{
    return QStringLiteral("Контроллер %1, прошивка %2, серийный номер %3").arg(model, firmware, serial);
}

QString fileSource(const QString &path)
{
    // Only the file name is kept; the folder does not go into the report.
    return QStringLiteral("Файл %1").arg(QFileInfo(path).fileName());
}

// Works in two passes: the first groups and counts the rows, the second writes them. The counts
// are needed early because the info table above the parameters already shows them.
QString reportHtml(const SettingsModel &model, const ReportInfo &info)
{
    const auto &rows = Catalogue::rowTable();

    // Submenus in the order of their first row; a submenu's rows need not be adjacent.
    QStringList submenus;
    // Runs parallel to submenus: groups[g] holds the row numbers of submenus[g]. Rows 0, 1 and 3
    // in submenu A with row 2 in B give submenus {A, B} and groups {{0, 1, 3}, {2}}.
    QVector<QVector<int>> groups;
    int shown = 0;
    for (int r = 0; r < rows.size(); ++r) {
        if (!isReviewRow(r))
            continue;
        ++shown;
        const QString submenu = Catalogue::submenuOfRow(r);
        // Submenus are told apart by their text alone, so equal texts share one heading.
        int g = submenus.indexOf(submenu);
        if (g < 0) {
            submenus << submenu;
            groups.append(QVector<int>());
            g = submenus.size() - 1;
        }
        groups[g] << r;
    }
    // Counted with the same isReviewRow() test as shown, so "changed of shown" refers to one set
    // of rows.
    const int changed = rowsDifferingFromDefaults(model).size();

    QString h;
    h += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Отчет о настройках V-TAN-100</title>\n"
        "<style>\n"
        "body { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 9pt; }\n"
        "h1 { font-size: 14pt; }\n"
        "h2 { font-size: 11pt; margin-top: 14pt; margin-bottom: 4pt; }\n"
        "table { border-collapse: collapse; }\n"
        "table.params { width: 100%; }\n"
        "th, td { border: 1px solid #808080; padding: 2px 3px; vertical-align: top; font-size: 8pt; }\n"
        "th { background-color: #e0e0e0; text-align: left; }\n"
        "table.info td { border: none; padding: 1px 8px 1px 0; }\n"
        "td.changed { font-weight: bold; }\n"
        "td.mark { font-weight: bold; text-align: center; }\n"
        "</style>\n</head>\n<body>\n");
    h += QStringLiteral("<h1>Отчет о настройках контроллера V-TAN-100</h1>\n");
    h += QStringLiteral("<table class=\"info\" cellspacing=\"0\" cellpadding=\"1\">\n");
    // Escapes both parts, since the source line can hold a file name with "&" or "<" in it.
    auto infoLine = [&h](const QString &label, const QString &value) {
        h += QStringLiteral("<tr><td>%1</td><td><b>%2</b></td></tr>\n").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    infoLine(QStringLiteral("Программа:"), QStringLiteral("V-TAN Manager %1").arg(info.programVersion));
    infoLine(QStringLiteral("Дата и время:"), info.when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    infoLine(QStringLiteral("Источник:"), info.source);
    infoLine(QStringLiteral("Отличаются от заводских:"),
             QStringLiteral("%1 из %2 параметров").arg(changed).arg(shown));
    h += QStringLiteral("</table>\n");
    h += QStringLiteral("<p>Значения, отличающиеся от заводских, выделены жирным шрифтом и отмечены знаком "
                        "«*»; в последнем столбце указано заводское значение.</p>\n");

    for (int g = 0; g < submenus.size(); ++g) {
        h += QStringLiteral("<h2>%1</h2>\n").arg(submenus[g].toHtmlEscaped());
        h += QStringLiteral(
            "<table class=\"params\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">\n"
            "<thead><tr><th width=\"2%\">&nbsp;</th><th width=\"8%\">Номер</th><th width=\"26%\">Название</th>"
            "<th width=\"15%\">Значение</th><th width=\"6%\">Ед. изм.</th><th width=\"14%\">Мин.</th>"
            "<th width=\"14%\">Макс.</th><th width=\"15%\">Заводское</th></tr></thead>\n<tbody>\n");
        for (int r : groups[g]) {
            const Catalogue::Row &row = rows.at(r);
            // The slot passed isReviewRow() during grouping, so it is within the slot table here.
            const auto *item = model.image(row.slot);
            const bool differs = model.differsFromDefault(row.slot);
            h += QStringLiteral("<tr>");
            h += cell(differs ? QStringLiteral("*") : QString(), "mark");
            h += cell(row.number);
            h += cell(row.name);
            const bool secret = isSecret(r);
            // bareValue() is used instead of valueText() because the unit has its own column.
            h += cell(secret ? kHidden : bareValue(r, item->value), differs ? "changed" : nullptr);
            h += cell(unitText(r));
            h += cell(bareValue(r, item->min));
            h += cell(bareValue(r, item->max));
            // The factory value is shown only where it differs. With a raw value of 115 and a
            // default of 100 the row gets "*", a bold 115 and 100 in the last column; with equal
            // values the first and last cells stay blank.
            h += cell(!differs ? QString() : secret ? kHidden : bareValue(r, model.defaults[row.slot]));
            h += QStringLiteral("</tr>\n");
        }
        h += QStringLiteral("</tbody>\n</table>\n");
    }
    h += QStringLiteral("<p>Итого: %1 из %2 параметров отличаются от заводских настроек.</p>\n")
             .arg(changed).arg(shown);
    h += QStringLiteral("</body>\n</html>\n");
    return h;
}

} // namespace SettingsReview
