#pragma once
// The controller's operating counters: which input registers feed which field
// of the counters page, how a value is shown, the four offset settings and the
// exchange that reads the counters (engine states 12 and 13). The window, the
// command-line tool and the tests share it.
#include "link/core/exchangeengine.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace Counters {

constexpr int kFirstStart = 161;    // input 161..177: hours, starts, breaker operations
constexpr int kFirstSize = 17;
constexpr int kEnergyStart = 134;   // input 134..137: stored energy values
constexpr int kEnergySize = 4;
constexpr int kEraseCommand = 25;
constexpr int kOffsetStart = 1544;  // parameters 6121..6124
constexpr int kOffsetSize = 4;

// One shown counter.
struct Field {
    const char *objectName;   // line edit, e.g. "Counter_hours"
    const char *title;        // its group box
    const char *unit;         // unit label beside it; empty for none
    quint32 (*value)(const ControllerData &);   // as the register map stored it
};

// The fifteen counters of input 161..177, in register order.
const QVector<Field> &fields();
// The energy counter of input 134/135.
const Field &energyField();
// The field by object name; nullptr when unknown.
const Field *find(const QString &objectName);
// Decimal text of the value, always unsigned.
QString text(const Field &field, const ControllerData &data);

// One offset setting of the counters page.
struct Offset {
    int number;               // parameter number, 6121..6124
    int address;              // holding register
    const char *spinBox;      // e.g. "s_6121_spinBox"
    const char *title;        // its group box
    int minimum;
    int maximum;
};
const QVector<Offset> &offsets();
const Offset *findOffset(const QString &spinBox);
// The value a spin box may hold for the offset, raw clamped to its range.
int clampOffset(const Offset &offset, int raw);

// Page texts that are not per field.
QString pageTitle();          // "Счетчики"
QString readButton();         // "Прочитать"
QString fullHoursTitle();     // "Наработка общая"
QString hoursUnit();          // "час"
QString offsetsTitle();       // "Смещение счетчиков "
QString writeButton();        // "Записать"
QString eraseQuestion();      // "ВНИМАНИЕ! Счетчики будут сброшены. Продолжить?"
QString yes();                // "Да"
QString no();                 // "Нет"

} // namespace Counters

// Reads the counters through the exchange engine: state 12 reads input
// 161..177, state 13 input 134..137, then the polling resumes. Writing the
// offsets is the engine's block write of 1544..1547.
class CounterExchange : public QObject
{
    Q_OBJECT

public:
    CounterExchange(ExchangeEngine &engine, QObject *parent = nullptr);

    // Gated (connected, password, engine free); false when refused or kept
    // to run right after the short exchange under way.
    bool readCounters();
    // Snapshot, write 1544..1547, store command, read-back and check.
    void writeOffsets();

signals:
    // State 12 stored input 161..177.
    void countersRead();
    // State 13 stored input 134..137; the read is over.
    void energyRead();

private:
    void onCounters();
    void onEnergy();

    ExchangeEngine &engine;
};
