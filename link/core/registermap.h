#pragma once
// The controller's register map: where every holding and input register lives
// in the program. The exchange engine stores every value it reads and fetches
// every value it writes through these two sorted tables.
#include "link/core/controllerdata.h"
#include "model/catalogue.h"
#include "model/settingsmodel.h"

#include <QModbusDataUnit>
#include <QVector>
#include <array>

class RegisterMap
{
public:
    static constexpr int kHoldingCapacity = 2500;
    static constexpr int kInputCapacity = 250;
    static constexpr quint16 kNoEntry = 65535;

    // Settings registers and the two minimum / maximum windows of input registers.
    static constexpr int kSettingsFirst = Catalogue::kFirstAddress;
    static constexpr int kSettingsLast = Catalogue::kLastAddress;
    static constexpr int kMaxWindowFirst = 3001;
    static constexpr int kMaxWindowLast = 3777;
    static constexpr int kMaxWindowOffset = 2000;
    static constexpr int kCommandAddress = 1;

    // What a register holds: 0/1 a 16-bit value, 2/3 one half of a 32-bit
    // value, 4 characters (read and written), 5 characters (read only).
    enum Kind : quint8 { Word = 1, DwordHalf = 2, Chars = 4, CharsReadOnly = 5 };

    // Field the register's value lives in.
    enum class Target : quint8 {
        None,
        Param,      // GlobalVar::s_parametr_item
        U16,        // quint16 / qint16
        Low16Of32,  // low half of a quint32 slot
        U32,        // quint32 made of two registers
        Text        // character field
    };

    // Operation run before a single enumerated write of the register.
    using Check = Catalogue::Check;

    struct Entry {
        quint16 address = 0;        // 0: empty slot
        quint8 kind = 0;
        Target target_type = Target::None;
        void *target = nullptr;
        quint16 part = 0;           // 32-bit: 0 high, 1 low; characters: registers
        Check check = Check::None;

        GlobalVar::s_parametr_item *param() const
        { return target_type == Target::Param ? static_cast<GlobalVar::s_parametr_item *>(target) : nullptr; }
    };

    // Builds and measures both tables over the given records and fields; both
    // must outlive the map. Lookups work as soon as it is constructed.
    RegisterMap(SettingsModel &model, ControllerData &data);
    RegisterMap(const RegisterMap &) = delete;
    RegisterMap &operator=(const RegisterMap &) = delete;

    // Measures both tables again: the last-entry indexes bound every lookup.
    void MB_Mas_Init();
    int holdingLast() const { return holding_last; }
    int inputLast() const { return input_last; }

    // Bisection lookup; kNoEntry when the address has no entry.
    quint16 findHolding(int address) const;
    quint16 findInput(int address) const;
    const Entry &holdingEntry(int index) const { return holding[index]; }
    const Entry &inputEntry(int index) const { return input[index]; }
    // Parameter record behind a holding address; nullptr without an entry.
    GlobalVar::s_parametr_item *holdingItem(int address) const;

    // Stores the values of one read reply, register start + i for value i.
    void store(QModbusDataUnit::RegisterType type, int start, const QVector<quint16> &values);
    // Register values to send for a holding write of count registers from start.
    QVector<quint16> fetch(int start, int count) const;

private:
    template <std::size_t N>
    static quint16 find(const std::array<Entry, N> &table, int last, int address);
    template <std::size_t N>
    static int measure(const std::array<Entry, N> &table);

    void buildHolding(SettingsModel &model);
    void buildInput(ControllerData &data);
    void storeByKind(const Entry &e, const QVector<quint16> &values, int &i, quint32 &acc);

    std::array<Entry, kHoldingCapacity> holding{};
    std::array<Entry, kInputCapacity> input{};
    int holding_last = -1;
    int input_last = -1;
};
