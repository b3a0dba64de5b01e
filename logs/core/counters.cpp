/*
 * Maps the controller's counters to page fields and runs the two-step exchange that reads them.
 * The tables pair each widget name with a getter over ControllerData, so lookup, text and clamping
 * work from one set of rows. CounterExchange::readCounters passes the engine's gate, stops polling
 * and starts the first block; the reply handler starts the energy block, and that block's handler
 * ends the chain and restarts polling. The replies carry no data through the signals: listeners
 * take the values from ControllerData.
 */
#include "logs/core/counters.h"

#include <QCoreApplication>

namespace Counters {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

// The member pointer is a template argument, so each counter gets an ordinary function whose
// address fits Field::value. The 16-bit variant below widens to quint32, which keeps 65535 from
// turning negative.
template <quint32 ControllerData::*M>
quint32 get32(const ControllerData &d) { return d.*M; }
template <quint16 ControllerData::*M>
quint32 get16(const ControllerData &d) { return d.*M; }

} // namespace

const QVector<Field> &fields()
{
    static const QVector<Field> table = {
        {"Counter_hours", "Наработка абсолютная", "час", &get32<&ControllerData::Counter_hours>},
        {"Counter_relative_hours", "Наработка относительная", "час", &get32<&ControllerData::Counter_relative_hours>},
        {"Start_OK", "Пуски ДГУ удачные", "", &get16<&ControllerData::Start_OK>},
        {"Start_Fail", "Пуски ДГУ несостоявшиеся", "", &get16<&ControllerData::Start_Fail>},
        {"GB_On_OK", "Удачные включения ВГ", "", &get16<&ControllerData::GB_On_OK>},
        {"GB_On_Fail", "Несостоявшиеся включения ВГ", "", &get16<&ControllerData::GB_On_Fail>},
        {"GB_Off_OK", "Удачные отключения ВГ", "", &get16<&ControllerData::GB_Off_OK>},
        {"GB_Off_Fail", "Несостоявшиеся отключения ВГ", "", &get16<&ControllerData::GB_Off_Fail>},
        {"MB_On_OK", "Удачные включения ВС", "", &get16<&ControllerData::MB_On_OK>},
        {"MB_On_Fail", "Несостоявшиеся включения ВС", "", &get16<&ControllerData::MB_On_Fail>},
        {"MB_Off_OK", "Удачные отключения ВС", "", &get16<&ControllerData::MB_Off_OK>},
        {"MB_Off_Fail", "Несостоявшиеся отключения ВС", "", &get16<&ControllerData::MB_Off_Fail>},
        {"Emer_Stops", "Аварийные остановы", "", &get16<&ControllerData::Emer_Stops>},
        {"GB_Full_Sw", "Кол-во переключений  ВГ", "", &get16<&ControllerData::GB_Full_Sw>},
        {"MB_Full_Sw", "Кол-во переключений  ВС", "", &get16<&ControllerData::MB_Full_Sw>},
    };
    return table;
}

const Field &energyField()
{
    static const Field energy = {"Counter_e", "Счетчик активной электроэнегии", "кВт*ч", &get32<&ControllerData::Gen_E>};
    return energy;
}

const Field *find(const QString &objectName)
{
    // The energy counter is not a row of fields(), so it needs the separate check after the loop.
    // The returned pointers lead into static tables and stay valid until the program ends.
    for (const Field &f : fields())
        if (objectName == QLatin1String(f.objectName))
            return &f;
    if (objectName == QLatin1String(energyField().objectName))
        return &energyField();
    return nullptr;
}

QString text(const Field &field, const ControllerData &data)
{
    return QString::number(field.value(data));
}

const QVector<Offset> &offsets()
{
    // Addresses run without a gap from kOffsetStart, since writeOffsets sends the four registers
    // as one block. A new row here also needs kOffsetSize changed.
    static const QVector<Offset> table = {
        {6121, 1544, "s_6121_spinBox", "Наработка, часы Х1 (6121)", 0, 999},
        {6122, 1545, "s_6122_spinBox", "Наработка, часы Х1000 (6122)", 0, 999},
        {6123, 1546, "s_6123_spinBox", "Кол-во перекл. ВГ  (6123)", 0, 20000},
        {6124, 1547, "s_6124_spinBox", "Кол-во перекл. ВС  (6124)", 0, 20000},
    };
    return table;
}

const Offset *findOffset(const QString &spinBox)
{
    for (const Offset &o : offsets())
        if (spinBox == QLatin1String(o.spinBox))
            return &o;
    return nullptr;
}

int clampOffset(const Offset &offset, int raw)
{
    // For parameter 6121, 1200 becomes 999 and -5 becomes 0; 500 passes unchanged.
    return qBound(offset.minimum, raw, offset.maximum);
}

QString pageTitle() { return tr("Счетчики"); }
QString readButton() { return tr("Прочитать"); }
QString fullHoursTitle() { return tr("Наработка общая"); }
QString hoursUnit() { return tr("час"); }
QString offsetsTitle() { return tr("Смещение счетчиков "); }
QString writeButton() { return tr("Записать"); }
QString eraseQuestion() { return tr("ВНИМАНИЕ! Счетчики будут сброшены. Продолжить?"); }
QString yes() { return tr("Да"); }
QString no() { return tr("Нет"); }

} // namespace Counters

CounterExchange::CounterExchange(ExchangeEngine &e, QObject *parent)
    : QObject(parent)
    , engine(e)
{
    engine.setStateHandler(ExchangeEngine::CountersFirst, [this] { onCounters(); });
    engine.setStateHandler(ExchangeEngine::CountersSecond, [this] { onEnergy(); });
}

bool CounterExchange::readCounters()
{
    // Asked for while a poll is under way, the read waits for it and runs then.
    if (!engine.Exchange_Gate(ExchangeOutcome::Chain::Counters, [this] { readCounters(); }))
        return false;
    // Polling stops only once the gate has let the read through, so a refused read leaves it
    // running. onEnergy restarts it.
    engine.stopPolling();
    engine.startRead(ExchangeEngine::CountersFirst, QModbusDataUnit::InputRegisters,
                     Counters::kFirstStart, Counters::kFirstSize);
    return true;
}

void CounterExchange::writeOffsets()
{
    engine.writeBlock(Counters::kOffsetStart, Counters::kOffsetSize);
}

void CounterExchange::onCounters()
{
    // Emitted before the energy read starts, so slots see fresh counters beside the energy value
    // of an earlier read.
    emit countersRead();
    engine.startRead(ExchangeEngine::CountersSecond, QModbusDataUnit::InputRegisters,
                     Counters::kEnergyStart, Counters::kEnergySize);
}

void CounterExchange::onEnergy()
{
    // Unlike countersRead, energyRead waits until the engine has confirmed the readings. The chain
    // is closed last, after the listeners have run and polling is back.
    engine.confirmReadings([this] {
        emit energyRead();
        engine.pollRestart();
        engine.endChain();
    });
}
