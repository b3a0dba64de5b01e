#pragma once
// Drives a window as its user does: finds a control by object name, presses,
// types and chooses, reads what is shown, and answers the message boxes
// through the Msg seam (MessageRecorder). Tests act through this instead of
// the window's members.
//   WindowDriver d(w);  MessageRecorder boxes;  boxes.answers << 1;
//   d.trigger("read_all_settings");  QTRY_COMPARE(d.status(), ...);
#include "tests/testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

class WindowDriver
{
public:
    explicit WindowDriver(const QWidget &root) : root(root) {}

    // The control `name` of type T; a missing one fails the test at once
    // (there is no sense driving on), naming it.
    template <class T = QWidget>
    T *find(const QString &name) const
    {
        T *found = root.findChild<T *>(name);
        if (!found)
            qFatal("WindowDriver: no %s named \"%s\"", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }
    QAction *action(const QString &name) const { return find<QAction>(name); }

    // A menu or tool bar action, as a click on it does.
    void trigger(const QString &name) const { action(name)->trigger(); }
    // A push button, check box or radio button, by a mouse click when it is
    // shown and by its click() otherwise (a page the test has not opened).
    void press(const QString &name) const
    {
        auto *b = find<QAbstractButton>(name);
        if (b->isVisible())
            QTest::mouseClick(b, Qt::LeftButton);
        else
            b->click();
    }
    // Text into a line edit, or a number into a spin box, as typed and confirmed.
    void type(const QString &name, const QString &text) const
    {
        QWidget *w = find<QWidget>(name);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->selectAll();
            QTest::keyClicks(e, text);
        } else if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
            s->selectAll();
            QTest::keyClicks(s, text);
            QTest::keyClick(s, Qt::Key_Enter);
        } else {
            qFatal("WindowDriver: \"%s\" takes no typing", qPrintable(name));
        }
    }
    // Choice `index` of a combo box, as the user picks it (activated).
    void choose(const QString &name, int index) const
    {
        auto *c = find<QComboBox>(name);
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // What a control shows: a line edit's, label's, button's or combo box's
    // text, a spin box's text.
    QString shown(const QString &name) const
    {
        QObject *o = find<QObject>(name);
        if (auto *e = qobject_cast<QLineEdit *>(o))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(o))
            return l->text();
        if (auto *b = qobject_cast<QAbstractButton *>(o))
            return b->text();
        if (auto *c = qobject_cast<QComboBox *>(o))
            return c->currentText();
        if (auto *s = qobject_cast<QAbstractSpinBox *>(o))
            return s->text();
        if (auto *a = qobject_cast<QAction *>(o))
            return a->text();
        qFatal("WindowDriver: \"%s\" shows no text", qPrintable(name));
        return QString();
    }

    // ---- the main window's frame ----
    QStatusBar *statusBar() const { return find<QStatusBar>(QStringLiteral("statusBar")); }
    QString status() const { return statusBar()->currentMessage(); }
    QTabWidget *tabs() const { return find<QTabWidget>(QStringLiteral("tabWidget")); }
    QWidget *tab(const QString &name) const { return find<QWidget>(name); }
    bool tabEnabled(const QString &name) const { return tabs()->isTabEnabled(tabs()->indexOf(tab(name))); }
    void showTab(const QString &name) const { tabs()->setCurrentWidget(tab(name)); }
    QTableWidget *settingsTable() const { return find<QTableWidget>(QStringLiteral("settingstableWidget")); }
    QMenu *menu(const QString &name) const { return find<QMenu>(name); }

private:
    const QWidget &root;
};

// drive(w).trigger("open"): a driver for one step.
inline WindowDriver drive(const QWidget &root) { return WindowDriver(root); }
