/*
 * Turns raw log entries of the controller into table rows and tells the reader where each log
 * lies. Four registers become the bytes of one s_log_record through fromRegisters, and row() then
 * forms number, text, time and date from that record. The code texts sit in tables indexed
 * directly by code, so the position of a string is its meaning. Each table is built on first use
 * and then only read. window() supplies the register range and engine state that LogReader uses to
 * step through the entries.
 */
#include "logs/core/logbook.h"

#include <QCoreApplication>
#include <iterator>

namespace LogBook {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

// The controller's alarm texts by code; the sensor block 68..80 repeats for
// four more sensor sets (81..132), built below.
const char *const kAlarmHead[] = {
    "ЖУРНАЛ АВАРИЙ", "НЕТ ЗАПИСЕЙ", "СПИСОК АВАРИЙ", "НЕТ АВАРИЙ", "Аварийный останов",
    "Превыш. -P 1", "Превыш. -P 2", "Превыш. -P 3", "Превыш. -P 4", "Превыш. -P 5",
    "Перегр. тока 1", "Перегр. тока 2", "Перегр. тока 3", "Перегр. тока 4", "Перегр. тока 5",
    "Перегр. тока 2-1", "Перегр. тока 2-2", "Перегр. тока 2-3", "Перегр. тока 2-4", "Перегр. тока 2-5",
    "Превыш. напряж. 1", "Превыш. напряж. 2", "Превыш. напряж. 3", "Превыш. напряж. 4", "Превыш. напряж. 5",
    "Сниж. напряж. 1", "Сниж. напряж. 2", "Сниж. напряж. 3", "Сниж. напряж. 4", "Сниж. напряж. 5",
    "Превыш. част. 1", "Превыш. част. 2", "Превыш. част. 3", "Превыш. част. 4", "Превыш. част. 5",
    "Сниж. част. 1", "Сниж. част. 2", "Сниж. част. 3", "Сниж. част. 4", "Сниж. част. 5",
    "Превыш. мощн. 1", "Превыш. мощн. 2", "Превыш. мощн. 3", "Превыш. мощн. 4", "Превыш. мощн. 5",
    "Неиспр. черед. фаз", "Ошибка вкючения ВГ", "Ошибка откючения ВГ", "Ошибка положения ВГ",
    "Ошибка вкючения ВС", "Ошибка откючения ВС", "Ошибка положения ВС",
    "Разнос 1", "Разнос 2", "Снижение об.", "Неиспр. стартера", "Неиспр. датч. двиг.",
    "Неиспр. генератора", "Несостоявшийся пуск", "Неиспр. останова", "Неиспр. подогрева",
    "Неиспр. охл-ия 1", "Неиспр. охл-ия 2", "Неиспр. НЕ В АВТО", "Неиспр. Modbus",
    "Сниж. напр. АКБ", "Превыш. напр. АКБ", "Авария топл. насоса",
    // 68..80: one sensor set
    "Превыш. P масла 1", "Сниж. P масла 1", "Превыш. Т двиг. 1", "Сниж. Т двиг. 1",
    "Превыш. ур. т. 1", "Сниж. ур. т. 1", "Превыш. P масла 2", "Сниж. P масла 2",
    "Превыш. Т двиг. 2", "Сниж. Т двиг. 2", "Превыш. ур. т. 2", "Сниж. ур. т. 2", "Неиспр. подкл.",
};
constexpr int kSensorBlockFirst = 68;
constexpr int kSensorBlockSize = 13;
constexpr int kSensorRepeats = 4;
// A string added to or left out of the head would shift the text of each later code by one; this
// check stops the build instead. The sum is 68 + 13 = 81 strings.
static_assert(std::size(kAlarmHead) == kSensorBlockFirst + kSensorBlockSize, "alarm codes 0..80");

// 133..159; 159 has no text.
const char *const kAlarmTail[] = {
    "Крит. сниж. давл.", "Крит. прев. темп.", "Сбой настроек", "Прев. напр. АКБ 2ур.",
    "Останов по дис. вх.", "Дискр. вх. занят", "Непр. хар. ан.вх.6", "Непр. хар. ан.вх.7",
    "Непр. хар. ан.вх.8", "Непр. хар. ан.вх.9", "Непр. хар. ан.вх.10", "Реле занято",
    "Фун-ия не поддерж.", "V-PEM-16 нет связи", "Нет св. все мод.", "Критич. ош. св.",
    "Нет св. 1 ген. мод.", "Нет св. 1 сет. мод.", "Ошибка работы РЧВ", "Ошибка работы РН",
    "Ошибка разгрузки", "Неиспр. ВДП", "Нет св. 1 шин. мод.", "Ошибка прил-ия",
    "Неправ. знач. настр.", "Сбой ДГУ", "",
};
constexpr int kAlarmTextCount = 160;
// The parts add up as 81 + 4 * 13 + 27 = 160, which ties the tail to its first code, 133.
static_assert(std::size(kAlarmHead) + kSensorRepeats * kSensorBlockSize + std::size(kAlarmTail)
                  == kAlarmTextCount,
              "alarm codes 0..159");

// Event texts by code; 29..31 have none. The "C" of "Cч." (23..25) is the
// Latin letter, as the controller stores it.
const char *const kEventTexts[] = {
    "ЖУРНАЛ СОБЫТИЙ", "НЕТ ЗАПИСЕЙ", "Автономный режим", "Режим АВР", "Перевод нагрузки",
    "Авто-ий режим упр-ия", "Ручной режим упр-ия", "Режим Тест", "Режим Блокировка",
    "Питание подано", "Подтв-ие аварии", "ВГ включен", "ВГ отключен", "ВС включен",
    "ВС отключен", "Нажата кн. СТАРТ", "Нажата кн. СТОП", "Нажата кн. ВКЛ ВГ",
    "Нажата кн. ОТКЛ ВГ", "Нажата кн. ВКЛ ВС", "Нажата кн. ОТКЛ ВС", "Двигатель заработал",
    "Генератор работает", "Cч. нар-ки переп.", "Cч. E переп.", "Cч. Q переп.",
    "Возврат к зав. настр.", "Вкл. блоктр-ка контр.", "Блок-ка контр. откл.", "", "", "",
};
constexpr int kEventTextCount = 32;
static_assert(std::size(kEventTexts) == kEventTextCount, "event codes 0..31");

const QVector<QString> &alarmTexts()
{
    // The lambda runs once, at the first call; later calls return the same table.
    static const QVector<QString> table = [] {
        QVector<QString> t;
        for (const char *s : kAlarmHead)
            t << QString::fromUtf8(s);
        // Repeat r puts sensor text i at code 81 + 13 * r + i. Code 94 is r = 1, i = 0 and so
        // reads the same as code 68. This loop must stay between the head and the tail, because
        // the codes follow from the order of appending.
        for (int r = 0; r < kSensorRepeats; ++r)
            for (int i = 0; i < kSensorBlockSize; ++i)
                t << QString::fromUtf8(kAlarmHead[kSensorBlockFirst + i]);
        for (const char *s : kAlarmTail)
            t << QString::fromUtf8(s);
        return t;
    }();
    return table;
}

const QVector<QString> &eventTexts()
{
    static const QVector<QString> table = [] {
        QVector<QString> t;
        for (const char *s : kEventTexts)
            t << QString::fromUtf8(s);
        return t;
    }();
    return table;
}

// The last entry starts 4 * 49 = 196 registers after the first: 12197 for events, 10197 for
// alarms. LogReader goes on to another entry while its address is below this value, so it must be
// the start of entry 49 and not the end of the range.
const Window kEventWindow{12001, 12001 + kEntryRegisters * (kEntries - 1), 14, kEventTextCount};
const Window kAlarmWindow{10001, 10001 + kEntryRegisters * (kEntries - 1), 15, kAlarmTextCount};

} // namespace

const Window &window(Log log)
{
    return log == Log::Event ? kEventWindow : kAlarmWindow;
}

QString codeText(Log log, int code)
{
    const QVector<QString> &table = log == Log::Event ? eventTexts() : alarmTexts();
    // The range check covers codes from the controller that no table knows. Codes inside the table
    // may also give an empty string, such as event 29 or alarm 159.
    return code >= 0 && code < table.size() ? table[code] : QString();
}

QString Display_Number_Special(int num)
{
    // Expects zero or more. The quotient is not cut to one digit, so numbers above 99 keep all
    // their digits, and 0 gives "00".
    return QString::number(num / 10) + QString::number(num % 10);
}

s_log_record fromRegisters(const QVector<quint16> &registers)
{
    s_log_record r;
    // The high byte comes first: 0x0C05 gives 0x0C, then 0x05. A reply shorter than four registers
    // fills only the leading bytes and the rest keep what the record was constructed with;
    // registers past the fourth are ignored.
    for (int i = 0; i < kEntryRegisters && i < registers.size(); ++i) {
        r.bytes[2 * i] = char(registers[i] >> 8);
        r.bytes[2 * i + 1] = char(registers[i] & 0xFF);
    }
    return r;
}

QString timeText(const s_log_record &r)
{
    return Display_Number_Special(r.hour()) + QLatin1Char(':') + Display_Number_Special(r.minute())
           + QLatin1Char(':') + Display_Number_Special(r.second());
}

QString dateText(const s_log_record &r)
{
    return Display_Number_Special(r.day()) + QLatin1Char('-') + Display_Number_Special(r.month())
           + QLatin1Char('-') + QString::number(r.year());
}

Row row(Log log, int index, const s_log_record &r)
{
    Row out;
    out.number = QString::number(index + 1);
    // Code 0 marks an entry without a record, yet both tables have a text at 0, the title of the
    // log. Without this test such rows would show that title as if it were an event or alarm.
    if (r.code() != 0) {
        out.name = codeText(log, r.code());
        out.time = timeText(r);
        out.date = dateText(r);
    } else {
        out.name = out.time = out.date = QStringLiteral(" ");
    }
    return out;
}

QStringList headers(Log log)
{
    // The trailing space in the event header is part of the key that tr() looks up, so removing it
    // would lose an existing translation.
    return {tr("Номер записи"), log == Log::Event ? tr("Событие ") : tr("Авария"), tr("Время"), tr("Дата")};
}

} // namespace LogBook
