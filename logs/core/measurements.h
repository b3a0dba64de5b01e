#pragma once
// The live measurements page: which stored value feeds which field, the groups
// the fields sit in and how each value is shown. The values arrive with the
// status poll while the measurements view is on (input 101..160).
#include "link/core/controllerdata.h"

#include <QString>
#include <QVector>

namespace Measurements {

enum class Format {
    Integer,   // decimal text of the unsigned value
    Tenths,    // value / 10, general format, 6 significant digits: 500 -> "50", 499 -> "49.9"
};

struct Field {
    const char *objectName;   // line edit, e.g. "Gen_volt_L1N"
    const char *title;        // its group box
    int side;                 // index into sides()
    int group;                // index into groups()
    Format format;
    double (*value)(const ControllerData &);
    const char *name;         // stands alone outside its group: chart, exports
    const char *unit;         // display unit; empty for none
};

struct Group {
    const char *objectName;
    const char *title;        // empty: an untitled group
};

// "Генератор", "Сеть".
const QVector<Group> &sides();
// Inner groups, in page order.
const QVector<Group> &groups();
// The 32 fields, in page order.
const QVector<Field> &fields();
const Field *find(const QString &objectName);

QString format(double value, Format format);
QString text(const Field &field, const ControllerData &data);
// The value in display units (tenths divided by 10).
double displayValue(double value, Format format);
// "Генератор U L1-N (В)": name, then the unit in brackets when there is one.
QString heading(const Field &field);

// One CSV line of all fields: the time stamp, then every field as the page shows it.
QStringList csvHeader();   // "Время", then every heading
QStringList csvRow(qint64 msecsSinceEpoch, const ControllerData &data);
// Local time with its offset and milliseconds: "2026-12-14T09:14:15.123+03:00".
QString isoTime(qint64 msecsSinceEpoch);

QString pageTitle();     // "Измерения"
QString startText();     // "Запустить"
QString stopText();      // "Остановить"

} // namespace Measurements
