// Settings pages: the binding table against the catalogue, the tab structure,
// filling from the settings image, edits stored into the records, choice codes,
// the reserved boxes, the special widgets, the write buttons and the dialog
// buttons; one page write against vtan-sim.
#include "app/mainwindow.h"
#include "editors/mainwindow_protect.h"
#include "editors/mainwindow_pages.h"
#include "app/mainwindow_form.h"
#include "editors/ainsetuprmi.h"
#include "editors/core/pagebindings.h"
#include "editors/protectsetup.h"
#include "link/core/pagewrites.h"
#include "model/catalogue.h"
#include "tests/linksupport.h"
#include "tests/windowdriver.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cstring>

using namespace PageBindings;

namespace {

// The lookup matches both name and type, so a widget that exists under another class gives null
// just as a missing one does. The warning puts the name into the test log, because several callers
// use the result at once without a check.
template <typename T>
T *child(MainWindow &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    if (!c)
        qWarning("no widget %s", qPrintable(name));
    return c;
}

// Goes from the widget name through its row in the binding table to the record at that row's
// address. The pointer leads into the model, so a test that writes through it changes the setting
// behind the widget's back; the widget follows at the next Window_Data_Init(). An unknown name
// gives null.
GlobalVar::s_parametr_item *itemOf(MainWindow &w, const QString &widget)
{
    const int i = indexOf(widget);
    return i < 0 ? nullptr : w.model().itemByAddress(bindings()[i].address);
}

// Whether the widget or one of its boxes up to its page is hidden.
bool hiddenOnItsPage(QWidget *widget)
{
    // The walk has to stop at the page. A tab widget hides the pages that are not current, so
    // going further up would report widgets on a background tab as hidden although nobody hid
    // them.
    QSet<QString> pageNames;
    for (const Page &p : pages())
        pageNames.insert(QString::fromLatin1(p.objectName));
    // isHidden() is asked of each step, not isVisible(), because a widget inside a hidden box is
    // itself not marked as hidden. A null widget ends the loop at once and gives false.
    for (QWidget *x = widget; x && !pageNames.contains(x->objectName()); x = x->parentWidget())
        if (x->isHidden())
            return true;
    return false;
}

// The tabs the password opens, as after an accepted password.
void unlock(MainWindow &w)
{
    // Disabling a tab also disables its page and so everything on it. Tests that ask isEnabled()
    // or call click() need this first: isEnabled() would answer false for the page's sake, and
    // click() does nothing on a disabled button.
    for (int i = 0; i < drive(w).tabs()->count(); ++i)
        drive(w).tabs()->setTabEnabled(i, true);
}

// No relay carries an engine function (the built-in settings give five relays one).
void freeRelays(MainWindow &w)
{
    // This changes the records alone. Call it before Window_Data_Init(), so that the relay boxes
    // are filled from the freed records.
    for (int address : AssignChecks::relayFunctionAddresses())
        w.model().itemByAddress(address)->value = AssignChecks::kNoRelayFunction;
}

// A user's choice in a combo box: the index, then its activated signal.
void choose(QComboBox *box, int index)
{
    // setCurrentIndex() emits currentIndexChanged when the index changes, but not activated, which
    // Qt keeps for the user. Emitting it by hand runs the handlers of a real choice, even when the
    // index was already the current one.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

// Tests of the table work on the static tables alone; tests of the window each build their own
// MainWindow, so boxes edited in one do not carry over to the next. A slot whose name ends in
// _data supplies the rows for the slot of the same name without it.
class TestPages : public QObject
{
    Q_OBJECT

    WorkFolder work;

private slots:
    // When this check fails, QtTest skips the test functions, so none of them runs outside the
    // work folder.
    void initTestCase() { QVERIFY(work.enter()); }
    void cleanupTestCase() { work.leave(); }

    // ---- the table ----

    void bindingsAgainstCatalogue()
    {
        // Names and addresses must both be unique. With a repeated name a lookup would find just
        // one of the two widgets; with a repeated address two widgets would edit one record and
        // could show different values for it.
        QSet<QString> names;
        QSet<int> addresses;
        for (const Binding &b : bindings()) {
            const QString w = QString::fromLatin1(b.widget);
            QVERIFY2(!names.contains(w), qPrintable(w));
            names.insert(w);
            QVERIFY2(!addresses.contains(b.address), qPrintable(w));
            addresses.insert(b.address);
            // A negative slot means that the catalogue has no setting at this address. It is ruled
            // out here because the slot is used as an array index below.
            const int slot = Catalogue::slotOfAddress(b.address);
            QVERIFY2(slot >= 0, qPrintable(w));
            // A choice setting has a list, a number has none.
            QVERIFY2((b.kind == Catalogue::Choice) == (b.list != NoList), qPrintable(w));
            if (b.kind == Catalogue::Choice) {
                // The list covers exactly the setting's codes.
                const Catalogue::Slot &s = Catalogue::slotTable()[slot];
                const ChoiceList &l = choiceList(b.list);
                QVERIFY2(!l.items.isEmpty(), qPrintable(w));
                // A stored code is the list's base plus the item's index, so the first and the
                // last code must meet the catalogue's limits. The relay function list, for
                // example, has 12 texts from base 91, and its last code is 91 + 12 - 1 = 102. A
                // text too many or too few would break the upper end.
                QVERIFY2(l.base == s.min && l.base + l.items.size() - 1 == s.max, qPrintable(w));
            } else {
                // The limits are in the units the box shows, not in raw register units, and an
                // empty or one-value range is refused.
                QVERIFY2(b.min < b.max, qPrintable(w));
            }
        }
        // Every section a row names exists, on one page.
        QSet<QString> sectionNames;
        for (const Section &s : sections())
            sectionNames.insert(QString::fromLatin1(s.objectName));
        // The sections are gathered first because both the settings and the dialog buttons refer
        // to them by name. A misspelt section would leave the widget without a box to go into.
        for (const Binding &b : bindings())
            QVERIFY2(sectionNames.contains(QString::fromLatin1(b.section)), b.section);
        for (const DialogButton &d : dialogButtons())
            QVERIFY2(sectionNames.contains(QString::fromLatin1(d.section)), d.section);
        // Each write button is one the engine knows.
        QCOMPARE(writeButtons().size(), PageWrites::table().size());
        for (const WriteButton &wb : writeButtons())
            QVERIFY2(PageWrites::indexOf(QString::fromLatin1(wb.button)) >= 0, wb.button);
    }

    void everyPageSettingIsWrittenByItsPage()
    {
        // A widget added to a page without its register in the page's write
        // would be shown and edited but never reach the controller.
        QHash<QString, QString> pageOf;
        // A setting names its section and a section names its page, while a write button names a
        // page and perhaps a section. This map joins the two sides.
        for (const Section &sec : sections())
            pageOf.insert(QString::fromLatin1(sec.objectName), QString::fromLatin1(sec.page));
        for (const Binding &b : bindings()) {
            const QString section = QString::fromLatin1(b.section);
            const WriteButton *button = nullptr;
            // A button without a section serves its whole page, and one with a section serves that
            // section alone. The loop does not stop at a match, so if several buttons fit, the
            // last one in the table is taken.
            for (const WriteButton &wb : writeButtons())
                if (pageOf.value(section) == QLatin1String(wb.page)
                    && (!wb.section || section == QLatin1String(wb.section)))
                    button = &wb;
            QVERIFY2(button, b.widget);
            const PageWrite &write = PageWrites::table().at(PageWrites::indexOf(QString::fromLatin1(button->button)));
            // A block write covers consecutive registers from its start, with the end excluded: 13
            // registers from 1247 reach 1259, and 1260 is outside. The other form lists its
            // registers one by one, so the address has to be in that list.
            const bool written = write.form == PageWrite::Block
                                     ? b.address >= write.start() && b.address < write.start() + write.size
                                     : write.registers.contains(b.address);
            QVERIFY2(written, b.widget);
        }
    }

    void bindingsOfTheRelayAndInputChecks()
    {
        // The boxes that run a check edit the settings the check tables hold.
        int relays = 0, inputs = 0, devices = 0;
        for (const Binding &b : bindings()) {
            // For relay functions the row's position is the index into the check table. The two
            // must agree, because otherwise a check started from one relay's box would look at
            // another relay's setting.
            if (b.behaviour == RelayEngineFunction) {
                QCOMPARE(b.address, AssignChecks::relayFunctionAddresses()[b.position]);
                ++relays;
            } else if (b.behaviour == BinInputFunction) {
                QCOMPARE(b.address, AssignChecks::inputFunctionAddresses()[b.position]);
                ++inputs;
            } else if (b.behaviour == AnalogContactFunction) {
                // The check table holds the discrete inputs first and the analog inputs used as
                // contacts after them, so an analog position is shifted by kBinInputCount.
                QCOMPARE(b.address, AssignChecks::inputFunctionAddresses()[AssignChecks::kBinInputCount + b.position]);
                ++inputs;
            } else if (b.behaviour == RelayDevice) {
                const auto end = std::end(AssignChecks::relayDriverAddresses());
                // Here membership is enough; the position plays no part. begin and end come from
                // separate calls, so the function has to hand out the same array both times for
                // the iterators to belong together.
                QVERIFY2(std::find(std::begin(AssignChecks::relayDriverAddresses()), end, b.address) != end, b.widget);
                ++devices;
            } else if (b.behaviour == RelayProtection) {
                const auto end = std::end(AssignChecks::relayAlarmAddresses());
                QVERIFY2(std::find(std::begin(AssignChecks::relayAlarmAddresses()), end, b.address) != end, b.widget);
            }
        }
        // The counts catch a row that has lost its behaviour. The loop would simply pass over such
        // a row, and its box would store choices without the check.
        QCOMPARE(relays, 8);
        QCOMPARE(inputs, 13);
        QCOMPARE(devices, 5);   // 2582 2612 2622 2634 2655
    }

    void protectionNumbers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("first");
        // The first number is the one in the button's name plus one: s_1360_lv2 gives 1361, and
        // the level suffix has no influence.
        QTest::newRow("reverse power 1") << "s_1000_lv1_pushButton" << "1001";
        QTest::newRow("overload 2") << "s_1360_lv2_pushButton" << "1361";
        QTest::newRow("breaker") << "s_2040_pushButton" << "2041";
        QTest::newRow("failed start") << "s_3060_pushButton" << "3061";
        QTest::newRow("battery 2") << "s_6250_pushButton" << "6251";
        QTest::newRow("close before start") << "s_9170_pushButton" << "9171";
        // The digit in "ain6" does not count as a group number, so the result is an empty string.
        QTest::newRow("no number") << "ain6_SetButton" << "";
    }
    void protectionNumbers()
    {
        QFETCH(QString, button);
        QFETCH(QString, first);
        QCOMPARE(protectionFirstNumber(button), first);
    }

    // ---- the window ----

    void tabStructure()
    {
        MainWindow w;
        // The order matters as much as the names: both lists are compared with the tab widget
        // index by index, so a tab moved to another place fails here too.
        const QStringList names2 = {"all_settings_tab", "main_settings_tab", "genset_setup_tab", "tab",
                                    "protect_genset_tab", "ain_setup_tab", "din_setup_tab", "rl_setup_tab",
                                    "generator_protect_tab", "breakers_setup_tab", "mains_setup_tab"};
        const QStringList titles2 = {"Все настройки", "Общие настройки", "Настройки ДГУ", "Доп. настройки ДГУ",
                                     "Защиты ДГУ", "Аналоговые входы", "Дискретные входы", "Релейные выходы",
                                     "Защиты генератора", "Выключатели", "Настройки сети"};
        QTabWidget *t2 = drive(w).find<QTabWidget>(QStringLiteral("tabWidget_2"));
        // The count is compared first, because the loop runs over the window's tabs and would read
        // past the end of the expected lists if there were more of them.
        QCOMPARE(t2->count(), names2.size());
        for (int i = 0; i < t2->count(); ++i) {
            QCOMPARE(t2->widget(i)->objectName(), names2[i]);
            QCOMPARE(t2->tabText(i), titles2[i]);
        }
        // The window starts on "Общие настройки", although "Все настройки" stands before it at
        // index 0.
        QCOMPARE(t2->currentIndex(), 1);

        // "Вкл. до пуска" is removed at start; its page and widgets stay.
        const QStringList names4 = {"communication_tab", "pm_general_settings_tab", "pm_load_dep_start_stop_tab",
                                    "pm_priority", "regulations_tab", "ramp_up_and_down"};
        const QStringList titles4 = {"Настройки связи", "Основные настройки", "Старт/Стоп от нагр.",
                                     "Приоритеты", "Настройка регуляторов", "Прием нагр. и разгрузка"};
        auto *t4 = child<QTabWidget>(w, "tabWidget_4");
        QVERIFY(t4);
        // Finding the widget by name does not tell where it sits, so its place under the pm_tab
        // page is checked separately.
        QVERIFY(drive(w).tab(QStringLiteral("pm_tab"))->isAncestorOf(t4));
        QCOMPARE(t4->count(), names4.size());
        for (int i = 0; i < t4->count(); ++i) {
            QCOMPARE(t4->widget(i)->objectName(), names4[i]);
            QCOMPARE(t4->tabText(i), titles4[i]);
        }
        QCOMPARE(t4->currentIndex(), 0);
        // Removing a tab does not delete its page. Both lookups search below the window, so
        // finding them shows that the page still belongs to it and that filling can go on reaching
        // its widgets.
        QVERIFY(child<QWidget>(w, "cbe_settings"));
        QVERIFY(child<QSpinBox>(w, "s_9151"));
    }

    void widgetsFollowTheTable()
    {
        MainWindow w;
        for (const Binding &b : bindings()) {
            const QString name = QString::fromLatin1(b.widget);
            // The title is checked on the box that groupBoxName() derives from the row. The cases
            // below then require the editor to be a direct child of that same box, so a widget
            // placed under a neighbour's title is caught.
            auto *box = child<QGroupBox>(w, groupBoxName(b));
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->title(), QString::fromUtf8(b.title));
            switch (b.kind) {
            case Catalogue::Integer: {
                auto *s = child<QSpinBox>(w, name);
                QVERIFY2(s && s->parent() == box, qPrintable(name));
                QCOMPARE(s->minimum(), int(b.min));
                QCOMPARE(s->maximum(), int(b.max));
                break;
            }
            case Catalogue::Tenths:
            case Catalogue::Hundredths: {
                auto *s = child<QDoubleSpinBox>(w, name);
                QVERIFY2(s && s->parent() == box, qPrintable(name));
                // Tenths show one decimal and hundredths two, which matches the raw value being
                // ten or a hundred times the shown one. The arrow step is 0.1 for both kinds.
                QCOMPARE(s->decimals(), b.kind == Catalogue::Tenths ? 1 : 2);
                QCOMPARE(s->singleStep(), 0.1);
                QCOMPARE(s->minimum(), b.min);
                QCOMPARE(s->maximum(), b.max);
                break;
            }
            case Catalogue::Choice: {
                auto *c = child<QComboBox>(w, name);
                QVERIFY2(c && c->parent() == box, qPrintable(name));
                QStringList items;
                for (int i = 0; i < c->count(); ++i)
                    items << c->itemText(i);
                // The whole list is compared in order, since the index of a text decides the code
                // that is stored. Two swapped texts would store each other's codes.
                QCOMPARE(items, choiceList(b.list).items);
                break;
            }
            }
        }
        for (const DialogButton &d : dialogButtons()) {
            auto *button = child<QPushButton>(w, d.button);
            QVERIFY2(button, d.button);
            QCOMPARE(button->text(), QString::fromUtf8(d.text));
        }
        // Lookups by name find exactly these widgets: no other page uses the names.
        QStringList names;
        // findChild() returns the first match without complaint if a name occurs twice, so a
        // second widget of the same name elsewhere in the window could quietly be filled or read
        // in place of the right one. Searching for plain QWidget catches clashes between different
        // classes as well.
        for (const Section &sec : sections())
            names << QString::fromLatin1(sec.objectName);
        for (const Binding &b : bindings())
            names << QString::fromLatin1(b.widget) << groupBoxName(b);
        for (const DialogButton &d : dialogButtons())
            names << QString::fromLatin1(d.button);
        for (const QString &name : names)
            QVERIFY2(w.findChildren<QWidget *>(name).size() == 1, qPrintable(name));
        for (const WriteButton &wb : writeButtons()) {
            auto *button = child<QPushButton>(w, wb.button);
            QVERIFY2(button, wb.button);
            QCOMPARE(button->text(), QStringLiteral("Записать"));
            // A write button on the wrong page would still work when clicked by name, so its place
            // is checked here.
            QVERIFY(w.findChild<QWidget *>(wb.page)->isAncestorOf(button));
        }
    }

    // The boxes around each dialog button, from its section inwards, as shown.
    void dialogButtonBoxTitles()
    {
        // Titles run from the outermost box to the innermost one. They are compared letter for
        // letter, so the leading spaces and the uneven spacing around the dashes in some of them
        // belong to the expected text.
        const QHash<QString, QStringList> expected = {
            {"s_6110_pushButton", {"Аккумулятор", "Защита от превышения напряжения АКБ", "(6111 - 6116)"}},
            {"s_6250_pushButton", {"Аккумулятор", "Защита от превышения напряжения АКБ", "(6251 - 6256)"}},
            {"s_6100_pushButton", {"Аккумулятор", "Защита от снижения напряжения АКБ (6101 - 6106)", " (6101 - 6106)"}},
            {"s_3000_lv1_pushButton", {"Разнос", "(3001 - 3006)"}},
            {"s_3010_lv2_pushButton", {"Разнос", "(3011 - 3016)"}},
            {"s_3020_pushButton", {"Снижение об. (3021 - 3026)"}},
            {"s_3030_pushButton", {"Стартер (3031 - 3036)"}},
            {"s_3040_pushButton", {"Сигнал о работе (3041- 3045)"}},
            {"s_3050_pushButton", {"Гц/В неисправность (3051 - 3055)"}},
            {"s_3060_pushButton", {"Несостоявшийся пуск (3061 - 3063)"}},
            {"s_3070_pushButton", {"Несостоявшийся останов (3071 - 3075)"}},
            {"s_3080_pushButton", {"Подогрев (3081 - 3086)"}},
            {"s_3090_lv1_pushButton", {"Охлаждение", "(3091 - 3096)"}},
            {"s_3100_lv2_pushButton", {"Охлаждение", "(3101 - 3106)"}},
            {"ain6_SetButton", {"Аналоговый вход 6"}},
            {"ain7_SetButton", {"Аналоговый вход 7"}},
            {"ain8_SetButton", {"Аналоговый вход 8"}},
            {"ain9_SetButton", {"Аналоговый вход 9"}},
            {"ain10_SetButton", {"Аналоговый вход 10"}},
            {"s_1150_lv1_pushButton", {"Превышение напряжения", "(1151 - 1156)"}},
            {"s_1160_lv2_pushButton", {"Превышение напряжения", "(1161 - 1166)"}},
            {"s_1200_lv1_pushButton", {"Снижение напряжения", "(1201 - 1206)"}},
            {"s_1210_lv2_pushButton", {"Снижение напряжения", "(1211 - 1216)"}},
            {"s_1050_lv1_pushButton", {"Превышение тока", "(1051 - 1056)"}},
            {"s_1060_lv2_pushButton", {"Превышение тока", "(1061 - 1066)"}},
            {"s_1100_lv1_pushButton", {"Максимальный ток", "(1101 - 1106)"}},
            {"s_1110_lv2_pushButton", {"Максимальный ток", "(1111 - 1116)"}},
            {"s_1250_lv1_pushButton", {"Превышение частоты", "(1251 - 1256)"}},
            {"s_1260_lv2_pushButton", {"Превышение частоты", "(1261 - 1266)"}},
            {"s_1300_lv1_pushButton", {"Снижение частоты", "(1301 - 1306)"}},
            {"s_1310_lv2_pushButton", {"Снижение частоты", "(1311 - 1316)"}},
            {"s_1350_lv1_pushButton", {"Превышение мощности", "(1351 - 1356)"}},
            {"s_1360_lv2_pushButton", {"Превышение мощности", "(1361 - 1366)"}},
            {"s_1000_lv1_pushButton", {"Превышение обратной мощности", "(1001 - 1006)"}},
            {"s_1010_lv2_pushButton", {"Превышение обратной мощности", "(1011 - 1016)"}},
            {"s_2040_pushButton", {"Выключатель генератора", "Защита", "Неисправность вкл (2041 - 2045)"}},
            {"s_2050_pushButton", {"Выключатель генератора", "Защита", "Неисправность откл (2051-2055)"}},
            {"s_2060_pushButton", {"Выключатель генератора", "Защита", "Ошибка положения (2061-2065)"}},
            {"s_2080_pushButton", {"Выключатель сети", "Защита", "Неисправность вкл (2081 - 2085)"}},
            {"s_2090_pushButton", {"Выключатель сети", "Защита", "Неисправность откл (2091 - 2095)"}},
            {"s_2100_pushButton", {"Выключатель сети", "Защита", "Ошибка положения (2101 - 2105)"}},
            {"s_9120_pushButton", {"Настройки РЧВ", " Защита (9121 - 9126)"}},
            {"s_9130_pushButton", {"Настройки РН", " Защита (9131 - 9136)"}},
            {"s_9140_pushButton", {"Защита разгрузки (9141-9145)"}},
            {"s_9170_pushButton", {"Защита (9171-9175)"}},
        };
        MainWindow w;
        // Together with the contains() check below, the equal sizes make the comparison work both
        // ways: a button that is new in the table fails, and so does one that has gone from it.
        QCOMPARE(dialogButtons().size(), expected.size());
        for (const DialogButton &d : dialogButtons()) {
            QWidget *button = child<QPushButton>(w, d.button);
            QVERIFY2(button && expected.contains(d.button), d.button);
            QStringList titles;
            // The walk goes up to the window and passes over parents that are not group boxes,
            // such as the page and the tab widgets. Prepending turns the inside-out order of the
            // walk into the outside-in order of the table.
            for (QWidget *x = button->parentWidget(); x; x = x->parentWidget())
                if (auto *box = qobject_cast<QGroupBox *>(x))
                    titles.prepend(box->title());
            QCOMPARE(titles, expected.value(d.button));
        }
    }

    void choiceTexts()
    {
        MainWindow w;
        // Discrete and analog inputs use the same codes with separate lists of texts. Index 19 is
        // code 66 + 19 = 85 in both, yet it reads differently, so the lists cannot be merged.
        QCOMPARE(child<QComboBox>(w, "Bin_in12")->itemText(19), QStringLiteral("Останов по входу"));
        QCOMPARE(child<QComboBox>(w, "ain6_bin_func_4002")->itemText(19), QStringLiteral("Авар. останов"));
        QCOMPARE(child<QComboBox>(w, "s_2636")->itemText(3), QStringLiteral("ОСТАНОВ"));
        QCOMPARE(child<QComboBox>(w, "Relay45")->count(), 12);
    }

    // A page's sections get their places in its columns when the page is
    // first shown: on every page, opened for the first time, they lie side by
    // side or one below the other, none over another.
    void sectionsPlacedWhenShown()
    {
        MessageRecorder boxes;   // the connection attempt half a second in must not wait for an answer
        MainWindow w;
        unlock(w);
        w.show();
        // The sections get their places through show and layout events, which an unexposed window
        // need not have received yet. Without this wait their geometry could still be empty.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (const Page &p : pages()) {
            auto *tabs = child<QTabWidget>(w, p.tabs);
            QWidget *page = child<QWidget>(w, p.objectName);
            QVERIFY2(tabs && page, p.objectName);
            if (tabs->indexOf(page) < 0)
                continue;   // a reserved page, taken out of its tabs
            // The outer tab has to be current before the inner one is chosen, because a page
            // inside a background tab is not shown and its sections would not be placed. Pages of
            // tabWidget_2 lie under settings_tab, the others under pm_tab.
            drive(w).tabs()->setCurrentWidget(tabs == drive(w).find<QTabWidget>(QStringLiteral("tabWidget_2")) ? drive(w).tab(QStringLiteral("settings_tab")) : drive(w).tab(QStringLiteral("pm_tab")));
            tabs->setCurrentWidget(page);
            QList<QGroupBox *> shown;
            // Hidden sections are left out: a layout gives them no place, so their stale geometry
            // could seem empty or overlapping.
            for (const Section &sec : sections())
                if (!std::strcmp(sec.page, p.objectName))
                    if (auto *box = child<QGroupBox>(w, sec.objectName); box && !box->isHidden())
                        shown << box;
            for (int i = 0; i < shown.size(); ++i) {
                QVERIFY2(!shown[i]->geometry().isEmpty(), shown[i]->objectName().toLatin1().constData());
                // Starting at i + 1 takes each pair once; three boxes give 0-1, 0-2 and 1-2.
                // geometry() is in the parent's coordinates, so the comparison means something
                // just for boxes with the same parent.
                for (int j = i + 1; j < shown.size(); ++j)
                    QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                             qPrintable(shown[i]->objectName() + QStringLiteral(" over ") + shown[j]->objectName()));
            }
        }
    }

    void reservedBoxesHidden()
    {
        MainWindow w;
        w.show();
        const char *const boxes[] = {
            "status_groupBox_5", "relay_out2_groupBox_3", "Voltage_groupBox_25", "status_groupBox_23",
            "status_groupBox_19", "groupBox_240", "groupBox_190", "groupBox_170", "status_groupBox_17",
            "Power_groupBox_30", "Power_groupBox_31", "Power_groupBox_39", "Power_groupBox_40",
            "class_groupBox_15",
        };
        // These boxes must be hidden themselves, so isHidden() is asked of them directly. The
        // names in the next list are editors, which may be hidden through a box around them.
        for (const char *name : boxes) {
            auto *box = child<QGroupBox>(w, name);
            QVERIFY2(box && box->isHidden(), name);
        }
        const char *const hidden[] = {
            "s_2581", "s_2583", "s_8095", "s_8105", "s_8063", "s_8071", "s_8072", "s_8073", "s_8074",
            "s_8075", "s_8136", "s_8036", "s_9014", "s_9034", "s_9054", "s_9074", "s_7008",
        };
        for (const char *name : hidden)
            QVERIFY2(hiddenOnItsPage(child<QWidget>(w, name)), name);
        // Their neighbours stay.
        for (const char *name : {"s_2582", "s_8094", "s_8061", "s_8134", "s_9013", "s_7007"})
            QVERIFY2(!hiddenOnItsPage(child<QWidget>(w, name)), name);
    }

    // ---- filling ----

    void fillShowsTheImage_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("shown");   // spin box text or combo text
        QTest::addColumn<int>("after");       // the record after filling

        QTest::newRow("whole") << "s_2504_Nom_Volt" << 6300 << "6300" << 6300;
        // Rows with decimals hold the raw register value and the text it must give: 505 at one
        // decimal is 50.5, and 250 at two decimals is 2.50 with its trailing zero.
        QTest::newRow("tenths") << "s_2501_Nom_Freq" << 505 << "50.5" << 505;
        QTest::newRow("tenths small") << "s_2633" << 3 << "0.3" << 3;
        QTest::newRow("hundredths") << "S_9011" << 250 << "2.50" << 250;
        QTest::newRow("hundredths td") << "s_9073" << 7 << "0.07" << 7;
        QTest::newRow("choice base 0") << "s_6231_display_light" << 1 << "ОТКЛ" << 1;
        // For a list the index is the code less the base: 29 - 27 = 2, the third text.
        QTest::newRow("choice base 27") << "s_6021_work_mode" << 29 << "Перевод нагрузки" << 29;
        QTest::newRow("choice base 134") << "s_8002" << 136 << "Шинный" << 136;
        QTest::newRow("relay output") << "s_2022" << 10 << "Реле 45" << 10;
        QTest::newRow("discrete input") << "Bin_in15" << 85 << "Останов по входу" << 85;
        QTest::newRow("relay function") << "Relay29" << 96 << "Стартер" << 96;
        QTest::newRow("analog kind") << "ain8_type_4401" << 58 << "Pt1000" << 58;
        // Out of the spin box's range: clamped and stored back.
        QTest::newRow("clamped above") << "s_2542_Trans_Sec_Volt" << 500 << "480" << 480;
        QTest::newRow("clamped below") << "s_2611" << 5 << "20" << 20;
        QTest::newRow("tenths clamped") << "Starter_Time" << 5 << "1.0" << 10;
        // A code outside the list: no item, the setting kept.
        QTest::newRow("choice outside") << "s_2021" << 50 << "" << 50;
        QTest::newRow("choice below base") << "GB_type" << 3 << "" << 3;
        // Page-only and removed-tab settings are filled too.
        QTest::newRow("page only") << "s_8073" << 125 << "12.5" << 125;
        QTest::newRow("removed tab") << "s_9166" << 140 << "Пост. вкл." << 140;
        QTest::newRow("mains delay in seconds") << "S_3502" << 60 << "6.0" << 60;
        QTest::newRow("start timer in minutes") << "s_2651" << 50 << "50" << 50;
    }
    void fillShowsTheImage()
    {
        QFETCH(QString, widget);
        QFETCH(int, raw);
        QFETCH(QString, shown);
        QFETCH(int, after);
        // Filling must be silent: the checks that can open a message belong to a user's choice,
        // not to loading. The recorder catches any box, and the last line of the test requires
        // that there was none.
        MessageRecorder boxes;
        MainWindow w;
        GlobalVar::s_parametr_item *item = itemOf(w, widget);
        QVERIFY(item);
        // The record is written before the fill, which copies from the records into the widgets
        // and stores back the values it had to clamp.
        item->value = qint16(raw);
        w.Window_Data_Init();
        QWidget *wid = child<QWidget>(w, widget);
        // The combo box is tried first; whole and decimal spin boxes share QAbstractSpinBox, whose
        // text() is what the user sees.
        if (auto *c = qobject_cast<QComboBox *>(wid))
            QCOMPARE(c->currentText(), shown);
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(wid))
            QCOMPARE(s->text(), shown);
        else
            QFAIL("not a page widget");
        QCOMPARE(int(item->value), after);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void fillRefreshesEveryPageWidget()
    {
        // After a second fill from changed settings every widget shows the new value.
        MainWindow w;
        // The first fill gives the boxes their starting values, so the second one has to replace a
        // value already shown and cannot pass on the strength of a first-time setup.
        w.Window_Data_Init();
        for (const Binding &b : bindings()) {
            if (b.kind == Catalogue::Choice)
                continue;
            // b.max is in shown units and is brought to raw units here: a limit of 99.9 in tenths
            // is stored as 999. The choice settings are skipped, since their rows carry a list
            // instead of a number range.
            w.model().itemByAddress(b.address)->value = qint16(b.kind == Catalogue::Integer ? b.max : b.max * (b.kind == Catalogue::Tenths ? 10 : 100));
        }
        w.Window_Data_Init();
        for (const Binding &b : bindings()) {
            if (b.kind == Catalogue::Choice)
                continue;
            auto *s = child<QAbstractSpinBox>(w, b.widget);
            const double v = b.kind == Catalogue::Integer ? qobject_cast<QSpinBox *>(s)->value()
                                                : qobject_cast<QDoubleSpinBox *>(s)->value();
            QVERIFY2(qFuzzyCompare(v, b.max), b.widget);
        }
    }

    void fillKeepsSettingsWithinTheirLimits()
    {
        // A setting at either of its own limits survives filling unchanged.
        for (bool atMax : {false, true}) {
            MainWindow w;
            for (const Binding &b : bindings()) {
                const Catalogue::Slot &s = Catalogue::slotTable()[Catalogue::slotOfAddress(b.address)];
                w.model().itemByAddress(b.address)->value = atMax ? s.max : s.min;
            }
            w.Window_Data_Init();
            for (const Binding &b : bindings()) {
                const Catalogue::Slot &s = Catalogue::slotTable()[Catalogue::slotOfAddress(b.address)];
                QVERIFY2(w.model().itemByAddress(b.address)->value == (atMax ? s.max : s.min), b.widget);
            }
        }
    }

    void clampedValueStoredEvenWhenTheBoxShowsItAlready()
    {
        MainWindow w;
        GlobalVar::s_parametr_item *item = itemOf(w, "s_2542_Trans_Sec_Volt");
        // The first fill leaves the box at its maximum, 480. The second one offers 500, which the
        // box cuts to 480; its value has not changed, so no valueChanged signal is emitted.
        // Storing the clamped value must therefore not depend on that signal.
        item->value = 480;
        w.Window_Data_Init();
        item->value = 500;   // e.g. from a settings file
        w.Window_Data_Init();
        QCOMPARE(int(item->value), 480);
    }

    void analogPageFilling()
    {
        MainWindow w;
        unlock(w);
        // The records are set up for three inputs in different kinds, and one fill then has to
        // bring each input's function box, contact type box and setup button into the matching
        // state.
        auto set = [&](int address, int v) { w.model().itemByAddress(address)->value = qint16(v); };
        set(1260, 60);   // input 6 contact input
        set(1627, 70);   // its function "Пуск ДГУ"
        set(1616, 114);  // normally closed
        set(1298, 55);   // input 7 RMI, stored function kept
        set(1628, 75);
        set(1336, 54);   // input 8 unused
        w.Window_Data_Init();
        QCOMPARE(child<QComboBox>(w, "ain6_bin_func_4002")->currentText(), QStringLiteral("Пуск ДГУ"));
        QCOMPARE(child<QComboBox>(w, "ain6_bin_type_4003")->currentText(), QStringLiteral("Нормально замкнутый"));
        QVERIFY(child<QComboBox>(w, "ain6_bin_func_4002")->isEnabled());
        QVERIFY(child<QComboBox>(w, "ain6_bin_type_4003")->isEnabled());
        // The setup button is for a sensor's own settings. A contact input (60) has none and an
        // unused input (54) has no sensor, so the button is off for both, while RMI (55) turns it
        // on.
        QVERIFY(!child<QPushButton>(w, "ain6_SetButton")->isEnabled());
        // While the input is not a contact, its function box shows item 0 and is disabled. That is
        // display alone: the stored code 75 must still be in the record, so that it is there when
        // the kind changes back.
        QCOMPARE(child<QComboBox>(w, "ain7_bin_func_4202")->currentIndex(), 0);
        QVERIFY(!child<QComboBox>(w, "ain7_bin_func_4202")->isEnabled());
        QVERIFY(child<QPushButton>(w, "ain7_SetButton")->isEnabled());
        QCOMPARE(int(w.model().itemByAddress(1628)->value), 75);
        QVERIFY(!child<QPushButton>(w, "ain8_SetButton")->isEnabled());
        QVERIFY(!child<QComboBox>(w, "ain8_bin_type_4403")->isEnabled());
    }

    // ---- edits ----

    void editStoresTheRecord_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("raw");
        QTest::newRow("whole") << "s_2611" << 120.0 << 120;
        QTest::newRow("tenths 0.3") << "s_2633" << 0.3 << 3;
        QTest::newRow("tenths 49.9") << "Start_Prepare_Time" << 49.9 << 499;
        QTest::newRow("tenths 1.1") << "GB_delay" << 1.1 << 11;
        QTest::newRow("tenths 0.7") << "s_9101" << 0.7 << 7;
        // Values such as this one are not exact in binary: 0.29 * 100 comes out slightly below 29,
        // and cutting off the fraction would store 28. The conversion has to round.
        QTest::newRow("hundredths 0.29") << "S_9011" << 0.29 << 29;
        QTest::newRow("hundredths 1.13") << "s_9013" << 1.13 << 113;
        QTest::newRow("hundredths 57.35") << "s_9072" << 57.35 << 5735;
        QTest::newRow("tenths 990") << "s_6151_alarm_horn_time" << 990.0 << 9900;
    }
    void editStoresTheRecord()
    {
        QFETCH(QString, widget);
        QFETCH(double, value);
        QFETCH(int, raw);
        MainWindow w;
        // The fill comes first, so that the edit is made on a box that already shows its setting,
        // as it is for a user. The value set afterwards must reach the record through the box's
        // own signal.
        w.Window_Data_Init();
        GlobalVar::s_parametr_item *item = itemOf(w, widget);
        QWidget *wid = child<QWidget>(w, widget);
        if (auto *s = qobject_cast<QSpinBox *>(wid))
            s->setValue(int(value));
        else
            qobject_cast<QDoubleSpinBox *>(wid)->setValue(value);
        QCOMPARE(int(item->value), raw);
    }

    void typedEditStored()
    {
        MainWindow w;
        unlock(w);
        w.Window_Data_Init();
        auto *s = child<QDoubleSpinBox>(w, "Stop_Ext_Time");
        s->setFocus();
        // With the old text selected, the typed characters replace it instead of being inserted
        // into it.
        s->selectAll();
        QTest::keyClicks(s, "7.7");
        // Nothing confirms the entry: there is no Enter key and no change of focus. The record has
        // to follow the typing itself, so that a write started right afterwards sends the number
        // on the screen.
        QCOMPARE(int(itemOf(w, "Stop_Ext_Time")->value), 77);
    }

    void digitRoundingOfTheEditedNumber_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("raw");
        // Values a spin box never shows, straight into the conversion.
        QTest::newRow("1.15 at one decimal") << "GB_delay" << 1.15 << 12;
        QTest::newRow("0.05 at one decimal") << "GB_delay" << 0.05 << 1;
        QTest::newRow("0.04 at one decimal") << "GB_delay" << 0.04 << 0;
        QTest::newRow("0.305 at two decimals") << "S_9011" << 0.305 << 31;
    }
    void digitRoundingOfTheEditedNumber()
    {
        QFETCH(QString, widget);
        QFETCH(double, value);
        QFETCH(int, raw);
        MainWindow w;
        // The handler is called directly with the row's index, because a spin box would round the
        // number to its own decimals before passing it on. No fill is needed, since the widget
        // takes no part.
        w.pages().Page_Value_Edited(indexOf(widget), value);
        QCOMPARE(int(itemOf(w, widget)->value), raw);
    }

    void choiceCodes_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("raw");
        // Rows give the chosen index and the code it must store, which is the base of the list
        // plus the index. Index 2 with base 27 is 29 here; index 24 with base 66 is 90 for the
        // discrete input.
        QTest::newRow("work mode") << "s_6021_work_mode" << 2 << 29;
        QTest::newRow("display light") << "s_6231_display_light" << 1 << 1;
        QTest::newRow("control mode") << "Control_Mode" << 1 << 107;
        QTest::newRow("ac config") << "s_6001_ac_config" << 3 << 43;
        QTest::newRow("contactor") << "Presense_Breaker" << 1 << 112;
        QTest::newRow("coil mode") << "Run_Coil_Mode" << 1 << 45;
        QTest::newRow("ct secondary") << "s_2544_Trans_Sec_Cur" << 1 << 26;
        QTest::newRow("breaker type") << "MB_type" << 2 << 110;
        QTest::newRow("phase order") << "s_2021" << 1 << 20;
        QTest::newRow("mains action") << "S_3505" << 1 << 35;
        QTest::newRow("relay, no check") << "s_7013" << 8 << 10;
        QTest::newRow("fault class") << "s_7005" << 6 << 18;
        QTest::newRow("on/off") << "s_9105" << 1 << 1;
        QTest::newRow("can mode") << "s_7002" << 1 << 116;
        QTest::newRow("controller type") << "s_8002" << 1 << 135;
        QTest::newRow("config mode") << "s_8011" << 1 << 119;
        QTest::newRow("config update") << "s_8012" << 1 << 121;
        QTest::newRow("priority") << "s_8021" << 1 << 123;
        QTest::newRow("hours type") << "s_8062" << 1 << 127;
        QTest::newRow("load quantity") << "s_8081" << 1 << 129;
        QTest::newRow("load type") << "s_8082" << 1 << 131;
        QTest::newRow("regulator") << "s_9042" << 1 << 133;
        QTest::newRow("close before start") << "s_9161" << 1 << 138;
        QTest::newRow("cooling") << "s_9166" << 2 << 141;
        QTest::newRow("contact type") << "Bin_in19_type_s_5078" << 1 << 114;
        QTest::newRow("analog contact type") << "ain10_bin_type_4803" << 1 << 114;
        QTest::newRow("discrete input") << "Bin_in14" << 24 << 90;
        QTest::newRow("relay function") << "Relay43" << 11 << 102;
    }
    void choiceCodes()
    {
        QFETCH(QString, widget);
        QFETCH(int, index);
        QFETCH(int, raw);
        // Several of these boxes run a check before they store. The rows are picked so that none
        // of them clashes with the built-in settings, and the recorder proves that by staying
        // empty.
        MessageRecorder boxes;
        MainWindow w;
        w.Window_Data_Init();
        choose(child<QComboBox>(w, widget), index);
        QCOMPARE(int(itemOf(w, widget)->value), raw);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void programmaticChangeStoresNothing()
    {
        // Only a user's choice is stored (activated), not a box set by program.
        MainWindow w;
        w.Window_Data_Init();
        child<QComboBox>(w, "s_8062")->setCurrentIndex(1);
        // 126 is the code of index 0, the built-in setting. The box now shows index 1, so it and
        // the record differ until the next fill or choice.
        QCOMPARE(int(itemOf(w, "s_8062")->value), 126);
    }

    // ---- widgets with behaviour of their own ----

    void workModeEnablesContactor()
    {
        MainWindow w;
        unlock(w);
        w.Window_Data_Init();
        auto *presence = child<QComboBox>(w, "Presense_Breaker");
        QVERIFY(presence->isEnabled());   // built-in mode is stand-alone
        // The contactor setting is kept so that the test can tell disabling the box from resetting
        // it: a mode that makes the setting irrelevant must leave its record alone.
        const qint16 before = itemOf(w, "Presense_Breaker")->value;
        choose(child<QComboBox>(w, "s_6021_work_mode"), 1);   // "АВР"
        QVERIFY(!presence->isEnabled());
        QCOMPARE(itemOf(w, "Presense_Breaker")->value, before);
        choose(child<QComboBox>(w, "s_6021_work_mode"), 0);
        QVERIFY(presence->isEnabled());
        // Filling follows the stored mode.
        itemOf(w, "s_6021_work_mode")->value = 29;
        w.Window_Data_Init();
        QVERIFY(!presence->isEnabled());
    }

    void engineFeedbackModelCheck()
    {
        MessageRecorder boxes;
        MainWindow w;
        w.Window_Data_Init();
        auto *box = child<QComboBox>(w, "Engine_FB_Type");
        // Disconnected: accepted.
        choose(box, 2);
        QCOMPARE(int(itemOf(w, "Engine_FB_Type")->value), 48);
        QVERIFY(boxes.boxes.isEmpty());
        // The box goes back to code 46, so that the refusal below can be told from a 48 left over
        // from the accepted choice.
        choose(box, 0);
        // Connected to another model: refused.
        w.exchangeEngine().setControllerConnected(true);
        std::strcpy(w.controllerData().model_name, "V-TAN-50");
        choose(box, 2);
        // A refusal has to undo both sides, the record and the box, or the page would show a
        // choice that is not stored.
        QCOMPARE(int(itemOf(w, "Engine_FB_Type")->value), 46);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(int(boxes.boxes[0].kind), int(Msg::Kind::Critical));
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Функция не поддерживается данным типом контроллера"));
        // The supported model: accepted; a change by program is stored too.
        std::strcpy(w.controllerData().model_name, "V-TAN-100");
        choose(box, 2);
        QCOMPARE(int(itemOf(w, "Engine_FB_Type")->value), 48);
        // This box also reacts to a plain change of index, without activated, and stores 46 + 4 =
        // 50. The ordinary choice boxes do not do so.
        box->setCurrentIndex(4);
        QCOMPARE(int(itemOf(w, "Engine_FB_Type")->value), 50);
        QCOMPARE(boxes.boxes.size(), 1);
        w.exchangeEngine().setControllerConnected(false);
    }

    void relayBoxesRunTheirChecks_data()
    {
        QTest::addColumn<QString>("first");      // claims a relay first
        QTest::addColumn<int>("firstIndex");
        QTest::addColumn<QString>("second");     // then the refused choice
        QTest::addColumn<int>("secondIndex");
        QTest::addColumn<int>("refusedRaw");
        QTest::addColumn<QString>("message");
        // The index of an output box picks the relay: 1 is relay 3, 2 is relay 24, 3 is relay 25
        // and 8 is relay 45. In each relay row the second choice lands on the relay that the first
        // one has claimed. The refused code is the base of the second box's list: 2 for outputs,
        // 91 for relay functions and 66 for input functions.
        QTest::newRow("device on a relay with a function")
            << "Relay24" << 5 << "s_2582" << 2 << 2 << "Реле занято управлением двигателем";
        QTest::newRow("device on a device's relay")
            << "s_2612" << 4 << "s_2622" << 4 << 2 << "Реле занято управлением исполнительным устройством";
        QTest::newRow("phase sequence output on a relay with a function")
            << "Relay3" << 1 << "s_2023" << 1 << 2 << "Реле занято управлением двигателем";
        QTest::newRow("function on a device's relay")
            << "s_2655" << 3 << "Relay25" << 6 << 91 << "Реле занято управлением исполнительным устройством";
        QTest::newRow("function on a protection's relay")
            << "s_2022" << 8 << "Relay45" << 2 << 91 << "Реле занято защитой";
        QTest::newRow("same function twice")
            << "Relay45" << 1 << "Relay3" << 1 << 91 << "Реле занято управлением двигателем";
        QTest::newRow("input function twice")
            << "Bin_in12" << 4 << "Bin_in17" << 4 << 66 << "Функция уже используется другим входом";
    }
    void relayBoxesRunTheirChecks()
    {
        QFETCH(QString, first);
        QFETCH(int, firstIndex);
        QFETCH(QString, second);
        QFETCH(int, secondIndex);
        QFETCH(int, refusedRaw);
        QFETCH(QString, message);
        MessageRecorder boxes;
        MainWindow w;
        // The relays that carry a function from the start are freed, so that the first choice of a
        // row cannot be refused and the second one clashes with that choice alone.
        freeRelays(w);
        w.Window_Data_Init();
        choose(child<QComboBox>(w, first), firstIndex);
        // The first claim must go through in silence; otherwise the single message counted below
        // could come from it and not from the second choice.
        QVERIFY(boxes.boxes.isEmpty());
        choose(child<QComboBox>(w, second), secondIndex);
        QCOMPARE(int(itemOf(w, second)->value), refusedRaw);
        QCOMPARE(child<QComboBox>(w, second)->currentIndex(), 0);   // "Не используется"
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.boxes[0].text, message);
        // The first claim stands.
        QCOMPARE(child<QComboBox>(w, first)->currentIndex(), firstIndex);
    }

    void uncheckedRelayBoxesOnlyStore()
    {
        MessageRecorder boxes;
        MainWindow w;
        freeRelays(w);
        w.Window_Data_Init();
        choose(child<QComboBox>(w, "Relay26"), 3);
        choose(child<QComboBox>(w, "s_9082"), 4);   // relay 26, which has a function
        // Index 4 on base 2 is code 6, stored although the relay is taken. A check added to this
        // kind of box would show up here as a message or as code 2.
        QCOMPARE(int(itemOf(w, "s_9082")->value), 6);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void analogInputsOnThePage()
    {
        MessageRecorder boxes;
        MainWindow w;
        unlock(w);
        w.Window_Data_Init();
        auto *kind = child<QComboBox>(w, "ain9_type_4601");
        choose(kind, 6);   // "Дискретный"
        // Kinds start at code 54, so index 6 is 60, the contact kind. The function and contact
        // type boxes become usable with it, and the setup button goes off.
        QCOMPARE(int(w.model().itemByAddress(1374)->value), 60);
        QVERIFY(child<QComboBox>(w, "ain9_bin_func_4602")->isEnabled());
        QVERIFY(child<QComboBox>(w, "ain9_bin_type_4603")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "ain9_SetButton")->isEnabled());
        // "Пуск ДГУ" on discrete input 12, then on analog input 9: refused.
        choose(child<QComboBox>(w, "Bin_in12"), 4);
        choose(child<QComboBox>(w, "ain9_bin_func_4602"), 4);
        // 66 is the first code of the function list, so the refused choice leaves the input
        // without a function. Discrete and analog inputs are checked against each other, not just
        // within their own group.
        QCOMPARE(int(w.model().itemByAddress(1630)->value), 66);
        QCOMPARE(child<QComboBox>(w, "ain9_bin_func_4602")->currentIndex(), 0);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Функция уже используется другим входом"));
        // Another function is accepted and kept when the kind changes away.
        choose(child<QComboBox>(w, "ain9_bin_func_4602"), 5);
        QCOMPARE(int(w.model().itemByAddress(1630)->value), 71);
        choose(kind, 5);   // "4-20 mA"
        QVERIFY(!child<QComboBox>(w, "ain9_bin_func_4602")->isEnabled());
        QVERIFY(child<QPushButton>(w, "ain9_SetButton")->isEnabled());
        // Changing the kind away from contact disables the function box but leaves code 71 in the
        // record, so the user does not lose the choice by trying another kind.
        QCOMPARE(int(w.model().itemByAddress(1630)->value), 71);
        choose(kind, 0);   // "Не используется"
        QVERIFY(!child<QPushButton>(w, "ain9_SetButton")->isEnabled());
        // The count is still one from the refusal above, which shows that the accepted function
        // and both later changes of kind opened no message.
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void contactKindBringsBackAClashingFunction()
    {
        // Input 7 keeps "Пуск ДГУ" while RMI; discrete input 13 takes it; input 7
        // back to contact mode would use it twice: its function is refused.
        MessageRecorder boxes;
        MainWindow w;
        w.model().itemByAddress(1298)->value = 55;
        w.model().itemByAddress(1628)->value = 70;
        w.Window_Data_Init();
        choose(child<QComboBox>(w, "Bin_in13"), 4);
        // Input 7 still has code 70 stored, but its kind is not contact, so the function counts as
        // free and discrete input 13 may take it. The check has to look at the kind as well as at
        // the stored code.
        QVERIFY(boxes.boxes.isEmpty());
        choose(child<QComboBox>(w, "ain7_type_4201"), 6);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Функция уже используется другим входом"));
        // The input that comes back is the one that loses: its function falls to 66, while
        // discrete input 13 keeps 70 at address 1457. Going by the stored codes alone, both would
        // start the engine set.
        QCOMPARE(int(w.model().itemByAddress(1628)->value), 66);
        QCOMPARE(int(w.model().itemByAddress(1457)->value), 70);
        QCOMPARE(child<QComboBox>(w, "ain7_bin_func_4202")->currentIndex(), 0);
    }

    // ---- buttons ----

    void writeButtonsRefusedWhileDisconnected()
    {
        // Every write button reaches the engine, which turns it away first.
        MessageRecorder boxes;
        MainWindow w;
        unlock(w);
        // The window tries to connect shortly after it is built, and that attempt may leave a
        // message of its own. It is waited for and cleared, so that the messages below come from
        // the buttons.
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        boxes.boxes.clear();
        for (const WriteButton &wb : writeButtons()) {
            child<QPushButton>(w, wb.button)->click();
            QVERIFY2(!boxes.boxes.isEmpty(), wb.button);
            QCOMPARE(boxes.boxes.last().text, QStringLiteral("Контроллер не подключен"));
            // Clearing after each button keeps the check honest: a button that is not connected to
            // anything would otherwise pass on the message of the one before it.
            boxes.boxes.clear();
        }
    }

    void protectionButtonsOpenTheirGroup_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("size");
        // The block is the register where the group starts, which need not be the number in the
        // button's name: overload 2 is shown as 1361 but starts at register 1091. The size follows
        // the numbers shown, such as 3 for 3061 to 3063.
        QTest::newRow("reverse power 1") << "s_1000_lv1_pushButton" << 1001 << 6;
        QTest::newRow("overload 2") << "s_1360_lv2_pushButton" << 1091 << 6;
        QTest::newRow("breaker closing") << "s_2040_pushButton" << 1106 << 5;
        QTest::newRow("mains position") << "s_2100_pushButton" << 1133 << 5;
        QTest::newRow("failed start") << "s_3060_pushButton" << 1221 << 3;
        QTest::newRow("cooling 2") << "s_3100_lv2_pushButton" << 1241 << 6;
        QTest::newRow("battery low") << "s_6100_pushButton" << 1532 << 6;
        QTest::newRow("battery high 2") << "s_6250_pushButton" << 1610 << 6;
        QTest::newRow("voltage regulator") << "s_9130_pushButton" << 1752 << 6;
        QTest::newRow("unloading") << "s_9140_pushButton" << 1758 << 5;
    }
    void protectionButtonsOpenTheirGroup()
    {
        QFETCH(QString, button);
        QFETCH(int, block);
        QFETCH(int, size);
        MainWindow w;
        unlock(w);
        child<QPushButton>(w, button)->click();
        // The click returns with the dialog still open, so the dialog must be shown without an
        // event loop of its own. A dialog run by exec() would stop the test at this line.
        QVERIFY(w.protectSetupDialog()->isVisible());
        QCOMPARE(w.protections().protectInfo().mb_start_address_prot, block);
        QCOMPARE(w.protections().protectInfo().mb_size_prot, size);
        w.protectSetupDialog()->hide();
    }

    void everyDialogButtonOpensItsDialog()
    {
        MainWindow w;
        unlock(w);
        // Unused and contact inputs have their setup button disabled, so each analog input gets a
        // sensor kind first. The fill after the loop carries the kinds over to the buttons.
        for (int k = 0; k < AssignChecks::kAinCount; ++k)
            w.model().itemByAddress(AssignChecks::ainKindAddresses()[k])->value = 55;   // RMI
        w.Window_Data_Init();
        for (const DialogButton &d : dialogButtons()) {
            auto *button = child<QPushButton>(w, d.button);
            QVERIFY2(button->isEnabled(), d.button);
            button->click();
            QDialog *dialog = d.target == DialogButton::Protection ? static_cast<QDialog *>(w.protectSetupDialog())
                                                                   : static_cast<QDialog *>(w.ainSetupDialog());
            QVERIFY2(dialog->isVisible(), d.button);
            // Each analog input takes 38 registers, with its kind at 1260, 1298, 1336 and so on,
            // and its settings start one register later. The second input, index 1, gives 1261 +
            // 38 = 1299.
            if (d.target == DialogButton::AnalogInput)
                QCOMPARE(w.protections().ainInfo().mb_start_address_config_rmi, 1261 + 38 * d.input);
            // The dialogs are reused from one button to the next. One left open would make the
            // visibility check of the next button pass even if its click did nothing.
            dialog->hide();
        }
    }

    void pageWriteAgainstTheSimulator()
    {
        const QString log = work.filePath(QStringLiteral("pagewrite.log"));
        // The simulator writes its requests to the log, and the checks below read that log to see
        // what really went over the link. It is declared before the window and so outlives it.
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        unlock(w);
        // A page write sends a whole block, not just the edited values, so the page is filled
        // before two of its settings are changed. The messages from connecting are then dropped.
        w.Window_Data_Init();
        boxes.boxes.clear();
        child<QSpinBox>(w, "S_3503")->setValue(85);
        child<QDoubleSpinBox>(w, "S_3513")->setValue(95.5);
        child<QPushButton>(w, "s_3500_writeButton")->click();
        // The log is awaited before the state, because the state can still be 0 right after the
        // click, before the exchange has begun. Waiting for the state alone could end too early.
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "read holding 1247").isEmpty(), 8000);
        QTRY_COMPARE_WITH_TIMEOUT(w.exchangeState(), 0, 8000);
        const QStringList writes = LinkTest::simLogMatching(log, "write holding");
        // Exactly two writes, in this order: the 13 registers of the page from 1247, then the
        // value 28 to register 1. A page sent in pieces or a changed order fails here.
        QVERIFY2(writes.size() == 2, qPrintable(writes.join('\n')));
        QVERIFY2(writes[0].startsWith(QLatin1String("write holding 1247 x13")), qPrintable(writes[0]));
        QVERIFY2(writes[1].startsWith(QLatin1String("write holding 1: 28")), qPrintable(writes[1]));
        // The message may come a little after the exchange has gone idle, so it gets a wait of its
        // own.
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), 3000);
        QCOMPARE(boxes.boxes.last().text, QStringLiteral("Настройки успешно записаны"));
        // The read-back kept the page's values.
        QCOMPARE(int(w.model().itemByAddress(1249)->value), 85);
        // The shown 95.5 was sent as 955 tenths and has to come back as the same number. A slip in
        // scaling or in the offset within the block would show in one of these two records.
        QCOMPARE(int(w.model().itemByAddress(1255)->value), 955);
    }
};

// The generated main() creates the application object that the widgets need and then runs the
// slots in the order they are declared. The moc output is included after it because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
