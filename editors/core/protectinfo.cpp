/*
 * Turns a protection number, or an analog input and a level, into the record a protection dialog
 * works on: item references, box titles, value format and register block. A static button table is
 * built once from the button names, the catalogue and two small exception tables, and it supplies
 * both the lookups by name and the value format. Both record builders first collect the model's
 * items and give up if one is missing. Only then do they reset the record and place the items by
 * their letter codes, so a refusal leaves the caller's record as it was.
 */
#include "editors/core/protectinfo.h"

#include "model/catalogue.h"
#include "model/settingsmodel.h"
#include "model/valueformat.h"

#include <QByteArray>

namespace ProtectInfo {

namespace {

// The protection buttons of the settings pages, page order. A button opens
// the group numbered after its name: s_NNNN_... opens NNNN + 1.
const char *const kButtonNames[] = {
    "s_1000_lv1_pushButton", "s_1010_lv2_pushButton", "s_1050_lv1_pushButton", "s_1060_lv2_pushButton",
    "s_1100_lv1_pushButton", "s_1110_lv2_pushButton", "s_1150_lv1_pushButton", "s_1160_lv2_pushButton",
    "s_1200_lv1_pushButton", "s_1210_lv2_pushButton", "s_1250_lv1_pushButton", "s_1260_lv2_pushButton",
    "s_1300_lv1_pushButton", "s_1310_lv2_pushButton", "s_1350_lv1_pushButton", "s_1360_lv2_pushButton",
    "s_2040_pushButton", "s_2050_pushButton", "s_2060_pushButton", "s_2080_pushButton",
    "s_2090_pushButton", "s_2100_pushButton",
    "s_3000_lv1_pushButton", "s_3010_lv2_pushButton", "s_3020_pushButton", "s_3030_pushButton",
    "s_3040_pushButton", "s_3050_pushButton", "s_3060_pushButton", "s_3070_pushButton",
    "s_3080_pushButton", "s_3090_lv1_pushButton", "s_3100_lv2_pushButton",
    "s_6100_pushButton", "s_6110_pushButton", "s_6250_pushButton",
    "s_9120_pushButton", "s_9130_pushButton", "s_9140_pushButton", "s_9170_pushButton",
};

// The close-before-start protection has no all-settings rows: its items and
// first register are known here instead of from the catalogue.
struct Uncatalogued {
    int firstNumber;
    // One letter per register, in register order; place() maps the letters to fields, so their
    // order here decides which register each field edits.
    const char *items;
    int firstAddress;
};
// Parameters 9171 to 9175 sit in registers 1773 to 1777: timer, output 1, output 2, status, class.
const Uncatalogued kUncatalogued[] = {
    {9171, "T12PC", 1773},
};

// The value box takes unit, step and decimals from the group's value row,
// except where the dialog deliberately shows the value otherwise.
struct ValueBox {
    int firstNumber;
    const char *unit;
    double step;
    int decimals;
};
const ValueBox kValueBoxExceptions[] = {
    {3031, "Об/мин", 1.0, 0},   // the starter protection: whole revolutions, the table shows tenths
};

// Starts from a one-parameter button with no unit and step 0.1, then lets the tables refine it.
// The exceptions come last because they must override what the catalogue row gave.
Button buttonNamed(const char *name)
{
    // Characters 2 to 5 of the name are the number: "s_1010_lv2_pushButton" gives 1010, so the
    // group starts at 1011.
    const int first = QByteArray(name).mid(2, 4).toInt() + 1;
    Button b{name, first, first, "", 0.1, 1};
    for (const Uncatalogued &u : kUncatalogued)
        if (u.firstNumber == first)
            b.lastNumber = first + int(qstrlen(u.items)) - 1;
    for (const Catalogue::ProtectionGroup &g : Catalogue::protectionGroups()) {
        if (g.firstNumber != first || g.items.isEmpty())
            continue;
        // The letters of a group match consecutive catalogue rows from firstRow, so the last
        // letter's index leads to the last parameter's row.
        b.lastNumber = Catalogue::rowTable().at(g.firstRow + g.items.size() - 1).number.toInt();
        const int v = g.items.indexOf(QLatin1Char('V'));
        // A group without a value item keeps the default unit, step and decimals; protectionOf()
        // does not read them in that case.
        if (v < 0)
            continue;
        const Catalogue::Row &row = Catalogue::rowTable().at(g.firstRow + v);
        b.unit = row.unit;
        b.step = ValueFormat::stepOfKind(row.type);
        b.decimals = ValueFormat::decimalsOfKind(row.type);
    }
    for (const ValueBox &e : kValueBoxExceptions)
        if (e.firstNumber == b.firstNumber) {
            b.unit = QString::fromUtf8(e.unit);
            b.step = e.step;
            b.decimals = e.decimals;
        }
    return b;
}

// Points every reference at spare, names empty, attributes 0; the fixed steps.
void clear(GlobalVar::s_protect_info_item &info, GlobalVar::s_parametr_item *spare)
{
    const GlobalVar::s_protect_info_item blank;
    // The relay tables belong to the caller, so they are saved across the reset and put back;
    // assigning the blank record alone would lose them.
    const auto relays = info.relay_outs_info;
    auto *outs = info.p_Relay_outs_info;
    auto *driver = info.p_Relay_Driver_Info;
    auto *alarm = info.p_Relay_Alarm_Info;
    info = blank;
    info.relay_outs_info = relays;
    info.p_Relay_outs_info = outs;
    info.p_Relay_Driver_Info = driver;
    info.p_Relay_Alarm_Info = alarm;
    // With the spare item behind absent fields, a reader can follow any of these references
    // without a null test. The record keeps the pointer itself, so the spare item must live as
    // long as the record is used.
    info.s_prot_value = info.s_prot_time = info.s_prot_out1 = info.s_prot_out2 = spare;
    info.s_prot_sts = info.s_prot_class = info.s_prot_add_param = spare;
    info.value_step = 0.1;
    info.value_decimals = 1;
    info.timer_step = 0.1;
    info.timer_decimals = 1;
}

// Puts one present item into the record; besides the catalogue's codes, 'D'
// is the trip direction of an analog-input protection.
void place(GlobalVar::s_protect_info_item &info, char code, GlobalVar::s_parametr_item *item,
           const QString &number)
{
    // Only value, timer and trip direction raise an attribute flag here; outputs, status and class
    // get just a reference and a number.
    switch (code) {
    case 'V': info.s_prot_value = item; info.name_value = number; info.attr_prot_value = 1; break;
    case 'T': info.s_prot_time = item; info.name_timer = number; info.attr_prot_timer = 1; break;
    case '1': info.s_prot_out1 = item; info.name_out1 = number; break;
    case '2': info.s_prot_out2 = item; info.name_out2 = number; break;
    case 'P': info.s_prot_sts = item; info.name_status = number; break;
    case 'C': info.s_prot_class = item; info.name_prot_class = number; break;
    case 'D': info.s_prot_add_param = item; info.name_add_param = number; info.attr_add_param = 1; break;
    // An unknown code fills no field, yet its register still counts in the block size and in the
    // numbering of later items.
    default: break;
    }
}

} // namespace

const QVector<Button> &buttons()
{
    // Built on the first call and never changed afterwards, which keeps the pointers handed out by
    // buttonOf() valid.
    static const QVector<Button> list = [] {
        QVector<Button> l;
        for (const char *name : kButtonNames)
            l << buttonNamed(name);
        return l;
    }();
    return list;
}

namespace {
const Button *buttonOf(int firstNumber)
{
    for (const Button &b : buttons())
        if (b.firstNumber == firstNumber)
            return &b;
    return nullptr;
}
} // namespace

int firstNumberOfButton(const QString &button)
{
    for (const Button &b : buttons())
        if (button == QLatin1String(b.button))
            return b.firstNumber;
    return -1;
}

int lastNumberOfButton(const QString &button)
{
    for (const Button &b : buttons())
        if (button == QLatin1String(b.button))
            return b.lastNumber;
    return -1;
}

bool protectionOf(SettingsModel &model, int firstNumber, GlobalVar::s_parametr_item *spare,
                  GlobalVar::s_protect_info_item &info)
{
    // Only the protections the pages open: the phase sequence and CAN groups
    // are edited on their pages and do not fit the dialog.
    const Button *button = buttonOf(firstNumber);
    if (!button)
        return false;

    QString items;
    QVector<int> addresses;
    bool found = false;
    for (const Catalogue::ProtectionGroup &g : Catalogue::protectionGroups()) {
        if (g.firstNumber != firstNumber)
            continue;
        items = g.items;
        for (int k = 0; k < items.size(); ++k) {
            const Catalogue::Row &row = Catalogue::rowTable().at(g.firstRow + k);
            addresses << Catalogue::slotTable().at(row.slot).address;
        }
        found = true;
    }
    // Used only when the catalogue had no such group, so a catalogue entry takes precedence over
    // this table.
    for (const Uncatalogued &u : kUncatalogued) {
        if (found || u.firstNumber != firstNumber)
            continue;
        items = QString::fromLatin1(u.items);
        for (int k = 0; k < items.size(); ++k)
            addresses << u.firstAddress + k;
        found = true;
    }
    if (!found || items.isEmpty())
        return false;

    // The block is written as one run of registers starting at the first item.
    QVector<GlobalVar::s_parametr_item *> refs;
    for (int k = 0; k < items.size(); ++k) {
        // Only a start address and a size are stored, so a gap would make the block cover
        // registers of other settings; such a group is refused.
        if (addresses.at(k) != addresses.at(0) + k)
            return false;
        GlobalVar::s_parametr_item *item = model.itemByAddress(addresses.at(k));
        if (!item)
            return false;
        refs << item;
    }

    clear(info, spare);
    for (int k = 0; k < items.size(); ++k)
        place(info, items.at(k).toLatin1(), refs.at(k), QString::number(firstNumber + k));
    // clear() has already set one decimal and step 0.1, which stay in place for a protection
    // without a value.
    if (info.attr_prot_value) {
        info.str_dim_prot_value = button->unit;
        info.value_step = button->step;
        info.value_decimals = button->decimals;
    }
    // For 9171 this gives start 1773 and size 5.
    info.mb_start_address_prot = addresses.at(0);
    info.mb_size_prot = items.size();
    return true;
}

int ainKindAddress(int input)
{
    // The kind is the input's first parameter, so its register anchors the others: input 7 looks
    // up number 4201.
    return Catalogue::addressOfNumber(QString::number(ainNumberBase(input)));
}

bool ainProtectionOf(SettingsModel &model, int input, int which, GlobalVar::s_parametr_item *spare,
                     GlobalVar::s_protect_info_item &info)
{
    // The range test also protects the kLevels index below, whose entries follow the order of
    // AinProtection.
    if (!isAin(input) || which < AinLevel1 || which > AinConnection)
        return false;
    const int base = ainNumberBase(input);
    const int reg = ainKindAddress(input);
    // Level 1 and 2: value, timer, outputs, status, class, trip direction;
    // connection fault: outputs, status, class.
    static const struct { int numberOffset; int registerOffset; const char *items; } kLevels[] = {
        {40, 20, "VT12PCD"},
        {50, 27, "VT12PCD"},
        {60, 34, "12PC"},
    };
    // The 19 block settings take offsets 1 to 19 from the kind register, level 1 follows at 20 to
    // 26, level 2 at 27 to 33 and the connection fault at 34 to 37. For input 7, level 2 covers
    // parameters 4251 to 4257.
    const auto &level = kLevels[which];
    const QString items = QString::fromLatin1(level.items);

    QVector<GlobalVar::s_parametr_item *> refs;
    for (int k = 0; k < items.size(); ++k) {
        GlobalVar::s_parametr_item *item = model.itemByAddress(reg + level.registerOffset + k);
        if (!item)
            return false;
        refs << item;
    }
    // Unlike protectionOf(), nothing replaces the unit, step and decimals afterwards, so the
    // record leaves with the defaults set here.
    clear(info, spare);
    for (int k = 0; k < items.size(); ++k)
        place(info, items.at(k).toLatin1(), refs.at(k), QString::number(base + level.numberOffset + k));
    info.mb_start_address_prot = reg + level.registerOffset;
    info.mb_size_prot = items.size();
    return true;
}

} // namespace ProtectInfo
