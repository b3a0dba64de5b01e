#pragma once
// Data rows for a test that visits every page of the window's nested tabs.
#include <QTabWidget>
#include <QTest>

// Adds one row per page that holds no further tabs: its title path and the
// (tab widget index, page index) pairs that lead to it.
inline void addPageRows(const QList<QTabWidget *> &tabWidgets, QTabWidget *tabs, const QList<int> &path,
                        const QString &name)
{
    const int t = tabWidgets.indexOf(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        const QList<int> here = path + QList<int>{t, i};
        const QString title = name.isEmpty() ? tabs->tabText(i) : name + QStringLiteral(" / ") + tabs->tabText(i);
        bool inner = false;
        for (QTabWidget *sub : tabWidgets)
            if (sub != tabs && tabs->widget(i)->isAncestorOf(sub)) {
                QWidget *p = sub->parentWidget();
                while (p && !qobject_cast<QTabWidget *>(p))
                    p = p->parentWidget();
                if (p == tabs) {
                    inner = true;
                    addPageRows(tabWidgets, sub, here, title);
                }
            }
        if (!inner)
            QTest::newRow(qPrintable(title)) << here;
    }
}
