// Screen readers and UI automation see what QAccessible gives them: every
// control of every page, dialog and window must be in the accessibility tree
// of its window, found child by child from the window down, with the role of
// its kind and a name that can be spoken; a field also names what it edits.
// The keyboard reaches every control with Tab, and Escape closes the dialogs
// that have a cancel or close button, but not the progress dialog.
#include "pagerows.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "editors/ainsetuprmi.h"
#include "editors/core/pagebindings.h"
#include "editors/protectsetup.h"
#include "editors/setcaseparam.h"
#include "editors/setnumparam.h"
#include "editors/settingscheckdialog.h"
#include "files/comparedialog.h"
#include "archive/archivewindow.h"
#include "archive/mainwindow_archive.h"
#include "files/core/settingsfile.h"
#include "files/mainwindow_files.h"
#include "link/mainwindow_link.h"
#include "link/networkconnection.h"
#include "link/networkdialog.h"
#include "link/password.h"
#include "link/settingsdialog.h"
#include "link/trafficmonitor.h"
#include "tests/testsupport.h"
#include "tests/windowdriver.h"
#include "tests/windowsupport.h"
#include "update/updexdialog.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// What the tree walk records about one object, copied out of its interface so that problemsOf()
// can look it up by widget afterwards. The label is kept apart from the name because every control
// must have a name, while a label is demanded from fields alone.
struct Node {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString label;   // what a field is labelled by: its accessible name or a label relation
};

// Looks for the label in two places and takes the first that is not empty: the widget's own
// accessible name, then the label relations, such as the one a QLabel gets from its buddy.
QString labelOf(QAccessibleInterface *iface)
{
    // An interface need not stand for a widget; the cast then gives null and the relations decide.
    if (auto *w = qobject_cast<QWidget *>(iface->object()))
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
    for (const auto &rel : iface->relations(QAccessible::Label))
        if (rel.first && !rel.first->text(QAccessible::Name).isEmpty())
            return rel.first->text(QAccessible::Name);
    // An empty result is what problemsOf() reports as "no label" when the control is a field.
    return QString();
}

// The tree below iface, child by child, as a client walks it. Item views are
// leaves here: their children are cells, not widgets.
void collect(QAccessibleInterface *iface, QHash<QObject *, Node> *out, int depth = 0)
{
    // The depth limit ends the walk even where interfaces without an object lead round in a
    // circle, since the lookup by object below cannot notice those.
    if (!iface || !iface->isValid() || depth > 64)
        return;
    if (QObject *o = iface->object()) {
        // An object met twice keeps its first entry and is not walked again, so a child that leads
        // back to an ancestor ends here.
        if (out->contains(o))
            return;
        // Entered before the children are visited, otherwise a loop back to this object would not
        // be recognised.
        out->insert(o, {iface->role(), iface->text(QAccessible::Name), labelOf(iface)});
        if (qobject_cast<QAbstractItemView *>(o))
            return;
    }
    // Interfaces without an object are not recorded, but their children are still walked, so
    // widgets below them are found.
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out, depth + 1);
}

// What a control must be for a screen reader; NoRole: not a control we check.
QAccessible::Role expectedRole(QWidget *w, bool *field)
{
    *field = false;
    // Sets *field to true for the kinds that hold a value or rows, which then need a label too.
    // Buttons return before that happens, and group boxes are reached after it has been set back
    // to false.
    if (qobject_cast<QCheckBox *>(w))
        return QAccessible::CheckBox;
    if (qobject_cast<QRadioButton *>(w))
        return QAccessible::RadioButton;
    // The menu is asked about first, so a checkable push button with a menu is expected to be a
    // ButtonMenu and not a CheckBox.
    if (auto *b = qobject_cast<QPushButton *>(w))   // a push button that stays down is a toggle
        return b->menu() ? QAccessible::ButtonMenu : b->isCheckable() ? QAccessible::CheckBox : QAccessible::PushButton;
    // A tool button can get its menu directly or through its default action; either makes it a
    // ButtonMenu. Being checkable makes no difference here, unlike for push buttons.
    if (auto *b = qobject_cast<QToolButton *>(w))
        return (b->menu() || (b->defaultAction() && b->defaultAction()->menu())) ? QAccessible::ButtonMenu
                                                                                : QAccessible::PushButton;
    *field = true;
    // The base class covers integer, decimal and date fields alike.
    if (qobject_cast<QAbstractSpinBox *>(w))
        return QAccessible::SpinBox;
    if (qobject_cast<QComboBox *>(w))
        return QAccessible::ComboBox;
    if (qobject_cast<QLineEdit *>(w))
        return QAccessible::EditableText;
    if (qobject_cast<QTreeView *>(w))
        return QAccessible::Tree;
    if (qobject_cast<QTableView *>(w))
        return QAccessible::Table;
    *field = false;
    // A box without a title is a mere frame with nothing to speak, so NoRole takes it out of the
    // check.
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title().isEmpty() ? QAccessible::NoRole : QAccessible::Grouping;
    return QAccessible::NoRole;
}

// A part of another control rather than a control of its own: the line edit
// of a spin or combo box, the buttons of a tab bar, a view's corner button.
bool partOfAnother(QWidget *w)
{
    // Climbs all the way to the window, not just to the direct parent, because the inner widget
    // may sit several levels down, as in the viewport of a combo box's list. The window itself is
    // not examined.
    for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox *>(p) || qobject_cast<QComboBox *>(p) || qobject_cast<QTabBar *>(p)
            || qobject_cast<QAbstractItemView *>(p))
            return true;
    return false;
}

// Names a widget in failure messages: its object name, or its class when it has none, and a
// button's text after it. An unnamed push button reading "OK" comes out as QPushButton "OK".
QString describe(QWidget *w)
{
    QString n = w->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(w->metaObject()->className());
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        n += QStringLiteral(" \"%1\"").arg(b->text());
    return n;
}

// Every control shown in window, checked against the tree walked from window.
QStringList problemsOf(QWidget *window)
{
    // Works from two independent lists: the widgets Qt's object tree knows and the nodes the
    // accessibility tree offers. A control in the first but not in the second is one a screen
    // reader cannot find.
    QHash<QObject *, Node> tree;
    collect(QAccessible::queryAccessibleInterface(window), &tree);
    QStringList problems;
    int checked = 0;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Dialogs are children of the main window, so findChildren() returns their widgets as
        // well; comparing window() leaves them to their own check. Controls on pages behind the
        // front one are not visible, so the caller must bring a page forward first.
        if (w->window() != window || !w->isVisible() || partOfAnother(w))
            continue;
        bool field = false;
        const QAccessible::Role role = expectedRole(w, &field);
        if (role == QAccessible::NoRole)
            continue;
        // Counted so that a window whose controls are all hidden or missing fails below instead of
        // passing with nothing examined.
        ++checked;
        const auto it = tree.constFind(w);
        // Without a node there is no role or name to compare, so the remaining tests are skipped
        // for this widget.
        if (it == tree.constEnd()) {
            problems << describe(w) + QStringLiteral(": not in the tree");
            continue;
        }
        if (it->role != role)
            problems << describe(w) + QStringLiteral(": role %1, expected %2").arg(int(it->role)).arg(int(role));
        // Trimmed because a name made of spaces would count as present yet speak nothing.
        if (it->name.trimmed().isEmpty())
            problems << describe(w) + QStringLiteral(": no name");
        if (field && it->label.trimmed().isEmpty())
            problems << describe(w) + QStringLiteral(": no label");
        // The title is what the user sees on the frame, so for a group box the spoken name has to
        // be that very text, not just any text.
        if (role == QAccessible::Grouping && it->name != qobject_cast<QGroupBox *>(w)->title())
            problems << describe(w) + QStringLiteral(": named \"%1\"").arg(it->name);
    }
    if (checked == 0 && !qobject_cast<QProgressDialog *>(window))   // it shows, it takes no input
        problems << QStringLiteral("no control shown in %1").arg(describe(window));
    return problems;
}

// The widget that takes the focus for w.
QWidget *focusTaker(QWidget *w)
{
    // A proxy may itself have a proxy, so the chain is followed to its end. Tab order has to be
    // judged on the widget found there.
    while (w->focusProxy())
        w = w->focusProxy();
    return w;
}

// The controls that take focus with Tab, in the order Tab visits them from the first.
QList<QWidget *> tabChain(QWidget *window)
{
    // Reads Qt's focus chain instead of pressing Tab, so no focus moves and no editing handler
    // runs.
    QList<QWidget *> chain;
    QWidget *start = window->nextInFocusChain();
    QWidget *w = start;
    // The chain is a ring, so arriving at the start again ends the walk; the step count is a bound
    // in case it never does.
    for (int step = 0; step < 100000; ++step) {
        // TabFocus is one bit of the policy: StrongFocus (11) contains it, ClickFocus (2) does
        // not. The chain also holds hidden, disabled and foreign widgets, which Tab passes over,
        // so they are filtered here.
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !chain.contains(w))
            chain << w;
        w = w->nextInFocusChain();
        if (w == start)
            break;
    }
    return chain;
}

// Every control that takes focus is reached by Tab.
QStringList tabProblems(QWidget *window)
{
    const QList<QWidget *> chain = tabChain(window);
    QStringList problems;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || partOfAnother(w))
            continue;
        QWidget *taker = focusTaker(w);
        // A widget whose focus taker does not accept Tab is no problem, which leaves labels and
        // frames out. Testing the taker rather than the widget keeps a control that hands its
        // focus on from being reported.
        if ((taker->focusPolicy() & Qt::TabFocus) && !chain.contains(taker))
            problems << describe(w) + QStringLiteral(": not reached with Tab");
    }
    return problems;
}

// An empty list means the window passed; the callers join the entries into one failure message, so
// a run shows all problems of a window at once.
QStringList check(QWidget *window) { return problemsOf(window) + tabProblems(window); }

} // namespace

// One main window serves all the test functions, so each has to leave its dialogs hidden and its
// progress ended for the next. QtTest runs the slots in order of declaration, with initTestCase()
// first and cleanupTestCase() last.
class TestAccessibility : public QObject
{
    Q_OBJECT
    WholeWindow whole;
    // Both references point into whole, which therefore has to be declared before them. The second
    // refers to the scoped pointer, not to the window, so it stays right when open() puts a window
    // into it.
    WorkFolder &workDir = whole.workDir;
    QScopedPointer<MainWindow> &w = whole.w;

    // Shows a dialog, checks it and hides it again.
    QStringList dialogProblems(QDialog *d, const std::function<void()> &load = {})
    {
        // Shown without modality, so the dialog does not block the main window while it is being
        // checked.
        d->setModal(false);
        d->show();
        // Runs after show(), so what it fills in or clicks acts on a dialog that is already open.
        if (load)
            load();
        QCoreApplication::processEvents();
        // Has to come before hide(), because hidden controls are skipped and the check would find
        // none.
        const QStringList problems = check(d);
        d->hide();
        return problems;
    }

private slots:
    void initTestCase()
    {
        // If this fails, QtTest runs none of the test functions, so they can rely on the window
        // and its tab list.
        QVERIFY(whole.open());
    }
    void cleanupTestCase() { whole.close(); }

    // Needs the tab widgets that open() collected, which initTestCase() has done by the time
    // QtTest asks for the rows.
    void page_data() { whole.pageRows(); }
    void page()
    {
        QFETCH(QList<int>, path);
        whole.showPage(path);
        QCoreApplication::processEvents();
        // Checks the whole window, so controls outside the tabs are examined again with every
        // page.
        const QStringList problems = check(w.data());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The page widgets are named from the binding table, not one by one.
    void pageFieldsNamedByTheirTitles()
    {
        // The label does not depend on visibility, so no page has to be brought forward. The
        // expected text is translated in the "MainWindow" context, which makes the comparison hold
        // in whatever language the window shows.
        for (const PageBindings::Binding &b : PageBindings::bindings()) {
            auto *field = w->findChild<QWidget *>(QString::fromLatin1(b.widget));
            QVERIFY2(field, b.widget);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
            QVERIFY(iface);
            QCOMPARE(labelOf(iface), QCoreApplication::translate("MainWindow", b.title));
        }
    }

    // Tab reads a settings page section by section: once it leaves a section
    // it does not come back to it, and the page's write button comes last.
    void tabKeepsToSections()
    {
        for (const PageBindings::Page &p : PageBindings::pages()) {
            QWidget *page = w->findChild<QWidget *>(QString::fromLatin1(p.objectName));
            QVERIFY2(page, p.objectName);
            QTabWidget *tabs = w->findChild<QTabWidget *>(QString::fromLatin1(p.tabs));
            if (tabs->indexOf(page) < 0)
                continue;   // a page of reserved settings, taken out of its tabs
            // The outer tab must be in front as well as the page: with it hidden the page's
            // controls are not visible and tabChain() would leave them out.
            if (tabs == w->findChild<QTabWidget *>(QStringLiteral("tabWidget_4")))
                drive(*w).tabs()->setCurrentWidget(drive(*w).tab(QStringLiteral("pm_tab")));
            else
                drive(*w).tabs()->setCurrentWidget(drive(*w).tab(QStringLiteral("settings_tab")));
            tabs->setCurrentWidget(page);
            QCoreApplication::processEvents();
            // Sections visited in the order A, A, B pass; A, B, A fails at the second A, as A was
            // put on this list when B began. Controls outside any section count as an empty
            // section, which is not listed, so they may appear in several places; but A, none, A
            // still fails.
            QStringList left;   // sections Tab has left
            QString current;
            QWidget *last = nullptr;
            for (QWidget *c : tabChain(w.data())) {
                if (!page->isAncestorOf(c))
                    continue;
                last = c;
                QString section;
                // There is no break, so when section boxes are nested the last match in the table
                // decides.
                for (const PageBindings::Section &s : PageBindings::sections()) {
                    QWidget *box = page->findChild<QWidget *>(QString::fromLatin1(s.objectName));
                    if (box && box->isAncestorOf(c))
                        section = QString::fromLatin1(s.objectName);
                }
                if (section == current)
                    continue;
                QVERIFY2(!left.contains(section), qPrintable(QStringLiteral("%1: back to %2 at %3")
                                                                 .arg(QLatin1String(p.objectName), section, describe(c))));
                if (!current.isEmpty())
                    left << current;
                current = section;
            }
            // A page without a single Tab stop would otherwise slip through the loop above
            // unchecked.
            QVERIFY2(last, p.objectName);
            // An entry without a section writes the whole page, and that button must be the last
            // stop. Buttons that belong to a section are not compared.
            for (const PageBindings::WriteButton &b : PageBindings::writeButtons())
                if (!b.section && QLatin1String(b.page) == QLatin1String(p.objectName))
                    QCOMPARE(last->objectName(), QString::fromLatin1(b.button));
        }
    }

    void dialog_data()
    {
        QTest::addColumn<QString>("which");
        // These strings pick the branch in dialog(). "TrafficMonitor" has no test of its own there
        // but is the final else, so a new name needs its own branch before that.
        for (const char *d : {"SettingsDialog", "NetworkDialog", "Password", "SetNumParam", "SetCaseParam", "ProtectSetup",
                              "AinSetupRMI", "UpdexDialog", "progress", "CompareDialog", "SettingsCheckDialog",
                              "TrafficMonitor", "ArchiveWindow"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void dialog()
    {
        QFETCH(QString, which);
        QStringList problems;
        if (which == QLatin1String("SettingsDialog")) {
            problems = dialogProblems(w->settingsDialog());
        } else if (which == QLatin1String("NetworkDialog")) {
            problems = dialogProblems(w->link().network().dialog());
        } else if (which == QLatin1String("Password")) {
            problems = dialogProblems(w->passwordDialog());
        } else if (which == QLatin1String("SetNumParam") || which == QLatin1String("SetCaseParam")) {
            const bool choice = which == QLatin1String("SetCaseParam");
            for (const GlobalVar::s_param_info &row : w->model().rows()) {
                // Type 2 rows are choices and go to SetCaseParam, the others to SetNumParam. The
                // first row of the right kind that has an item is enough, hence the break.
                if ((row.type == 2) != choice || !row.item)
                    continue;
                const GlobalVar::s_num_param_info info = paramInfoOf(row);
                if (choice)
                    problems = dialogProblems(w->caseParamDialog(), [&] { w->caseParamDialog()->recieve_case_param(info); });
                else
                    problems = dialogProblems(w->numParamDialog(), [&] { w->numParamDialog()->recieve_num_param(info); });
                break;
            }
        } else if (which == QLatin1String("ProtectSetup") || which == QLatin1String("AinSetupRMI")) {
            const auto target = which == QLatin1String("ProtectSetup") ? PageBindings::DialogButton::Protection
                                                                      : PageBindings::DialogButton::AnalogInput;
            QDialog *d = which == QLatin1String("ProtectSetup") ? static_cast<QDialog *>(w->protectSetupDialog())
                                                               : static_cast<QDialog *>(w->ainSetupDialog());
            // The dialog is filled by clicking the first main window button that opens it, so it
            // shows the state a user would get.
            for (const PageBindings::DialogButton &b : PageBindings::dialogButtons()) {
                if (b.target != target)
                    continue;
                auto *button = w->findChild<QPushButton *>(QString::fromLatin1(b.button));
                QVERIFY2(button, b.button);
                problems = dialogProblems(d, [&] { button->click(); });
                if (auto *ain = qobject_cast<AinSetupRMI *>(d)) {
                    // dialogProblems() has just hidden this dialog, so it is shown again before
                    // its own button opens the nested protection dialog, whose problems are added
                    // to the list.
                    ain->show();
                    problems << dialogProblems(ain->protect_setup, [&] { ain->ain_prot_lv1Button->click(); });
                    ain->hide();
                }
                break;
            }
        } else if (which == QLatin1String("UpdexDialog")) {
            UpdexDialog d(w.data(), {}, 0);
            problems = dialogProblems(&d);
        } else if (which == QLatin1String("progress")) {
            QProgressDialog *p = w->progressDialog();
            p->setLabelText(QStringLiteral("Идет передача..."));
            p->setRange(0, 776);
            // A value strictly between the ends keeps the bar running; at its maximum a
            // QProgressDialog resets and by default hides itself.
            p->setValue(1);
            problems = dialogProblems(p);
            p->cancel();
        } else if (which == QLatin1String("CompareDialog")) {
            w->findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
            QVERIFY(w->files().compareDialog());
            problems = dialogProblems(w->files().compareDialog());
        } else if (which == QLatin1String("ArchiveWindow")) {
            // The path is set before anything is stored, so the record goes into the test's own
            // folder. One record is put in before the window opens, so its list has something to
            // show, and the New result confirms that it was added.
            w->archive().setArchivePath(workDir.filePath(QStringLiteral("a11y_archive.sqlite")));
            SettingsArchive::Origin o;
            o.serial = QStringLiteral("SIM-000001");
            QVERIFY(w->archive().archive().store(o, SettingsFile::encode(SettingsFile::imageValues(w->model())))
                    == SettingsArchive::Stored::New);
            w->findChild<QAction *>(QStringLiteral("settings_archive"))->trigger();
            QVERIFY(w->archive().archiveWindow());
            problems = dialogProblems(w->archive().archiveWindow());
        } else if (which == QLatin1String("SettingsCheckDialog")) {
            SettingsCheck::Conflict c;
            c.message = QStringLiteral("Реле занято управлением исполнительным устройством");
            problems = dialogProblems(w->settingsCheckDialog(), [&] { w->settingsCheckDialog()->setConflicts({c}); });
        } else {
            w->findChild<QAction *>(QStringLiteral("traffic_monitor"))->trigger();
            auto *monitor = w->findChild<TrafficMonitor *>();
            QVERIFY(monitor);
            // Controls count when visible, so the monitor must be on screen before check() runs.
            // It is opened by its menu action and does not go through dialogProblems().
            QVERIFY(QTest::qWaitForWindowExposed(monitor));
            problems = check(monitor);
            monitor->close();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Escape closes a dialog that has a cancel or close button; the progress
    // dialog has none, and an exchange cannot be cancelled.
    void escape_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("closes");
        QTest::newRow("password") << "Password" << true;
        QTest::newRow("number") << "SetNumParam" << true;
        QTest::newRow("choice") << "SetCaseParam" << true;
        QTest::newRow("protection") << "ProtectSetup" << true;
        QTest::newRow("analog input") << "AinSetupRMI" << true;
        QTest::newRow("compare") << "CompareDialog" << true;
        QTest::newRow("check") << "SettingsCheckDialog" << true;
        QTest::newRow("progress") << "progress" << false;
    }
    void escape()
    {
        QFETCH(QString, which);
        QFETCH(bool, closes);
        QDialog *d = nullptr;
        if (which == QLatin1String("Password"))
            d = w->passwordDialog();
        else if (which == QLatin1String("SetNumParam"))
            d = w->numParamDialog();
        else if (which == QLatin1String("SetCaseParam"))
            d = w->caseParamDialog();
        else if (which == QLatin1String("ProtectSetup"))
            d = w->protectSetupDialog();
        else if (which == QLatin1String("AinSetupRMI"))
            d = w->ainSetupDialog();
        else if (which == QLatin1String("CompareDialog")) {
            // The compare dialog is fetched after its action has been triggered; the QVERIFY below
            // catches the case that none was made.
            w->findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
            d = w->files().compareDialog();
        } else if (which == QLatin1String("SettingsCheckDialog"))
            d = w->settingsCheckDialog();
        else
            d = w->progressDialog();
        QVERIFY(d);
        if (auto *p = qobject_cast<QProgressDialog *>(d)) {
            p->setRange(0, 10);
            p->setValue(1);
        }
        d->setModal(false);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        // Attached after show() and before the key, so it counts what Escape causes and nothing
        // earlier.
        QSignalSpy rejected(d, &QDialog::rejected);
        // The key goes to the child that has the focus, as it would from a real keyboard, so a
        // field that swallows Escape makes the test fail. The dialog itself is used if no child
        // has the focus.
        QWidget *focus = d->focusWidget() ? d->focusWidget() : d;
        QTest::keyClick(focus, Qt::Key_Escape);
        QCOMPARE(d->isVisible(), !closes);
        // Being hidden is not enough: the dialog must report exactly one rejection, so closing by
        // another route, such as accept(), fails. For the progress dialog the count must stay at
        // 0.
        QCOMPARE(rejected.count(), closes ? 1 : 0);
        // Ends the progress started above, so it does not linger into later tests.
        if (auto *p = qobject_cast<QProgressDialog *>(d))
            p->cancel();
        d->hide();
    }
};

// Supplies main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
