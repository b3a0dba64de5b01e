#pragma once
// The controller's two logs: where each lives in the input registers, the
// texts of its codes, and how one entry is shown (number, text, time, date).
// The texts come from the controller's own tables and are never translated.
#include "link/core/controllerdata.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace LogBook {

enum class Log { Event, Alarm };

constexpr int kEntries = ControllerData::kLogEntries;   // 50 a log
constexpr int kEntryRegisters = 4;

struct Window {
    int first;        // input register of entry 0
    int lastEntry;    // first register of entry 49
    int state;        // dispatcher state of the read
    int textCount;    // entries of the code text table
};
const Window &window(Log log);

// Text of a code in its own log's table; empty for a code without a text or
// beyond the table.
QString codeText(Log log, int code);

// num / 10 in decimal followed by the units digit: 7 -> "07", 123 -> "123".
QString Display_Number_Special(int num);

// The entry as it arrives: register i gives bytes 2i (high) and 2i+1 (low).
s_log_record fromRegisters(const QVector<quint16> &registers);

QString timeText(const s_log_record &r);   // "09:07:05"
QString dateText(const s_log_record &r);   // "03-04-2020"

// One table row. An entry with code 0 holds a single space in name, time and
// date.
struct Row {
    QString number;
    QString name;
    QString time;
    QString date;
};
Row row(Log log, int index, const s_log_record &r);

// Column headers of the log's table.
QStringList headers(Log log);

} // namespace LogBook
