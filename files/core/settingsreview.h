#pragma once
// Reviewing settings: which all-settings rows a search finds, how two sets of
// image values differ, the differences as CSV and the settings report as HTML.
// GUI-free: shared by the window and vtan-cli.
#include "model/catalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

class SettingsModel;

namespace SettingsReview {

// Rows a review shows: every all-settings row whose setting is exchanged with
// the controller (reserved settings never appear).
bool isReviewRow(int row);

// A search text finds a row by its number, or by any part of its name or its
// submenu text, ignoring case (Cyrillic included). An empty text finds all.
bool matches(int row, const QString &text);

// Value of a row as the all-settings table shows it, followed by the row's
// unit ("115.0 %", "ВКЛ"); the raw number when the kind has no text for it.
QString valueText(int row, qint16 raw);
QString unitText(int row);   // the unit, empty for none or "-"

struct Difference {
    int row = -1;
    qint16 a = 0;
    qint16 b = 0;
};

// Review rows whose values differ between two image-ordered value lists; a
// slot one list does not hold (an older file) is not compared.
QVector<Difference> compare(const QVector<qint16> &a, const QVector<qint16> &b);

// The differences as CSV for spreadsheet programs: UTF-8 with a byte order
// mark, ";" between fields, one header line naming both sides.
QByteArray differencesCsv(const QVector<Difference> &list, const QString &nameA, const QString &nameB);

struct ReportInfo {
    QString programVersion;
    QDateTime when;
    QString source;    // "Контроллер: ..." or "Файл: ..."
};

// The settings report of the model's current values as one self-contained
// HTML page (no external files): header, every review row grouped by submenu
// with number, name, value, unit and limits, values that differ from the
// factory defaults marked, and a summary of how many differ.
QString reportHtml(const SettingsModel &model, const ReportInfo &info);

// Review rows whose value differs from the factory defaults of the model.
QVector<int> rowsDifferingFromDefaults(const SettingsModel &model);

// Source lines of the report.
QString controllerSource(const QString &model, const QString &firmware, const QString &serial);
QString fileSource(const QString &path);

} // namespace SettingsReview
