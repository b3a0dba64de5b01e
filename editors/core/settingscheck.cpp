#include "editors/core/settingscheck.h"

#include "editors/core/assignchecks.h"
#include "link/core/exchangehost.h"
#include "model/catalogue.h"
#include "model/modelsupport.h"
#include "model/settingsmodel.h"

using namespace AssignChecks;

namespace SettingsCheck {

namespace {

// Relay settings without an all-settings row to take their number and name from.
const AssignChecks::Unlisted kUnlisted[] = {
    AssignChecks::kCloseBeforeStartOutput,
    AssignChecks::kCloseBeforeStartProtection[0],
    AssignChecks::kCloseBeforeStartProtection[1],
};

// Values of one table, copied so the checks can run on them without touching
// the image, and the table of references the checks take.
template <int N>
struct Scratch {
    qint16 values[N] = {};
    qint16 *refs[N] = {};
    int addresses[N] = {};
    int indexOf(const qint16 *p) const
    {
        for (int i = 0; i < N; ++i)
            if (refs[i] == p)
                return i;
        return -1;
    }
};

template <int N, std::size_t M>
void prepare(Scratch<N> &s, SettingsModel &model, const std::array<int, M> &addresses, qint16 empty)
{
    static_assert(std::size_t(N) == M, "one scratch entry per table entry");
    for (int i = 0; i < N; ++i) {
        s.addresses[i] = addresses[i];
        s.values[i] = empty;
        s.refs[i] = model.itemByAddress(addresses[i]) ? &s.values[i] : nullptr;
    }
}

qint16 realValue(SettingsModel &model, int address)
{
    const auto *item = model.itemByAddress(address);
    return item ? item->value : 0;
}

// One conflict: the refused setting first, then the ones already holding what it claims.
template <typename AddressOf>
Conflict conflictOf(Conflict::Kind kind, const Result &r, SettingsModel &model, int address, AddressOf addressOf)
{
    Conflict c;
    c.kind = kind;
    c.code = r.conflict;
    c.message = r.message;
    c.parameters << parameterAt(model, address);
    for (const qint16 *h : r.holders)
        c.parameters << parameterAt(model, addressOf(h));
    return c;
}

} // namespace

Parameter parameterAt(SettingsModel &model, int address)
{
    Parameter p;
    p.address = address;
    p.slot = Catalogue::slotOfAddress(address);
    p.value = realValue(model, address);
    p.valueText = Catalogue::choiceText(p.value);
    const int row = p.slot >= 0 ? Catalogue::rowOfSlot(p.slot) : -1;
    if (row >= 0) {
        const Catalogue::Row &r = Catalogue::rowTable().at(row);
        p.number = r.number;
        p.submenu = Catalogue::submenuOfRow(row);
        p.name = r.name;
        if (r.type != Catalogue::Choice)
            p.valueText.clear();
    } else {
        for (const AssignChecks::Unlisted &u : kUnlisted)
            if (u.address == address) {
                p.number = QString::fromUtf8(u.number);
                p.name = QString::fromUtf8(u.name);
            }
    }
    if (p.valueText.isEmpty())
        p.valueText = QString::number(p.value);
    return p;
}

QVector<Conflict> checkImage(SettingsModel &model, const std::optional<QString> &modelName)
{
    QVector<Conflict> conflicts;

    // Relays: every claim starts out empty and is added in table order.
    Scratch<kRelayCount> outs;
    Scratch<kDriverCount> driver;
    Scratch<kAlarmCount> alarm;
    prepare(outs, model, relayFunctionAddresses(), kNoRelayFunction);
    prepare(driver, model, relayDriverAddresses(), kNoRelay);
    prepare(alarm, model, relayAlarmAddresses(), kNoRelay);

    auto addressOf = [&](const qint16 *p) {
        int i = outs.indexOf(p);
        if (i >= 0)
            return outs.addresses[i];
        if ((i = driver.indexOf(p)) >= 0)
            return driver.addresses[i];
        if ((i = alarm.indexOf(p)) >= 0)
            return alarm.addresses[i];
        return 0;
    };
    auto claim = [&](auto &table, int count, int mode) {
        for (int i = 0; i < count; ++i) {
            if (!table.refs[i])
                continue;
            *table.refs[i] = realValue(model, table.addresses[i]);
            const Result r = Verify_Relay(table.refs[i], mode, outs.refs, driver.refs, alarm.refs);
            if (r.conflict != NoConflict)
                conflicts << conflictOf(Conflict::Relay, r, model, table.addresses[i], addressOf);
        }
    };
    // Protections before devices: protections may share a relay, so a device
    // on it is the one refused ("Реле занято защитой"), named with all of them.
    claim(outs, kRelayCount, EngineFunction);
    claim(alarm, kAlarmCount, ProtectionOutput);
    claim(driver, kDriverCount, ExecutiveDevice);

    // Inputs: analog inputs take part only in contact mode.
    Scratch<kInputCount> inputs;
    prepare(inputs, model, inputFunctionAddresses(), kNoInputFunction);
    bool contact[kAinCount] = {};
    for (int k = 0; k < kAinCount; ++k)
        contact[k] = ainIsContact(model, k);
    for (int i = 0; i < kInputCount; ++i) {
        if (!inputs.refs[i] || (i >= kBinInputCount && !contact[i - kBinInputCount]))
            continue;
        *inputs.refs[i] = realValue(model, inputs.addresses[i]);
        const Result r = Verify_Bin_Inputs(i, inputs.refs[i], inputs.refs, contact);
        if (r.conflict != NoConflict)
            conflicts << conflictOf(Conflict::Input, r, model, inputs.addresses[i],
                                    [&](const qint16 *h) { return inputs.addresses[inputs.indexOf(h)]; });
    }

    if (modelName) {
        struct ModelRule {
            int address;
            int number;
            bool (*refused)(int, const QString &);
            QString (*text)();
        };
        const ModelRule rules[] = {
            {ModelSupport::mpuAddress(), 2592, ModelSupport::mpuUnsupported, LinkText::mpuUnsupported},
            {ModelSupport::pmAddress(), 8001, ModelSupport::pmUnsupported, LinkText::pmUnsupported},
        };
        for (const ModelRule &rule : rules) {
            if (!model.itemByAddress(rule.address) || !rule.refused(realValue(model, rule.address), *modelName))
                continue;
            Conflict c;
            c.kind = Conflict::Model;
            c.code = rule.number;
            c.message = rule.text();
            c.parameters << parameterAt(model, rule.address);
            conflicts << c;
        }
    }
    return conflicts;
}

QString conflictLine(const Conflict &conflict)
{
    QStringList numbers;
    for (const Parameter &p : conflict.parameters)
        numbers << p.number;
    return numbers.join(QStringLiteral(", ")) + QStringLiteral(": ") + conflict.message;
}

} // namespace SettingsCheck
