#include "app/formconnect.h"

#include <QMetaMethod>
#include <QVector>
#include <algorithm>

namespace FormConnect {

namespace {

// The signal of `sender` a slot's "<signal>(<args>)" tail names: the exact
// signature, otherwise the first signal whose signature starts with the tail
// without its ")" (a signal with at least the slot's arguments).
int signalFor(const QObject *sender, const char *tail, const char *slot)
{
    const QMetaObject *smo = sender->metaObject();
    const int exact = smo->indexOfSignal(tail);
    if (exact >= 0)
        return exact;
    const int len = int(qstrlen(tail)) - 1;
    if (len <= 0)
        return -1;
    int found = -1;
    QList<QByteArray> compatible;
    for (int k = smo->methodCount() - 1; k >= 0; --k) {
        const QMetaMethod m = smo->method(k);
        if (m.methodType() != QMetaMethod::Signal)
            continue;
        if (!qstrncmp(m.methodSignature().constData(), tail, uint(len))) {
            found = k;
            compatible.prepend(m.methodSignature());
        }
    }
    if (compatible.size() > 1)
        qWarning("QMetaObject::connectSlotsByName: Connecting slot %s with the first of the following "
                 "compatible signals: %s",
                 slot, compatible.join(", ").constData());
    return found;
}

} // namespace

void connectSlotsByName(QObject *o)
{
    const QMetaObject *mo = o->metaObject();
    QObjectList list = o->findChildren<QObject *>(QString());
    list << o;
    // Each name with its holders, by their place in the list: the first one
    // whose signal fits gets the slot, as with Qt's own walk.
    QHash<QByteArray, QVector<int>> byName;
    for (int j = 0; j < list.size(); ++j) {
        const QByteArray name = list.at(j)->objectName().toLatin1();
        if (!name.isEmpty())
            byName[name].append(j);
    }

    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod slotMethod = mo->method(i);
        const QByteArray signature = slotMethod.methodSignature();
        const char *slot = signature.constData();
        if (!signature.startsWith("on_"))
            continue;

        // Every "on_<name>_" the slot could stand for, with the holders of <name>.
        QVector<QPair<int, int>> candidates;   // (list place, tail offset)
        for (int k = 4; k < signature.size(); ++k) {
            if (slot[k] != '_')
                continue;
            const auto it = byName.constFind(QByteArray::fromRawData(slot + 3, k - 3));
            if (it == byName.constEnd())
                continue;
            for (int j : *it)
                candidates.append({j, k + 1});
        }
        std::sort(candidates.begin(), candidates.end());

        bool connected = false;
        for (const auto &c : candidates) {
            QObject *sender = list.at(c.first);
            const int signal = signalFor(sender, slot + c.second, slot);
            if (signal < 0)
                continue;
            if (QObject::connect(sender, sender->metaObject()->method(signal), o, slotMethod)) {
                connected = true;
                break;
            }
        }
        if (connected) {
            // The slot is taken: skip its overloads made for default arguments.
            while (i + 1 < mo->methodCount() && (mo->method(i + 1).attributes() & QMetaMethod::Cloned))
                ++i;
        } else if (!(slotMethod.attributes() & QMetaMethod::Cloned)) {
            const int paren = signature.indexOf('(');
            const int lastUnderscore = signature.lastIndexOf('_', paren - 1);
            if (lastUnderscore > 3)
                qWarning("QMetaObject::connectSlotsByName: No matching signal for %s", slot);
        }
    }
}

} // namespace FormConnect

void WidgetIndex::build()
{
    built = true;
    childCount = root->children().size();
    index.clear();
    const QObjectList all = root->findChildren<QObject *>(QString());
    index.reserve(all.size());
    for (QObject *o : all) {
        const QString name = o->objectName();
        if (name.isEmpty())
            continue;
        auto it = index.find(name);
        if (it == index.end())
            index.insert(name, Entry{o, false});
        else
            it->shared = true;
    }
}
