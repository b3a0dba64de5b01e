#pragma once
// The main window for tests that visit every page of its nested tabs and open
// its dialogs: the window, shown and opened up, and a data row per page.
#include "app/mainwindow.h"
#include "tests/testsupport.h"
#include "tests/windowdriver.h"
#include "tests/windowsupport.h"
#include "tests/workfolder.h"

#include <QCoreApplication>
#include <QScopedPointer>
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

// The main window shown with every tab enabled and its settings table built,
// in a folder of its own, message boxes recorded. tabWidgets lists its tab
// widgets, the main tabs first.
struct WholeWindow {
    WorkFolder workDir;
    QScopedPointer<MessageRecorder> rec;
    QScopedPointer<MainWindow> w;
    QList<QTabWidget *> tabWidgets;

    bool open()
    {
        if (!workDir.enter())
            return false;
        rec.reset(new MessageRecorder);
        w.reset(new MainWindow);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.data()) || !WindowTest::waitForStartupAttempt(*w))
            return false;
        for (int i = 0; i < drive(*w).tabs()->count(); ++i)
            drive(*w).tabs()->setTabEnabled(i, true);
        w->Create_Settings_Table();
        w->Update_Settings_Table();
        tabWidgets = w->findChildren<QTabWidget *>();
        tabWidgets.removeAll(drive(*w).tabs());
        tabWidgets.prepend(drive(*w).tabs());
        return true;
    }
    void close()
    {
        w.reset();
        rec.reset();
        workDir.leave();
    }

    // The rows of a page_data(): column "path", one row a page.
    void pageRows() const
    {
        QTest::addColumn<QList<int>>("path");
        addPageRows(tabWidgets, tabWidgets.first(), {}, QString());
    }
    // Brings the page of a row's path to the front.
    void showPage(const QList<int> &path) const
    {
        for (int i = 0; i + 1 < path.size(); i += 2)
            tabWidgets.at(path[i])->setCurrentIndex(path[i + 1]);
    }
};

// What the single-parameter dialogs are opened with for an all-settings row.
inline GlobalVar::s_num_param_info paramInfoOf(const GlobalVar::s_param_info &row)
{
    GlobalVar::s_num_param_info info;
    info.item = row.item;
    info.unit = row.unit;
    info.number = row.number;
    info.address = row.address;
    info.step = row.type == 0 ? 0.1 : row.type == 3 ? 0.01 : 1.0;
    info.decimals = row.type == 0 ? 1 : row.type == 3 ? 2 : 0;
    return info;
}
