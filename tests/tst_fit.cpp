// Everything fits at the default window size: every page of the window (each
// tab of every tab widget), every dialog and every table. Each label, button,
// check box, group title, combo box entry, tab title, header text and table
// cell is measured with its own font against the room its widget gives it;
// elided or clipped text counts as not fitting, and so does a control that
// lies outside its window or needs a scroll bar to be reached.
#include "pagerows.h"
#include "editors/ainsetuprmi.h"
#include "editors/core/pagebindings.h"
#include "editors/protectsetup.h"
#include "editors/setcaseparam.h"
#include "editors/setnumparam.h"
#include "link/networkconnection.h"
#include "link/networkdialog.h"
#include "link/password.h"
#include "link/settingsdialog.h"
#include "app/mainwindow.h"
#include "archive/archivewindow.h"
#include "archive/mainwindow_archive.h"
#include "files/core/settingsfile.h"
#include "app/mainwindow_form.h"
#include "tests/testsupport.h"
#include "tests/windowdriver.h"
#include "tests/windowsupport.h"
#include "update/updexdialog.h"
#include "app/messagebox.h"
#include "app/windowplace.h"
#include "editors/settingscheckdialog.h"
#include "files/comparedialog.h"
#include "files/filedialog.h"
#include "files/mainwindow_files.h"
#include "link/core/exchangehost.h"
#include "link/mainwindow_link.h"
#include "link/trafficmonitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextLayout>
#include <QtMath>
#include <QtTest>

namespace {

// A widget named for a failure message: its object name, or its class and text.
QString nameOf(const QWidget *w)
{
    // An unnamed widget is reported by its class name, so that a message still points at
    // something.
    QString n = w->objectName();
    if (n.isEmpty())
        n = QString::fromLatin1(w->metaObject()->className());
    // The nearest named ancestor is put in front, so an unnamed label in a group box named
    // "limits" reads as "limits/QLabel". Names starting with "qt_" are Qt's own internal ones and
    // are passed over. The loop ends at the window, whose name is not used.
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            n = p->objectName() + QLatin1Char('/') + n;
            break;
        }
    return n;
}

// Widest line of text in font f.
int advance(const QFont &f, const QString &text)
{
    // The text is split at line breaks because horizontalAdvance measures a single run of text. An
    // empty text splits into one empty line and gives 0.
    const QFontMetrics fm(f);
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Height of text laid out in width as the item views wrap it: at blanks, or
// inside a word wider than the line.
int wrappedHeight(const QFont &f, const QString &text, int width)
{
    // The real text layout is run instead of an estimate from character counts, so the breaks fall
    // where the glyph widths of this font put them.
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    // The line width has to be set before the next createLine, because it decides how much text
    // the line takes and where the next one starts. An invalid line means that the text is used
    // up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    // Line heights can be fractional; rounding up keeps a part of a pixel from being lost in the
    // comparison with a whole row height.
    return qCeil(height);
}

// Measures visible widgets and gathers what does not fit. walk() picks the check by widget class,
// the checks append to problems, and the caller decides on the verdict from that list.
class FitCheck
{
public:
    // Misfits are appended here rather than asserted on the spot, so one run reports the whole set
    // for a page or dialog. An empty list means that everything measured fits.
    QStringList problems;

    void fail(const QWidget *w, const QString &text, int need, int room)
    {
        problems << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(nameOf(w), text).arg(need).arg(room);
    }

    // Compares a plain text label with the space inside its frame and margin. Wrapped and
    // unwrapped labels take separate paths, since a wrapped one can run out of height while its
    // width still looks fine.
    void label(QLabel *l)
    {
        // Rich text is skipped because plain font metrics would count its markup as visible
        // characters. A label that shows a picture has no text to measure.
        const QString text = l->text();
        if (text.isEmpty() || Qt::mightBeRichText(text) || !l->pixmap(Qt::ReturnByValue).isNull())
            return;
        // contentsRect already leaves out the frame, but not the label's margin, which is
        // therefore taken off on the four sides.
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap()) {
            // The height of 100000 stands for unlimited room, so the result is the height the
            // wrapped text really wants. Wrapping happens between words here, so a single word
            // wider than the label shows up as a width that is too large.
            const QRect need = QFontMetrics(l->font()).boundingRect(QRect(0, 0, room.width(), 100000),
                                                                    int(l->alignment()) | Qt::TextWordWrap, text);
            if (need.width() > room.width())
                fail(l, text, need.width(), room.width());
            if (need.height() > room.height())
                fail(l, text + QStringLiteral(" (height)"), need.height(), room.height());
            return;
        }
        // A negative indent tells QLabel to choose one itself: half the width of an "x" when the
        // label has a frame, otherwise none. The same choice is repeated here because the indent
        // takes room from the text.
        const int indent = l->indent() < 0 ? (l->frameWidth() > 0 ? QFontMetrics(l->font()).horizontalAdvance(QLatin1Char('x')) / 2 : 0)
                                           : l->indent();
        const int need = advance(l->font(), text) + indent;
        if (need > room.width())
            fail(l, text, need, room.width());
        // Without wrapping, the number of lines follows from the line breaks alone. One pixel of
        // height is tolerated: three lines of 15 px need 45 px and still pass in a room of 44 px,
        // but not in 43 px.
        const int lines = text.count(QLatin1Char('\n')) + 1;
        const int height = lines * QFontMetrics(l->font()).height();
        if (height > room.height() + 1)
            fail(l, text + QStringLiteral(" (height)"), height, room.height());
    }

    // Checks push buttons, check boxes and radio buttons against the contents rectangle that the
    // style gives them, which leaves out bevels and indicators. Other button classes return
    // without a verdict.
    void button(QAbstractButton *b)
    {
        // The ampersand marks the shortcut letter and is not drawn as a character, so it must not
        // add to the width.
        const QString text = QString(b->text()).remove(QLatin1Char('&'));
        if (text.isEmpty())
            return;
        int need = advance(b->font(), text);
        // An icon stands beside the text and shares its room; 4 px are added for the gap between
        // them.
        if (!b->icon().isNull())
            need += b->iconSize().width() + 4;
        // Starts as the push button's rectangle and is replaced for check boxes and radio buttons,
        // whose indicator takes part of the width. Asking for the wrong element would count the
        // indicator's space as room for text.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        if (qobject_cast<QCheckBox *>(b))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(b))
            contents = QStyle::SE_RadioButtonContents;
        else if (!qobject_cast<QPushButton *>(b))
            return;   // tool buttons of the tool bar and the tab bars show icons
        const int room = b->style()->subElementRect(contents, &opt, b).width();
        if (need > room)
            fail(b, text, need, room);
    }

    // Checks the title from where the style starts it up to the right edge of the box. In a box
    // 200 px wide with the title starting at 8 px, the room is 192 px.
    void groupBox(QGroupBox *g)
    {
        if (g->title().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.textAlignment = g->alignment();
        // The rectangle depends on the option's text, alignment and subcontrols, so these are
        // filled in first. Its right() is the last pixel inside, which is why a value equal to the
        // box's width already lies outside.
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const int need = advance(g->font(), g->title());
        const int room = g->width() - label.left();
        if (need > room || label.right() >= g->width())
            fail(g, g->title(), need, room);
    }

    // Goes through the whole list of entries, not just the current one, because the user can pick
    // another and it then has to show in the closed box.
    void comboBox(QComboBox *c)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        // The edit field is what remains beside the drop-down arrow and the frame, so the full
        // width of the widget would be too generous.
        const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            int need = advance(c->font(), text);
            if (!c->itemIcon(i).isNull())
                need += c->iconSize().width() + 4;
            if (need > room)
                fail(c, text, need, room);
        }
    }

    void tabBar(QTabBar *t)
    {
        // The style adds this padding to a tab's text in total, both sides together, so it is
        // added once below.
        const int hspace = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
        // A dynamic property on the tab bar chooses the check. Where it has not been set, toBool()
        // gives false and the title is measured as a single line.
        const bool wraps = t->property("wrapsTitles").toBool();
        for (int i = 0; i < t->count(); ++i) {
            const QRect r = t->tabRect(i);
            if (wraps) {
                // Wrapped at blanks within the tab, never cut inside a word.
                const QRect need = QFontMetrics(t->font()).boundingRect(QRect(0, 0, r.width(), 100000),
                                                                        Qt::TextWordWrap, t->tabText(i));
                if (need.width() > r.width() || need.height() > r.height())
                    fail(t, t->tabText(i), need.width(), r.width());
            } else {
                // With a title of 70 px and a padding of 24 px the tab must be at least 94 px
                // wide.
                const int need = advance(t->font(), t->tabText(i)) + hspace;
                if (need > r.width())
                    fail(t, t->tabText(i), need, r.width());
            }
            // A tab can have room for its title and still lie beyond the bar's edge, where it
            // would have to be scrolled to. right() is the last pixel of the tab, so it has to
            // stay below the width.
            if (r.left() < 0 || r.right() >= t->width())
                problems << QStringLiteral("%1: tab \"%2\" out of sight").arg(nameOf(t), t->tabText(i));
        }
    }

    void header(QHeaderView *h)
    {
        // Row headers are left out, and a header without a model has no titles to ask for.
        if (h->orientation() != Qt::Horizontal || !h->model())
            return;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        for (int s = 0; s < h->count(); ++s) {
            if (h->isSectionHidden(s))
                continue;
            const QString text = h->model()->headerData(s, Qt::Horizontal).toString();
            // The model may give a section a font of its own, for instance a bold one, which takes
            // precedence over the header's font. Measuring with the header's font alone would then
            // come out too narrow.
            QFont f = h->font();
            const QVariant vf = h->model()->headerData(s, Qt::Horizontal, Qt::FontRole);
            if (vf.isValid())
                f = vf.value<QFont>();
            // The margin lies on both sides: a title of 60 px with a margin of 4 px needs a
            // section of 68 px.
            const int need = advance(f, text) + 2 * margin;
            if (need > h->sectionSize(s))
                fail(h, text, need, h->sectionSize(s));
        }
    }

    // Every cell's text within its column, wrapped onto the row's height where
    // the table wraps.
    void table(QTableWidget *t)
    {
        // Item views keep this distance between a cell's edge and its text on either side. With a
        // focus margin of 2 px it comes to 3 px, so a column of 100 px leaves 94 px for text.
        const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->isRowHidden(r))
                continue;
            for (int c = 0; c < t->columnCount(); ++c) {
                const QTableWidgetItem *it = t->item(r, c);
                // A cell that was never given an item yields a null pointer. This test has to come
                // before the item's font and text are used below.
                if (!it || it->text().isEmpty() || t->isColumnHidden(c))
                    continue;
                const int room = t->columnWidth(c) - 2 * margin;
                const QFontMetrics fm(it->font());
                const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
                // Wrapped text without eliding can grow downwards, so its height is held against
                // the row. In the other modes the text is measured as one line against the column
                // width.
                if (t->wordWrap() && t->textElideMode() == Qt::ElideNone) {
                    const int need = wrappedHeight(it->font(), it->text(), room);
                    if (need > t->rowHeight(r))
                        problems << QStringLiteral("%1 %2: \"%3\" needs %4 px high, has %5")
                                        .arg(nameOf(t), where, it->text()).arg(need).arg(t->rowHeight(r));
                } else if (fm.horizontalAdvance(it->text()) > room) {
                    problems << QStringLiteral("%1 %2: \"%3\" needs %4 px, has %5")
                                    .arg(nameOf(t), where, it->text()).arg(fm.horizontalAdvance(it->text())).arg(room);
                }
            }
        }
    }

    // A control within its window and, inside a scroll area, within its
    // viewport: nothing needs scrolling to be reached.
    void inSight(QWidget *w)
    {
        // The position is translated into the window's coordinates, because a widget's own
        // geometry is relative to its parent and says nothing about the window's edges.
        QWidget *window = w->window();
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(inWindow))
            problems << QStringLiteral("%1: outside its window").arg(nameOf(w));
        // The climb goes on after a scroll area has been found, so with nested areas the widget
        // must lie within the viewport of each one around it.
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(p);
            if (!area)
                continue;
            const QRect inView(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
            if (!area->viewport()->rect().contains(inView))
                problems << QStringLiteral("%1: needs scrolling in %2").arg(nameOf(w), nameOf(area));
        }
    }

    // Every widget under root that is shown now.
    void walk(QWidget *root)
    {
        // findChildren goes through the whole tree below root, at whatever depth, but does not
        // return root itself.
        const QList<QWidget *> all = root->findChildren<QWidget *>();
        for (QWidget *w : all) {
            // Widgets on a tab page that is not current count as invisible. The caller therefore
            // has to bring a page to the front before walking it, or its contents go unmeasured.
            if (!w->isVisible() || w->width() <= 0)
                continue;
            if (auto *l = qobject_cast<QLabel *>(w))
                label(l);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                button(b);
            else if (auto *g = qobject_cast<QGroupBox *>(w))
                groupBox(g);
            else if (auto *c = qobject_cast<QComboBox *>(w))
                comboBox(c);
            else if (auto *t = qobject_cast<QTabBar *>(w))
                tabBar(t);
            else if (auto *h = qobject_cast<QHeaderView *>(w))
                header(h);
            // Cell texts are painted by the table and are no widgets of their own, so they are
            // measured here through the items. The table's header is a child widget and comes up
            // in this loop by itself.
            if (auto *t = qobject_cast<QTableWidget *>(w))
                table(t);
            // Spin boxes join the position check although their text is not measured above.
            const bool control = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
                                 || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
                                 || qobject_cast<QGroupBox *>(w);
            // Buttons that belong to a tab bar, such as its scroll arrows, are exempt; the tabs
            // themselves are checked for being in sight in tabBar().
            if (control && !qobject_cast<QTabBar *>(w->parentWidget()))
                inSight(w);
        }
    }
};

// Brings the geometry up to date before measuring. The first round of events delivers pending
// shows and resizes, activate() carries out a layout still waiting, and the second round handles
// what that sets off. Measuring earlier could read old sizes.
void settle(QWidget *w)
{
    QCoreApplication::processEvents();
    if (w->layout())
        w->layout()->activate();
    QCoreApplication::processEvents();
}

// Shows a dialog at its own size, measures it, hides it again.
QStringList dialogProblems(QDialog *d, const std::function<void()> &load = {})
{
    // A modal dialog would block input to the other windows of the test while it is up.
    d->setModal(false);
    d->show();
    // The content is loaded while the dialog is visible, and settle() runs afterwards, so the
    // layout is measured with that content in place. An empty function counts as false and is
    // skipped.
    if (load)
        load();
    settle(d);
    FitCheck check;
    check.walk(d);
    // Hidden again because callers pass the same dialog in repeatedly, once for each record.
    d->hide();
    return check.problems;
}

} // namespace

// The tests share one main window, opened in initTestCase and closed in cleanupTestCase. Qt runs
// the slots in the order they are declared, so model values and label texts set by one test are
// still there for the next.
class TestFit : public QObject
{
    Q_OBJECT
    WholeWindow whole;
    // These three are references into whole and must stay declared after it, since members are
    // initialised in that order. w and rec refer to the scoped pointers themselves, so they follow
    // whatever whole.open() puts there.
    WorkFolder &workDir = whole.workDir;
    QScopedPointer<MainWindow> &w = whole.w;
    QScopedPointer<MessageRecorder> &rec = whole.rec;

private slots:
    void initTestCase()
    {
        // The desktop's font, as a user sees the window: the offscreen platform
        // has no theme and falls back to 12 pt, far larger than any desktop's 9 pt.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        // Opened after the font is set, so the window is built and laid out with it from the
        // start.
        QVERIFY(whole.open());
    }
    void cleanupTestCase() { whole.close(); }

    // The window keeps its size: no layout asks for more.
    void windowSize()
    {
        // The size is compared exactly. The minimum size hint is checked as well because it shows
        // which size the layouts insist on, even while the window still has the expected one.
        QCOMPARE(w->size(), QSize(1177, 646));
        QVERIFY2(w->minimumSizeHint().width() <= 1177 && w->minimumSizeHint().height() <= 646,
                 qPrintable(QStringLiteral("%1 x %2").arg(w->minimumSizeHint().width()).arg(w->minimumSizeHint().height())));
    }

    void page_data() { whole.pageRows(); }
    void page()
    {
        QFETCH(QList<int>, path);
        whole.showPage(path);
        settle(w.data());
        FitCheck check;
        // A page whose layout asks for too much can push the window larger, and everything would
        // then fit for the wrong reason. It is noted as a problem instead of ending the test, so
        // the texts are measured too.
        if (w->size() != QSize(1177, 646))
            check.problems << QStringLiteral("window grown to %1 x %2").arg(w->width()).arg(w->height());
        check.walk(w.data());
        QVERIFY2(check.problems.isEmpty(), qPrintable(check.problems.join(QLatin1Char('\n'))));
    }

    void dialog_data()
    {
        QTest::addColumn<QString>("which");
        // "progress" has no comparison of its own in dialog() and lands in the final else. A name
        // added here without a branch there would quietly measure the progress dialog again.
        for (const char *d : {"SettingsDialog", "NetworkDialog", "Password", "SetNumParam", "SetCaseParam", "ProtectSetup",
                              "AinSetupRMI", "UpdexDialog", "progress"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void dialog()
    {
        QFETCH(QString, which);
        QStringList problems;
        const auto &rows = w->model().rows();
        if (which == QLatin1String("SettingsDialog")) {
            problems = dialogProblems(w->settingsDialog());
        } else if (which == QLatin1String("NetworkDialog")) {
            // With the longest values its fields take.
            NetworkDialog *d = w->link().network().dialog();
            // The lambda runs inside the call, once the dialog is shown, so capturing local
            // variables by reference is sound.
            problems = dialogProblems(d, [&] {
                d->setValues({true, QStringLiteral("gateway-7.plant-room.example.com"), 65535}, 247);
            });
        } else if (which == QLatin1String("Password")) {
            problems = dialogProblems(w->passwordDialog());
        } else if (which == QLatin1String("SetNumParam")) {
            // Every numeric parameter, with its limits and unit.
            for (const GlobalVar::s_param_info &row : rows) {
                // Type 2 rows are the choices and go to the other dialog; rows without an item are
                // left out in both branches. Between them the two tests thus cover the rows that
                // have an item, without overlap.
                if (row.type == 2 || !row.item)
                    continue;
                const GlobalVar::s_num_param_info info = paramInfoOf(row);
                problems << dialogProblems(w->numParamDialog(), [&] { w->numParamDialog()->recieve_num_param(info); });
            }
        } else if (which == QLatin1String("SetCaseParam")) {
            // Every choice parameter, with all its entries.
            for (const GlobalVar::s_param_info &row : rows) {
                if (row.type != 2 || !row.item)
                    continue;
                const GlobalVar::s_num_param_info info = paramInfoOf(row);
                problems << dialogProblems(w->caseParamDialog(), [&] { w->caseParamDialog()->recieve_case_param(info); });
            }
        } else if (which == QLatin1String("ProtectSetup") || which == QLatin1String("AinSetupRMI")) {
            // Through every page button that opens it, with that button's record.
            const auto target = which == QLatin1String("ProtectSetup") ? PageBindings::DialogButton::Protection
                                                                      : PageBindings::DialogButton::AnalogInput;
            // The casts give both arms of the conditional the same pointer type, without which it
            // would not compile.
            QDialog *d = which == QLatin1String("ProtectSetup") ? static_cast<QDialog *>(w->protectSetupDialog())
                                                               : static_cast<QDialog *>(w->ainSetupDialog());
            int opened = 0;
            for (const PageBindings::DialogButton &b : PageBindings::dialogButtons()) {
                if (b.target != target)
                    continue;
                // The button is looked up by its object name from the bindings table, so renaming
                // it in the form without changing the table fails here with the missing name.
                auto *button = w->findChild<QPushButton *>(QString::fromLatin1(b.button));
                QVERIFY2(button, b.button);
                // click() also works while the button's page is not the current one, so no page
                // needs to be brought up first. The button's own handler fills the dialog, as it
                // does for a user.
                problems << dialogProblems(d, [&] { button->click(); });
                ++opened;
                // The cast gives null for ProtectSetup, so this part runs just for the analog
                // input dialog.
                if (auto *ain = qobject_cast<AinSetupRMI *>(d)) {
                    // and the analog input's own protection dialog
                    for (QPushButton *p : {ain->ain_prot_lv1Button, ain->ain_prot_lv2Button, ain->sens_protButton}) {
                        // dialogProblems() has just hidden the parent dialog, so it is shown again
                        // before one of its buttons is pressed.
                        ain->show();
                        problems << dialogProblems(ain->protect_setup, [&] { p->click(); });
                    }
                    ain->hide();
                }
            }
            // Without this count a table with no matching entry would pass the test with nothing
            // measured.
            QVERIFY(opened > 0);
        } else if (which == QLatin1String("UpdexDialog")) {
            UpdexDialog d(w.data(), {}, 0);
            problems = dialogProblems(&d, [&] {
                // Its longest stage caption, with the details shown.
                d.findChild<QLabel *>(QStringLiteral("stageLbl"))->setText(QStringLiteral("Check device information"));
            });
        } else {
            QProgressDialog *p = w->progressDialog();
            p->setLabelText(QStringLiteral("Идет передача..."));
            p->setRange(0, 776);
            problems = dialogProblems(p);
            // The progress dialog belongs to the main window and is used again, so it is reset
            // rather than left with a transfer under way.
            p->cancel();
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The windows opened from the menus, as a user opens them: each fits, and
    // opens whole on the screen the main window is on.
    void window_data()
    {
        QTest::addColumn<QString>("which");
        for (const char *d : {"compare", "check", "monitor", "export", "version", "archive"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void window()
    {
        QFETCH(QString, which);
        // Filled in the export and version branches alone. The other windows belong to the main
        // window and must not be deleted here.
        QScopedPointer<QWidget> owned;   // windows made for the test alone
        QWidget *win = nullptr;
        if (which == QLatin1String("compare")) {
            w->findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
            win = w->files().compareDialog();
        } else if (which == QLatin1String("archive")) {
            // With what a site's archive holds: a long serial number, a note.
            w->archive().setArchivePath(workDir.filePath(QStringLiteral("fit_archive.sqlite")));
            SettingsArchive::Origin o;
            o.serial = QStringLiteral("VT100-2026-000123456");
            o.model = QStringLiteral("V-TAN-100");
            o.firmware = 3005;
            o.user = QStringLiteral("engineer");
            o.note = QStringLiteral("после пусконаладки");
            const QVector<qint16> values = SettingsFile::imageValues(w->model());
            QVERIFY(w->archive().archive().store(o, SettingsFile::encode(values)) == SettingsArchive::Stored::New);
            // The second record has one value raised by 1 and another operation, so it is distinct
            // from the first and the archive must again report it as new. The sum is computed as
            // int, hence the cast back to qint16.
            QVector<qint16> changed = values;
            changed[3] = qint16(changed[3] + 1);
            o.operation = SettingsArchive::Operation::Written;
            QVERIFY(w->archive().archive().store(o, SettingsFile::encode(changed)) == SettingsArchive::Stored::New);
            w->findChild<QAction *>(QStringLiteral("settings_archive"))->trigger();
            win = w->archive().archiveWindow();
        } else if (which == QLatin1String("check")) {
            // The values have to be in the model before the check is triggered. They stay there
            // afterwards, and the archive row, which runs later, takes its image from the same
            // model.
            for (const auto &set : {std::pair<int, int>{1171, 3}, {1176, 3}, {1450, 70}, {1457, 70}})
                w->model().itemByAddress(set.first)->value = qint16(set.second);
            w->findChild<QAction *>(QStringLiteral("check_settings"))->trigger();
            win = w->settingsCheckDialog();
        } else if (which == QLatin1String("monitor")) {
            // With the rows a connected window shows: the status poll (input 1 x17,
            // the simulator's answer) and a settings read.
            TrafficEvent poll;
            poll.function = 4;
            poll.start = 1;
            poll.count = 17;
            // Five values, eleven zeros and a last value make 17, in agreement with count.
            poll.values = {22061, 21569, 20013, 12592, 12288, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 21321};
            poll.reply_ms = 41;
            TrafficEvent read;
            read.function = 3;
            read.start = 1001;
            read.count = 1;
            read.values = {120};
            read.reply_ms = 12;
            // The poll is recorded ahead of the read because the column check further down takes
            // the first event of the log and expects the long list of values.
            for (int i = 0; i < 6; ++i) {
                w->link().traffic().record(poll);
                w->link().traffic().record(read);
            }
            drive(*w).trigger(QStringLiteral("traffic_monitor"));
            win = w->findChild<TrafficMonitor *>();
        } else if (which == QLatin1String("export")) {
            owned.reset(FileDialog::makeSaveDialog(w.data(), QStringLiteral("Отчет о настройках"), QDir::tempPath(),
                                                   QStringLiteral("PDF (*.pdf);;HTML (*.html)"), QStringLiteral("pdf")));
            // A native dialog would be drawn by the platform and leave no Qt widgets to measure.
            // The option is set before the dialog is shown.
            static_cast<QFileDialog *>(owned.data())->setOption(QFileDialog::DontUseNativeDialog);
            win = owned.data();
            win->show();
        } else {
            // Boxes recorded by earlier tests are dropped, so the count of 1 below refers to this
            // action. The recorder holds the box's description, and Msg::build then makes a real
            // window from it to measure.
            rec->boxes.clear();
            drive(*w).trigger(QStringLiteral("version"));
            QCOMPARE(rec->boxes.size(), 1);
            owned.reset(Msg::build(w.data(), rec->boxes[0]));
            win = owned.data();
            win->show();
        }
        QVERIFY(win && win->isVisible());
        // The frame around the window is known reliably once the window is on the screen, and the
        // position check below depends on it.
        QVERIFY(QTest::qWaitForWindowExposed(win));
        settle(win);
        FitCheck check;
        check.walk(win);
        // Whole on the main window's screen.
        const QRect screen = w->screen()->availableGeometry();
        // The frame geometry includes the title bar, and the available area leaves out panels and
        // task bars, so a window partly under a panel counts as misplaced.
        if (win->screen() != w->screen() || !screen.contains(win->frameGeometry()))
            check.problems << QStringLiteral("%1 x %2 at %3, %4 not within the screen %5 x %6 at %7, %8")
                                  .arg(win->frameGeometry().width()).arg(win->frameGeometry().height())
                                  .arg(win->frameGeometry().x()).arg(win->frameGeometry().y())
                                  .arg(screen.width()).arg(screen.height()).arg(screen.x()).arg(screen.y());
        // The title bar has room for the title.
        if (win->width() < Msg::titleWidth(win->windowTitle()))
            check.problems << QStringLiteral("title \"%1\" needs %2 px, has %3")
                                  .arg(win->windowTitle()).arg(Msg::titleWidth(win->windowTitle())).arg(win->width());
        if (auto *monitor = qobject_cast<TrafficMonitor *>(win)) {
            // At the size it opens with on a screen of 1400 x 900 the poll's values show whole.
            monitor->resize(WindowPlace::fit(QSize(1280, 640), w->frameGeometry(), QRect(0, 0, 1400, 900)).size());
            // The columns take their new widths from the resize, so the layout has to settle again
            // before they are read.
            settle(monitor);
            auto *table = monitor->findChild<QTableView *>(QStringLiteral("traffic_table"));
            const QString values = TrafficFormat::valuesText(w->link().traffic().events().first());
            // The 8 px allow for the space between the text and the cell's edges.
            const int need = table->fontMetrics().horizontalAdvance(values) + 8;
            const int room = table->columnWidth(TrafficTableModel::Values);
            if (need > room)
                check.problems << QStringLiteral("Значения: \"%1\" needs %2 px, has %3").arg(values).arg(need).arg(room);
            // and the columns end at the edge: nothing to scroll sideways for.
            if (table->horizontalHeader()->length() > table->viewport()->width())
                check.problems << QStringLiteral("columns need %1 px, have %2")
                                      .arg(table->horizontalHeader()->length()).arg(table->viewport()->width());
        }
        // Hidden ahead of the verdict, because a failing QVERIFY2 returns at once and would leave
        // the window open for the following rows.
        win->hide();
        QVERIFY2(check.problems.isEmpty(), qPrintable(check.problems.join(QLatin1Char('\n'))));
    }

    // A temporary message in the status bar is read whole at the default size,
    // beside the permanent labels of a connected window with a file open; the
    // labels are all back once it goes.
    void statusMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("busy") << LinkText::busy();
        QTest::newRow("no password") << LinkText::accessDeniedCommand();
        QTest::newRow("file saved") << QStringLiteral("Файл сохранен: /home/engineer/Документы/measurements-20261214-091501.csv");
    }
    void statusMessage()
    {
        QFETCH(QString, message);
        QStatusBar *bar = w->statusBar();
        // The labels get long texts because they share the bar with the message, and the wider
        // they are, the less room it has.
        w->settingsStatusLabel()->setText(LinkText::settingsRead());
        w->fileStatusLabel()->setText(QStringLiteral("Открыт файл: /home/engineer/Документы/Объекты/site-12.vdat"));
        w->controllerStatusLabel()->setText(QStringLiteral("V-TAN-100   v3.005   S/N: SIM-000001"));
        settle(w.data());
        QCOMPARE(w->size(), QSize(1177, 646));
        const QList<QLabel *> labels = bar->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        // The count guards the loops below: a widget added to the bar changes the room and has to
        // be considered here.
        QCOMPARE(labels.size(), 6);   // three labels, two spacers, the connection
        bar->showMessage(message, 5000);
        settle(w.data());
        // QStatusBar draws the message from 6 px to 2 px before the first permanent widget.
        int right = bar->width() - 12;
        // The leftmost visible label sets the limit; labels that the bar hides during the message
        // take no room. With a bar of 1177 px and that label at x = 700, right goes from 1165 to
        // 698 and the message has 692 px.
        for (QLabel *l : labels)
            if (l->isVisible())
                right = qMin(right, l->x() - 2);
        const int need = bar->fontMetrics().horizontalAdvance(message);
        QVERIFY2(need <= right - 6, qPrintable(QStringLiteral("needs %1 px, has %2").arg(need).arg(right - 6)));
        bar->clearMessage();
        settle(w.data());
        // QStatusBar hides its ordinary widgets while a temporary message is up, so their return
        // is checked after the message has been cleared.
        for (QLabel *l : labels)
            QVERIFY(l->isVisible());
    }

    // Where a new window goes: over the main window, whole on its screen.
    void placement_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("screen");
        // The main window's centre is at x = 688, so a width of 1284 px runs from about 46 to 1330
        // and needs no shift on a screen of 1400 px.
        QTest::newRow("monitor on 1400 x 900") << QSize(1284, 664) << QRect(100, 120, 1177, 680) << QRect(0, 0, 1400, 870);
        // Here both dimensions exceed the screen, so the expected size is cut to 1024 x 600.
        QTest::newRow("larger than the screen") << QSize(1284, 664) << QRect(0, 0, 800, 600) << QRect(0, 0, 1024, 600);
        // This screen starts at x = 1920, so a placement that took 0 as the left edge would fail.
        QTest::newRow("main window on the second screen")
            << QSize(1004, 584) << QRect(2000, 100, 1177, 680) << QRect(1920, 0, 1920, 1050);
        // The main window's centre is near x = -12. A window of 764 px centred there would start
        // at about -394, so it has to be moved right until it lies whole on the screen.
        QTest::newRow("main window half off the left edge")
            << QSize(764, 444) << QRect(-600, 300, 1177, 680) << QRect(0, 0, 1400, 870);
    }
    void placement()
    {
        QFETCH(QSize, wanted);
        QFETCH(QRect, main);
        QFETCH(QRect, screen);
        const QRect r = WindowPlace::fit(wanted, main, screen);
        QVERIFY2(screen.contains(r), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        // boundedTo takes the smaller value for width and height separately, so a wanted size that
        // fits must come back unchanged.
        QCOMPARE(r.size(), wanted.boundedTo(screen.size()));
        // As near the main window's centre as the screen lets it be.
        if (screen.contains(main))
            QVERIFY(qAbs(r.center().x() - main.center().x()) <= 1 || r.left() == screen.left() || r.right() == screen.right());
    }
};

QTEST_MAIN(TestFit)
#include "tst_fit.moc"
