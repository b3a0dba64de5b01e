/*
 * Describes the settings pages as tables of plain data and converts values between the
 * controller's raw form and what a widget shows. buildBindings ties each widget name to a holding
 * address, with its kind, choice list or range; pages, sections, dialogButtons and writeButtons
 * name the frames around the widgets. The tables are joined by object names and built on first
 * call, then kept, so pointers and row indexes taken from them stay good. shown and toRaw are the
 * two directions of the conversion, and placeOf walks the tables to tell where a setting is
 * edited.
 */
#include "editors/core/pagebindings.h"

#include "editors/core/assignchecks.h"
#include "editors/core/protectinfo.h"
#include "model/modelsupport.h"
#include "model/settingsmodel.h"
#include "model/valueformat.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <deque>

namespace PageBindings {

namespace {

// The order is the order of the relay codes, since the list is used with kNoRelay as its base:
// "Реле 26" stands at index 4 and so means code 2 + 4 = 6. Moving an entry would make the pages
// write another relay than they show.
const QStringList kRelayOutputs = {
    QStringLiteral("Не используется"), QStringLiteral("Реле 3"), QStringLiteral("Реле 24"),
    QStringLiteral("Реле 25"), QStringLiteral("Реле 26"), QStringLiteral("Реле 27"),
    QStringLiteral("Реле 29"), QStringLiteral("Реле 43"), QStringLiteral("Реле 45"),
};

// Contact input functions 66..90; code 85 reads differently on the two pages.
QStringList inputFunctions(const QString &code85)
{
    // An entry's index plus 66 is its code, so the entries must stay in place and a new one can
    // only go to the end. code85 is at index 19, and 66 + 19 = 85; the last entry, index 24, is
    // code 90.
    return {
        QStringLiteral("Не используется"), QStringLiteral("Защита по давл."),
        QStringLiteral("Защита по темп."), QStringLiteral("Работа ДГУ"), QStringLiteral("Пуск ДГУ"),
        QStringLiteral("Останов ДГУ"), QStringLiteral("Режим АВТО"), QStringLiteral("Режим РУЧНОЙ"),
        QStringLiteral("Включить ВГ"), QStringLiteral("Отключить ВГ"), QStringLiteral("Включить ВС"),
        QStringLiteral("Отключить ВС"), QStringLiteral("Квитировать неиспр."),
        QStringLiteral("Авто Старт/Стоп"), QStringLiteral("Отключить Стартер"),
        QStringLiteral("ВГ включен"), QStringLiteral("ВГ отключен"), QStringLiteral("ВС включен"),
        QStringLiteral("ВС отключен"), code85, QStringLiteral("Блокир. вкл. ВГ"),
        QStringLiteral("Блокир. вкл. ВС"), QStringLiteral("Разрешение пуска"),
        QStringLiteral("Без защит"), QStringLiteral("Доступ блокирован"),
    };
}

// A box title that shows the numbers of the protection its button opens writes
// them as %1 (the first) and %2 (the last); they come from the protection's
// group in the catalogue, so the title follows the group.
const char *numbered(const char *title, const char *button)
{
    // A null title stays null, which the tables use for "no group", and a text without %1 comes
    // back as the same pointer. Running an already numbered title through again therefore changes
    // nothing.
    if (!title || !std::strstr(title, "%1"))
        return title;
    // The tables keep bare char pointers, so the converted text needs an owner. push_back on a
    // deque does not move the elements already there, and none is removed, so the pointers handed
    // out before stay valid.
    static std::deque<QByteArray> texts;   // behind the tables' pointers for good
    const QString name = QString::fromLatin1(button);
    // The button must belong to a protection known to ProtectInfo. The assertion is tested only in
    // builds that keep Q_ASSERT, so a new row is best tried in such a build.
    Q_ASSERT(ProtectInfo::firstNumberOfButton(name) > 0);
    // Each arg call fills the lowest marker left: the first takes %1, the second %2. With 9171 and
    // 9175, "Защита (%1-%2)" becomes "Защита (9171-9175)". The result goes back to UTF-8 because
    // placeOf decodes these texts with fromUtf8.
    texts.push_back(QString::fromUtf8(title)
                        .arg(ProtectInfo::firstNumberOfButton(name))
                        .arg(ProtectInfo::lastNumberOfButton(name))
                        .toUtf8());
    return texts.back().constData();
}

const QVector<ChoiceList> &lists()
{
    // Filled once, on the first call, by a lambda that runs at once; later calls give the same
    // vector, so references to its lists can be held.
    static const QVector<ChoiceList> t = [] {
        // One slot for each List value, preset to base 0 and no items, so a list that is not set
        // below is empty rather than out of range.
        QVector<ChoiceList> v(ListCount, ChoiceList{0, {}});
        // base is the raw code of the first item, and the rest follow without gaps. Work mode
        // starts at 27, so raw 28 is index 1, "АВР". The slot is chosen by the enum value, hence
        // the order of the calls below does not matter.
        auto set = [&v](List l, int base, const QStringList &items) { v[l] = ChoiceList{base, items}; };
        set(WorkMode, 27, {QStringLiteral("Автономный"), QStringLiteral("АВР"), QStringLiteral("Перевод нагрузки")});
        set(DisplayLight, 0, {QStringLiteral("ВКЛ"), QStringLiteral("ОТКЛ")});
        set(ControlMode, 106, {QStringLiteral("АВТО"), QStringLiteral("РУЧНОЙ")});
        set(AcConfig, 40, {QStringLiteral("3х фазная L1L2L3"), QStringLiteral("2х фазная L1L2"),
                           QStringLiteral("2х фазная L1L3"), QStringLiteral("1 фазная L1")});
        set(Presence, 111, {QStringLiteral("ЕСТЬ"), QStringLiteral("НЕТ")});
        set(RunCoilMode, 44, {QStringLiteral("Импульсный"), QStringLiteral("Постоянный")});
        set(EngineFeedbackType, 46, {QStringLiteral("Частота"), QStringLiteral("Дискр. вход"),
                                     QStringLiteral("MPU"), QStringLiteral("Ан. вход 6"),
                                     QStringLiteral("Ан. вход 7"), QStringLiteral("Ан. вход 8"),
                                     QStringLiteral("Ан. вход 9"), QStringLiteral("Ан. вход 10")});
        set(TransformerSecondary, 25, {QStringLiteral("1"), QStringLiteral("5")});
        set(BreakerType, 108, {QStringLiteral("Постоянный"), QStringLiteral("Импульсный"), QStringLiteral("Компакт")});
        set(PhaseOrder, 19, {QStringLiteral("Прямой"), QStringLiteral("Обратный")});
        set(MainsAction, 34, {QStringLiteral("Старт+ Откл. ВС"), QStringLiteral("Старт ДГУ")});
        set(RelayOutput, AssignChecks::kNoRelay, kRelayOutputs);
        set(ProtectionOnOff, 0, {QStringLiteral("Включена"), QStringLiteral("Выключена")});
        set(FaultClass, 12, {QStringLiteral("БЛОКИРОВКА"), QStringLiteral("ПРЕДУПРЕЖДЕНИЕ"),
                             QStringLiteral("ОТКЛЮЧЕНИЕ ВГ"), QStringLiteral("ОСТАНОВ"),
                             QStringLiteral("АВАРИЙНЫЙ СТОП"), QStringLiteral("ОТКЛЮЧЕНИЕ ВС"),
                             QStringLiteral("ОТКЛЮЧЕНИЕ ВГ/ВС")});
        set(OnOffMasculine, 0, {QStringLiteral("Включен"), QStringLiteral("Отключен")});
        set(OnOffShort, 0, {QStringLiteral("Включен"), QStringLiteral("Выключен")});
        set(CanModeChange, 115, {QStringLiteral("Ручной"), QStringLiteral("Полуавто"), QStringLiteral("Не менять")});
        set(ControllerType, 134, {QStringLiteral("Генераторный"), QStringLiteral("Сетевой"), QStringLiteral("Шинный")});
        set(ConfigMode, 118, {QStringLiteral("Дистанционный"), QStringLiteral("Локальный")});
        set(ConfigUpdate, 120, {QStringLiteral("Текущий"), QStringLiteral("Все")});
        set(PriorityChoice, 122, {QStringLiteral("Ручной"), QStringLiteral("Наработка")});
        set(RunningHoursType, 126, {QStringLiteral("Абсолютная"), QStringLiteral("Относительная")});
        set(SwitchOnOff, 0, {QStringLiteral("Включить"), QStringLiteral("Отключить")});
        set(LoadQuantity, 128, {QStringLiteral("кВт"), QStringLiteral("кВА")});
        set(LoadType, 130, {QStringLiteral("Величина"), QStringLiteral("Проценты")});
        set(RegulatorAction, 132, {QStringLiteral("Прямая"), QStringLiteral("Обратная")});
        set(CloseBeforeStartType, 137, {QStringLiteral("Вкл. ВГ"), QStringLiteral("Вкл. ВГ + ВШ")});
        set(CoolingControl, 139, {QStringLiteral("След. за шиной"), QStringLiteral("Пост. вкл."),
                                  QStringLiteral("Пост. выкл.")});
        set(InputFunction, AssignChecks::kNoInputFunction, inputFunctions(QStringLiteral("Останов по входу")));
        set(AinInputFunction, AssignChecks::kNoInputFunction, inputFunctions(QStringLiteral("Авар. останов")));
        set(ContactType, 113, {QStringLiteral("Нормально разомкнутый"), QStringLiteral("Нормально замкнутый")});
        set(RelayFunction, AssignChecks::kNoRelayFunction,
            {QStringLiteral("Не используется"), QStringLiteral("Статус ОК"), QStringLiteral("Подготовка пуска"),
             QStringLiteral("Топл. катушка"), QStringLiteral("Катушка стоп"), QStringLiteral("Стартер"),
             QStringLiteral("Звуковой сигнал"), QStringLiteral("Световой сигнал"), QStringLiteral("Включение ВГ"),
             QStringLiteral("Отключение ВГ"), QStringLiteral("Включение ВС"), QStringLiteral("Отключение ВС")});
        set(AinKind, 54, {QStringLiteral("Не используется"), QStringLiteral("RMI"), QStringLiteral("Pt100"),
                          QStringLiteral("Pt500"), QStringLiteral("Pt1000"), QStringLiteral("4-20 mA"),
                          QStringLiteral("Дискретный")});
        return v;
    }();
    return t;
}

// Kind of the setting at a holding address; a binding of an address the
// catalogue lacks shows as a whole number (the table test refuses it).
Catalogue::Kind kindAt(int address)
{
    // The kind comes from the catalogue and not from the rows below, so a row cannot disagree with
    // the catalogue about the scale of its number.
    const int slot = Catalogue::slotOfAddress(address);
    return slot < 0 ? Catalogue::Integer : Catalogue::Kind(Catalogue::slotTable().at(slot).kind);
}

// Table rows. N: a number, shown as its kind says, spin range in shown units;
// C: a choice from a list of the pages.
Binding N(const char *sec, const char *grp, const char *w, const char *title, int addr, double lo, double hi)
{
    // The values are given by position and must follow the member order of Binding. A number has
    // no list, no special behaviour and no position, and the null at the end means that its group
    // box takes its name from the widget.
    return {sec, grp, w, title, addr, kindAt(addr), NoList, lo, hi, Plain, -1, nullptr};
}
// A choice needs no limits, as its list bounds it, so both are 0 in the row. behaviour defaults to
// Plain; position, where one is given, counts inputs or relays from 0.
Binding C(const char *sec, const char *grp, const char *w, const char *title, int addr, List list,
          Behaviour behaviour = Plain, int position = -1)
{
    return {sec, grp, w, title, addr, kindAt(addr), list, 0, 0, behaviour, position, nullptr};
}
// Widgets of settings the controller reserves sit in group boxes the window hides by name.
Binding reserved(Binding b, const char *groupBox)
{
    // Works on its own copy, so it can wrap an N or C row inside the table. The name set here
    // takes the place of the one groupBoxName would derive, and it also puts the box on the list
    // of reservedGroupBoxes.
    b.groupBox = groupBox;
    return b;
}

// Stands for a row that sits in its section directly; placeOf then adds no group to the path.
const char *const kNoGroup = nullptr;

// Spin box ranges take in at least the setting's own limits (2505, 2651, 2653,
// 8134, 9034, 9074 reach further than the boxes otherwise would): filling a page
// stores a clamped value back, and must not change a setting the controller accepts.

QVector<Binding> buildBindings()
{
    // Each row gives section, group, widget, title, address and then limits or a list. The section
    // must be spelled as in sections(), or placeOf finds no title for it. Widget names must
    // differ, since indexOf keeps one row per name. Row order matters too: indexOf hands out row
    // numbers, and placeOf stops at the first row with the address.
    QVector<Binding> v = {
        // "Общие настройки"
        N("main_controller_groupBox", kNoGroup, "s_6081_mb_address", "Адрес MODBUS (6081)", 1525, 1, 247),
        C("main_genset_groupBox", kNoGroup, "s_6021_work_mode", "Режим работы (6021)", 1516, WorkMode, WorkModeSwitch),
        C("main_controller_groupBox", kNoGroup, "s_6231_display_light", "Подсветка дисплея (6231)", 1595, DisplayLight),
        C("main_genset_groupBox", kNoGroup, "Control_Mode", "Режим управления", 1599, ControlMode),
        N("main_controller_groupBox", kNoGroup, "s_6241_password", "Установка пароля (6241)", 1596, 0, 9999),
        C("main_genset_groupBox", kNoGroup, "s_6001_ac_config", "Система переменного тока (6001)", 1514, AcConfig),
        N("main_controller_groupBox", kNoGroup, "s_6151_alarm_horn_time", "Время сигнализации (6151)", 1562, 0, 990),
        C("main_genset_groupBox", kNoGroup, "Presense_Breaker", "Наличие контактора ген.", 1600, Presence),

        // "Настройки ДГУ"
        N("genset_nominal_groupBox", kNoGroup, "s_2504_Nom_Volt", "Напряжение (2504)", 1141, 100, 25000),
        N("genset_nominal_groupBox", kNoGroup, "s_2501_Nom_Freq", "Частота (2501)", 1138, 48, 62),
        N("genset_nominal_groupBox", kNoGroup, "s_2503_Nom_Cur", "Ток (2503)", 1140, 0, 9000),
        N("genset_nominal_groupBox", kNoGroup, "Nom_Pow", "Мощность (2502)", 1139, 10, 20000),
        N("genset_nominal_groupBox", kNoGroup, "Nom_RPM", "Обороты (2505)", 1142, 100, 4000),
        N("genset_start_groupBox", kNoGroup, "Start_Prepare_Time", "Подготовка (2561)", 1150, 0, 600),
        N("genset_start_groupBox", kNoGroup, "Ext_Prepare_Time", "Доп. подготовка (2562)", 1151, 0, 600),
        N("genset_start_groupBox", kNoGroup, "Starter_Time", "Работа стартера (2563)", 1152, 1, 180),
        N("genset_start_groupBox", kNoGroup, "Stop_Time", "Пауза пуска (2564)", 1153, 1, 99),
        N("genset_coil_groupBox", kNoGroup, "Run_Coil_Time", "Время (2551)", 1148, 0, 600),
        C("genset_coil_groupBox", kNoGroup, "Run_Coil_Mode", "Режим (2552)", 1149, RunCoilMode),
        N("genset_start_groupBox", kNoGroup, "spinBox_15", "Число попыток (2571)", 1156, 1, 10),
        N("genset_start_groupBox", kNoGroup, "Start_Press", "Давление (2566)", 1155, 0, 300),
        C("genset_speed_groupBox", kNoGroup, "Engine_FB_Type", "Тип (2592)", 1162, EngineFeedbackType, EngineFeedback),
        N("genset_speed_groupBox", kNoGroup, "Engine_FB_Teeth", "Зубья (2591)", 1161, 0, 500),
        N("genset_speed_groupBox", kNoGroup, "Engine_FB_Starter", "Стартер об. (2594)", 1164, 1, 2000),
        N("genset_speed_groupBox", kNoGroup, "Engine_FB_Press", "Давление (2595)", 1165, 0, 150),
        N("genset_speed_groupBox", kNoGroup, "S_2593", "Двиг. об. (2593)", 1163, 0, 4000),
        N("genset_trans_groupBox", "Трансформатор напряжения", "s_2541_Trans_Prim_Volt", "Перв. обмотка (2541)", 1144, 100, 25000),
        N("genset_trans_groupBox", "Трансформатор напряжения", "s_2542_Trans_Sec_Volt", "Втор. обмотка (2542)", 1145, 100, 480),
        N("genset_trans_groupBox", "Трансформатор тока", "s_2543_Trans_Prim_Cur", "Перв. обмотка (2543)", 1146, 5, 9000),
        C("genset_trans_groupBox", "Трансформатор тока", "s_2544_Trans_Sec_Cur", "Втор. обмотка (2544)", 1147, TransformerSecondary),
        N("genset_stop_groupBox", kNoGroup, "Stop_Cool_Time", "Охлаждение (2601)", 1166, 0, 9900),
        N("genset_stop_groupBox", kNoGroup, "Stop_Ext_Time", "Доп. врем. ост. (2602)", 1167, 1, 99),
        N("genset_stop_groupBox", kNoGroup, "Stop_Temp", "Темп. (2604)", 1169, 0, 482),
        C("genset_device_groupBox", kNoGroup, "s_2584", "Функция (2584)", 1160, ProtectionOnOff),
        C("genset_device_groupBox", kNoGroup, "s_2582", "Выход 1 (2582)", 1158, RelayOutput, RelayDevice),
        reserved(C("genset_device_groupBox", kNoGroup, "s_2583", "Выход 2 (2583)", 1159, RelayOutput),
                 "relay_out2_groupBox_3"),
        reserved(N("genset_device_groupBox", kNoGroup, "s_2581", "Таймер (2581)", 1157, 0, 600),
                 "status_groupBox_5"),

        // "Доп. настройки ДГУ". The start and stop timers 2651 and 2653 are whole
        // minutes and the mains delays 3502 and 3512 tenths of a second, as the
        // all-settings table shows them: a page showing the same raw value at
        // another scale would disagree with it.
        N("add_heater_groupBox", kNoGroup, "s_2611", "Величина (2611)", 1170, 20, 250),
        N("add_heater_groupBox", kNoGroup, "s_2614", "Гистерезис (2614)", 1173, 1, 70),
        C("add_heater_groupBox", kNoGroup, "s_2612", "Релейный выход (2612)", 1171, RelayOutput, RelayDevice),
        C("add_heater_groupBox", kNoGroup, "s_2616", "Защита (2616)", 1174, ProtectionOnOff),
        C("add_cooler_groupBox", kNoGroup, "s_2624", "Защита (2624)", 1178, ProtectionOnOff),
        N("add_cooler_groupBox", kNoGroup, "s_2623", "Гистерезис (2623)", 1177, 1, 70),
        N("add_cooler_groupBox", kNoGroup, "s_2621", "Величина (2621)", 1175, 20, 250),
        C("add_cooler_groupBox", kNoGroup, "s_2622", "Релейный выход (2622)", 1176, RelayOutput, RelayDevice),
        N("add_pump_groupBox", kNoGroup, "s_2631", "Нижжний уровень (2631)", 1179, 0, 100),
        N("add_pump_groupBox", kNoGroup, "s_2632", "Верхний уровень (2632)", 1180, 0, 100),
        N("add_pump_groupBox", kNoGroup, "s_2633", "Таймер (2633)", 1181, 0.1, 300),
        C("add_pump_groupBox", kNoGroup, "s_2634", "Релейный выход (2634)", 1182, RelayOutput, RelayDevice),
        C("add_pump_groupBox", kNoGroup, "s_2636", "КН (2636)", 1184, FaultClass),
        N("add_2640_groupBox", kNoGroup, "s_2641", "Таймер (2641)", 1185, 10, 60),
        C("add_2640_groupBox", kNoGroup, "s_2642", "Режим (2642)", 1186, OnOffMasculine),
        N("add_2650_groupBox", kNoGroup, "s_2651", "Таймер \"старт\" (2651)", 1621, 0, 9990),
        C("add_2650_groupBox", kNoGroup, "s_2652", "Режим \"старт\" (2652)", 1622, OnOffShort),
        N("add_2650_groupBox", kNoGroup, "s_2653", "Таймер \"стоп\" (2653)", 1623, 0, 9990),
        C("add_2650_groupBox", kNoGroup, "s_2654", "Режим \"стоп\" (2654)", 1624, OnOffShort),
        C("add_2650_groupBox", kNoGroup, "s_2655", "Релейный выход (2655)", 1625, RelayOutput, RelayDevice),
        C("add_2650_groupBox", kNoGroup, "s_2656", "Функция (2656)", 1626, ProtectionOnOff),

        // "Выключатели"
        N("gb_setup_groupBox", kNoGroup, "S_2011", "Гц/В норма (2011)", 1099, 1, 99),
        C("gb_setup_groupBox", kNoGroup, "GB_type", "Тип", 1597, BreakerType),
        N("gb_setup_groupBox", kNoGroup, "GB_df", "df max (2001)", 1097, 0, 5),
        N("gb_setup_groupBox", kNoGroup, "GB_du", "du max (2002)", 1098, 2, 10),
        N("gb_setup_groupBox", kNoGroup, "GB_delay", "Задержка вкл (2031)", 1104, 0, 30),
        N("gb_setup_groupBox", kNoGroup, "GB_load", "Время взведения (2032)", 1105, 0, 30),
        C("gb_setup_groupBox", "Чередование фаз (2021 - 2025)", "s_2024", "КН (2024)", 1103, FaultClass),
        C("gb_setup_groupBox", "Чередование фаз (2021 - 2025)", "s_2021", "Порядок фаз (2021)", 1100, PhaseOrder),
        C("gb_setup_groupBox", "Чередование фаз (2021 - 2025)", "s_2022", "Выход 1 (2022)", 1101, RelayOutput, RelayProtection),
        C("gb_setup_groupBox", "Чередование фаз (2021 - 2025)", "s_2023", "Выход 2 (2023)", 1102, RelayOutput, RelayProtection),
        C("gb_setup_groupBox", "Чередование фаз (2021 - 2025)", "s_2025", "Защита (2025)", 1601, ProtectionOnOff),
        N("mb_setup_groupBox", kNoGroup, "MB_delay", "Задержка вкл (2071)", 1121, 0, 30),
        N("mb_setup_groupBox", kNoGroup, "MB_load", "Время взведения (2072)", 1122, 0, 30),
        C("mb_setup_groupBox", kNoGroup, "MB_type", "Тип", 1598, BreakerType),

        // "Настройки сети"
        N("mains_voltage_groupBox", kNoGroup, "S_3501", "Выдержка неиспр. (3501)", 1247, 0.5, 990),
        N("mains_voltage_groupBox", kNoGroup, "S_3502", "Выдержка норма (3502)", 1248, 1, 990),
        N("mains_voltage_groupBox", kNoGroup, "S_3503", "U< (3503)", 1249, 40, 100),
        N("mains_voltage_groupBox", kNoGroup, "S_3504", "U> (3504)", 1250, 100, 120),
        C("mains_voltage_groupBox", kNoGroup, "S_3505", "Действие (3505)", 1251, MainsAction),
        N("mains_frequency_groupBox", kNoGroup, "S_3511", "Выдержка неиспр. (3511)", 1253, 0, 990),
        N("mains_frequency_groupBox", kNoGroup, "S_3512", "Выдержка норма (3512)", 1254, 1, 990),
        N("mains_frequency_groupBox", kNoGroup, "S_3513", "f < (3513)", 1255, 80, 100),
        N("mains_frequency_groupBox", kNoGroup, "S_3514", "f > (3514)", 1256, 100, 120),
        N("mains_vt_groupBox", kNoGroup, "s_3521", "Напряжение (3521)", 1257, 100, 25000),
        N("mains_vt_groupBox", kNoGroup, "s_3522", "Первичная обмотка (3522)", 1258, 100, 25000),
        N("mains_vt_groupBox", kNoGroup, "s_3523", "Вторичная обмотка (3523)", 1259, 100, 480),

        // "Настройки связи"
        C("comm_classes_groupBox", kNoGroup, "s_7003", "КН 1 (7003)", 1639, FaultClass),
        C("comm_classes_groupBox", kNoGroup, "s_7004", "КН 2 (7004)", 1640, FaultClass),
        C("comm_classes_groupBox", kNoGroup, "s_7005", "КН 3 (7005)", 1641, FaultClass),
        C("comm_classes_groupBox", kNoGroup, "s_7006", "КН 4 (7006)", 1642, FaultClass),
        C("comm_can_groupBox", kNoGroup, "s_7002", "Режим (7002)", 1638, CanModeChange),
        N("comm_can_groupBox", kNoGroup, "s_7011", "ID (7001)", 1645, 1, 40),
        C("comm_classes_groupBox", kNoGroup, "s_7007", "КН 5 (7007)", 1643, FaultClass),
        reserved(C("comm_classes_groupBox", kNoGroup, "s_7008", "КН 6 (7008)", 1644, FaultClass),
                 "class_groupBox_15"),
        C("comm_prot_groupBox", kNoGroup, "s_7015", "КН (7015)", 1649, FaultClass),
        C("comm_prot_groupBox", kNoGroup, "s_7013", "Выход 1 (7013)", 1647, RelayOutput),
        C("comm_prot_groupBox", kNoGroup, "s_7014", "Защита (7014)", 1648, ProtectionOnOff),
        N("comm_prot_groupBox", kNoGroup, "s_7012", "Таймер (7012)", 1646, 0, 100),

        // "Основные настройки"
        C("pm_mode_groupBox", kNoGroup, "s_8001", "Режим (8001)", 1650, OnOffMasculine),
        C("pm_mode_groupBox", kNoGroup, "s_8002", "Тип контр. (8002)", 1651, ControllerType),
        N("pm_mode_groupBox", kNoGroup, "s_8003", "Кол-во ген. (8003)", 1652, 1, 32),
        N("pm_mode_groupBox", kNoGroup, "s_8004", "Кол-во сет. (8004)", 1653, 0, 32),
        N("pm_mode_groupBox", kNoGroup, "s_8005", "Кол-во шин. (8005)", 1654, 0, 8),
        C("pm_config_groupBox", kNoGroup, "s_8011", "Режим (8011)", 1655, ConfigMode),
        C("pm_config_groupBox", kNoGroup, "s_8012", "Обновить (8012)", 1656, ConfigUpdate),
        C("pm_priority_groupBox", kNoGroup, "s_8021", "Режим (8021)", 1657, PriorityChoice),
        C("pm_bus_groupBox", kNoGroup, "s_8131", "Наличие контактора (8131)", 1703, Presence),
        N("pm_bus_groupBox", kNoGroup, "s_8132", "Ур. откл. (8132)", 1704, 0, 20000),
        N("pm_bus_groupBox", kNoGroup, "s_8133", "Мощность (8133)", 1705, 1, 20000),
        C("pm_bus_groupBox", kNoGroup, "s_8135", "Функция иск-ия (8135)", 1707, ProtectionOnOff),
        N("pm_bus_groupBox", kNoGroup, "s_8134", "Время искл-ия (8134)", 1706, 0, 999.9),
        reserved(N("pm_bus_groupBox", kNoGroup, "s_8136", "Время взведения (8136)", 1708, 0, 30),
                 "groupBox_190"),

        // "Старт/Стоп от нагр."
        N("load_stop1_groupBox", kNoGroup, "s_8101", "Уставка P (8101)", 1690, 1, 20000),
        N("load_stop1_groupBox", kNoGroup, "s_8102", "Уставка S (8102)", 1691, 1, 20000),
        N("load_stop1_groupBox", kNoGroup, "s_8103", "Уставка % (8103)", 1692, 1, 100),
        N("load_stop1_groupBox", kNoGroup, "s_8104", "Таймер (8104)", 1693, 5, 999),
        reserved(C("load_stop1_groupBox", kNoGroup, "s_8105", "Выбор (8105)", 1694, OnOffMasculine),
                 "status_groupBox_23"),
        N("load_start1_groupBox", kNoGroup, "s_8091", "Уставка P (8091)", 1685, 1, 20000),
        N("load_start1_groupBox", kNoGroup, "s_8092", "Уставка S (8092)", 1686, 1, 20000),
        N("load_start1_groupBox", kNoGroup, "s_8093", "Уставка % (8093)", 1687, 1, 100),
        N("load_start1_groupBox", kNoGroup, "s_8094", "Таймер (8094)", 1688, 0, 999),
        reserved(N("load_start1_groupBox", kNoGroup, "s_8095", "Мин. нагр. (8095)", 1689, 0, 20000),
                 "Voltage_groupBox_25"),
        N("load_start2_groupBox", kNoGroup, "s_8111", "Уставка P (8111)", 1695, 1, 20000),
        N("load_start2_groupBox", kNoGroup, "s_8112", "Уставка S (8112)", 1696, 1, 20000),
        N("load_start2_groupBox", kNoGroup, "s_8113", "Уставка % (8113)", 1697, 1, 100),
        N("load_start2_groupBox", kNoGroup, "s_8114", "Таймер (8114)", 1698, 0, 999),
        N("load_stop2_groupBox", kNoGroup, "s_8121", "Уставка P (8121)", 1699, 1, 20000),
        N("load_stop2_groupBox", kNoGroup, "s_8122", "Уставка S (8122)", 1700, 1, 20000),
        N("load_stop2_groupBox", kNoGroup, "s_8123", "Уставка % (8123)", 1701, 1, 100),
        N("load_stop2_groupBox", kNoGroup, "s_8124", "Таймер (8124)", 1702, 5, 999),
        C("load_kind_groupBox", kNoGroup, "s_8081", "Величина (8081)", 1683, LoadQuantity),
        C("load_kind_groupBox", kNoGroup, "s_8082", "Тип (8082)", 1684, LoadType),
    };

    // "Приоритеты": IDs 1..16 at 8031..8035, 8041..8046, 8051..8055.
    static const char *const kPriorityWidgets[16] = {
        "s_8031", "s_8032", "s_8033", "s_8034", "s_8035", "s_8041", "s_8042", "s_8043",
        "s_8044", "s_8045", "s_8046", "s_8051", "s_8052", "s_8053", "s_8054", "s_8055",
    };
    // Runs in step with kPriorityWidgets: entry n of both belongs to ID n + 1, so an ID added or
    // moved in one has to be changed in the other.
    static const char *const kPriorityTitles[16] = {
        "ID 1 (8031)", "ID 2 (8032)", "ID 3 (8033)", "ID 4 (8034)", "ID 5 (8035)",
        "ID 6 (8041)", "ID 7 (8042)", "ID 8 (8043)", "ID 9 (8044)", "ID 10 (8045)",
        "ID 11 (8046)", "ID 12 (8051)", "ID 13 (8052)", "ID 14 (8053)", "ID 15 (8054)",
        "ID 16 (8055)",
    };
    for (int n = 0; n < 16; ++n) {
        // Address 1663 lies in the middle of the IDs and belongs to 8036, which is bound after the
        // loop, so the run is split in two: n = 4 gives 1662, n = 5 gives 1664 and n = 15 gives
        // 1674.
        const int address = n < 5 ? 1658 + n : 1664 + (n - 5);
        v << N("prio_ids_groupBox", kNoGroup, kPriorityWidgets[n], kPriorityTitles[n], address, 1, 16);
    }
    v << reserved(C("prio_ids_groupBox", kNoGroup, "s_8036", "Обновить (8036)", 1663, OnOffMasculine),
                  "status_groupBox_17")
      << N("prio_hours_groupBox", kNoGroup, "s_8061", "Часы (8061)", 1675, 1, 20000)
      << C("prio_hours_groupBox", kNoGroup, "s_8062", "Тип (8062)", 1676, RunningHoursType)
      << reserved(C("prio_hours_groupBox", kNoGroup, "s_8063", "Сброс (8063)", 1677, SwitchOnOff),
                  "status_groupBox_19")
      << N("groupBox_240", kNoGroup, "s_8071", "Величина (8071)", 1678, 30, 100)
      << N("groupBox_240", kNoGroup, "s_8072", "Перекл. (8072)", 1679, 10, 20000)
      << N("groupBox_240", kNoGroup, "s_8073", "Задержка (8073)", 1680, 0, 999)
      << N("groupBox_240", kNoGroup, "s_8074", "Часы (8074)", 1681, 1, 20000)
      << reserved(C("groupBox_240", kNoGroup, "s_8075", "Часы вкл. (8075)", 1682, SwitchOnOff),
                  "groupBox_170");

    // "Настройка регуляторов"
    const char *const f = "ПИД f (9011 - 9014)";
    // The group titles are shared constants, so that the rows of one group carry exactly the same
    // text. f, p and ps belong to reg_speed_groupBox; u, q and qs belong to reg_voltage_groupBox.
    const char *const p = "ПИД P (9021 - 9023)";
    const char *const ps = "ПИД PS (9031 - 9034)";
    const char *const u = "ПИД V (9051 - 9054)";
    const char *const q = "ПИД Q (9061 - 9063)";
    const char *const qs = "ПИД QS (9071 - 9074)";
    // The groups f, ps, u and qs have a fourth row, and in each of them it is reserved; p and q
    // end at Td. Each of these reserved rows names a group box of its own, so hiding one does not
    // touch the others.
    v << N("reg_9080_groupBox", kNoGroup, "s_9081", "Таймер (9081)", 1735, 0, 9900)
      << C("reg_9080_groupBox", kNoGroup, "s_9082", "Выход 1 (9082)", 1736, RelayOutput)
      << C("reg_9080_groupBox", kNoGroup, "s_9083", "Выход 2 (9083)", 1737, RelayOutput)
      << C("reg_9080_groupBox", kNoGroup, "s_9084", "Функция (9084)", 1738, ProtectionOnOff)
      << N("reg_speed_groupBox", kNoGroup, "s_9001", "Величина (9001)", 1709, 0, 100)
      << C("reg_speed_groupBox", kNoGroup, "s_9002", "Функция (9002)", 1710, RegulatorAction)
      << N("reg_speed_groupBox", f, "S_9011", "Kp (9011)", 1711, 0, 60)
      << N("reg_speed_groupBox", f, "S_9012", "Ti (9012)", 1712, 0, 60)
      << N("reg_speed_groupBox", f, "s_9013", "Td (9013)", 1713, 0, 2)
      << reserved(N("reg_speed_groupBox", f, "s_9014", "Нечувст. (9014)", 1714, 0, 10),
                  "Power_groupBox_30")
      << N("reg_speed_groupBox", p, "s_9021", "Kp (9021)", 1715, 0, 60)
      << N("reg_speed_groupBox", p, "s_9022", "Ti (9022)", 1716, 0, 60)
      << N("reg_speed_groupBox", p, "s_9023", "Td (9023)", 1717, 0, 2)
      << N("reg_speed_groupBox", ps, "s_9031", "Kp (9031)", 1718, 0, 60)
      << N("reg_speed_groupBox", ps, "s_9032", "Ti (9032)", 1719, 0, 60)
      << N("reg_speed_groupBox", ps, "s_9033", "Td (9033)", 1720, 0, 2)
      << reserved(N("reg_speed_groupBox", ps, "s_9034", "Вес P (9034)", 1721, 0, 100),
                  "Power_groupBox_31")
      << N("reg_voltage_groupBox", kNoGroup, "s_9041", "Величина (9041)", 1722, 0, 100)
      << C("reg_voltage_groupBox", kNoGroup, "s_9042", "Функция (9042)", 1723, RegulatorAction)
      << N("reg_voltage_groupBox", u, "s_9051", "Kp (9051)", 1724, 0, 60)
      << N("reg_voltage_groupBox", u, "s_9052", "Ti (9052)", 1725, 0, 60)
      << N("reg_voltage_groupBox", u, "s_9053", "Td (9053)", 1726, 0, 2)
      << reserved(N("reg_voltage_groupBox", u, "s_9054", "Нечувст. (9054)", 1727, 0, 10),
                  "Power_groupBox_39")
      << N("reg_voltage_groupBox", q, "S_9061", "Kp (9061)", 1728, 0, 60)
      << N("reg_voltage_groupBox", q, "S_9062", "Ti (9062)", 1729, 0, 60)
      << N("reg_voltage_groupBox", q, "S_9063", "Td (9063)", 1730, 0, 2)
      << N("reg_voltage_groupBox", qs, "s_9071", "Kp (9071)", 1731, 0, 60)
      << N("reg_voltage_groupBox", qs, "s_9072", "Ti (9072)", 1732, 0, 60)
      << N("reg_voltage_groupBox", qs, "s_9073", "Td (9073)", 1733, 0, 2)
      << reserved(N("reg_voltage_groupBox", qs, "s_9074", "Вес Q (9074)", 1734, 0, 100),
                  "Power_groupBox_40");

    // "Прием нагр. и разгрузка"
    v << N("ramp_up_groupBox", kNoGroup, "s_9101", "Скорость (9101)", 1739, 0.1, 20)
      << N("ramp_up_groupBox", kNoGroup, "s_9102", "Уровень останова (9102)", 1740, 1, 100)
      << N("ramp_up_groupBox", kNoGroup, "s_9103", "Задержка (9103)", 1741, 0, 9900)
      << N("ramp_up_groupBox", kNoGroup, "s_9104", "Шагов (9104)", 1742, 0, 100)
      << C("ramp_up_groupBox", kNoGroup, "s_9105", "Функция (9105)", 1743, ProtectionOnOff)
      << N("ramp_down_groupBox", kNoGroup, "s_9111", "Скорость (9111)", 1744, 0.1, 20)
      << N("ramp_down_groupBox", kNoGroup, "s_9112", "Ур. откл. ВГ (9112)", 1745, 1, 100);

    // "Вкл. до пуска" (the window removes this tab; its settings stay bound)
    v << N("cbe_9150_groupBox", kNoGroup, "s_9151", "Обороты (9151)", 1763, 0, 400)
      << N("cbe_9150_groupBox", kNoGroup, "s_9152", "Таймер (9152)", 1764, 0.1, 999)
      << C("cbe_9150_groupBox", kNoGroup, "s_9153", "Выход 1 (9153)", 1765, RelayOutput)
      << C("cbe_9150_groupBox", kNoGroup, "s_9154", "Функция (9154)", 1766, ProtectionOnOff)
      << C("cbe_9160_groupBox", kNoGroup, "s_9161", "Тип (9161)", 1767, CloseBeforeStartType)
      << N("cbe_9160_groupBox", kNoGroup, "s_9162", "Таймер (9162)", 1768, 0, 999)
      << N("cbe_9160_groupBox", kNoGroup, "s_9163", "Обороты (9163)", 1769, 0, 4000)
      << N("cbe_9160_groupBox", kNoGroup, "s_9164", "Таймер (9164)", 1770, 0.1, 20)
      << N("cbe_9160_groupBox", kNoGroup, "s_9165", "Напр. перезап. (9165)", 1771, 30, 100)
      << C("cbe_9160_groupBox", kNoGroup, "s_9166", "Упр. охл. (9166)", 1772, CoolingControl);

    // "Аналоговые входы": inputs 6..10, B = 4001 + 200k.
    static const char *const kAinWidgets[5][3] = {
        {"ain6_type_4001", "ain6_bin_func_4002", "ain6_bin_type_4003"},
        {"ain7_type_4201", "ain7_bin_func_4202", "ain7_bin_type_4203"},
        {"ain8_type_4401", "ain8_bin_func_4402", "ain8_bin_type_4403"},
        {"ain9_type_4601", "ain9_bin_func_4602", "ain9_bin_type_4603"},
        {"ain10_type_4801", "ain10_bin_func_4802", "ain10_bin_type_4803"},
    };
    // The widget names in the middle column carry 4002, 4202 and so on, while the setting behind
    // them is 4004, 4204: the address comes from inputFunctionAddresses(), and the title shows its
    // number. A setting number must not be read out of the widget name here.
    static const char *const kAinTitles[5][3] = {
        {"Тип входа (4001)", "Функция (4004)", "Тип контакта (4003)"},
        {"Тип входа (4201)", "Функция (4204)", "Тип контакта (4203)"},
        {"Тип входа (4401)", "Функция (4404)", "Тип контакта (4403)"},
        {"Тип входа (4601)", "Функция (4604)", "Тип контакта (4603)"},
        {"Тип входа (4801)", "Функция (4804)", "Тип контакта (4803)"},
    };
    // Index k picks the same input in all three arrays: k = 0 is input 6 and k = 4 is input 10.
    static const char *const kAinSections[5] = {
        "ain6_groupBox", "ain7_groupBox", "ain8_groupBox", "ain9_groupBox", "ain10_groupBox",
    };
    for (int k = 0; k < AssignChecks::kAinCount; ++k) {
        // The function address is entry 8 + k of the shared input table, so k = 2 reads entry 10,
        // analog input 8. The contact type is looked up by its catalogue name, built with 6 + k,
        // and a changed wording in the catalogue would break that lookup. k goes into the row as
        // its position, the same number ainIsContact takes.
        v << C(kAinSections[k], kNoGroup, kAinWidgets[k][0], kAinTitles[k][0],
               AssignChecks::ainKindAddresses()[k], AinKind, AnalogKind, k)
          << C(kAinSections[k], kNoGroup, kAinWidgets[k][1], kAinTitles[k][1],
               AssignChecks::inputFunctionAddresses()[AssignChecks::kBinInputCount + k], AinInputFunction,
               AnalogContactFunction, k)
          << C(kAinSections[k], kNoGroup, kAinWidgets[k][2], kAinTitles[k][2],
               Catalogue::addressOfName(QStringLiteral("Ан. вх. %1 - Дис. Тип").arg(6 + k)), ContactType,
               AnalogContactType, k);
    }

    // "Дискретные входы": inputs 12..19.
    static const char *const kBinWidgets[8][2] = {
        {"Bin_in12", "Bin_in12_type_s_5008"}, {"Bin_in13", "Bin_in13_type_s_5018"},
        {"Bin_in14", "Bin_in14_type_s_5028"}, {"Bin_in15", "Bin_in15_type_s_5038"},
        {"Bin_in16", "Bin_in16_type_s_5048"}, {"Bin_in17", "Bin_in17_type_s_5058"},
        {"Bin_in18", "Bin_in18_type_s_5068"}, {"Bin_in19", "Bin_in19_type_s_5078"},
    };
    // The titles are written out by hand, while the addresses below come from the catalogue. The
    // numbers in brackets only inform the user, so a change of the catalogue's numbers has to be
    // repeated here.
    static const char *const kBinTitles[8][2] = {
        {"Функция (5001)", "Тип контакта (5008)"}, {"Функция (5011)", "Тип контакта (5018)"},
        {"Функция (5021)", "Тип контакта (5028)"}, {"Функция (5031)", "Тип контакта (5038)"},
        {"Функция (5041)", "Тип контакта (5048)"}, {"Функция (5051)", "Тип контакта (5058)"},
        {"Функция (5061)", "Тип контакта (5068)"}, {"Функция (5071)", "Тип контакта (5078)"},
    };
    static const char *const kBinSections[8] = {
        "din12_groupBox", "din13_groupBox", "din14_groupBox", "din15_groupBox",
        "din16_groupBox", "din17_groupBox", "din18_groupBox", "din19_groupBox",
    };
    // i is the position AssignChecks counts inputs by, 0 for input 12 and 7 for input 19, so the
    // position stored in a function row means the same as num_input in Verify_Bin_Inputs.
    for (int i = 0; i < AssignChecks::kBinInputCount; ++i) {
        // The contact type has number 5008 + 10 * i: i = 3 gives 5038, input 15. AssignChecks
        // compares functions only, so the contact type row stays Plain.
        v << C(kBinSections[i], kNoGroup, kBinWidgets[i][0], kBinTitles[i][0],
               AssignChecks::inputFunctionAddresses()[i], InputFunction, BinInputFunction, i)
          << C(kBinSections[i], kNoGroup, kBinWidgets[i][1], kBinTitles[i][1],
               Catalogue::addressOfNumber(QString::number(5008 + 10 * i)), ContactType);
    }

    // "Релейные выходы": relays 3, 24, 25, 26, 27, 29, 43, 45.
    static const char *const kRelayWidgets[8] = {
        "Relay3", "Relay24", "Relay25", "Relay26", "Relay27", "Relay29", "Relay43", "Relay45",
    };
    // The order of the relays here must be that of relayFunctionAddresses(), which follows the
    // catalogue's rows: title, widget and section are picked by the same i as the address.
    static const char *const kRelayTitles[8] = {
        "Функция (5510)", "Функция (5520)", "Функция (5530)", "Функция (5540)",
        "Функция (5550)", "Функция (5560)", "Функция (5570)", "Функция (5580)",
    };
    static const char *const kRelaySections[8] = {
        "rl3_groupBox", "rl24_groupBox", "rl25_groupBox", "rl26_groupBox",
        "rl27_groupBox", "rl29_groupBox", "rl43_groupBox", "rl45_groupBox",
    };
    // The position i is also the relay's place in p_Relay_outs_info, and kFirstRelay + i is its
    // code: i = 3 is relay 26 with code 6.
    for (int i = 0; i < AssignChecks::kRelayCount; ++i)
        v << C(kRelaySections[i], kNoGroup, kRelayWidgets[i], kRelayTitles[i],
               AssignChecks::relayFunctionAddresses()[i], RelayFunction, RelayEngineFunction, i);
    return v;
}

} // namespace

const ChoiceList &choiceList(int list)
{
    // An empty list with base 0 for rows without a list and for numbers outside the enum, so
    // callers need no null test and a raw value passes through comboIndex unchanged.
    static const ChoiceList none{0, {}};
    const auto &t = lists();
    // list is a plain int, so both ends are tested before it is used as an index.
    return (list > NoList && list < ListCount) ? t[list] : none;
}

const QVector<Page> &pages()
{
    // The second field is the key by which sections() and writeButtons() refer to a page, so a
    // rename has to be made in all three. Two tab widgets share the pages: the first ten rows go
    // to tabWidget_2, the other seven to tabWidget_4.
    static const QVector<Page> t = {
        {"tabWidget_2", "main_settings_tab", "Общие настройки", 2},
        {"tabWidget_2", "genset_setup_tab", "Настройки ДГУ", 3},
        {"tabWidget_2", "tab", "Доп. настройки ДГУ", 3},
        {"tabWidget_2", "protect_genset_tab", "Защиты ДГУ", 3},
        {"tabWidget_2", "ain_setup_tab", "Аналоговые входы", 5},
        {"tabWidget_2", "din_setup_tab", "Дискретные входы", 4},
        {"tabWidget_2", "rl_setup_tab", "Релейные выходы", 4},
        {"tabWidget_2", "generator_protect_tab", "Защиты генератора", 4},
        {"tabWidget_2", "breakers_setup_tab", "Выключатели", 1},
        {"tabWidget_2", "mains_setup_tab", "Настройки сети", 2},
        {"tabWidget_4", "communication_tab", "Настройки связи", 3},
        {"tabWidget_4", "pm_general_settings_tab", "Основные настройки", 2},
        {"tabWidget_4", "pm_load_dep_start_stop_tab", "Старт/Стоп от нагр.", 3},
        {"tabWidget_4", "pm_priority", "Приоритеты", 2},
        {"tabWidget_4", "regulations_tab", "Настройка регуляторов", 3},
        {"tabWidget_4", "ramp_up_and_down", "Прием нагр. и разгрузка", 3},
        {"tabWidget_4", "cbe_settings", "Вкл. до пуска", 3},
    };
    return t;
}

const QVector<Section> &sections()
{
    // Building this table calls dialogButtons(), so dialogButtons() must not call sections() in
    // turn: entering the set-up of a static local again while it still runs is undefined.
    static const QVector<Section> t = [] {
        // The page comes first, then the object name that bindings, dialog buttons and write
        // buttons use as their section. Titles with %1 are only patterns until the loop at the end
        // has filled them, which is why this vector is not const. Numbers written out, as in
        // "Подогрев (2611 - 2616)", are fixed text and do not follow the catalogue.
        QVector<Section> rows = {
            {"main_settings_tab", "main_controller_groupBox", "Контроллер", 2, 2},
            {"main_settings_tab", "main_genset_groupBox", "Режимы ДГУ", 2, 2},
            {"main_settings_tab", "battery_groupBox", "Аккумулятор", 1, 2},

            {"genset_setup_tab", "genset_nominal_groupBox", "Номинальные значения", 2, 2},
            {"genset_setup_tab", "genset_start_groupBox", "Пуск", 2, 2},
            {"genset_setup_tab", "genset_speed_groupBox", "Обороты двигателя", 2, 2},
            {"genset_setup_tab", "genset_trans_groupBox", "Трансформаторы", 2, 2},
            {"genset_setup_tab", "genset_stop_groupBox", "Останов", 2, 2},
            {"genset_setup_tab", "genset_coil_groupBox", "Топливная катушка", 2, 2},
            {"genset_setup_tab", "genset_device_groupBox", "(2581 - 2584)", 2, 2},

            {"tab", "add_heater_groupBox", "Подогрев (2611 - 2616)", 2, 2},
            {"tab", "add_cooler_groupBox", "Охлаждение (2621 - 2624)", 2, 2},
            {"tab", "add_2640_groupBox", "(2641 - 2642)", 2, 2},
            {"tab", "add_pump_groupBox", "Топливный насос (2631 - 2636)", 2, 2},
            {"tab", "add_2650_groupBox", "(2651 - 2656)", 2, 2},

            {"protect_genset_tab", "overspeed_groupBox", "Разнос", 2, 2},
            {"protect_genset_tab", "underspeed_groupBox", "Снижение об. (%1 - %2)", 1, 2},
            {"protect_genset_tab", "starter_prot_groupBox", "Стартер (%1 - %2)", 1, 2},
            {"protect_genset_tab", "run_signal_groupBox", "Сигнал о работе (%1- %2)", 1, 2},
            {"protect_genset_tab", "hz_v_fault_groupBox", "Гц/В неисправность (%1 - %2)", 1, 2},
            {"protect_genset_tab", "start_fail_groupBox", "Несостоявшийся пуск (%1 - %2)", 1, 2},
            {"protect_genset_tab", "stop_fail_groupBox", "Несостоявшийся останов (%1 - %2)", 1, 2},
            {"protect_genset_tab", "heating_prot_groupBox", "Подогрев (%1 - %2)", 1, 2},
            {"protect_genset_tab", "cooling_prot_groupBox", "Охлаждение", 2, 2},

            {"ain_setup_tab", "ain6_groupBox", "Аналоговый вход 6", 1, 2},
            {"ain_setup_tab", "ain7_groupBox", "Аналоговый вход 7", 1, 2},
            {"ain_setup_tab", "ain8_groupBox", "Аналоговый вход 8", 1, 2},
            {"ain_setup_tab", "ain9_groupBox", "Аналоговый вход 9", 1, 2},
            {"ain_setup_tab", "ain10_groupBox", "Аналоговый вход 10", 1, 2},

            {"din_setup_tab", "din12_groupBox", "Дискретный вход 12", 1, 2},
            {"din_setup_tab", "din13_groupBox", "Дискретный вход 13", 1, 2},
            {"din_setup_tab", "din14_groupBox", "Дискретный вход 14", 1, 2},
            {"din_setup_tab", "din15_groupBox", "Дискретный вход 15", 1, 2},
            {"din_setup_tab", "din16_groupBox", "Дискретный вход 16", 1, 2},
            {"din_setup_tab", "din17_groupBox", "Дискретный вход 17", 1, 2},
            {"din_setup_tab", "din18_groupBox", "Дискретный вход 18", 1, 2},
            {"din_setup_tab", "din19_groupBox", "Дискретный вход 19", 1, 2},

            {"rl_setup_tab", "rl3_groupBox", "Релейный выход 3", 1, 2},
            {"rl_setup_tab", "rl24_groupBox", "Релейный выход 24", 1, 2},
            {"rl_setup_tab", "rl25_groupBox", "Релейный выход 25", 1, 2},
            {"rl_setup_tab", "rl26_groupBox", "Релейный выход 26", 1, 2},
            {"rl_setup_tab", "rl27_groupBox", "Релейный выход 27", 1, 2},
            {"rl_setup_tab", "rl29_groupBox", "Релейный выход 29", 1, 2},
            {"rl_setup_tab", "rl43_groupBox", "Релейный выход 43", 1, 2},
            {"rl_setup_tab", "rl45_groupBox", "Релейный выход 45", 1, 2},

            {"generator_protect_tab", "overvoltage_groupBox", "Превышение напряжения", 2, 2},
            {"generator_protect_tab", "undervoltage_groupBox", "Снижение напряжения", 2, 2},
            {"generator_protect_tab", "overcurrent_groupBox", "Превышение тока", 2, 2},
            {"generator_protect_tab", "maxcurrent_groupBox", "Максимальный ток", 2, 2},
            {"generator_protect_tab", "overfrequency_groupBox", "Превышение частоты", 2, 2},
            {"generator_protect_tab", "underfrequency_groupBox", "Снижение частоты", 2, 2},
            {"generator_protect_tab", "overload_groupBox", "Превышение мощности", 2, 2},
            {"generator_protect_tab", "reverse_power_groupBox", "Превышение обратной мощности", 2, 2},

            {"breakers_setup_tab", "gb_setup_groupBox", "Выключатель генератора", 6, 5},
            {"breakers_setup_tab", "mb_setup_groupBox", "Выключатель сети", 6, 5},

            {"mains_setup_tab", "mains_voltage_groupBox", "Напряжение сети (3501 - 3505)", 2, 2},
            {"mains_setup_tab", "mains_frequency_groupBox", "Частота сети (3511 - 3514)", 2, 2},
            {"mains_setup_tab", "mains_vt_groupBox", "Трансформатор напряжения (3521 - 3523)", 3, 2},

            {"communication_tab", "comm_can_groupBox", "Связь (7001 - 7002)", 1, 2},
            {"communication_tab", "comm_classes_groupBox", "Классы неисправностей (7003 - 7008)", 2, 2},
            {"communication_tab", "comm_prot_groupBox", "Защита связи (7012 - 7015)", 2, 2},

            {"pm_general_settings_tab", "pm_mode_groupBox", "СУЭС (8001 - 8005)", 3, 2},
            {"pm_general_settings_tab", "pm_config_groupBox", "Конфигурация (8011 - 8012)", 2, 2},
            {"pm_general_settings_tab", "pm_priority_groupBox", "Приоритет (8021)", 1, 2},
            {"pm_general_settings_tab", "pm_bus_groupBox", "Выключатель шины (8131 - 8136)", 3, 2},

            {"pm_load_dep_start_stop_tab", "load_start1_groupBox", "Старт от нагр. 1 (8091 - 8095)", 2, 2},
            {"pm_load_dep_start_stop_tab", "load_stop1_groupBox", "Стоп от нагр. 1 (8101 - 8105)", 2, 2},
            {"pm_load_dep_start_stop_tab", "load_kind_groupBox", "Старт/стоп (8081 - 8082)", 1, 2},
            {"pm_load_dep_start_stop_tab", "load_start2_groupBox", "Старт от нагр. 2 (8111 - 8114)", 2, 2},
            {"pm_load_dep_start_stop_tab", "load_stop2_groupBox", "Стоп от нагр. 2 (8121 - 8124)", 2, 2},

            {"pm_priority", "prio_ids_groupBox", "Приоритеты (8031 - 8055)", 4, 2},
            {"pm_priority", "prio_hours_groupBox", "Наработка (8061 - 8063)", 1, 2},
            {"pm_priority", "groupBox_240", "Оптимизация топлива", 3, 2},

            {"regulations_tab", "reg_speed_groupBox", "Настройки РЧВ", 2, 4},
            {"regulations_tab", "reg_voltage_groupBox", "Настройки РН", 2, 4},
            {"regulations_tab", "reg_9080_groupBox", "(9081 - 9084)", 2, 2},

            {"ramp_up_and_down", "ramp_up_groupBox", "Прием нагрузки (9101 - 9105)", 2, 2},
            {"ramp_up_and_down", "ramp_down_groupBox", "Сброс нагрузки (9111 - 9112)", 1, 2},
            {"ramp_up_and_down", "ramp_prot_groupBox", "Защита разгрузки (%1-%2)", 1, 2},

            {"cbe_settings", "cbe_9150_groupBox", "(9151 - 9154)", 2, 2},
            {"cbe_settings", "cbe_9160_groupBox", "(9161 - 9166)", 2, 2},
            {"cbe_settings", "cbe_prot_groupBox", "Защита (%1-%2)", 1, 2},
        };
        // A section that is the box of a protection button takes its numbers.
        for (Section &sec : rows)
            for (const DialogButton &d : dialogButtons())
                if (!d.group && d.target == DialogButton::Protection && !std::strcmp(d.section, sec.objectName))
                    sec.title = numbered(sec.title, d.button);
        // By now a box is numbered if a protection button names it and has no group of its own, as
        // s_3030_pushButton does for starter_prot_groupBox. Where the button has a group, the
        // numbers go into the group or subgroup title instead. The target test leaves out the
        // analog input buttons, which also have no group but show no number range.
        return rows;
    }();
    return t;
}

const QVector<Binding> &bindings()
{
    // The first call builds the rows and with them reads the catalogue and the address tables of
    // AssignChecks, which stop the program if a fixed size does not match. Later calls return the
    // same vector.
    static const QVector<Binding> t = buildBindings();
    return t;
}

const QVector<DialogButton> &dialogButtons()
{
    using D = DialogButton;
    // These are literals, so the pointers copied into the static table stay valid after the local
    // variables are gone; the lambda captures by reference but runs at once.
    const char *const level1 = "1 уровень";
    const char *const level2 = "2 уровень";
    const char *const setup = "Настройка";
    static const QVector<DialogButton> t = [&] {
        // The fields are section, group, subgroup, button, caption, target and the input's
        // position, which is -1 for protections. A null group means that the section is itself the
        // button's box. Button names are more than labels: protectionFirstNumber reads the number
        // out of them, so s_3010_lv2_pushButton stands for the group that starts with 3011.
        QVector<DialogButton> rows = {
            {"battery_groupBox", "Защита от превышения напряжения АКБ", "(%1 - %2)", "s_6110_pushButton", level1, D::Protection, -1},
            {"battery_groupBox", "Защита от превышения напряжения АКБ", "(%1 - %2)", "s_6250_pushButton", level2, D::Protection, -1},
            {"battery_groupBox", "Защита от снижения напряжения АКБ (%1 - %2)", " (%1 - %2)", "s_6100_pushButton", setup, D::Protection, -1},

            {"overspeed_groupBox", "(%1 - %2)", nullptr, "s_3000_lv1_pushButton", level1, D::Protection, -1},
            {"overspeed_groupBox", "(%1 - %2)", nullptr, "s_3010_lv2_pushButton", level2, D::Protection, -1},
            {"underspeed_groupBox", nullptr, nullptr, "s_3020_pushButton", setup, D::Protection, -1},
            {"starter_prot_groupBox", nullptr, nullptr, "s_3030_pushButton", setup, D::Protection, -1},
            {"run_signal_groupBox", nullptr, nullptr, "s_3040_pushButton", setup, D::Protection, -1},
            {"hz_v_fault_groupBox", nullptr, nullptr, "s_3050_pushButton", setup, D::Protection, -1},
            {"start_fail_groupBox", nullptr, nullptr, "s_3060_pushButton", setup, D::Protection, -1},
            {"stop_fail_groupBox", nullptr, nullptr, "s_3070_pushButton", setup, D::Protection, -1},
            {"heating_prot_groupBox", nullptr, nullptr, "s_3080_pushButton", setup, D::Protection, -1},
            {"cooling_prot_groupBox", "(%1 - %2)", nullptr, "s_3090_lv1_pushButton", level1, D::Protection, -1},
            {"cooling_prot_groupBox", "(%1 - %2)", nullptr, "s_3100_lv2_pushButton", level2, D::Protection, -1},

            {"ain6_groupBox", nullptr, nullptr, "ain6_SetButton", setup, D::AnalogInput, 0},
            {"ain7_groupBox", nullptr, nullptr, "ain7_SetButton", setup, D::AnalogInput, 1},
            {"ain8_groupBox", nullptr, nullptr, "ain8_SetButton", setup, D::AnalogInput, 2},
            {"ain9_groupBox", nullptr, nullptr, "ain9_SetButton", setup, D::AnalogInput, 3},
            {"ain10_groupBox", nullptr, nullptr, "ain10_SetButton", setup, D::AnalogInput, 4},

            {"overvoltage_groupBox", "(%1 - %2)", nullptr, "s_1150_lv1_pushButton", level1, D::Protection, -1},
            {"overvoltage_groupBox", "(%1 - %2)", nullptr, "s_1160_lv2_pushButton", level2, D::Protection, -1},
            {"undervoltage_groupBox", "(%1 - %2)", nullptr, "s_1200_lv1_pushButton", level1, D::Protection, -1},
            {"undervoltage_groupBox", "(%1 - %2)", nullptr, "s_1210_lv2_pushButton", level2, D::Protection, -1},
            {"overcurrent_groupBox", "(%1 - %2)", nullptr, "s_1050_lv1_pushButton", level1, D::Protection, -1},
            {"overcurrent_groupBox", "(%1 - %2)", nullptr, "s_1060_lv2_pushButton", level2, D::Protection, -1},
            {"maxcurrent_groupBox", "(%1 - %2)", nullptr, "s_1100_lv1_pushButton", level1, D::Protection, -1},
            {"maxcurrent_groupBox", "(%1 - %2)", nullptr, "s_1110_lv2_pushButton", level2, D::Protection, -1},
            {"overfrequency_groupBox", "(%1 - %2)", nullptr, "s_1250_lv1_pushButton", level1, D::Protection, -1},
            {"overfrequency_groupBox", "(%1 - %2)", nullptr, "s_1260_lv2_pushButton", level2, D::Protection, -1},
            {"underfrequency_groupBox", "(%1 - %2)", nullptr, "s_1300_lv1_pushButton", level1, D::Protection, -1},
            {"underfrequency_groupBox", "(%1 - %2)", nullptr, "s_1310_lv2_pushButton", level2, D::Protection, -1},
            {"overload_groupBox", "(%1 - %2)", nullptr, "s_1350_lv1_pushButton", level1, D::Protection, -1},
            {"overload_groupBox", "(%1 - %2)", nullptr, "s_1360_lv2_pushButton", level2, D::Protection, -1},
            {"reverse_power_groupBox", "(%1 - %2)", nullptr, "s_1000_lv1_pushButton", level1, D::Protection, -1},
            {"reverse_power_groupBox", "(%1 - %2)", nullptr, "s_1010_lv2_pushButton", level2, D::Protection, -1},

            {"gb_setup_groupBox", "Защита", "Неисправность вкл (%1 - %2)", "s_2040_pushButton", setup, D::Protection, -1},
            {"gb_setup_groupBox", "Защита", "Неисправность откл (%1-%2)", "s_2050_pushButton", setup, D::Protection, -1},
            {"gb_setup_groupBox", "Защита", "Ошибка положения (%1-%2)", "s_2060_pushButton", setup, D::Protection, -1},
            {"mb_setup_groupBox", "Защита", "Неисправность вкл (%1 - %2)", "s_2080_pushButton", setup, D::Protection, -1},
            {"mb_setup_groupBox", "Защита", "Неисправность откл (%1 - %2)", "s_2090_pushButton", setup, D::Protection, -1},
            {"mb_setup_groupBox", "Защита", "Ошибка положения (%1 - %2)", "s_2100_pushButton", setup, D::Protection, -1},

            {"reg_speed_groupBox", " Защита (%1 - %2)", nullptr, "s_9120_pushButton", setup, D::Protection, -1},
            {"reg_voltage_groupBox", " Защита (%1 - %2)", nullptr, "s_9130_pushButton", setup, D::Protection, -1},
            {"ramp_prot_groupBox", nullptr, nullptr, "s_9140_pushButton", setup, D::Protection, -1},
            {"cbe_prot_groupBox", nullptr, nullptr, "s_9170_pushButton", setup, D::Protection, -1},
        };
        for (DialogButton &d : rows) {
            // Analog input buttons pass through here too: both their titles are null, and numbered
            // returns a null before it looks up the button.
            d.group = numbered(d.group, d.button);
            // A title gets numbers only if it has the marker. The two battery over-voltage rows
            // keep a common group text and differ in the subgroup, so both levels stay under one
            // group title.
            d.subgroup = numbered(d.subgroup, d.button);
        }
        return rows;
    }();
    return t;
}

const QVector<WriteButton> &writeButtons()
{
    // The middle field is null where one button serves the page. breakers_setup_tab has two rows,
    // one for each of its boxes, so a search by page alone would stop at the first one.
    // protect_genset_tab and generator_protect_tab have no row.
    static const QVector<WriteButton> t = {
        {"main_settings_tab", nullptr, "s_6000_writeButton"},
        {"genset_setup_tab", nullptr, "s_2500_writeButton"},
        {"tab", nullptr, "s_2500_add_writeButton"},
        {"ain_setup_tab", nullptr, "s_AIN_writeButton"},
        {"din_setup_tab", nullptr, "s_BIN_writeButton"},
        {"rl_setup_tab", nullptr, "s_RL_writeButton"},
        {"breakers_setup_tab", "gb_setup_groupBox", "s_2000_writeButton"},
        {"breakers_setup_tab", "mb_setup_groupBox", "s_2000_add_writeButton"},
        {"mains_setup_tab", nullptr, "s_3500_writeButton"},
        {"communication_tab", nullptr, "s_7000_writeButton"},
        {"pm_general_settings_tab", nullptr, "s_8000_writeButton"},
        {"pm_load_dep_start_stop_tab", nullptr, "s_8000_add_writeButton"},
        {"pm_priority", nullptr, "s_8000_2_writeButton"},
        {"regulations_tab", nullptr, "s_9000_writeButton"},
        {"ramp_up_and_down", nullptr, "s_9000_2_writeButton"},
        {"cbe_settings", nullptr, "s_9000_3_writeButton"},
    };
    return t;
}

int indexOf(const QString &widget)
{
    // Maps a widget name to its row number, once, on first use. The numbers stay right because
    // bindings() does not change after it is built.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto &t = bindings();
        // QHash::insert replaces the value of a key it already has, so of two rows with one widget
        // name the later would win and the earlier could not be found.
        for (int i = 0; i < t.size(); ++i)
            h.insert(QString::fromLatin1(t[i].widget), i);
        return h;
    }();
    // Gives -1 for a name that is not bound; callers must test for it before using the result as a
    // row.
    return index.value(widget, -1);
}

const QStringList &reservedGroupBoxes()
{
    static const QStringList boxes = [] {
        // Section 8071..8075 the controller reserves whole: its own box goes too.
        QStringList names{QStringLiteral("groupBox_240")};
        // The other names come from the rows made by reserved(), each taken once. A box marked
        // there needs no second entry here, and a row without a box name of its own is passed
        // over.
        for (const Binding &b : bindings())
            if (b.groupBox && !names.contains(QLatin1String(b.groupBox)))
                names << QString::fromLatin1(b.groupBox);
        return names;
    }();
    return boxes;
}

QString groupBoxName(const Binding &b)
{
    // A plain row s_2611 gives "s_2611_groupBox", while the reserved s_2583 gives
    // "relay_out2_groupBox_3". The object names of the boxes have to follow this rule to be found.
    return b.groupBox ? QString::fromLatin1(b.groupBox)
                      : QString::fromLatin1(b.widget) + QStringLiteral("_groupBox");
}

bool pageOnly(const Binding &b)
{
    // The test is for an all-settings row, not for a slot: 1765 (9153) has a widget on a page but
    // no such row, so it counts as page-only.
    return Catalogue::rowOfAddress(b.address) < 0;
}

int decimals(const Binding &b)
{
    // The digits depend on the kind alone, so the step and the way back in toRaw agree on them.
    return ValueFormat::decimalsOfKind(b.kind);
}

// The step does not limit what can be typed: a spin box with two decimals still takes 0.25, though
// its arrows move by 0.1.
double step(const Binding &b)
{
    // Hundredths step by tenths too: the boxes' own choice.
    return decimals(b) > 0 ? 0.1 : 1.0;
}

double shown(const Binding &b, int raw)
{
    // For a choice the shown value is a combo index and not the code, carried as a double so that
    // one function serves both sorts of widget.
    if (b.kind == Catalogue::Choice)
        return comboIndex(b, raw);
    return ValueFormat::scaled(raw, b.kind);
}

int comboIndex(const Binding &b, int raw)
{
    // With base 40, raw 42 gives index 2, "2х фазная L1L3". Nothing is clamped: a code below the
    // base gives a negative index and one past the list an index beyond its end, so a caller can
    // tell an unlisted code by the range.
    return raw - choiceList(b.list).base;
}

qint16 toRaw(const Binding &b, double shownValue)
{
    // The reverse of shown: each kind has to be undone here as it is made there. A kind added to
    // the catalogue falls into the default branch and would be stored as a whole number until it
    // has a case of its own.
    switch (b.kind) {
    case Catalogue::Tenths:
    case Catalogue::Hundredths:
        return ValueFormat::editedToRaw(shownValue, decimals(b));
    case Catalogue::Choice:
        // The double is an index that started as an int, so the cut back to int loses nothing.
        return choiceToRaw(b, int(shownValue));
    default:
        // Rounds to the nearest whole, where a plain cast would turn 2.9999 into 2. The result
        // must fit 16 signed bits: the widest limit in the table is 25000, and 32767 is the most
        // that can be stored.
        return qint16(std::lround(shownValue));
    }
}

qint16 choiceToRaw(const Binding &b, int index)
{
    // The exact reverse of comboIndex: index 2 with base 40 gives 42. An index of -1, which
    // QComboBox uses for no selection, would give 39, a code outside the list, so the caller has
    // to sort it out first.
    return qint16(index + choiceList(b.list).base);
}

QString protectionFirstNumber(const QString &button)
{
    // Names without the prefix, such as ain6_SetButton, give an empty string, which stands for "no
    // protection number" in placeOf.
    if (!button.startsWith(QLatin1String("s_")))
        return QString();
    bool ok = false;
    // Exactly four characters after the prefix are read: s_3010_lv2_pushButton gives 3010. For
    // s_AIN_writeButton they are "AIN_", which toInt cannot convert, so ok is false and the result
    // is empty.
    const int n = button.mid(2, 4).toInt(&ok);
    // The button carries a round number, and the group's first setting is one above it: 3010
    // becomes 3011.
    return ok ? QString::number(n + 1) : QString();
}

QString placeOf(int address)
{
    // The path is built from the general to the particular: submenu, section, group, subgroup. A
    // setting that is on no page and in no protection group yields its submenu alone, or an empty
    // string if it has no all-settings row either.
    QStringList parts;
    const int row = Catalogue::rowOfAddress(address);
    if (row >= 0)
        parts << Catalogue::submenuOfRow(row);
    // A section name that is not in the table gives an empty string, which add drops, so the path
    // just gets shorter.
    auto sectionTitle = [](const char *section) {
        for (const Section &s : sections())
            if (qstrcmp(s.objectName, section) == 0)
                return QString::fromUtf8(s.title);
        return QString();
    };
    auto add = [&parts](const QString &text) {
        // Some titles begin with a space, and a submenu may bear the same words as a section;
        // without the trim and the comparison the path could show stray blanks or the same step
        // twice.
        const QString t = text.trimmed();
        if (!t.isEmpty() && !parts.contains(t))
            parts << t;
    };
    // Tells a setting that has a widget from one that has none: only the latter is looked for
    // among the protections.
    bool found = false;
    for (const Binding &b : bindings())
        if (b.address == address) {
            // Address 1144 adds "Трансформаторы" here and then its group, "Трансформатор
            // напряжения".
            add(sectionTitle(b.section));
            if (b.group)
                add(QString::fromUtf8(b.group));
            found = true;
            // Should two rows share an address, the first one decides the place.
            break;
        }
    // Protection groups are ranges of all-settings rows, so without a row there is nothing to
    // compare.
    if (!found && row >= 0) {
        // A protection setting: the page button that opens its group.
        QString firstNumber;
        // A group covers firstRow up to, but not including, firstRow plus its item count: one with
        // firstRow 100 and 5 items holds rows 100..104.
        for (const Catalogue::ProtectionGroup &g : Catalogue::protectionGroups())
            if (row >= g.firstRow && row < g.firstRow + g.items.size())
                firstNumber = QString::number(g.firstNumber);
        // The group is matched with a button by number: group 3011 belongs to the button whose
        // name holds 3010. The test for an empty firstNumber is needed because
        // protectionFirstNumber can return an empty string too, and two empty strings would count
        // as a match.
        for (const DialogButton &d : dialogButtons())
            if (d.target == DialogButton::Protection && !firstNumber.isEmpty()
                && protectionFirstNumber(QString::fromLatin1(d.button)) == firstNumber) {
                // For a button without a group the section title already holds the number range,
                // so this one step is enough.
                add(sectionTitle(d.section));
                if (d.group)
                    add(QString::fromUtf8(d.group));
                if (d.subgroup)
                    add(QString::fromUtf8(d.subgroup));
                break;
            }
    }
    return parts.join(QStringLiteral(" / "));
}

AnalogEnabling analogEnabling(int kindCode)
{
    // The first code of the list, 54, means that the input is not used; the measuring kinds are
    // 55..59 and the contact kind is 60.
    const int unused = choiceList(AinKind).base;
    if (kindCode == AssignChecks::kAinContactKind)
        return {false, true};
    // The range works because the contact kind is the last code: 59, "4-20 mA", still falls in it.
    // A new measuring kind with a code above 60 would need a test of its own.
    if (kindCode > unused && kindCode < AssignChecks::kAinContactKind)
        return {true, false};
    // Unused inputs and codes the list does not have end here, with both flags false.
    return {false, false};
}

int analogContactIndex(SettingsModel &model, int k)
{
    // An input that is no contact shows "Не используется" whatever function is stored; the stored
    // value is only read here, not changed. A k outside 0..4 also ends here, since ainIsContact
    // refuses it, so the index below stays in range.
    if (!AssignChecks::ainIsContact(model, k))
        return 0;
    const auto *item = model.itemByAddress(AssignChecks::inputFunctionAddresses()[AssignChecks::kBinInputCount + k]);
    // Uses the same base as the AinInputFunction list, so the result is a combo index: a stored 70
    // gives 4, "Пуск ДГУ". A missing record counts as unused.
    return item ? item->value - AssignChecks::kNoInputFunction : 0;
}

int workModeAddress()
{
    // Looked up by setting number and kept, so that the search runs once.
    static const int address = Catalogue::addressOfNumber(QStringLiteral("6021"));
    return address;
}

bool mpuRefused(int code, bool connected, const QString &modelName)
{
    // connected is tested first: while it is false the model name is not looked at and every code
    // is accepted.
    return connected && ModelSupport::mpuUnsupported(code, modelName);
}

QString mpuRefusedText()
{
    return QStringLiteral("Функция не поддерживается данным типом контроллера");
}

} // namespace PageBindings
