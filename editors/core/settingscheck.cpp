#include "editors/core/settingscheck.h"

#include "editors/core/assignchecks.h"
#include "editors/core/pagebindings.h"
#include "model/catalogue.h"
#include "model/modelsupport.h"
#include "model/settingsmodel.h"
#include "model/valueformat.h"

#include <algorithm>
#include <vector>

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
struct Scratch {
    Scratch(SettingsModel &model, const QVector<int> &table, qint16 empty)
        : values(std::size_t(table.size()), empty), refs(values.size()), addresses(table.begin(), table.end())
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            refs[i] = model.itemByAddress(addresses[i]) ? &values[i] : nullptr;
    }
    int size() const { return int(refs.size()); }
    int indexOf(const qint16 *p) const
    {
        const auto it = std::find(refs.begin(), refs.end(), p);
        return it == refs.end() ? -1 : int(it - refs.begin());
    }
    std::vector<qint16> values;   // never grows: refs point into it
    std::vector<qint16 *> refs;
    std::vector<int> addresses;
};

// The unit of a number setting, from its all-settings row; empty for a choice.
QString unitOf(int slot)
{
    const int row = Catalogue::rowOfSlot(slot);
    if (row < 0 || Catalogue::slotTable().at(slot).kind == Catalogue::Choice)
        return QString();
    return Catalogue::rowTable().at(row).unit;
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
    p.valueText = p.slot >= 0 ? valueText(p.slot, p.value) : QString::number(p.value);
    p.submenu = PageBindings::placeOf(address);
    const int row = p.slot >= 0 ? Catalogue::rowOfSlot(p.slot) : -1;
    if (row >= 0) {
        const Catalogue::Row &r = Catalogue::rowTable().at(row);
        p.number = r.number;
        p.name = r.name;
        return p;
    }
    for (const AssignChecks::Unlisted &u : kUnlisted)
        if (u.address == address) {
            p.number = QString::fromUtf8(u.number);
            p.name = QString::fromUtf8(u.name);
            return p;
        }
    // A page-only setting: its widget's title, "Время сигнализации (6151)".
    for (const PageBindings::Binding &b : PageBindings::bindings())
        if (b.address == address) {
            const QString title = QString::fromUtf8(b.title);
            const int open = title.lastIndexOf(QLatin1Char('('));
            if (open > 0 && title.endsWith(QLatin1Char(')'))) {
                p.number = title.mid(open + 1, title.size() - open - 2).trimmed();
                p.name = title.left(open).trimmed();
            } else {
                p.name = title;
            }
            return p;
        }
    return p;
}

QString valueText(int slot, qint16 raw)
{
    if (slot < 0 || slot >= Catalogue::kSlotCount)
        return QString::number(raw);
    const Catalogue::Slot &s = Catalogue::slotTable().at(slot);
    if (s.kind == Catalogue::Choice) {
        const QString text = Catalogue::choiceText(raw);
        return raw >= qMin(s.min, s.max) && raw <= qMax(s.min, s.max) && !text.isEmpty()
                   ? text
                   : QStringLiteral("код %1").arg(raw);
    }
    const QString unit = unitOf(slot);
    const QString number = ValueFormat::formatRaw(raw, s.kind);
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

QVector<Conflict> outOfRange(SettingsModel &model)
{
    QVector<Conflict> found;
    for (int slot = 0; slot < Catalogue::kSlotCount; ++slot) {
        const int address = Catalogue::slotTable().at(slot).address;
        if (address < Catalogue::kFirstAddress || address > Catalogue::kLastAddress)
            continue;   // reserved: never sent
        const GlobalVar::s_parametr_item *item = model.image(slot);
        const qint16 lo = qMin(item->min, item->max);
        const qint16 hi = qMax(item->min, item->max);
        if (item->value >= lo && item->value <= hi)
            continue;
        Conflict c;
        c.kind = Conflict::Range;
        // The unit once, after the upper limit: "100.0 … 150.0 %".
        const QString unit = unitOf(slot);
        const QString low = valueText(slot, lo);
        c.message = QStringLiteral("Значение %1 вне допустимых пределов %2 … %3")
                        .arg(valueText(slot, item->value),
                             unit.isEmpty() ? low : low.left(low.size() - unit.size() - 1), valueText(slot, hi));
        c.parameters << parameterAt(model, address);
        found << c;
    }
    return found;
}

QVector<Conflict> checkImage(SettingsModel &model, const std::optional<QString> &modelName)
{
    QVector<Conflict> conflicts;

    // Relays: every claim starts out empty and is added in table order.
    Scratch outs(model, relayFunctionAddresses(), kNoRelayFunction);
    Scratch driver(model, relayDriverAddresses(), kNoRelay);
    Scratch alarm(model, relayAlarmAddresses(), kNoRelay);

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
    // A setting keeps its value after a clash, so later settings clash with it
    // too; each kind of holder gives its own conflict: the check reports the
    // first kind it finds, so the holders found are set aside and it runs again.
    auto claim = [&](Scratch &table, int mode) {
        for (int i = 0; i < table.size(); ++i) {
            if (!table.refs[i])
                continue;
            const qint16 value = realValue(model, table.addresses[i]);
            QVector<QPair<qint16 *, qint16>> setAside;
            for (;;) {
                *table.refs[i] = value;
                const Result r = Verify_Relay(table.refs[i], mode, outs.refs.data(), driver.refs.data(), alarm.refs.data());
                if (r.conflict == NoConflict)
                    break;
                conflicts << conflictOf(Conflict::Relay, r, model, table.addresses[i], addressOf);
                for (const qint16 *h : r.holders) {
                    auto *holder = const_cast<qint16 *>(h);
                    setAside.append({holder, *holder});
                    *holder = r.conflict == EngineConflict ? kNoRelayFunction : kNoRelay;
                }
            }
            for (const auto &h : setAside)
                *h.first = h.second;
            *table.refs[i] = value;
        }
    };
    // Protections before devices: protections may share a relay, so a device
    // on it is the one refused ("Реле занято защитой"), named with all of them.
    claim(outs, EngineFunction);
    claim(alarm, ProtectionOutput);
    claim(driver, ExecutiveDevice);

    // Inputs: analog inputs take part only in contact mode.
    Scratch inputs(model, inputFunctionAddresses(), kNoInputFunction);
    bool contact[kAinCount] = {};
    for (int k = 0; k < kAinCount; ++k)
        contact[k] = ainIsContact(model, k);
    for (int i = 0; i < kInputCount; ++i) {
        if (!inputs.refs[i] || (i >= kBinInputCount && !contact[i - kBinInputCount]))
            continue;
        const qint16 value = realValue(model, inputs.addresses[i]);
        *inputs.refs[i] = value;
        const Result r = Verify_Bin_Inputs(i, inputs.refs[i], inputs.refs.data(), contact);
        if (r.conflict != NoConflict)
            conflicts << conflictOf(Conflict::Input, r, model, inputs.addresses[i],
                                    [&](const qint16 *h) { return inputs.addresses[inputs.indexOf(h)]; });
        *inputs.refs[i] = value;   // later inputs clash with it too
    }

    if (modelName) {
        struct ModelRule {
            int address;
            int number;
            bool (*refused)(int, const QString &);
            QString (*text)();
        };
        const ModelRule rules[] = {
            {ModelSupport::mpuAddress(), 2592, ModelSupport::mpuUnsupported, ModelSupport::mpuRefusedText},
            {ModelSupport::pmAddress(), 8001, ModelSupport::pmUnsupported, ModelSupport::pmRefusedText},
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
        numbers << (p.number.isEmpty() ? QStringLiteral("регистр %1").arg(p.address) : p.number);
    return numbers.join(QStringLiteral(", ")) + QStringLiteral(": ") + conflict.message;
}

QStringList conflictLines(const QVector<Conflict> &conflicts, int most)
{
    QStringList lines;
    for (int i = 0; i < conflicts.size() && i < most; ++i)
        lines << conflictLine(conflicts.at(i));
    if (conflicts.size() > most)
        lines << QStringLiteral("… и еще %1").arg(conflicts.size() - most);
    return lines;
}

} // namespace SettingsCheck
