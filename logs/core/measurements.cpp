/*
 * Describes the measured values once, in a table, and derives from it the screen texts, chart
 * numbers and CSV lines. Each row of fields() holds a getter over ControllerData and a format, and
 * text() joins the two: the getter yields the raw number, format() scales and prints it. csvHeader
 * and csvRow walk the same table, so their columns match by construction. isoTime supplies the
 * first CSV column and keeps the last local time offset between calls.
 */
#include "logs/core/measurements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <limits>

namespace Measurements {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

// Takes quint32 members only, which is why Gen_PF has a function of its own below. A double holds
// every quint32 exactly, so nothing is lost before formatting.
template <quint32 ControllerData::*M>
double plain(const ControllerData &d) { return double(d.*M); }
double powerFactor(const ControllerData &d) { return double(d.Gen_PF); }

enum Side { Generator, Mains };
// The values are row positions in groups(), as those of Side are in sides(): GenSensors is 5, and
// row 5 is gen_sensors_groupBox. Change the order in both places together, or fields will name the
// wrong box.
enum GroupIndex { GenVoltage, GenCurrent, GenFrequency, GenPower, GenEnergy, GenSensors, MainsVoltage, MainsFrequency };

using D = ControllerData;
constexpr Format I = Format::Integer;
constexpr Format T = Format::Tenths;

} // namespace

const QVector<Group> &sides()
{
    static const QVector<Group> table = {
        {"gen_msr_groupBox", "Генератор"},
        {"mains_msr_groupBox", "Сеть"},
    };
    return table;
}

const QVector<Group> &groups()
{
    static const QVector<Group> table = {
        {"gen_volt_groupBox", "Напряжения, В"},
        {"gen_cur_groupBox", "Токи, А"},
        {"gen_freq_groupBox", ""},
        {"gen_power_groupBox", "Мощность"},
        {"gen_energy_groupBox", "Энергия"},
        {"gen_sensors_groupBox", "Датчики"},
        {"main_volt_groupBox", "Напряжения, В"},
        {"main_freq_groupBox", ""},
    };
    return table;
}

const QVector<Field> &fields()
{
    // Row order is also the CSV column order, so moving a row changes the layout of files written
    // from then on. A field without a unit takes "" and not a null pointer, because heading()
    // reads the first character.
    static const QVector<Field> table = {
        {"Gen_volt_L1N", "U L1-N", Generator, GenVoltage, I, &plain<&D::Gen_volt_L1N>, "Генератор U L1-N", "В"},
        {"Gen_volt_L2N", "U L2-N", Generator, GenVoltage, I, &plain<&D::Gen_volt_L2N>, "Генератор U L2-N", "В"},
        {"Gen_volt_L3N", "U L3-N", Generator, GenVoltage, I, &plain<&D::Gen_volt_L3N>, "Генератор U L3-N", "В"},
        {"Gen_volt_LN", "U L-N Среднее", Generator, GenVoltage, I, &plain<&D::Gen_volt_LN>, "Генератор U L-N среднее", "В"},
        {"Gen_volt_L1L2", "U L1-L2", Generator, GenVoltage, I, &plain<&D::Gen_volt_L1L2>, "Генератор U L1-L2", "В"},
        {"Gen_volt_L2L3", "U L2-L3", Generator, GenVoltage, I, &plain<&D::Gen_volt_L2L3>, "Генератор U L2-L3", "В"},
        {"Gen_volt_L3L1", "U L3-L1", Generator, GenVoltage, I, &plain<&D::Gen_volt_L3L1>, "Генератор U L3-L1", "В"},
        {"Gen_volt_LL", "U L-L Среднее", Generator, GenVoltage, I, &plain<&D::Gen_volt_LL>, "Генератор U L-L среднее", "В"},
        {"Gen_cur_I1", "I- L1", Generator, GenCurrent, I, &plain<&D::Gen_cur_I1>, "Генератор I L1", "А"},
        {"Gen_cur_I2", "I- L2", Generator, GenCurrent, I, &plain<&D::Gen_cur_I2>, "Генератор I L2", "А"},
        {"Gen_cur_I3", "I- L3", Generator, GenCurrent, I, &plain<&D::Gen_cur_I3>, "Генератор I L3", "А"},
        {"Gen_freq_L1", "Частота, Гц", Generator, GenFrequency, T, &plain<&D::Gen_freq_L1>, "Генератор частота", "Гц"},
        {"Gen_rpm", "Об/мин", Generator, GenFrequency, I, &plain<&D::Gen_rpm>, "Генератор обороты", "Об/мин"},
        {"Gen_P", "Активная, кВт", Generator, GenPower, I, &plain<&D::Gen_P>, "Активная мощность", "кВт"},
        {"Gen_Q", "Реактивная, кВАр", Generator, GenPower, I, &plain<&D::Gen_Q>, "Реактивная мощность", "кВАр"},
        {"Gen_S", "Полная, кВА", Generator, GenPower, I, &plain<&D::Gen_S>, "Полная мощность", "кВА"},
        {"Gen_E", "кВт*ч", Generator, GenEnergy, I, &plain<&D::Gen_E>, "Активная энергия", "кВт*ч"},
        {"Gen_PF", "PF", Generator, GenEnergy, T, &powerFactor, "Коэффициент мощности PF", ""},
        {"Gen_press_oil", "Давление масла, бар", Generator, GenSensors, T, &plain<&D::Gen_press_oil>, "Давление масла", "бар"},
        {"Gen_temp", "Температура охл. жид., град", Generator, GenSensors, I, &plain<&D::Gen_temp>, "Температура охл. жид.", "град"},
        {"Gen_fuel_level", "Уровень топлива, %", Generator, GenSensors, I, &plain<&D::Gen_fuel_level>, "Уровень топлива", "%"},
        {"Gen_MPU", "MPU, Об/мин", Generator, GenSensors, I, &plain<&D::Gen_MPU>, "MPU", "Об/мин"},
        {"Gen_Battery", "Напряжение АКБ, В", Generator, GenSensors, T, &plain<&D::Gen_Battery>, "Напряжение АКБ", "В"},
        {"Main_volt_L1N", "U L1-N", Mains, MainsVoltage, I, &plain<&D::Main_volt_L1N>, "Сеть U L1-N", "В"},
        {"Main_volt_L2N", "U L2-N", Mains, MainsVoltage, I, &plain<&D::Main_volt_L2N>, "Сеть U L2-N", "В"},
        {"Main_volt_L3N", "U L3-N", Mains, MainsVoltage, I, &plain<&D::Main_volt_L3N>, "Сеть U L3-N", "В"},
        {"Main_volt_LN", "U L-N Среднее", Mains, MainsVoltage, I, &plain<&D::Main_volt_LN>, "Сеть U L-N среднее", "В"},
        {"Main_volt_L1L2", "U L1-L2", Mains, MainsVoltage, I, &plain<&D::Main_volt_L1L2>, "Сеть U L1-L2", "В"},
        {"Main_volt_L2L3", "U L2-L3", Mains, MainsVoltage, I, &plain<&D::Main_volt_L2L3>, "Сеть U L2-L3", "В"},
        {"Main_volt_L3L1", "U L3-L1", Mains, MainsVoltage, I, &plain<&D::Main_volt_L3L1>, "Сеть U L3-L1", "В"},
        {"Main_volt_LL", "U L-L Среднее", Mains, MainsVoltage, I, &plain<&D::Main_volt_LL>, "Сеть U L-L среднее", "В"},
        {"Main_freq_L1", "Частота, Гц", Mains, MainsFrequency, T, &plain<&D::Main_freq_L1>, "Сеть частота", "Гц"},
    };
    return table;
}

const Field *find(const QString &objectName)
{
    for (const Field &f : fields())
        if (objectName == QLatin1String(f.objectName))
            return &f;
    return nullptr;
}

QString format(double value, Format f)
{
    // Tenths print without trailing zeros: raw 501 gives "50.1" and raw 500 gives "50". Six
    // significant digits show the tenth up to 99999.9; larger values are rounded.
    if (f == Format::Tenths)
        return QString::number(value / 10.0, 'g', 6);
    // Going through qint64 prints all digits. Given the double itself, QString::number would use
    // six significant digits and turn 3000000000 into "3e+09".
    return QString::number(qint64(value));
}

QString text(const Field &field, const ControllerData &data)
{
    return format(field.value(data), field.format);
}

double displayValue(double value, Format f)
{
    // Must scale as format() does, so that a number and its text agree: raw 501 gives 50.1 here
    // too.
    return f == Format::Tenths ? value / 10.0 : value;
}

QString heading(const Field &field)
{
    const QString name = QString::fromUtf8(field.name);
    // An empty unit, as for PF, leaves the bare name instead of an empty pair of brackets.
    if (!*field.unit)
        return name;
    return name + QStringLiteral(" (") + QString::fromUtf8(field.unit) + QLatin1Char(')');
}

QStringList csvHeader()
{
    QStringList out{QStringLiteral("Время")};
    for (const Field &f : fields())
        out << heading(f);
    return out;
}

QStringList csvRow(qint64 msecsSinceEpoch, const ControllerData &data)
{
    // The time goes first, in step with the first column of csvHeader. Cells are the same texts
    // that text() gives, already scaled.
    QStringList out{isoTime(msecsSinceEpoch)};
    for (const Field &f : fields())
        out << text(f, data);
    return out;
}

QString isoTime(qint64 msecsSinceEpoch)
{
    // Looking up the local offset costs a hundred times the formatting, and a
    // day of samples is 86400 of them; offsets change only on a quarter hour.
    constexpr qint64 kQuarter = 15 * 60 * 1000;
    // The start value can match no real quarter, since dividing by 900000 keeps quarters far from
    // the limit, so the first call does the lookup. Both variables are shared by all calls without
    // a lock, so calls must not overlap on different threads.
    static qint64 cachedQuarter = std::numeric_limits<qint64>::min();
    static int cachedOffset = 0;
    // Rounds down for times before 1970 as well: -1 and -900000 both give quarter -1, and -900001
    // gives -2. Plain division would put -1 into quarter 0 and make that quarter twice as long.
    const qint64 quarter = msecsSinceEpoch >= 0 ? msecsSinceEpoch / kQuarter : (msecsSinceEpoch + 1) / kQuarter - 1;
    if (quarter != cachedQuarter) {
        // The offset is taken at the start of the quarter and holds for all of it: 1000000 ms
        // falls in quarter 1, which starts at 900000. Offset and quarter must be stored together,
        // or a later call would pair a time with the wrong offset.
        cachedOffset = QDateTime::fromMSecsSinceEpoch(quarter * kQuarter).offsetFromUtc();
        cachedQuarter = quarter;
    }
    // Passing the offset explicitly avoids another time zone lookup. It also puts the offset into
    // the text, for example "+03:00", so the hour repeated when clocks go back stays unambiguous.
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, cachedOffset)
        .toString(Qt::ISODateWithMs);
}

QString pageTitle() { return tr("Измерения"); }
// The button texts are set as plain texts, not through translation.
QString startText() { return QStringLiteral("Запустить"); }
QString stopText() { return QStringLiteral("Остановить"); }

} // namespace Measurements
