/*
 * Connects Modbus addresses with the fields of the settings model and the controller data. The
 * constructor fills one table for holding and one for input registers, both ascending by address,
 * and MB_Mas_Init() measures how much of each is used; find() relies on both facts for its binary
 * search. store() spreads a reply over the fields the entries point to, and fetch() gathers
 * holding values in the other direction. Entries keep plain pointers, so the model and the data
 * must outlive the map.
 */
#include "link/core/registermap.h"

#include <QHash>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

// A field filled to its full length needs no terminating zero, because length ends the scan as
// well.
QString ControllerData::text(const char *field, int length)
{
    int n = 0;
    while (n < length && field[n] != 0)
        ++n;
    return QString::fromLatin1(field, n);
}

namespace {

using Check = RegisterMap::Check;

// The operation run before a single enumerated write of a register is the
// check its catalogue row names, except where the controller's own table
// deliberately differs: it adds the model check of 2592 and its list of relay
// checks is shorter than the catalogue's (protection outputs stop at 6253 and
// 6254, executive devices at 2655). Keyed by parameter number; the register
// map test pins this list.
struct CheckException {
    const char *number;
    Check check;
};
const CheckException kCheckExceptions[] = {
    {"2592", Check::Verify_MPU},   // "Тип сигнала ОС": model check, no catalogue check
    {"7013", Check::None},         // CAN 1 protection output 1
    {"9082", Check::None},         // executive device outputs of 9081..9084
    {"9083", Check::None},
    {"9123", Check::None},         // speed regulator protection outputs
    {"9124", Check::None},
    {"9133", Check::None},         // voltage regulator protection outputs
    {"9134", Check::None},
    {"9142", Check::None},         // unloading protection outputs
    {"9143", Check::None},
};

// Check of every settings address that has one, from the catalogue and the exceptions.
QHash<int, Check> settingsChecks()
{
    QHash<int, Check> checks;
    for (const Catalogue::Row &row : Catalogue::rowTable()) {
        if (row.check != Check::None)
            checks.insert(Catalogue::slotTable().at(row.slot).address, row.check);
    }
    // Runs after the catalogue pass so that an exception overrides the row: Check::None removes
    // the entry, anything else replaces or adds one.
    for (const CheckException &e : kCheckExceptions) {
        const int address = Catalogue::addressOfNumber(QLatin1String(e.number));
        // A number the catalogue does not know stops the program here, so a mistyped exception
        // cannot go unnoticed.
        if (address == 0)
            qFatal("register map: no parameter %s", e.number);
        if (e.check == Check::None)
            checks.remove(address);
        else
            checks.insert(address, e.check);
    }
    return checks;
}

// Gives the 16 bits to send for an entry: a signed setting of -1 becomes 0xFFFF, and a 32-bit
// field gives its low half.
quint16 read16(const RegisterMap::Entry &e)
{
    switch (e.target_type) {
    case RegisterMap::Target::Param:
        return quint16(static_cast<GlobalVar::s_parametr_item *>(e.target)->value);
    case RegisterMap::Target::U16:
        return *static_cast<quint16 *>(e.target);
    case RegisterMap::Target::Low16Of32:
    case RegisterMap::Target::U32:
        return quint16(*static_cast<quint32 *>(e.target) & 0xFFFFu);
    default:
        return 0;
    }
}

void write16(const RegisterMap::Entry &e, quint16 v)
{
    switch (e.target_type) {
    case RegisterMap::Target::Param:
        // The register's bits are taken as signed, so 0xFFFF is stored as -1; read16() reverses
        // this.
        static_cast<GlobalVar::s_parametr_item *>(e.target)->value = qint16(v);
        break;
    case RegisterMap::Target::U16:
        *static_cast<quint16 *>(e.target) = v;
        break;
    case RegisterMap::Target::Low16Of32:
    case RegisterMap::Target::U32: {
        // The upper half survives: 0x00010002 with v = 5 becomes 0x00010005.
        auto *p = static_cast<quint32 *>(e.target);
        *p = (*p & 0xFFFF0000u) | v;
        break;
    }
    default:
        break;
    }
}

bool isSettingsAddress(int a)
{
    return a >= RegisterMap::kSettingsFirst && a <= RegisterMap::kSettingsLast;
}

} // namespace

RegisterMap::RegisterMap(SettingsModel &model, ControllerData &data)
{
    buildHolding(model);
    buildInput(data);
    // Must follow both build steps, since it counts the entries they filled in.
    MB_Mas_Init();   // usable at once; the window measures again at start-up
}

void RegisterMap::buildHolding(SettingsModel &model)
{
    // The unused tail has to be blank, because measure() takes the first address 0 as the end of
    // the table.
    holding.fill(Entry{});
    std::vector<Entry> entries;
    entries.reserve(700);

    Entry command;
    command.address = kCommandAddress;
    // Kind 0 is handled like Word in storeByKind() and fetch(), so the command word moves as a
    // plain 16-bit value.
    command.kind = 0;
    command.target_type = Target::Param;
    command.target = &model.command_word;
    entries.push_back(command);

    const auto &slotTab = Catalogue::slotTable();
    for (int s = 0; s < Catalogue::kSlotCount && s < slotTab.size(); ++s) {
        const int a = slotTab[s].address;
        if (a == 0)
            continue;   // reserved: never exchanged
        Entry e;
        e.address = quint16(a);
        e.kind = Word;
        e.target_type = Target::Param;
        e.target = model.image(s);
        entries.push_back(e);
    }
    // The sort serves two purposes: it puts equal addresses side by side for unique(), and it
    // gives find() the ascending order it needs.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &x, const Entry &y) { return x.address < y.address; });
    // One register, one record: a duplicate address would make lookups ambiguous.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry &x, const Entry &y) { return x.address == y.address; }),
                  entries.end());

    // Matched by address rather than position, so sorting and removing entries beforehand does no
    // harm. A register without a check gets Check::None.
    const QHash<int, Check> checks = settingsChecks();
    for (Entry &e : entries)
        e.check = checks.value(e.address, Check::None);

    // Should there be more entries than the array holds, the ones with the highest addresses are
    // left out.
    const std::size_t n = std::min(entries.size(), holding.size());
    std::copy(entries.begin(), entries.begin() + n, holding.begin());
}

void RegisterMap::buildInput(ControllerData &d)
{
    input.fill(Entry{});
    int n = 0;
    // Entries land in call order and are not sorted afterwards, so the calls below must go up in
    // address or find() will miss registers. The array must have room for them all.
    auto add = [this, &n](int address, quint8 kind, Target t, void *target, quint16 part = 0) {
        Entry &e = input[n++];
        e.address = quint16(address);
        e.kind = kind;
        e.target_type = t;
        e.target = target;
        e.part = part;
    };
    auto word = [&add](int address, quint16 *field) { add(address, Word, Target::U16, field); };
    // For a 32-bit field fed by a single register: only its low half is ever written through this
    // entry.
    auto slot = [&add](int address, quint32 *field) { add(address, Word, Target::Low16Of32, field); };
    // Two entries share one field: the lower address carries the high half (part 0), the next one
    // the low half (part 1).
    auto pair = [&add](int address, quint32 *field) {
        add(address, DwordHalf, Target::U32, field, 0);
        add(address + 1, DwordHalf, Target::U32, field, 1);
    };

    // For text, part is the number of registers. 16 registers hold 32 characters and fill 1..16,
    // so the next text starts at 17. Only the first address gets an entry.
    add(1, CharsReadOnly, Target::Text, d.model_name, 16);
    add(17, CharsReadOnly, Target::Text, d.serial_number, 16);
    word(33, &d.status_word);
    word(34, reinterpret_cast<quint16 *>(&d.firmware_version));

    quint32 *const gen[] = {&d.Gen_volt_L1N, &d.Gen_volt_L2N, &d.Gen_volt_L3N, &d.Gen_volt_L1L2,
                            &d.Gen_volt_L2L3, &d.Gen_volt_L3L1, &d.Gen_volt_LN, &d.Gen_volt_LL,
                            &d.Gen_cur_I1, &d.Gen_cur_I2, &d.Gen_cur_I3};
    // Eleven fields take 101..111, so the order of the array is the order of the registers.
    int a = 101;
    for (quint32 *f : gen)
        slot(a++, f);
    // Three registers share one field; when a reply covers them all, the value of 114 is the one
    // that stays.
    for (a = 112; a <= 114; ++a)
        slot(a, &d.Gen_freq_L1);
    // These registers all store into the one discard field, each overwriting the one before.
    for (a = 115; a <= 123; ++a)
        slot(a, &d.discard);
    slot(124, &d.Gen_P);
    for (a = 125; a <= 127; ++a)
        slot(a, &d.discard);
    slot(128, &d.Gen_Q);
    for (a = 129; a <= 131; ++a)
        slot(a, &d.discard);
    slot(132, &d.Gen_S);
    word(133, reinterpret_cast<quint16 *>(&d.Gen_PF));
    pair(134, &d.Gen_E);
    pair(136, &d.energy_reserved);
    quint32 *const mains[] = {&d.Main_volt_L1N, &d.Main_volt_L2N, &d.Main_volt_L3N, &d.Main_volt_L1L2,
                              &d.Main_volt_L2L3, &d.Main_volt_L3L1, &d.Main_volt_LN, &d.Main_volt_LL};
    a = 138;
    for (quint32 *f : mains)
        slot(a++, f);
    for (a = 146; a <= 148; ++a)
        slot(a, &d.Main_freq_L1);
    for (a = 149; a <= 154; ++a)
        slot(a, &d.discard);
    slot(155, &d.Gen_press_oil);
    slot(156, &d.Gen_temp);
    slot(157, &d.Gen_fuel_level);
    slot(158, &d.Gen_Battery);
    slot(159, &d.Gen_rpm);
    slot(160, &d.Gen_MPU);
    pair(161, &d.Counter_hours);
    pair(163, &d.Counter_relative_hours);
    quint16 *const counters[] = {&d.Start_OK, &d.Start_Fail, &d.GB_On_OK, &d.GB_On_Fail, &d.GB_Off_OK,
                                 &d.GB_Off_Fail, &d.MB_On_OK, &d.MB_On_Fail, &d.MB_Off_OK, &d.MB_Off_Fail,
                                 &d.Emer_Stops, &d.GB_Full_Sw, &d.MB_Full_Sw};
    a = 165;
    for (quint16 *f : counters)
        word(a++, f);
    // Each record takes 4 registers, or 8 bytes: 10001, 10005, 10009 and so on. The second log
    // starts at 12001, so more than 500 records would run into it and break the ascending order.
    for (int k = 0; k < ControllerData::kLogEntries; ++k)
        add(10001 + 4 * k, CharsReadOnly, Target::Text, d.alarm_log[k].bytes, 4);
    for (int k = 0; k < ControllerData::kLogEntries; ++k)
        add(12001 + 4 * k, CharsReadOnly, Target::Text, d.event_log[k].bytes, 4);
}

template <std::size_t N>
int RegisterMap::measure(const std::array<Entry, N> &table)
{
    int used = 0;
    while (used < int(N) && table[used].address != 0)
        ++used;
    // This is the index of the last used entry, not a count; an empty table gives -1, which find()
    // answers with kNoEntry.
    return used - 1;
}

// Needed again after any change to the tables, since lookups go no further than the indexes set
// here.
void RegisterMap::MB_Mas_Init()
{
    holding_last = measure(holding);
    input_last = measure(input);
}

template <std::size_t N>
quint16 RegisterMap::find(const std::array<Entry, N> &table, int last, int address)
{
    if (last < 0)
        return kNoEntry;
    int low = 0;
    int high = last;
    // The loop may end with one candidate that was never compared, hence the test after it. With
    // addresses 10, 20, 30 and a search for 25, mid = 1 moves low to 2, and 30 is not 25, so the
    // result is kNoEntry.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int here = table[mid].address;
        if (address < here)
            high = mid;
        else if (address > here)
            low = mid + 1;
        else
            return quint16(mid);
    }
    return table[low].address == address ? quint16(low) : kNoEntry;
}

quint16 RegisterMap::findHolding(int address) const { return find(holding, holding_last, address); }
quint16 RegisterMap::findInput(int address) const { return find(input, input_last, address); }

GlobalVar::s_parametr_item *RegisterMap::holdingItem(int address) const
{
    const quint16 i = findHolding(address);
    return i == kNoEntry ? nullptr : holding[i].param();
}

// Stores the value at index i according to the entry's kind. i is a reference because a text uses
// up several registers, and acc carries the high half of a pair from one call to the next.
void RegisterMap::storeByKind(const Entry &e, const QVector<quint16> &values, int &i, quint32 &acc)
{
    const quint16 v = values[i];
    switch (e.kind) {
    case 0:
    case Word:
        write16(e, v);
        break;
    case DwordHalf:
    case 3:
        // The field is written only once the low half arrives, in one assignment: 0x0001 then
        // 0x86A0 gives 100000. A reply must therefore begin at the high half, as acc starts at 0.
        if (e.part == 0)
            acc = quint32(v) << 16;
        else if (e.part == 1 && e.target_type == Target::U32)
            *static_cast<quint32 *>(e.target) = acc | v;
        break;
    case Chars:
    case CharsReadOnly: {
        // A reply that ends inside a text fills only the characters it brought; the rest of the
        // field keeps its old content.
        const int n = std::min<int>(e.part, values.size() - i);
        if (n <= 0 || e.target_type != Target::Text)
            break;
        char *field = static_cast<char *>(e.target);
        for (int j = 0; j < n; ++j) {
            // The high byte comes first: 0x4142 is stored as "AB".
            field[2 * j] = char(values[i + j] >> 8);
            field[2 * j + 1] = char(values[i + j] & 0xFF);
        }
        // One less than n, because the caller's loop adds the last step itself.
        i += n - 1;   // the registers of the text are consumed here
        break;
    }
    default:
        break;
    }
}

// Sorts a reply into the fields by register type and address. Addresses without an entry are
// skipped, so a block may span gaps.
void RegisterMap::store(QModbusDataUnit::RegisterType type, int start, const QVector<quint16> &values)
{
    quint32 acc = 0;   // high half of a 32-bit pair, per reply
    if (type == QModbusDataUnit::HoldingRegisters) {
        for (int i = 0; i < values.size(); ++i) {
            const int a = start + i;
            const quint16 idx = findHolding(a);
            if (idx == kNoEntry)
                continue;
            const Entry &e = holding[idx];
            // Settings bypass the kinds: each is one signed word, written straight into the item's
            // value.
            if (isSettingsAddress(a)) {
                if (auto *item = e.param())
                    item->value = qint16(values[i]);
            } else if (e.kind != CharsReadOnly) {
                storeByKind(e, values, i, acc);
            }
        }
    } else if (type == QModbusDataUnit::InputRegisters) {
        for (int i = 0; i < values.size(); ++i) {
            const int a = start + i;
            // Input registers reuse the settings addresses for limits: the settings range itself
            // brings minimums, the window shifted by kMaxWindowOffset brings maximums, and
            // addresses between the two are ignored. Both kinds of limit go into the same item
            // that holds the value.
            if (isSettingsAddress(a)) {
                if (auto *item = holdingItem(a))
                    item->min = qint16(values[i]);
            } else if (a >= kMaxWindowFirst && a <= kMaxWindowLast) {
                if (auto *item = holdingItem(a - kMaxWindowOffset))
                    item->max = qint16(values[i]);
            } else if (a > kSettingsLast && a < kMaxWindowFirst) {
                continue;
            } else {
                const quint16 idx = findInput(a);
                if (idx != kNoEntry)
                    storeByKind(input[idx], values, i, acc);
            }
        }
    }
}

QVector<quint16> RegisterMap::fetch(int start, int count) const
{
    // The result has one value per requested register, with 0 where nothing is mapped, so index i
    // always belongs to start + i. A negative count gives an empty result.
    QVector<quint16> out(qMax(count, 0), 0);
    for (int i = 0; i < out.size(); ++i) {
        const int a = start + i;
        const quint16 idx = findHolding(a);
        if (idx == kNoEntry)
            continue;   // sent as 0
        const Entry &e = holding[idx];
        if (isSettingsAddress(a)) {
            if (auto *item = e.param())
                out[i] = quint16(item->value);
            continue;
        }
        switch (e.kind) {
        case 0:
        case Word:
            out[i] = read16(e);
            break;
        case DwordHalf:
        case 3:
            if (e.target_type == Target::U32) {
                // Each half is taken from the field on its own, so unlike in store() the low half
                // can be asked for alone.
                const quint32 v = *static_cast<quint32 *>(e.target);
                if (e.part == 0)
                    out[i] = quint16(v >> 16);
                else if (e.part == 1)
                    out[i] = quint16(v & 0xFFFFu);
            }
            break;
        case Chars: {
            const int n = std::min<int>(e.part, out.size() - i);
            if (n <= 0 || e.target_type != Target::Text)
                break;
            // The quint8 casts keep a character above 0x7F from being sign-extended over the other
            // byte.
            const char *field = static_cast<const char *>(e.target);
            for (int j = 0; j < n; ++j)
                out[i + j] = quint16((quint8(field[2 * j]) << 8) | quint8(field[2 * j + 1]));
            // Skips the registers just filled; otherwise the next rounds would look up addresses
            // inside the text.
            i += n - 1;
            break;
        }
        default:
            break;
        }
    }
    return out;
}
