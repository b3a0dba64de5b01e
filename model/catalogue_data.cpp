// The controller's parameter catalogue as constant tables: each parameter is
// described once, with its slot, holding address, kind, unit, default, limits,
// number, name and check. Values, limits are raw: tenths x10, hundredths x100,
// choices are indexes into kChoices.
// Families that repeat (protection groups, analog inputs 6..10, discrete
// inputs, relays, priorities, load thresholds, PID coefficients) are held once
// and expanded by their rules in build().
#include "model/catalogue_data.h"

#include <QPair>
#include <QtGlobal>
#include <vector>

namespace Catalogue {
namespace Data {

namespace {

// Short aliases of Kind that keep the tables narrow. This T means tenths; the 'T' inside an items
// string of a protection group is a different thing, the timer item.
constexpr int T = Tenths;
constexpr int I = Integer;
constexpr int C = Choice;
constexpr int H = Hundredths;

// The position of a text is the raw value of a setting, and a setting's min and max cut out the
// run it may use. Texts repeat on purpose: "Не испол-ся" stands at 2, 54, 66 and 91 because each
// run needs its own. A text inserted in the middle would shift every later index used in the
// tables below.
const char *const kChoices[kChoiceCount] = {
    "ВКЛ", "ОТКЛ",                                                           // 0-1
    "Не испол-ся", "Реле 3", "Реле 24", "Реле 25", "Реле 26", "Реле 27",     // 2-7
    "Реле 29", "Реле 43", "Реле 45",                                         // 8-10
    "Упр-ие",                                                                // 11
    "БЛОКИРОВКА", "ПРЕДУПРЕЖДЕНИЕ", "ОТКЛЮЧЕНИЕ ВГ", "СТОП",                 // 12-15
    "АВАРИЙНЫЙ СТОП", "ОТКЛЮЧЕНИЕ ВС", "ОТКЛЮЧЕНИЕ ВГ/ВС",                   // 16-18
    "Прямой", "Обратный",                                                    // 19-20
    "1", "2", "3", "4",                                                      // 21-24
    "1A", "5A",                                                              // 25-26
    "Автономный", "АВР", "Перевод нагр.",                                    // 27-29
    "АВТО", "РУЧН",                                                          // 30-31
    "Простой тест", "Полный тест",                                           // 32-33
    "Старт+ОТКЛ ВС", "Старт двиг.",                                          // 34-35
    "10В - 2500В", "10В - 25000В", "10кВ - 160\u00eaкВ", "0.4кВ - 74\u00eaкВ", // 36-39
    "3ф. L1L2L3", "2ф. L1L2", "2ф. L1L3", "1 фаза L1",                       // 40-43
    "ИМПУЛЬСНЫЙ", "ПОСТОЯННЫЙ",                                              // 44-45
    "Частота", "Цифр. вх.", "MPU вх.", "Ан. вх. 6", "Ан. вх. 7",             // 46-50
    "Ан. вх. 8", "Ан. вх. 9", "Ан. вх. 10",                                  // 51-53
    "Не испол-ся", "RMI", "PT100", "PT500", "PT1000", "4-20мА", "Дискр.",    // 54-60
    "Давл-ие", "Темп-ра", "Ур. топлива",                                     // 61-63
    "Больше", "Меньше",                                                      // 64-65
    "Не испол-ся", "Защита по P", "Защита по T", "Работа ДГУ", "Пуск ДГУ",   // 66-70
    "Останов ДГУ", "Режим АВТО", "Режим РУЧН", "ВКЛ ВГ", "ОТКЛ ВГ",          // 71-75
    "ВКЛ ВС", "ОТКЛ ВС", "Подтв. неиспр.", "Авто старт/стоп",                // 76-79
    "Откл. стартер", "ВГ включен", "ВГ отключен", "ВС включен",              // 80-83
    "ВС отключен", "Авар. СТОП", "Блокир. ВГ", "Блокир. ВС", "Разр. пуск",   // 84-88
    "Без защит", "Доступ блок.",                                             // 89-90
    "Не испол-ся", "Статус", "Подг. пуска", "Топл. катушка", "Катушка стоп", // 91-95
    "Стартер", "Сигнализ. звук.", "Сигнализ. свет.", "ВКЛ ВГ", "ОТКЛ ВГ",    // 96-100
    "ВКЛ ВС", "ОТКЛ ВС", "Подогрев", "Охл-ие", "Топл. насос",                // 101-105
    "АВТО", "РУЧН",                                                          // 106-107
    "Постоянный", "Импульсный", "Компакт",                                   // 108-110
    "Есть", "Нет",                                                           // 111-112
    "НР", "НЗ",                                                              // 113-114
    "Ручной", "Полуавто", "Не менять",                                       // 115-117
    "Дист-ый", "Локальный",                                                  // 118-119
    "Текущий", "Все",                                                        // 120-121
    "Ручной", "Наработка", "Оптим. топл.", "Относ. нар-ка",                  // 122-125
    "Абсолютная", "Относительная",                                           // 126-127
    "кВт", "кВА",                                                            // 128-129
    "Величина", "Проценты",                                                  // 130-131
    "Прямая", "Обратная",                                                    // 132-133
    "Генераторный", "Сетевой", "Шинный",                                     // 134-136
    "Вкл ВГ", "Вкл ВГ + ВШ",                                                 // 137-138
    "След. за шиной", "Пост. вкл.", "Пост. выкл.",                           // 139-141
};

// Choice indexes used by the families below.
constexpr qint16 kOn = 0, kOff = 1;
// The fault classes are the run 12 to 18 of kChoices, so kBlock also serves as the lower limit and
// kLastClass as the upper one in addGroup(). Note that kOn above is 0 and kOff is 1, the reverse
// of a boolean.
constexpr qint16 kBlock = 12, kWarning = 13, kGenTrip = 14, kEmergencyStop = 16, kLastClass = 18;

// ---- reserved slots -------------------------------------------------------------
// Image slots the controller keeps no register for: never exchanged. A slot
// that no row and no entry below describes is one of them.

// Reserved slots keep these built-in values; every other reserved slot is 0/0/0.
struct Fixed { short slot; qint16 value, min, max; };
// finish() looks a slot up here only if nothing else has set it, so an entry for a slot that has a
// row or a Rowless entry would have no effect. The values are stored with address 0 and kind
// Integer, even where the numbers equal choice indexes.
const Fixed kReservedValues[] = {
    {147, 21, 21, 24},
    {158, 49, 49, 53}, {172, 49, 49, 53}, {176, 49, 49, 53}, {187, 49, 49, 53},
    {256, 100, 2, 100},
    {504, 1, 0, 1},
};

// Exchanged slots edited only by the settings pages, the clock command or the
// protection dialog of 9170: no all-settings row. Kind integer unless given.
struct Rowless { short slot, address; qint16 value, min, max; int kind = I; };
// Slot and address are given one by one because they do not run in parallel throughout: slot 724
// is at 1708 and slot 726 at 1644. slotOfAddress() finds these addresses, while rowOfAddress()
// answers -1 for them. A row that claimed one of these slots or addresses as well would stop the
// program in setSlot().
const Rowless kSlotsWithoutRow[] = {
    {500, 1544, 0, 0, 999}, {501, 1545, 0, 0, 999}, {502, 1546, 0, 0, 20000}, {503, 1547, 0, 0, 20000},
    {544, 1588, 11, 0, 23}, {545, 1589, 11, 0, 59}, {546, 1590, 0, 0, 59},                 // hour, minute, second
    {547, 1591, 2017, 2011, 2100}, {548, 1592, 8, 1, 12}, {549, 1593, 11, 1, 31},          // year, month, day
    {588, 1637, 1, 1, 127},
    {608, 1663, 1, 0, 1, C},
    {622, 1677, 1, 0, 1, C}, {623, 1678, 80, 30, 100}, {624, 1679, 200, 10, 20000}, {625, 1680, 100, 0, 9990, T},
    {626, 1681, 175, 1, 20000}, {627, 1682, 1, 0, 1, C},
    {634, 1689, 20, 0, 20000},
    {639, 1694, 1, 0, 1, C},
    {652, 1714, 0, 0, 10}, {659, 1721, 10, 0, 100}, {664, 1727, 0, 0, 10}, {671, 1734, 10, 0, 100},
    {706, 1763, 400, 0, 400}, {707, 1764, 50, 1, 9990, T}, {708, 1765, 2, 2, 10, C}, {709, 1766, 1, 0, 1, C},
    {710, 1767, 137, 137, 138, C}, {711, 1768, 50, 0, 9990, T}, {712, 1769, 1450, 0, 4000}, {713, 1770, 50, 10, 200, T},
    {714, 1773, 50, 0, 9990, T}, {715, 1774, 2, 2, 10, C}, {716, 1775, 2, 2, 10, C}, {717, 1776, 0, 0, 1, C}, {718, 1777, 13, 12, 18, C},
    {724, 1708, 0, 0, 300, T},
    {726, 1644, 13, 12, 18, C},
    {727, 1771, 30, 30, 100}, {728, 1772, 139, 139, 141, C},
};

// ---- protection groups -------------------------------------------------------

const char *const kVerifyRelayAlarm = "Verify_Relay_Alarm";
// These texts must be spelled exactly as in checkName(): addRow() looks them up there and ends the
// program on one it does not find.
const char *const kVerifyRelayDrvDev = "Verify_Relay_Drv_Dev";
const char *const kVerifyRelayDrvEng = "Verify_Relay_Drv_Eng";

// A group is stored as the few facts that differ between groups; addGroup() turns it into one row
// per letter of items. Fields for a letter that items lacks are filled with zeros or null and are
// not read.
struct Group {
    // Also the key by which kRows names the group, so it has to be unique: groupNumbered() stops
    // at the first match.
    short firstNumber;
    // Put before the base text to form the row name. With an empty prefix the name starts with a
    // blank and is shared by several groups, so the name does not identify a row.
    const char *prefix;
    const char *items;          // V T 1 2 P C, see ProtectionGroup
    short firstSlot, firstAddress;   // item k: firstSlot + k, firstAddress + k
    // Read for item 'V' only. The numbers are raw in the unit of vKind: with T, -30 means -3.0 %.
    int vKind; const char *vUnit; qint16 v, vMin, vMax;
    // Read for item 'T' only, always as tenths: 100 with the limits 1 and 1000 is 10.0 s within
    // 0.1 to 100.0 s.
    const char *tUnit; qint16 t, tMin, tMax;
    // Defaults of items 'P' and 'C' as choice indexes, so p is kOn or kOff and c lies between
    // kBlock and kLastClass.
    qint16 p, c;
    // 0 means that the address follows on like the others. The default lets the other groups leave
    // the field out.
    short pAddress = 0;         // item P's address where it does not follow on
};

// A Cyrillic letter. It looks the same as the Latin one used by group 7012, but the two texts do
// not compare equal.
constexpr const char *kTimerUnit = "с";
// The order here has no effect on the row order, which kRows decides. Group 1001 shows the
// expansion: "VT12PC" gives the numbers 1001 to 1006, slots 4 to 9 and addresses 1001 to 1006. A
// group added here has to be named in kRows too, otherwise its slots end up as reserved.
const Group kGroups[] = {
    {1001, "- P 1", "VT12PC", 4, 1001, T, "%", -30, -2000, 0, kTimerUnit, 100, 1, 1000, kOn, kGenTrip},
    {1011, "- P 2", "VT12PC", 10, 1007, T, "%", -50, -2000, 0, kTimerUnit, 50, 1, 1000, kOn, kGenTrip},
    {1051, "I> 1", "VT12PC", 16, 1013, T, "%", 1150, 500, 2000, kTimerUnit, 100, 1, 32000, kOn, kGenTrip},
    {1061, "I> 2", "VT12PC", 22, 1019, T, "%", 1200, 500, 2000, kTimerUnit, 50, 1, 32000, kOn, kGenTrip},
    {1101, "I>> 1", "VT12PC", 28, 1025, T, "%", 1500, 1500, 3500, kTimerUnit, 20, 0, 1000, kOn, kGenTrip},
    {1111, "I>> 2", "VT12PC", 34, 1031, T, "%", 2000, 1500, 3500, kTimerUnit, 20, 0, 1000, kOn, kGenTrip},
    {1151, "U> 1", "VT12PC", 40, 1037, T, "%", 1030, 1000, 1200, kTimerUnit, 100, 1, 1000, kOn, kGenTrip},
    {1161, "U> 2", "VT12PC", 46, 1043, T, "%", 1050, 1000, 1200, kTimerUnit, 50, 1, 1000, kOn, kGenTrip},
    {1201, "U< 1", "VT12PC", 52, 1049, T, "%", 970, 400, 1000, kTimerUnit, 100, 1, 1000, kOn, kGenTrip},
    {1211, "U< 2", "VT12PC", 58, 1055, T, "%", 950, 400, 1000, kTimerUnit, 50, 1, 1000, kOn, kGenTrip},
    {1251, "f> 1", "VT12PC", 64, 1061, T, "%", 1030, 1000, 1200, kTimerUnit, 100, 2, 1000, kOn, kGenTrip},
    {1261, "f> 2", "VT12PC", 70, 1067, T, "%", 1050, 1000, 1200, kTimerUnit, 50, 2, 1000, kOn, kGenTrip},
    {1301, "f< 1", "VT12PC", 76, 1073, T, "%", 970, 800, 1000, kTimerUnit, 100, 2, 1000, kOn, kGenTrip},
    {1311, "f< 2", "VT12PC", 82, 1079, T, "%", 950, 800, 1000, kTimerUnit, 50, 2, 1000, kOn, kGenTrip},
    {1351, "P> 1", "VT12PC", 88, 1085, T, "%", 1000, 1000, 1200, kTimerUnit, 100, 2, 1000, kOn, kGenTrip},
    {1361, "P> 2", "VT12PC", 94, 1091, T, "%", 1100, 1000, 1200, kTimerUnit, 50, 2, 1000, kOn, kGenTrip},
    // Item P (2025) sits at slot 107, which the controller holds at 1601.
    {2021, "Черед. фаз", "V12CP", 103, 1100, C, "", 19, 19, 20, nullptr, 0, 0, 0, kOn, kBlock, 1601},
    {2041, "", "T12PC", 110, 1106, 0, nullptr, 0, 0, 0, kTimerUnit, 20, 10, 100, kOff, kBlock},
    {2051, "", "T12PC", 115, 1111, 0, nullptr, 0, 0, 0, kTimerUnit, 20, 10, 100, kOff, kBlock},
    {2061, "", "T12PC", 120, 1116, 0, nullptr, 0, 0, 0, kTimerUnit, 20, 10, 100, kOff, kBlock},
    {2081, "", "T12PC", 127, 1123, 0, nullptr, 0, 0, 0, kTimerUnit, 20, 10, 100, kOff, kBlock},
    {2091, "", "T12PC", 132, 1128, 0, nullptr, 0, 0, 0, kTimerUnit, 20, 10, 100, kOff, kBlock},
    {2101, "", "T12PC", 137, 1133, 0, nullptr, 0, 0, 0, kTimerUnit, 20, 10, 100, kOff, kBlock},
    {3001, "", "VT12PC", 191, 1187, T, "%", 1100, 1000, 1500, kTimerUnit, 50, 0, 1000, kOff, kWarning},
    {3011, "", "VT12PC", 197, 1193, T, "%", 1200, 1000, 1500, kTimerUnit, 10, 0, 1000, kOff, kEmergencyStop},
    {3021, "", "VT12PC", 203, 1199, T, "%", 900, 500, 1000, kTimerUnit, 50, 0, 1000, kOff, kWarning},
    {3031, "", "VT12PC", 209, 1205, T, "Об/мин", 50, 1, 400, kTimerUnit, 20, 0, 200, kOff, kWarning},
    {3041, "", "T12PC", 215, 1211, 0, nullptr, 0, 0, 0, kTimerUnit, 20, 0, 200, kOff, kWarning},
    {3051, "", "T12PC", 220, 1216, 0, nullptr, 0, 0, 0, kTimerUnit, 300, 10, 990, kOn, kEmergencyStop},
    {3061, "", "12C", 225, 1221, 0, nullptr, 0, 0, 0, nullptr, 0, 0, 0, 0, kWarning},
    {3071, "", "T12PC", 228, 1224, 0, nullptr, 0, 0, 0, kTimerUnit, 300, 100, 1200, kOff, kEmergencyStop},
    {3081, "", "VT12PC", 233, 1229, I, "град", 30, 10, 250, kTimerUnit, 100, 10, 3000, kOff, kWarning},
    {3091, "", "VT12PC", 239, 1235, I, "град", 95, 20, 250, kTimerUnit, 100, 0, 600, kOff, kWarning},
    {3101, "", "VT12PC", 245, 1241, I, "град", 98, 20, 250, kTimerUnit, 50, 0, 600, kOff, kEmergencyStop},
    {6101, "U АКБ <", "VT12PC", 488, 1532, T, "В", 100, 80, 320, kTimerUnit, 600, 100, 9990, kOff, kWarning},
    {6111, "U АКБ > 1", "VT12PC", 494, 1538, T, "В", 300, 120, 360, kTimerUnit, 100, 100, 9990, kOn, kWarning},
    {6251, "U АКБ > 2", "VT12PC", 561, 1610, T, "В", 320, 120, 360, kTimerUnit, 100, 100, 9990, kOn, kEmergencyStop},
    // The CAN 1 timer's unit is a Latin "c", as the controller's own texts have it.
    {7012, "CAN 1", "T1PC", 596, 1646, 0, nullptr, 0, 0, 0, "c", 20, 0, 1000, kOn, kWarning},
    {9121, "Неиспр. РЧВ", "VT12PC", 689, 1746, T, "%", 300, 10, 1000, kTimerUnit, 600, 100, 3000, kOn, kWarning},
    {9131, "Неиспр. РН", "VT12PC", 695, 1752, T, "%", 300, 10, 1000, kTimerUnit, 600, 100, 3000, kOn, kWarning},
    {9141, "Неиспр. разгрузки", "T12PC", 701, 1758, 0, nullptr, 0, 0, 0, kTimerUnit, 100, 0, 600, kOn, kWarning},
};

// The texts begin with a blank because they are appended to the prefix: "I> 1" and 'T' make "I> 1
// Таймер". Groups without a prefix keep the blank, so " Таймер" occurs many times, and
// addressOfName() returns the first of them, 1106 from group 2041.
const char *baseText(char item)
{
    switch (item) {
    case 'V': return " Значение";
    case 'T': return " Таймер";
    case '1': return " Выход 1";
    case '2': return " Выход 2";
    case 'P': return " Защита";
    case 'C': return " Класс неисправности";
    default: return "";
    }
}

// ---- analog inputs 6..10 ---------------------------------------------------------

struct AinPos {
    // Each further input adds 200 in addAnalogInput(): 4001 becomes 4201 for input 7 and 4801 for
    // input 10.
    short number;               // number for input 6
    const char *name;           // name for input 6 after "Ан. вх. 6"
    // The kind, unit and limits hold for the five inputs alike; only the default value differs
    // between them.
    int kind; const char *unit;
    qint16 min, max;
    // Indexed by input - 6, so the columns must stay in this order.
    qint16 value[5];            // inputs 6, 7, 8, 9, 10
    const char *verify;         // "*" = Verify_AIN_<k>_Bin
};

// The position p in this table is what ainSlot() and ainAddress() work from, not the number.
// Moving or inserting a line therefore gives the lines after it other slots and addresses. The two
// lines numbered 4031 are positions 21 and 22, which keeps them apart: slots 282 and 283 for input
// 6.
const AinPos kAin[41] = {
    {4001, " Тип", C, "", 54, 60, {55, 55, 55, 54, 54}, nullptr},
    {4002, " Функция", C, "", 61, 63, {61, 62, 63, 61, 61}, nullptr},
    {4003, " - Дис. Тип", C, "", 113, 114, {113, 113, 113, 113, 113}, nullptr},
    {4004, " - Дис. Функция", C, "", 66, 90, {66, 66, 66, 66, 66}, "*"},
    {4005, " - Смещение", T, "Ом/мА", -50, 50, {0, 0, 0, 0, 0}, nullptr},
    {4011, " RMI R1", T, "Ом", 0, 25000, {150, 0, 100, 0, 0}, nullptr},
    {4012, " RMI R2", T, "Ом", 0, 25000, {300, 210, 900, 0, 0}, nullptr},
    {4013, " RMI R3", T, "Ом", 0, 25000, {500, 280, 1800, 0, 0}, nullptr},
    {4014, " RMI R4", T, "Ом", 0, 25000, {860, 390, 1800, 0, 0}, nullptr},
    {4015, " RMI R5", T, "Ом", 0, 25000, {1000, 560, 1800, 0, 0}, nullptr},
    {4016, " RMI R6", T, "Ом", 0, 25000, {1320, 1160, 1800, 0, 0}, nullptr},
    {4017, " RMI R7", T, "Ом", 0, 25000, {1680, 2580, 1800, 0, 0}, nullptr},
    {4018, " RMI R8", T, "Ом", 0, 25000, {1680, 3000, 1800, 0, 0}, nullptr},
    {4021, " RMI Физ. вел. 1", T, "-", -490, 4820, {0, 1400, 80, 0, 0}, nullptr},
    {4022, " RMI Физ. вел. 2", T, "-", -490, 4820, {10, 1100, 500, 0, 0}, nullptr},
    {4023, " RMI Физ. вел. 3", T, "-", -490, 4820, {20, 1000, 1000, 0, 0}, nullptr},
    {4024, " RMI Физ. вел. 4", T, "-", -490, 4820, {40, 900, 1000, 0, 0}, nullptr},
    {4025, " RMI Физ. вел. 5", T, "-", -490, 4820, {50, 800, 1000, 0, 0}, nullptr},
    {4026, " RMI Физ. вел. 6", T, "-", -490, 4820, {70, 600, 1000, 0, 0}, nullptr},
    {4027, " RMI Физ. вел. 7", T, "-", -490, 4820, {100, 400, 1000, 0, 0}, nullptr},
    {4028, " RMI Физ. вел. 8", T, "-", -490, 4820, {100, 200, 1000, 0, 0}, nullptr},
    // 4 mA and 20 mA points share one number but are two parameters.
    {4031, " 4мА -> Физ. вел.", T, "-", -490, 4820, {0, 0, 0, 0, 0}, nullptr},
    {4031, " 20мА -> Физ. вел.", T, "-", -490, 4820, {0, 0, 0, 0, 0}, nullptr},
    {4041, " 1ур. Значение", T, "-", -490, 4820, {20, 950, 150, 0, 0}, nullptr},
    {4042, " 1ур. Таймер", T, "с", 0, 9990, {100, 100, 100, 50, 50}, nullptr},
    {4043, " 1ур. Выход 1", C, "", 2, 10, {2, 2, 2, 2, 2}, kVerifyRelayAlarm},
    {4044, " 1ур. Выход 2", C, "", 2, 10, {2, 2, 2, 2, 2}, kVerifyRelayAlarm},
    {4045, " 1ур. Защита", C, "", 0, 1, {0, 0, 0, 1, 1}, nullptr},
    {4046, " 1ур. Класс неисправности", C, "", 12, 18, {13, 13, 13, 13, 13}, nullptr},
    {4047, " 1ур. Срабатывание", C, "", 64, 65, {65, 64, 65, 64, 64}, nullptr},
    {4051, " 2ур. Значение", T, "-", -490, 4820, {15, 980, 100, 0, 0}, nullptr},
    {4052, " 2ур. Таймер", T, "с", 0, 9990, {50, 50, 50, 50, 50}, nullptr},
    {4053, " 2ур. Выход 1", C, "", 2, 10, {2, 2, 2, 2, 2}, kVerifyRelayAlarm},
    {4054, " 2ур. Выход 2", C, "", 2, 10, {2, 2, 2, 2, 2}, kVerifyRelayAlarm},
    {4055, " 2ур. Защита", C, "", 0, 1, {0, 0, 0, 1, 1}, nullptr},
    {4056, " 2ур. Класс неисправности", C, "", 12, 18, {16, 16, 16, 13, 13}, nullptr},
    {4057, " 2ур. Срабатывание", C, "", 64, 65, {65, 64, 65, 64, 64}, nullptr},
    {4061, " неиспр. подкл. Выход 1", C, "", 2, 10, {2, 2, 2, 2, 2}, kVerifyRelayAlarm},
    {4062, " неиспр. подкл. Выход 2", C, "", 2, 10, {2, 2, 2, 2, 2}, kVerifyRelayAlarm},
    {4063, " неиспр. подкл. Защита", C, "", 0, 1, {1, 1, 1, 1, 1}, nullptr},
    {4064, " неиспр. подкл. Класс неисправности", C, "", 12, 18, {13, 13, 13, 13, 13}, nullptr},
};

// Comes to 41: 38 positions in the input's own run of slots and three, positions 2 to 4, that are
// kept elsewhere.
constexpr int kAinRowsPerInput = int(sizeof kAin / sizeof kAin[0]);

// Slot of position p for input 6 + i. Each input owns a run of 38 slots, 264 to 301 for input 6
// and 416 to 453 for input 10, where the discrete inputs take over at 454.
int ainSlot(int i, int p)
{
    switch (p) {
    case 0: case 1: return 264 + 38 * i + p;
    // Positions 2, 3 and 4 are grouped by setting and not by input: the five inputs hold position
    // 2 in slots 567 to 571, one after the other.
    case 2: return 567 + i;
    case 3: return 578 + i;
    case 4: return 583 + i;
    // The base is 3 lower than that of positions 0 and 1 because positions 2 to 4 take no place in
    // the run. Position 1 of input 6 is slot 265 and position 5 is 261 + 5 = 266, so there is no
    // hole.
    default: return 261 + 38 * i + p;
    }
}

// Has the same cases as ainSlot() and must be changed together with it. Within the runs the
// address is the slot plus 996 (slot 264 is at 1260); for positions 2 to 4 it is the slot plus
// 1049 (slot 567 is at 1616).
int ainAddress(int i, int p)
{
    switch (p) {
    case 0: case 1: return 1260 + 38 * i + p;
    case 2: return 1616 + i;
    case 3: return 1627 + i;
    case 4: return 1632 + i;
    default: return 1257 + 38 * i + p;
    }
}

// ---- individual rows ---------------------------------------------------------------

// What an entry of kRows stands for: one row, a submenu title, or a family.
enum class Piece : char {
    // buildTables() has a case for each of these. A new kind of piece needs one as well, since an
    // entry that matches no case would add no rows and raise no error.
    Row, Submenu, Group, AnalogInput, DiscreteInputs, Relays, Priorities, Thresholds, Pid
};

// One struct serves the three uses so that kRows can be a single flat list in display order. For a
// title only name and piece are read, for a family only piece and which; the remaining fields are
// zero.
struct Single {
    const char *number;
    const char *name;           // Submenu: its title
    int kind; const char *unit;
    // Raw numbers in the scale of kind: 500 with T and "Гц" is 50.0 Hz. For C they are positions
    // in kChoices.
    qint16 value, min, max;
    short slot, address;
    // Null when the setting has no check. utf8() turns that into the empty text that Row::verify
    // uses for none.
    const char *verify;
    // Row is the default so that the ordinary lines of kRows can end after verify.
    Piece piece = Piece::Row;
    short which = 0;            // Group, Pid: first number; AnalogInput: input 6..10
};

// Takes no place in the row count. buildTables() notes the title together with the index of the
// row that comes next.
constexpr Single submenu(const char *text) { return {nullptr, text, 0, nullptr, 0, 0, 0, 0, 0, nullptr, Piece::Submenu, 0}; }
// Families that exist only once leave which at 0, and buildTables() does not read it for them.
constexpr Single family(Piece piece, short which = 0)
{
    return {nullptr, nullptr, 0, nullptr, 0, 0, 0, 0, 0, nullptr, piece, which};
}
// The number must exist in kGroups. A wrong one compiles and is found only when the tables are
// built, by groupNumbered().
constexpr Single group(short firstNumber) { return family(Piece::Group, firstNumber); }
// The same holds for kPids and pidNumbered().
constexpr Single pid(short firstNumber) { return family(Piece::Pid, firstNumber); }
// Has to be 6 to 10, because addAnalogInput() uses input - 6 as an index without testing it.
constexpr Single analogInput(short input) { return family(Piece::AnalogInput, input); }

// The all-settings table in its order: a row's number is its place here, so a
// row goes in where it belongs and nothing after it is renumbered. A family
// (protection group, analog inputs, ...) stands for its rows, expanded by its
// rules in build(); a submenu starts before the row that follows it.
// Slot 552 (6241, the password) gets the installation's factory password in
// SettingsModel; 0 here is only a placeholder.
const Single kRows[] = {
    submenu("Общие настройки (6000)"),
    {"-", "Режим управления", C, "", 107, 106, 107, 2, 1599, nullptr},
    {"-", "Наличие контактора ген.", C, "", 111, 111, 112, 3, 1600, nullptr},
    {"-", "Тип выключателя ген.", C, "", 108, 108, 110, 0, 1597, nullptr},
    {"-", "Тип выключателя сети.", C, "", 108, 108, 110, 1, 1598, nullptr},
    submenu("Защиты генератора (1000)"),
    group(1001),
    group(1011),
    group(1051),
    group(1061),
    group(1101),
    group(1111),
    group(1151),
    group(1161),
    group(1201),
    group(1211),
    group(1251),
    group(1261),
    group(1301),
    group(1311),
    group(1351),
    group(1361),
    submenu("Выключатели (2000)"),
    {"2001", "dfMax", T, "Гц", 30, 0, 50, 100, 1097, nullptr},
    {"2002", "dUMax", I, "%", 5, 2, 10, 101, 1098, nullptr},
    {"2011", "Время Гц/В норма", T, "с", 50, 10, 990, 102, 1099, nullptr},
    group(2021),
    {"2031", "ВГ Задерж. вкл.", T, "с", 20, 0, 300, 108, 1104, nullptr},
    {"2032", "ВГ Вермя взвед.", T, "с", 0, 0, 300, 109, 1105, nullptr},
    group(2041),
    group(2051),
    group(2061),
    {"2071", "ВС Задерж. вкл.", T, "с", 5, 0, 300, 125, 1121, nullptr},
    {"2072", "ВС Вермя взвед.", T, "с", 0, 0, 300, 126, 1122, nullptr},
    group(2081),
    group(2091),
    group(2101),
    submenu("Настройки ДГУ (2500)"),
    {"2501", "Ном. частота", T, "Гц", 500, 480, 620, 142, 1138, nullptr},
    {"2502", "Ном. мощность", I, "кВт", 480, 10, 20000, 143, 1139, nullptr},
    {"2503", "Ном. ток", I, "А", 867, 0, 9000, 144, 1140, nullptr},
    {"2504", "Ном. напряжение", I, "В", 400, 100, 25000, 145, 1141, nullptr},
    {"2505", "Ном. обороты", I, "Об/мин", 1500, 100, 4000, 146, 1142, nullptr},
    {"2541", "Ген. U перв. обм.", I, "В", 400, 100, 25000, 148, 1144, nullptr},
    {"2542", "Ген. U втор. обм.", I, "В", 400, 100, 480, 149, 1145, nullptr},
    {"2543", "Ген. I перв. обм.", I, "А", 1000, 5, 9000, 150, 1146, nullptr},
    {"2544", "Ген. I втор. обм.", C, "", 25, 25, 26, 151, 1147, nullptr},
    {"2551", "ТК таймер", T, "с", 10, 0, 6000, 152, 1148, nullptr},
    {"2552", "ТК режим", C, "", 44, 44, 45, 153, 1149, nullptr},
    {"2561", "Осн. подг.", T, "с", 50, 0, 6000, 154, 1150, nullptr},
    {"2562", "Доп. подг.", T, "с", 0, 0, 6000, 155, 1151, nullptr},
    {"2563", "Раб. стартера", T, "с", 50, 10, 1000, 156, 1152, nullptr},
    {"2564", "Пауза пуска", T, "с", 50, 10, 990, 157, 1153, nullptr},
    {"2565", "Давление масла", T, "бар", 0, 0, 3000, 159, 1155, nullptr},
    {"2571", "Попытки пуска", I, "", 3, 1, 10, 160, 1156, nullptr},
    {"2581", " Таймер", T, "с", 50, 0, 3000, 161, 1157, nullptr},
    {"2582", " Выход 1", C, "", 2, 2, 10, 162, 1158, kVerifyRelayDrvDev},
    {"2583", " Выход 2", C, "", 2, 2, 10, 163, 1159, nullptr},
    {"2584", " Функция", C, "", 1, 0, 1, 164, 1160, nullptr},
    {"2591", "Зубья", I, "", 60, 0, 500, 165, 1161, nullptr},
    {"2592", "Тип сигнала ОС", C, "", 46, 46, 53, 166, 1162, nullptr},
    {"2593", "Обороты двиг.", I, "Об/мин", 1000, 0, 4000, 167, 1163, nullptr},
    {"2594", "Обороты стартер", I, "Об/мин", 400, 1, 2000, 168, 1164, nullptr},
    {"2595", "Давление масла", T, "бар", 0, 0, 1500, 169, 1165, nullptr},
    {"2601", "Время охл-ия", I, "с", 240, 0, 9900, 170, 1166, nullptr},
    {"2602", "Доп. время останова", T, "с", 50, 10, 990, 171, 1167, nullptr},
    {"2604", "Темп. охл. жидкости", I, "град", 0, 0, 482, 173, 1169, nullptr},
    {"2611", "Величина", I, "град", 40, 20, 250, 174, 1170, nullptr},
    {"2612", "Реле", C, "", 2, 2, 10, 175, 1171, kVerifyRelayDrvDev},
    {"2614", "Гистерезис", I, "град", 3, 1, 70, 177, 1173, nullptr},
    {"2615", "Защита", C, "", 1, 0, 1, 178, 1174, nullptr},
    {"2621", "Величина", I, "град", 90, 20, 250, 179, 1175, nullptr},
    {"2622", "Реле", C, "", 2, 2, 10, 180, 1176, kVerifyRelayDrvDev},
    {"2623", "Гистерезис", I, "град", 5, 1, 70, 181, 1177, nullptr},
    {"2624", "Защита", C, "", 1, 0, 1, 182, 1178, nullptr},
    {"2631", "Нижний уровень", I, "%", 20, 0, 100, 183, 1179, nullptr},
    {"2632", "Верхний уровень", I, "%", 80, 0, 100, 184, 1180, nullptr},
    {"2633", "Таймер", T, "с", 600, 10, 3000, 185, 1181, nullptr},
    {"2634", "Реле", C, "", 2, 2, 10, 186, 1182, kVerifyRelayDrvDev},
    {"2636", "Класс неисправности", C, "", 13, 12, 18, 188, 1184, nullptr},
    {"2641", "Таймер", I, "с", 10, 10, 60, 189, 1185, nullptr},
    {"2642", "Режим", C, "", 0, 0, 1, 190, 1186, nullptr},
    {"2651", "Таймер Старт", I, "мин", 50, 0, 9990, 572, 1621, nullptr},
    {"2652", "Режим", C, "", 0, 0, 1, 573, 1622, nullptr},
    {"2653", "Таймер Стоп", I, "мин", 50, 0, 9990, 574, 1623, nullptr},
    {"2654", "Режим", C, "", 0, 0, 1, 575, 1624, nullptr},
    {"2655", "Реле", C, "", 2, 2, 10, 576, 1625, kVerifyRelayDrvDev},
    {"2656", "Функция", C, "", 1, 0, 1, 577, 1626, nullptr},
    submenu("Защиты ДГУ (3000)"),
    group(3001),
    group(3011),
    group(3021),
    group(3031),
    group(3041),
    group(3051),
    group(3061),
    group(3071),
    group(3081),
    group(3091),
    group(3101),
    submenu("Настройки сети (3500)"),
    {"3501", "U выдержка неиспр.", T, "с", 50, 5, 9900, 251, 1247, nullptr},
    {"3502", "U выдержка норма.", T, "с", 60, 10, 9900, 252, 1248, nullptr},
    {"3503", "U <", I, "В", 90, 40, 100, 253, 1249, nullptr},
    {"3504", "U >", I, "В", 110, 100, 120, 254, 1250, nullptr},
    {"3505", "Действие", C, "", 34, 34, 35, 255, 1251, nullptr},
    {"3511", "f выдержка неиспр.", T, "с", 50, 5, 9900, 257, 1253, nullptr},
    {"3512", "f выдержка норма.", T, "с", 60, 10, 9900, 258, 1254, nullptr},
    {"3513", "f <", T, "Гц", 950, 800, 1000, 259, 1255, nullptr},
    {"3514", "f >", T, "Гц", 1050, 1000, 1200, 260, 1256, nullptr},
    {"3521", "Ном. напряжение сети", I, "В", 400, 100, 25000, 261, 1257, nullptr},
    {"3522", "Сеть U перв. обмотка", I, "В", 400, 100, 25000, 262, 1258, nullptr},
    {"3523", "Сеть U втор. обмотка", I, "В", 400, 100, 480, 263, 1259, nullptr},
    submenu("Аналоговый вход 6 (4000)"),
    analogInput(6),
    submenu("Аналоговый вход 7 (4200)"),
    analogInput(7),
    submenu("Аналоговый вход 8 (4400)"),
    analogInput(8),
    submenu("Аналоговый вход 9 (4600)"),
    analogInput(9),
    submenu("Аналоговый вход 10 (4800)"),
    analogInput(10),
    submenu("Дискретные входы (5000)"),
    family(Piece::DiscreteInputs),
    submenu("Релейные выходы (5500)"),
    family(Piece::Relays),
    submenu("Общие настройки (6000)"),
    {"6001", "Конфиг. сети", C, "", 40, 40, 43, 470, 1514, nullptr},
    {"6021", "Режим работы", C, "", 27, 27, 29, 472, 1516, nullptr},
    {"6081", "Адрес MODBUS", I, "", 10, 1, 247, 481, 1525, nullptr},
    group(6101),
    group(6111),
    group(6251),
    {"6151", "Время сигнализ.", T, "с", 300, 0, 9900, 518, 1562, nullptr},
    {"6231", "Подсветка дисплея", C, "", 0, 0, 1, 551, 1595, nullptr},
    {"6241", "Пароль", I, "", 0, 0, 9999, 552, 1596, nullptr},
    submenu("Настройки связи (7000)"),
    group(7012),
    {"7001", "CAN 2 ID", I, "", 1, 1, 40, 589, 1645, nullptr},
    {"7002", "CAN 2 Смена режима", C, "", 117, 115, 117, 591, 1638, nullptr},
    {"7003", "CAN 2 Потеря всех контроллеров", C, "", 13, 12, 18, 592, 1639, nullptr},
    {"7004", "CAN 2 Критич. ошибка", C, "", 13, 12, 18, 593, 1640, nullptr},
    {"7005", "CAN 2 Потеря контроллера ДГУ", C, "", 13, 12, 18, 594, 1641, nullptr},
    {"7006", "CAN 2 Потеря контроллера Сети", C, "", 13, 12, 18, 595, 1642, nullptr},
    {"7007", "CAN 2 Потеря контроллера Шины", C, "", 13, 12, 18, 725, 1643, nullptr},
    submenu("Настройки СУЭС (8000)"),
    {"8001", "Режим", C, "", 1, 0, 1, 590, 1650, nullptr},
    {"8002", "Тип контроллера", C, "", 134, 134, 136, 678, 1651, nullptr},
    {"8003", "Кол-во ген.", I, "", 1, 1, 32, 679, 1652, nullptr},
    {"8004", "Кол-во сет.", I, "", 0, 0, 32, 680, 1653, nullptr},
    {"8005", "Кол-во шин.", I, "", 0, 0, 8, 681, 1654, nullptr},
    {"8011", "Конфиг. режим", C, "", 119, 118, 119, 600, 1655, nullptr},
    {"8012", "Конфиг. обновление", C, "", 121, 120, 121, 601, 1656, nullptr},
    {"8021", "Выбор приоритета", C, "", 122, 122, 123, 602, 1657, nullptr},
    family(Piece::Priorities),
    {"8061", "Наработка часы", I, "час", 175, 1, 20000, 620, 1675, nullptr},
    {"8062", "Наработка тип", C, "", 126, 126, 127, 621, 1676, nullptr},
    {"8081", "Старт/стоп величина", C, "", 128, 128, 129, 628, 1683, nullptr},
    {"8082", "Старт/стоп тип", C, "", 130, 130, 131, 629, 1684, nullptr},
    family(Piece::Thresholds),
    {"8131", "Конфиг-ия ВШ Наличие", C, "", 112, 111, 112, 719, 1703, nullptr},
    {"8132", "Конфиг-ия ВШ Уровень откл-ия", I, "кВт", 50, 0, 20000, 720, 1704, nullptr},
    {"8133", "Конфиг-ия ВШ Необх. мощность", I, "кВт", 50, 1, 20000, 721, 1705, nullptr},
    {"8134", "Конфиг-ия ВШ Время искл-ия", T, "с", 300, 50, 9999, 722, 1706, nullptr},
    {"8135", "Конфиг-ия ВШ Функ-ия искл-ие", C, "", 1, 0, 1, 723, 1707, nullptr},
    submenu("Регуляторы (9000)"),
    {"9001", "РЧВ Смещение", I, "%", 50, 0, 100, 648, 1709, nullptr},
    {"9002", "РЧВ Функция", C, "", 132, 132, 133, 676, 1710, nullptr},
    pid(9011),
    pid(9021),
    pid(9031),
    {"9041", "РН Смещение", I, "%", 50, 0, 100, 660, 1722, nullptr},
    {"9042", "РН Функция", C, "", 132, 132, 133, 677, 1723, nullptr},
    pid(9051),
    pid(9061),
    pid(9071),
    {"9081", "Задержка", I, "с", 3, 0, 9900, 672, 1735, nullptr},
    {"9082", " Выход 1", C, "", 2, 2, 10, 673, 1736, kVerifyRelayDrvDev},
    {"9083", " Выход 2", C, "", 2, 2, 10, 674, 1737, kVerifyRelayDrvDev},
    {"9084", "Функция", C, "", 0, 0, 1, 675, 1738, nullptr},
    {"9101", "Прием нагрузки Скорость", T, "%/с", 20, 1, 200, 682, 1739, nullptr},
    {"9102", "Прием нагрузки Точка останова", I, "%", 10, 1, 100, 683, 1740, nullptr},
    {"9103", "Прием нагрузки Время задерж.", I, "с", 10, 0, 9900, 684, 1741, nullptr},
    {"9104", "Прием нагрузки Кол-во шагов", I, "", 1, 0, 100, 685, 1742, nullptr},
    {"9105", "Прием нагрузки Функция", C, "", 0, 0, 1, 686, 1743, nullptr},
    {"9111", "Сброс нагрузки Скорость", T, "%/с", 33, 1, 200, 687, 1744, nullptr},
    {"9112", "Сброс нагрузки Ур. откл-ие ВГ", I, "%", 5, 1, 20, 688, 1745, nullptr},
    group(9121),
    group(9131),
    group(9141),
};

// ---- discrete inputs 12..19 -----------------------------------------------------
// Input 12 + j: a function row (number 5001 + 10j, slot 454 + j, address
// 1450 + 7j, check Verify_Bin_Input_<j+1>), then a type row (number 5008 + 10j,
// slot 553 + j, address 1602 + j).
constexpr int kBinInputs = 8;

// ---- relay outputs, slots 462-469 ---------------------------------------------------
struct Relay { short number; const char *name; qint16 value; };
// The position k gives the slot, 462 + k, and the address, 1506 + k, so the order is fixed. It is
// also the order of the relay texts in kChoices: entry k is the relay with choice index
// kFirstRelay + k. The values are choice indexes from the run that starts at 91.
const Relay kRelays[] = {
    {5510, "Рел. выход 3 Функция", 91},
    {5520, "Рел. выход 24 Функция", 93},
    {5530, "Рел. выход 25 Функция", 94},
    {5540, "Рел. выход 26 Функция", 96},
    {5550, "Рел. выход 27 Функция", 91},
    {5560, "Рел. выход 29 Функция", 97},
    {5570, "Рел. выход 43 Функция", 99},
    {5580, "Рел. выход 45 Функция", 91},
};
constexpr int kRelayFirstSlot = 462;
// The eight relays take 1506 to 1513; parameter 6001 follows at 1514.
constexpr int kRelayFirstAddress = 1506;

// ---- priorities ID 1..16 ----------------------------------------------------------
// Numbers restart in each block; slot 608 between the blocks has no row.
struct PriorityBlock { short firstId, lastId, firstNumber, firstSlot, firstAddress; };
// Sixteen priorities in three runs, because neither the numbers nor the slots go through without a
// break. ID 5 is 8035 in slot 607 and ID 6 is 8041 in slot 609. Slot 608 and its address 1663
// belong to kSlotsWithoutRow.
const PriorityBlock kPriorityBlocks[] = {
    {1, 5, 8031, 603, 1658},
    {6, 11, 8041, 609, 1664},
    {12, 16, 8051, 615, 1670},
};

// ---- load start/stop thresholds ----------------------------------------------------
struct ThresholdBlock { const char *text; short firstNumber, firstSlot, firstAddress; bool stop; };
// Each block covers four consecutive numbers, slots and addresses, one per entry of
// kThresholdItems. The slots 634 and 639 left between blocks are set from kSlotsWithoutRow, so a
// fifth item would collide with them.
const ThresholdBlock kThresholdBlocks[] = {
    {"Старт от нагр. 1", 8091, 630, 1685, false},
    {"Стоп от нагр. 1", 8101, 635, 1690, true},
    {"Старт от нагр. 2", 8111, 640, 1695, false},
    {"Стоп от нагр. 2", 8121, 644, 1699, true},
};
// Start and stop blocks share the name, kind, unit and upper limit. The default and the lower
// limit have a separate value for stop blocks, chosen by ThresholdBlock::stop.
struct ThresholdItem {
    const char *name; int kind; const char *unit;
    qint16 min, max; qint16 startValue, stopValue; qint16 stopMin;
};
// The order sets the numbers, slots and addresses within a block, and addThresholds() expects
// exactly four entries. The timer is where the limits part: a start block allows 0 and defaults to
// 10.0 s, a stop block needs at least 5.0 s and defaults to 30.0 s.
const ThresholdItem kThresholdItems[] = {
    {" Уставка P", I, "кВт", 1, 20000, 100, 200, 1},
    {" Уставка S", I, "кВА", 1, 20000, 100, 200, 1},
    {" Уставка %", I, "%", 1, 100, 90, 80, 1},
    {" Таймер", T, "с", 0, 9990, 100, 300, 50},
};

// ---- PID coefficients, hundredths --------------------------------------------------
struct Pid { const char *name; short firstNumber, firstSlot, firstAddress; };
// firstNumber is the key that pid() uses in kRows. The blocks take three slots each but are not
// packed: slots 652, 659, 660 and 664 lie between them and are described elsewhere.
const Pid kPids[] = {
    {"ПИД f", 9011, 649, 1711},
    {"ПИД P", 9021, 653, 1715},
    {"ПИД PS", 9031, 656, 1718},
    {"ПИД V", 9051, 661, 1724},
    {"ПИД Q", 9061, 665, 1728},
    {"ПИД QS", 9071, 668, 1731},
};
struct PidCoefficient { const char *name; const char *unit; qint16 value, min, max; };
// Shared by the six blocks, in the order of their numbers. Raw hundredths: Kp starts at 2.50 with
// a limit of 60.00, and Ti at 1.50 s.
const PidCoefficient kPidCoefficients[] = {
    {" Kp", "", 250, 0, 6000},
    {" Ti", "с", 150, 0, 6000},
    {" Td", "с", 0, 0, 200},
};

// ---- expansion -----------------------------------------------------------------------

class Builder
{
public:
    // Keeps references to the caller's vectors and fills them in place, so both must outlive the
    // builder.
    Builder(QVector<Slot> &s, QVector<Row> &r) : slotList(s), rows(r)
    {
        // The list gets its full length at once because setSlot() writes by index in whatever
        // order the tables name the slots.
        slotList.fill(Slot{0, 0, 0, 0, I}, kSlotCount);
        rows.clear();
        // These flags record what has been assigned. They let setSlot() detect a double use, and
        // finish() find the slots that are left.
        slotSet.assign(kSlotCount, false);
        addressSet.assign(kLastAddress - kFirstAddress + 1, false);
    }

    // The one place where slots are written, so no table entry gets past the checks. An error in
    // the tables ends the program through qFatal() when the catalogue is first used, and does not
    // silently overwrite another parameter.
    void setSlot(int slot, int address, int kind, qint16 value, qint16 min, qint16 max)
    {
        // The range has to be tested first: the short-circuit keeps slotSet from being indexed
        // outside its bounds.
        if (slot < 0 || slot >= kSlotCount || slotSet[slot])
            qFatal("catalogue: slot %d set twice or out of range", slot);
        slotSet[slot] = true;
        slotList[slot].value = value;
        slotList[slot].min = min;
        slotList[slot].max = max;
        slotList[slot].kind = kind;
        slotList[slot].address = address;
        // Address 0 marks a slot without a register. Many reserved slots share it, so it must not
        // enter the check for double use.
        if (address == 0)
            return;
        // Again the range test protects the index that follows. An address belongs to one slot at
        // most, and slotOfAddress() relies on that to give a single answer.
        if (address < kFirstAddress || address > kLastAddress || addressSet[address - kFirstAddress])
            qFatal("catalogue: address %d used twice or out of range", address);
        addressSet[address - kFirstAddress] = true;
    }

    // The next row of the table.
    void addRow(int slot, int address, int kind, const char *unit, const QString &number,
                const QString &name, qint16 value, qint16 min, qint16 max, const QString &verify)
    {
        // The default and limits go into the slot and not the row; a Row only points to them
        // through its slot index.
        setSlot(slot, address, kind, value, min, max);
        // This runs while the static tables are still being built, so nothing called here may go
        // back to tables() or built(). checkNamed() reads no table and meets that rule.
        const Check check = checkNamed(verify);
        // None is the right result for an empty text, but for any other text it means a misspelled
        // name. The row in the message is the index it would have received.
        if (!verify.isEmpty() && check == Check::None)
            qFatal("catalogue: row %d names no check operation", int(rows.size()));
        rows.append(Row{slot, kind, QString::fromUtf8(unit ? unit : ""), number, name, verify, check});
    }
    // The index that the next addRow() call will give. It has to be read before a group's rows are
    // added, or before those of a submenu, to mark where they start.
    int nextRow() const { return int(rows.size()); }

    // Every slot left is reserved: no register, its built-in values.
    void finish()
    {
        // Has to run after everything else has been set: it claims each slot still free, and a
        // later setSlot() for one of them would be taken as a double use.
        for (int s = 0; s < kSlotCount; ++s) {
            if (slotSet[s])
                continue;
            // Starts as 0/0/0 and is replaced if kReservedValues names the slot. Slot 147 becomes
            // 21 with the limits 21 to 24.
            Fixed f{static_cast<short>(s), 0, 0, 0};
            for (const Fixed &r : kReservedValues)
                if (r.slot == s)
                    f = r;
            setSlot(s, 0, I, f.value, f.min, f.max);
        }
    }

private:
    QVector<Slot> &slotList;
    QVector<Row> &rows;
    std::vector<bool> slotSet;
    std::vector<bool> addressSet;
};

// Accepts null, which the tables use for no unit, no check or no prefix, and returns an empty text
// for it.
QString utf8(const char *s) { return QString::fromUtf8(s ? s : ""); }

// A linear search is enough, since it runs once per group while the tables are built.
const Group &groupNumbered(int firstNumber)
{
    for (const Group &g : kGroups)
        if (g.firstNumber == firstNumber)
            return g;
    qFatal("catalogue: no protection group %d", firstNumber);
    // qFatal() ends the program, so this line only gives the function a return value on that path.
    return kGroups[0];
}

// Works like groupNumbered(), for the PID blocks.
const Pid &pidNumbered(int firstNumber)
{
    for (const Pid &p : kPids)
        if (p.firstNumber == firstNumber)
            return p;
    qFatal("catalogue: no PID block %d", firstNumber);
    return kPids[0];
}

// Expands a group into consecutive rows and records it for protectionGroups(). Numbers and slots
// simply count up with the item, so "12C" of group 3061 gives 3061 to 3063 in slots 225 to 227.
void addGroup(Builder &b, const Group &g, QVector<ProtectionGroup> &groups)
{
    const QString prefix = utf8(g.prefix);
    // Must come before the loop: nextRow() is still the index that items[0] is about to get, which
    // is what firstRow promises.
    groups.append(ProtectionGroup{g.firstNumber, prefix, utf8(g.items), b.nextRow()});
    for (int k = 0; g.items[k]; ++k) {
        const char item = g.items[k];
        const QString name = prefix + utf8(baseText(item));
        const QString number = QString::number(g.firstNumber + k);
        const int slot = g.firstSlot + k;
        // Only the address of 'P' can leave the sequence. In group 2021 the items "V12CP" give P
        // the number 2025 and slot 107, but the address 1601 in place of 1104, which belongs to
        // parameter 2031.
        const int address = (item == 'P' && g.pAddress) ? g.pAddress : g.firstAddress + k;
        switch (item) {
        case 'V':
            b.addRow(slot, address, g.vKind, g.vUnit, number, name, g.v, g.vMin, g.vMax, {});
            break;
        case 'T':
            // T is the kind here, tenths, so the timers of the groups share one scale.
            b.addRow(slot, address, T, g.tUnit, number, name, g.t, g.tMin, g.tMax, {});
            break;
        case '1':
        case '2':
            // Both outputs start as not used, choice 2, and can be set to one of the relays with
            // the indexes 3 to 10. The check operation is attached to them and not to the other
            // items.
            b.addRow(slot, address, C, "", number, name, kNoRelay, kNoRelay, kLastRelay, utf8(kVerifyRelayAlarm));
            break;
        case 'P':
            // kOn is the lower limit because its index is 0.
            b.addRow(slot, address, C, "", number, name, g.p, kOn, kOff, {});
            break;
        case 'C':
            b.addRow(slot, address, C, "", number, name, g.c, kBlock, kLastClass, {});
            break;
        default:
            // Catches a letter for which baseText() has no text either, so no row with an
            // incomplete name gets into the table.
            qFatal("catalogue: bad item in group %d", g.firstNumber);
        }
    }
}

// Adds the 41 rows of one input in the order of kAin. The rows are consecutive even though their
// slots are not.
void addAnalogInput(Builder &b, int input)
{
    const int i = input - 6;
    const QString inputName = QStringLiteral("Ан. вх. %1").arg(input);
    for (int p = 0; p < kAinRowsPerInput; ++p) {
        const AinPos &a = kAin[p];
        // For input 8, i is 2 and 4041 becomes 4441.
        QString number = QString::number(a.number + 200 * i);
        // The rule would give 4803 here. As a result "4003" stands for two rows, and
        // addressOfNumber() returns the first, 1616 of input 6, and not 1620 of input 10.
        if (input == 10 && p == 2)
            number = QStringLiteral("4003");   // the controller numbers it so
        QString verify = utf8(a.verify);
        // Only the star depends on the input: input 7 gets Verify_AIN_7_Bin. The relay check of
        // the output rows passes through unchanged.
        if (verify == QLatin1String("*"))
            verify = QStringLiteral("Verify_AIN_%1_Bin").arg(input);
        b.addRow(ainSlot(i, p), ainAddress(i, p), a.kind, a.unit, number, inputName + utf8(a.name), a.value[i],
                 a.min, a.max, verify);
    }
}

// The function and the type of an input are neighbouring rows but lie in different slot ranges.
// For j = 2 that is input 14: the function is 5021, slot 456, address 1464 with
// Verify_Bin_Input_3, and the type is 5028, slot 555, address 1604.
void addDiscreteInputs(Builder &b)
{
    for (int j = 0; j < kBinInputs; ++j) {
        const QString input = QStringLiteral("Дискр. вх. %1").arg(12 + j);
        // Slots advance by 1 but addresses by 7, and the six addresses in between belong to no
        // slot.
        b.addRow(454 + j, 1450 + 7 * j, C, "", QString::number(5001 + 10 * j), input + QStringLiteral(" Функция"),
                 66, 66, 90, QStringLiteral("Verify_Bin_Input_%1").arg(j + 1));
        b.addRow(553 + j, 1602 + j, C, "", QString::number(5008 + 10 * j), input + QStringLiteral(" Тип"),
                 113, 113, 114, {});
    }
}

void addRelays(Builder &b)
{
    for (int k = 0; k < int(sizeof kRelays / sizeof kRelays[0]); ++k) {
        const Relay &r = kRelays[k];
        // The default comes from the entry, and the limits 91 to 102 are the same for each relay.
        // A default outside that run would not be noticed here.
        b.addRow(kRelayFirstSlot + k, kRelayFirstAddress + k, C, "", QString::number(r.number), utf8(r.name),
                 r.value, 91, 102, utf8(kVerifyRelayDrvEng));
    }
}

// The default priority is the ID itself, which fits the limits 1 to 16. ID 12 opens the third
// block with the number 8051, slot 615 and address 1670.
void addPriorities(Builder &b)
{
    for (const PriorityBlock &p : kPriorityBlocks)
        for (int id = p.firstId; id <= p.lastId; ++id)
            b.addRow(p.firstSlot + id - p.firstId, p.firstAddress + id - p.firstId, I, "",
                     QString::number(p.firstNumber + id - p.firstId), QStringLiteral("Приоритет ID %1").arg(id),
                     id, 1, 16, {});
}

void addThresholds(Builder &b)
{
    for (const ThresholdBlock &t : kThresholdBlocks)
        for (int k = 0; k < 4; ++k) {
            // The fourth item of the block "Стоп от нагр. 1" gives the number 8104, slot 638 and
            // address 1693, with the value 300 and the limits 50 to 9990.
            const ThresholdItem &it = kThresholdItems[k];
            b.addRow(t.firstSlot + k, t.firstAddress + k, it.kind, it.unit, QString::number(t.firstNumber + k),
                     utf8(t.text) + utf8(it.name), t.stop ? it.stopValue : it.startValue,
                     t.stop ? it.stopMin : it.min, it.max, {});
        }
}

// Block 9051 gives 9051, 9052 and 9053 for Kp, Ti and Td. Its second row is "ПИД V Ti" in slot 662
// at address 1725.
void addPid(Builder &b, const Pid &pid)
{
    for (int k = 0; k < 3; ++k) {
        const PidCoefficient &c = kPidCoefficients[k];
        b.addRow(pid.firstSlot + k, pid.firstAddress + k, H, c.unit, QString::number(pid.firstNumber + k),
                 utf8(pid.name) + utf8(c.name), c.value, c.min, c.max, {});
    }
}

// The finished result of one pass over the tables. It keeps the submenu titles as well, which
// build() does not hand out and submenuOfRow() reads from here.
struct Built {
    QVector<Slot> slotList;
    QVector<Row> rows;
    QVector<ProtectionGroup> groups;
    // The titles point to string literals and so stay valid for the life of the program. The
    // entries are in ascending row order, and a title can occur twice, as "Общие настройки (6000)"
    // does.
    QVector<QPair<int, const char *>> submenus;   // first row, title
};

Built buildTables()
{
    Built t;
    // The builder writes straight into t, so the slot and row lists are complete as soon as
    // finish() returns.
    Builder b(t.slotList, t.rows);
    // These slots get no row, so their place before or after the rows makes no difference to the
    // row numbers. They only have to be set before finish(), which would otherwise turn them into
    // reserved slots.
    for (const Rowless &f : kSlotsWithoutRow)
        b.setSlot(f.slot, f.address, f.kind, f.value, f.min, f.max);
    // Row indexes come from this walk alone. The first four entries after the title become rows 0
    // to 3, so group 1001 starts at row 4.
    for (const Single &s : kRows) {
        switch (s.piece) {
        case Piece::Row:
            b.addRow(s.slot, s.address, s.kind, s.unit, utf8(s.number), utf8(s.name), s.value, s.min, s.max,
                     utf8(s.verify));
            break;
        // The title belongs to a row that does not exist yet; only its future index is stored.
        case Piece::Submenu: t.submenus.append({b.nextRow(), s.name}); break;
        case Piece::Group: addGroup(b, groupNumbered(s.which), t.groups); break;
        case Piece::AnalogInput: addAnalogInput(b, s.which); break;
        case Piece::DiscreteInputs: addDiscreteInputs(b); break;
        case Piece::Relays: addRelays(b); break;
        case Piece::Priorities: addPriorities(b); break;
        case Piece::Thresholds: addThresholds(b); break;
        case Piece::Pid: addPid(b, pidNumbered(s.which)); break;
        }
    }
    b.finish();
    return t;
}

const Built &built()
{
    // Built on the first call and kept. Both build() and submenuOfRow() go through here, so they
    // see the same rows and the expansion is not repeated.
    static const Built t = buildTables();
    return t;
}

} // namespace

const char *submenuOfRow(int row)
{
    const Built &t = built();
    // The test also keeps rows past the end from receiving the last title, which the loop below
    // would give them.
    if (row < 0 || row >= t.rows.size())
        return "";
    const char *text = "";
    // The last submenu that starts at or before the row wins, so the loop runs on after a match.
    // Row 99, the last of the generator protections, matches the starts 0 and 4 and gets the
    // second title; row 100 opens the next submenu. This depends on the starts being in ascending
    // order.
    for (const auto &m : t.submenus)
        if (row >= m.first)
            text = m.second;
    return text;
}

void build(QVector<Slot> &slotList, QVector<Row> &rows, QStringList &choices,
           QVector<ProtectionGroup> &groups)
{
    // The texts are appended one by one, so the list has to be emptied first. The three other
    // lists are assigned as a whole and need no such step.
    choices.clear();
    for (const char *t : kChoices)
        choices.append(QString::fromUtf8(t));
    // The caller receives its own copies. Changing them does not affect the tables kept here.
    const Built &t = built();
    slotList = t.slotList;
    rows = t.rows;
    groups = t.groups;
}

} // namespace Data
} // namespace Catalogue
