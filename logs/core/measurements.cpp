#include "logs/core/measurements.h"

#include <QCoreApplication>

namespace Measurements {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

template <quint32 ControllerData::*M>
double plain(const ControllerData &d) { return double(d.*M); }
double powerFactor(const ControllerData &d) { return double(d.Gen_PF); }

enum Side { Generator, Mains };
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
    static const QVector<Field> table = {
        {"Gen_volt_L1N", "U L1-N", Generator, GenVoltage, I, &plain<&D::Gen_volt_L1N>},
        {"Gen_volt_L2N", "U L2-N", Generator, GenVoltage, I, &plain<&D::Gen_volt_L2N>},
        {"Gen_volt_L3N", "U L3-N", Generator, GenVoltage, I, &plain<&D::Gen_volt_L3N>},
        {"Gen_volt_LN", "U L-N Среднее", Generator, GenVoltage, I, &plain<&D::Gen_volt_LN>},
        {"Gen_volt_L1L2", "U L1-L2", Generator, GenVoltage, I, &plain<&D::Gen_volt_L1L2>},
        {"Gen_volt_L2L3", "U L2-L3", Generator, GenVoltage, I, &plain<&D::Gen_volt_L2L3>},
        {"Gen_volt_L3L1", "U L3-L1", Generator, GenVoltage, I, &plain<&D::Gen_volt_L3L1>},
        {"Gen_volt_LL", "U L-L Среднее", Generator, GenVoltage, I, &plain<&D::Gen_volt_LL>},
        {"Gen_cur_I1", "I- L1", Generator, GenCurrent, I, &plain<&D::Gen_cur_I1>},
        {"Gen_cur_I2", "I- L2", Generator, GenCurrent, I, &plain<&D::Gen_cur_I2>},
        {"Gen_cur_I3", "I- L3", Generator, GenCurrent, I, &plain<&D::Gen_cur_I3>},
        {"Gen_freq_L1", "Частота, Гц", Generator, GenFrequency, T, &plain<&D::Gen_freq_L1>},
        {"Gen_rpm", "Об/мин", Generator, GenFrequency, I, &plain<&D::Gen_rpm>},
        {"Gen_P", "Активная, кВт", Generator, GenPower, I, &plain<&D::Gen_P>},
        {"Gen_Q", "Реактивная, кВАр", Generator, GenPower, I, &plain<&D::Gen_Q>},
        {"Gen_S", "Полная, кВА", Generator, GenPower, I, &plain<&D::Gen_S>},
        {"Gen_E", "кВт*ч", Generator, GenEnergy, I, &plain<&D::Gen_E>},
        {"Gen_PF", "PF", Generator, GenEnergy, T, &powerFactor},
        {"Gen_press_oil", "Давление масла, бар", Generator, GenSensors, T, &plain<&D::Gen_press_oil>},
        {"Gen_temp", "Температура охл. жид., град", Generator, GenSensors, I, &plain<&D::Gen_temp>},
        {"Gen_fuel_level", "Уровень топлива, %", Generator, GenSensors, I, &plain<&D::Gen_fuel_level>},
        {"Gen_MPU", "MPU, Об/мин", Generator, GenSensors, I, &plain<&D::Gen_MPU>},
        {"Gen_Battery", "Напряжение АКБ, В", Generator, GenSensors, T, &plain<&D::Gen_Battery>},
        {"Main_volt_L1N", "U L1-N", Mains, MainsVoltage, I, &plain<&D::Main_volt_L1N>},
        {"Main_volt_L2N", "U L2-N", Mains, MainsVoltage, I, &plain<&D::Main_volt_L2N>},
        {"Main_volt_L3N", "U L3-N", Mains, MainsVoltage, I, &plain<&D::Main_volt_L3N>},
        {"Main_volt_LN", "U L-N Среднее", Mains, MainsVoltage, I, &plain<&D::Main_volt_LN>},
        {"Main_volt_L1L2", "U L1-L2", Mains, MainsVoltage, I, &plain<&D::Main_volt_L1L2>},
        {"Main_volt_L2L3", "U L2-L3", Mains, MainsVoltage, I, &plain<&D::Main_volt_L2L3>},
        {"Main_volt_L3L1", "U L3-L1", Mains, MainsVoltage, I, &plain<&D::Main_volt_L3L1>},
        {"Main_volt_LL", "U L-L Среднее", Mains, MainsVoltage, I, &plain<&D::Main_volt_LL>},
        {"Main_freq_L1", "Частота, Гц", Mains, MainsFrequency, T, &plain<&D::Main_freq_L1>},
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
    if (f == Format::Tenths)
        return QString::number(value / 10.0, 'g', 6);
    return QString::number(qint64(value));
}

QString text(const Field &field, const ControllerData &data)
{
    return format(field.value(data), field.format);
}

QString pageTitle() { return tr("Измерения"); }
// The button texts are set as plain texts, not through translation.
QString startText() { return QStringLiteral("Запустить"); }
QString stopText() { return QStringLiteral("Остановить"); }

} // namespace Measurements
