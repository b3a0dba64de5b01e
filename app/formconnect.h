#pragma once
// Name-based auto-connection of a form's slots (on_<object name>_<signal>) and
// object-name lookups, both over a window with thousands of widgets. Qt's own
// QMetaObject::connectSlotsByName compares every slot with every object, and
// findChild walks the whole tree for each name; both here walk it once.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace FormConnect {

// Same connections, choices and warnings as QMetaObject::connectSlotsByName(o).
void connectSlotsByName(QObject *o);

} // namespace FormConnect

// Finds a descendant of root by object name as root->findChild<T>(name) does.
// The first lookup indexes the tree, again whenever root's own children have
// changed (a box added to the window may share a name with a page widget); a
// name several objects share, an object deleted since, or one made after the
// index falls back to findChild.
class WidgetIndex
{
public:
    explicit WidgetIndex(QObject *root) : root(root) {}

    template <class T>
    T find(const QString &name)
    {
        if (!built || root->children().size() != childCount)
            build();
        const auto it = index.constFind(name);
        if (it != index.constEnd() && !it->shared && it->object)
            return qobject_cast<T>(it->object.data());
        return root->findChild<T>(name);
    }
    // Forget the index (the tree changed).
    void reset()
    {
        index.clear();
        built = false;
    }

private:
    struct Entry {
        QPointer<QObject> object;
        bool shared = false;
    };
    void build();

    QObject *root;
    QHash<QString, Entry> index;
    bool built = false;
    int childCount = 0;
};
