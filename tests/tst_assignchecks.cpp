// Relay and input assignment checks: the shared core on a settings image, the
// window's wrappers (messages, relay_check_result, page boxes) and the tables
// against the catalogue rows that name the checks.
#include "editors/core/assignchecks.h"
#include "app/formconnect.h"
#include "app/mainwindow.h"
#include "editors/mainwindow_checks.h"
#include "model/settingsmodel.h"
#include "tests/testsupport.h"

#include <QComboBox>
#include <QtTest>

using namespace AssignChecks;

namespace {
// Result.message is compared with these texts exactly. In the relay cases conflict 1 goes with
// kEngine, 2 with kProtection and 3 with kDevice. In the input cases conflict 1 goes with kInput,
// so the number has to be read together with the kind of check.
const QString kEngine = QStringLiteral("Реле занято управлением двигателем");
const QString kProtection = QStringLiteral("Реле занято защитой");
const QString kDevice = QStringLiteral("Реле занято управлением исполнительным устройством");
const QString kInput = QStringLiteral("Функция уже используется другим входом");

// Relay function registers 1506..1513 (relays 3, 24, 25, 26, 27, 29, 43, 45).
const int kRelayFunc[8] = {1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513};

// "address=value address=value ..." into the image.
void apply(SettingsModel &m, const QString &setup)
{
    // SkipEmptyParts lets a case with an empty setup run with zero passes instead of failing on an
    // empty pair.
    for (const QString &pair : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        GlobalVar::s_parametr_item *item = m.itemByAddress(kv.at(0).toInt());
        // An address the model doesn't know ends the helper here, before the null item is used,
        // and the failure names the offending pair.
        QVERIFY2(item, qPrintable(pair));
        item->value = static_cast<qint16>(kv.at(1).toInt());
    }
}

// Built-in relay functions claim relays 24, 25, 26, 29 and 43; the cases start
// from a controller where no relay has an engine function.
void clearRelayFunctions(SettingsModel &m)
{
    // Registers are used without a null check, so all eight addresses must exist in the model.
    for (int a : kRelayFunc)
        m.itemByAddress(a)->value = kNoRelayFunction;
}

// The first three values go straight to Verify_Relay as its mode, so their numbers must stay in
// step with it: 0 checks an engine function (1506..1513), 1 a device's relay, 2 a protection
// output. Input never reaches Verify_Relay; it only selects the Verify_Bin_Inputs branch in
// checks().
enum CheckKind { Mode0 = 0, Mode1 = 1, Mode2 = 2, Input = 3 };
} // namespace

// Checks that two users can't claim one relay or input function. The table-driven checks() covers
// the rules on a bare SettingsModel, once directly and once through the catalogue's check; the
// smaller tests then cover what a single row can't show, such as live tables, working copies and
// combo boxes. Each test builds its own model or window, so edits don't carry over, and only the
// work folder is shared.
class TestAssignChecks : public QObject
{
    Q_OBJECT
    WorkFolder workDir;

private slots:
    // When initTestCase fails, Qt Test runs none of the test functions, so no case works outside
    // the folder.
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    // Column names and types must match the QFETCH calls in checks(). "left" is the value expected
    // after the check: an accepted value stays as it was, while a refused one falls back to 91 for
    // an engine function, 2 for a device or protection output and 66 for an input.
    void checks_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("conflict");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("left");

        // Relays: 3 = relay 3, 4 = relay 24, 5 = relay 25, 6 = relay 26, ...
        QTest::newRow("relay 24 starter refuses output 1053")
            << "1507=96" << int(Mode2) << 1015 << 4 << 1 << kEngine << 2;
        // Protection outputs may share a relay with each other; compare the cooler case below,
        // where two devices may not.
        QTest::newRow("outputs 1053 and 1063 share relay 25")
            << "1015=5" << int(Mode2) << 1021 << 5 << 0 << QString() << 5;
        // 1508 is the third function register, so it belongs to relay 25, which is code 5 in the
        // outputs. Both protections hold that code, so function 97 is refused and 91 is left.
        QTest::newRow("sound alarm on relay 25 refused by protections")
            << "1015=5 1021=5" << int(Mode0) << 1508 << 97 << 2 << kProtection << 91;
        QTest::newRow("cooler refused on the heater's relay 26")
            << "1171=6" << int(Mode1) << 1176 << 6 << 3 << kDevice << 2;
        // The heater's own entry already holds 6 when the check runs, so this fails if a setting
        // is counted as a conflict with itself.
        QTest::newRow("heater alone on relay 26")
            << "" << int(Mode1) << 1171 << 6 << 0 << QString() << 6;
        // One engine function may sit on one relay only: 92 is already at 1513 (relay 45), so 1506
        // (relay 3) can't take it, though relay 3 itself is free.
        QTest::newRow("status ok on relay 3 while relay 45 has it")
            << "1513=92" << int(Mode0) << 1506 << 92 << 1 << kEngine << 91;
        QTest::newRow("device refused on a protection's relay")
            << "1015=7" << int(Mode1) << 1158 << 7 << 2 << kProtection << 2;
        QTest::newRow("protection refused on a device's relay")
            << "1171=6" << int(Mode2) << 1015 << 6 << 3 << kDevice << 2;
        QTest::newRow("engine function refused on a device's relay")
            << "1171=6" << int(Mode0) << 1509 << 96 << 3 << kDevice << 91;
        QTest::newRow("device refused on a relay with a function")
            << "1506=92" << int(Mode1) << 1171 << 3 << 1 << kEngine << 2;
        // Code 8 is relay 29, and 1511 is that relay's function register (sixth in 1506..1513).
        QTest::newRow("output of protection 9170 claims relay 29")
            << "1775=8" << int(Mode0) << 1511 << 97 << 2 << kProtection << 91;
        // Code 10 is the last relay code, relay 45, whose function register is 1513. The claim is
        // reported as a device conflict, not a protection one.
        QTest::newRow("close-before-start output 9153 claims relay 45")
            << "1765=10" << int(Mode0) << 1513 << 92 << 3 << kDevice << 91;
        QTest::newRow("device output 9083 counted with the devices")
            << "1737=4" << int(Mode2) << 1051 << 4 << 3 << kDevice << 2;
        // Relay 3 is claimed by 1015, yet 91 passes because giving up a function can't collide
        // with anything.
        QTest::newRow("no function always accepted")
            << "1507=91 1015=3" << int(Mode0) << 1506 << 91 << 0 << QString() << 91;
        // Code 2 means no relay, so the function on relay 3 doesn't matter.
        QTest::newRow("no relay always accepted")
            << "1506=92" << int(Mode1) << 1171 << 2 << 0 << QString() << 2;
        QTest::newRow("function nobody else holds accepted")
            << "" << int(Mode0) << 1506 << 92 << 0 << QString() << 92;

        // Codes from a file or a controller that name no relay.
        QTest::newRow("output code 11 left alone")
            << "1506=92 1171=3 1015=3" << int(Mode2) << 1021 << 11 << 0 << QString() << 11;
        // Relay codes run from 3 to 10. These cases try values on both sides of that range, and
        // each must come back unchanged, not reset to 2.
        QTest::newRow("device code -1 left alone")
            << "1506=92" << int(Mode1) << 1176 << -1 << 0 << QString() << -1;
        QTest::newRow("output code 32767 left alone")
            << "" << int(Mode2) << 1775 << 32767 << 0 << QString() << 32767;
        QTest::newRow("output code 0 left alone")
            << "" << int(Mode2) << 1003 << 0 << 0 << QString() << 0;
        // Here the stray codes sit in the tables and not in the checked value: 50, -7 and 11 must
        // match no relay, so relay 3 still accepts 92.
        QTest::newRow("stray codes in the tables claim nothing")
            << "1171=50 1015=-7 1016=11" << int(Mode0) << 1506 << 92 << 0 << QString() << 92;

        // Inputs: 1450 + 7i discrete 12..19, 1627 + k analog 6..10 (kind at 1260 + 38k).
        QTest::newRow("input 13 start refused by analog 7 in contact mode")
            << "1298=60 1628=70" << int(Input) << 1457 << 70 << 1 << kInput << 66;
        // For analog 7, k is 1: its kind is at 1260 + 38 = 1298 and its function at 1628. Kind 60
        // is contact mode, where function 70 counts as taken; with 55 the same stored 70 is
        // ignored and input 13 (1450 + 7) keeps it.
        QTest::newRow("input 13 start accepted with analog 7 on RMI")
            << "1298=55 1628=70" << int(Input) << 1457 << 70 << 0 << QString() << 70;
        // 66 is the unused function, so any number of inputs may hold it.
        QTest::newRow("two unused inputs")
            << "1450=66" << int(Input) << 1457 << 66 << 0 << QString() << 66;
        QTest::newRow("two discrete inputs with one function")
            << "1450=72" << int(Input) << 1499 << 72 << 1 << kInput << 66;
        // The rule works in both directions: an analog input in contact mode is refused a function
        // that a discrete input holds. Analog 9 has k = 3, so its kind is at 1260 + 114 = 1374 and
        // its function at 1630.
        QTest::newRow("analog 9 in contact mode refused by input 12")
            << "1450=70 1374=60" << int(Input) << 1630 << 70 << 1 << kInput << 66;
        QTest::newRow("analog 10 ignores analog 6 outside contact mode")
            << "1627=70 1260=55 1412=60" << int(Input) << 1631 << 70 << 0 << QString() << 70;
    }
    void checks()
    {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(int, address);
        QFETCH(int, value);
        QFETCH(int, conflict);
        QFETCH(QString, message);
        QFETCH(int, left);

        SettingsModel m(1234);
        // Clearing has to come before apply(), since a setup may itself fill one of these
        // registers, as "1507=96" does. The checked value is written last, as if the user had just
        // entered it.
        clearRelayFunctions(m);
        apply(m, setup);
        GlobalVar::s_parametr_item *item = m.itemByAddress(address);
        QVERIFY(item);
        item->value = static_cast<qint16>(value);

        Result r;
        if (kind == Input) {
            // Positions 0..7 are discrete inputs 12..19 and 8..12 are analog inputs 6..10. A
            // negative position means the item is no input.
            const int pos = inputPositionOf(m, item);
            QVERIFY(pos >= 0);
            r = Verify_Bin_Inputs(m, pos, item);
        } else {
            RelayTables t;
            buildRelayTables(m, t);
            // The check gets a pointer because it writes the fallback into the setting itself; the
            // same number is returned in r.value, and both are compared below.
            r = Verify_Relay(&item->value, kind, t);
        }
        QCOMPARE(r.conflict, conflict);
        QCOMPARE(r.message, message);
        QCOMPARE(int(item->value), left);
        QCOMPARE(int(r.value), left);

        // The same case through the check the setting's catalogue row names.
        const int row = Catalogue::rowOfAddress(address);
        // Settings without a catalogue row, such as 1775 and 1765, stop at the direct check.
        if (row >= 0 && Catalogue::rowTable().at(row).check != Catalogue::Check::None) {
            // A new model is needed because the first check may have changed the value: after a
            // refusal 1015 holds 2 instead of 4, and a second run would accept it.
            SettingsModel again(1234);
            clearRelayFunctions(again);
            apply(again, setup);
            GlobalVar::s_parametr_item *same = again.itemByAddress(address);
            same->value = static_cast<qint16>(value);
            const Result viaRow = AssignChecks::run(Catalogue::rowTable().at(row).check, again, same);
            QCOMPARE(viaRow.conflict, conflict);
            QCOMPARE(viaRow.message, message);
            QCOMPARE(int(same->value), left);
        }
    }

    // The protection dialog checks a working copy that is not in the image.
    void workingCopyOutsideTheImage()
    {
        // The checked number is a local variable, so its address is in none of the tables. The
        // conflict must be found from the relay code alone: 6 collides with the device at 1171 and
        // becomes 2, while 5 is free and stays.
        SettingsModel m(1234);
        clearRelayFunctions(m);
        apply(m, "1171=6");
        RelayTables t;
        buildRelayTables(m, t);
        qint16 working = 6;
        Result r = Verify_Relay(&working, ProtectionOutput, t);
        QCOMPARE(r.message, kDevice);
        QCOMPARE(int(working), 2);
        working = 5;
        r = Verify_Relay(&working, ProtectionOutput, t);
        QCOMPARE(r.conflict, 0);
        QCOMPARE(int(working), 5);
    }

    // The tables are references: later edits of the image are seen.
    void tablesFollowTheImage()
    {
        SettingsModel m(1234);
        clearRelayFunctions(m);
        RelayTables t;
        buildRelayTables(m, t);
        m.itemByAddress(1612)->value = 3;   // 6253 takes relay 3 after the tables were built
        GlobalVar::s_parametr_item *func = m.itemByAddress(1506);
        func->value = 92;
        // If the tables held copies from build time, relay 3 would look free and 92 would be
        // accepted.
        QCOMPARE(Verify_Relay(&func->value, EngineFunction, t).message, kProtection);
        QCOMPARE(int(func->value), 91);
    }

    // Walks the catalogue rows and matches each item's address with the pointers in the tables, so
    // a setting added on one side only shows up here. Engine and device rows must also come in
    // table order, because they are compared by a running index; alarm rows only have to be
    // present.
    void tablesMatchTheCatalogueChecks()
    {
        SettingsModel m(1234);
        RelayTables t;
        buildRelayTables(m, t);
        // A set drops repeated pointers, so a size below the table's count reveals a setting
        // listed twice. Null is tested separately because it would count as one entry.
        QSet<const qint16 *> outs, drivers, alarms;
        for (qint16 *p : t.p_Relay_outs_info) outs.insert(p);
        for (qint16 *p : t.p_Relay_Driver_Info) drivers.insert(p);
        for (qint16 *p : t.p_Relay_Alarm_Info) alarms.insert(p);
        QVERIFY(!outs.contains(nullptr) && !drivers.contains(nullptr) && !alarms.contains(nullptr));
        QCOMPARE(outs.size(), kRelayCount);
        QCOMPARE(drivers.size(), kDriverCount);
        QCOMPARE(alarms.size(), kAlarmCount);

        int alarmRows = 0, engineRows = 0, deviceRows = 0, inputRows = 0;
        for (const GlobalVar::s_param_info &row : m.rows()) {
            const qint16 *v = &row.item->value;
            if (row.verify == QLatin1String("Verify_Relay_Alarm")) {
                ++alarmRows;
                QVERIFY2(alarms.contains(v), qPrintable(row.number));
                QVERIFY2(row.name.endsWith(QStringLiteral(" Выход 1")) || row.name.endsWith(QStringLiteral(" Выход 2")),
                         qPrintable(row.name));
            } else if (row.verify == QLatin1String("Verify_Relay_Drv_Eng")) {
                QCOMPARE(v, t.p_Relay_outs_info[engineRows]);
                // Row numbers rise by ten with the table index: 5510 for the first relay, 5580 for
                // the eighth.
                QCOMPARE(row.number, QString::number(5510 + 10 * engineRows));
                ++engineRows;
            } else if (row.verify == QLatin1String("Verify_Relay_Drv_Dev")) {
                QCOMPARE(v, t.p_Relay_Driver_Info[deviceRows]);
                ++deviceRows;
            } else if (row.verify.startsWith(QLatin1String("Verify_Bin_Input_"))
                       || row.verify.startsWith(QLatin1String("Verify_AIN_"))) {
                const int pos = inputPositionOf(m, row.item);
                // Position 0 gives Verify_Bin_Input_1, 8 gives Verify_AIN_6_Bin and 12 gives
                // Verify_AIN_10_Bin.
                const QString expected = pos < 8 ? QStringLiteral("Verify_Bin_Input_%1").arg(pos + 1)
                                                 : QStringLiteral("Verify_AIN_%1_Bin").arg(pos - 2);
                QCOMPARE(row.verify, expected);
                ++inputRows;
            } else {
                QVERIFY2(!alarms.contains(v) && !outs.contains(v), qPrintable(row.number));
            }
        }
        // Every protection output has a row except the two of 9170; 9153 has no row.
        QCOMPARE(alarmRows, kAlarmCount - 2);
        // The totals keep the loop from passing when a check name no longer matches any row. The
        // 13 input rows are 8 discrete plus 5 analog; the 7 device rows fill slots 0..6, leaving
        // slot 7 for 1765.
        QCOMPARE(engineRows, 8);
        QCOMPARE(deviceRows, 7);
        QCOMPARE(inputRows, 13);
        QCOMPARE(t.p_Relay_Driver_Info[7], &m.itemByAddress(1765)->value);
        QCOMPARE(t.p_Relay_Alarm_Info[111], &m.itemByAddress(1774)->value);
        QCOMPARE(t.p_Relay_Alarm_Info[112], &m.itemByAddress(1775)->value);
    }

    // ---- the window side ----

    void windowRelayCheckShowsAndRecords()
    {
        MessageRecorder rec;
        MainWindow w;
        w.model().itemByAddress(1508)->value = kNoRelayFunction;   // relay 25 free of its default
        w.model().itemByAddress(1511)->value = kNoRelayFunction;
        w.model().itemByAddress(1015)->value = 5;
        // The box is found by its object name, so the name must be exact. It starts at index 6,
        // which stands for function 97 (97 - 91), so that the reset to index 0 for 91 can be seen.
        auto *relay25 = new QComboBox(&w);   // the page box, as the pages will bring it
        relay25->setObjectName(QStringLiteral("Relay25"));
        relay25->addItems(QVector<QString>(12, QStringLiteral("x")).toList());
        relay25->setCurrentIndex(6);

        // checkItem() returns a reference, and the wrapper below takes no argument: it works on
        // the item stored here, which must be set before the call.
        w.checkItem() = w.model().itemByAddress(1508);
        w.checkItem()->value = 97;
        w.Verify_Relay_Drv_Eng();
        QCOMPARE(w.relayCheckResult(), 2);
        QCOMPARE(int(w.checkItem()->value), 91);
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes.at(0).kind, Msg::Kind::Critical);
        QCOMPARE(rec.boxes.at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.boxes.at(0).text, kProtection);
        QCOMPARE(relay25->currentIndex(), 0);

        // A later accepted check clears the result.
        w.checkItem() = w.model().itemByAddress(1021);
        // 1021 joins 1015 on relay 25, which two protections may do. The result returns to 0 and
        // no second message is recorded.
        w.checkItem()->value = 5;
        w.Verify_Relay_Alarm();
        QCOMPARE(w.relayCheckResult(), 0);
        QCOMPARE(rec.boxes.size(), 1);
    }

    // The checks' window side needs no window: the records, a widget holding
    // the page boxes, and the two fields the checks set.
    void checksStandOnTheirOwnWidgets()
    {
        MessageRecorder rec;
        SettingsModel model;
        QWidget pages;
        // The index is built before the Relay3 box exists, and the box must still be reset at the
        // end, so widgets added later have to be found too.
        WidgetIndex form(&pages);
        auto *relay3 = new QComboBox(&pages);
        relay3->setObjectName(QStringLiteral("Relay3"));
        relay3->addItems(QVector<QString>(12, QStringLiteral("x")).toList());
        GlobalVar::s_parametr_item *checked = nullptr;
        int result = -1;
        // The last argument ties the checks to the two locals above, which must outlive the
        // object. Starting result at -1 makes it visible that the check wrote to it.
        AssignChecksUi checks(model, &pages, form, {checked, result});
        QCOMPARE(checks.relayOutsTable()[0], &model.itemByAddress(1506)->value);

        // Relay 3 takes the engine function relay 45 already has.
        clearRelayFunctions(model);
        model.itemByAddress(1513)->value = 92;
        GlobalVar::s_parametr_item *relay3Func = model.itemByAddress(1506);
        relay3Func->value = 92;
        relay3->setCurrentIndex(1);
        // Unlike the window's wrappers, Run_Check is given the item and stores it in the checked
        // field itself.
        const Result r = checks.Run_Check(Catalogue::Check::Verify_Relay_Drv_Eng, relay3Func);
        QCOMPARE(r.conflict, int(EngineConflict));
        QCOMPARE(checked, relay3Func);
        QCOMPARE(result, int(EngineConflict));
        QCOMPARE(int(relay3Func->value), kNoRelayFunction);
        QCOMPARE(relay3->currentIndex(), 0);
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes.at(0).text, kEngine);
    }

    // Only input 13 is checked, but the box of analog 7 must be refreshed as well. It starts at
    // index 0 and has to show 4 afterwards, since the index is the function minus 66 (70 - 66).
    // The refused input drops to 66, index 0.
    void windowInputCheckRefreshesBoxes()
    {
        MessageRecorder rec;
        MainWindow w;
        auto *bin13 = new QComboBox(&w);
        bin13->setObjectName(QStringLiteral("Bin_in13"));
        bin13->addItems(QVector<QString>(25, QStringLiteral("x")).toList());
        auto *ain7 = new QComboBox(&w);
        ain7->setObjectName(QStringLiteral("ain7_bin_func_4202"));
        ain7->addItems(QVector<QString>(25, QStringLiteral("x")).toList());
        w.model().itemByAddress(1298)->value = 60;
        w.model().itemByAddress(1628)->value = 70;
        w.model().itemByAddress(1457)->value = 70;
        bin13->setCurrentIndex(4);

        w.checkItem() = w.model().itemByAddress(1457);
        // Check names count from 1 while inputs count from 12, so Verify_Bin_Input_2 belongs to
        // input 13.
        w.Verify_Bin_Input_2();
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes.at(0).text, kInput);
        QCOMPARE(rec.boxes.at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(int(w.model().itemByAddress(1457)->value), 66);
        QCOMPARE(bin13->currentIndex(), 0);
        QCOMPARE(ain7->currentIndex(), 4);

        // Outside contact mode the analog box shows item 0, the setting stays.
        w.model().itemByAddress(1298)->value = 55;
        w.Update_Bin_Inputs();
        QCOMPARE(ain7->currentIndex(), 0);
        QCOMPARE(int(w.model().itemByAddress(1628)->value), 70);
        QCOMPARE(w.relayCheckResult(), 0);   // input checks leave it alone
    }

    // Takes each name through checkNamed() and back through checkName(), so an enum value and its
    // text can't drift apart. The relay test must also agree with the "Verify_Relay" prefix.
    void checkNamesResolve()
    {
        SettingsModel m(1234);
        QSet<QString> names;
        for (const GlobalVar::s_param_info &row : m.rows()) {
            QCOMPARE(row.check, Catalogue::checkNamed(row.verify));
            if (!row.verify.isEmpty()) {
                names.insert(row.verify);
                QVERIFY2(row.check != Catalogue::Check::None, qPrintable(row.verify));
                QCOMPARE(QLatin1String(Catalogue::checkName(row.check)), row.verify);
                QCOMPARE(Catalogue::isRelayCheck(row.check), row.verify.startsWith(QLatin1String("Verify_Relay")));
            }
        }
        // 8 discrete inputs, 5 analog inputs and 3 relay checks make 16 distinct names.
        QCOMPARE(names.size(), 16);
        QCOMPARE(Catalogue::checkNamed(QStringLiteral("Verify_Nothing")), Catalogue::Check::None);
        QVERIFY(!Catalogue::isRelayCheck(Catalogue::Check::None));
    }

    // Unchecked rows and the model check accept unchanged through run().
    void runAcceptsOtherChecks()
    {
        SettingsModel m(1234);
        GlobalVar::s_parametr_item *item = m.itemByAddress(1162);
        item->value = 1;
        for (Catalogue::Check c : {Catalogue::Check::None, Catalogue::Check::Verify_MPU}) {
            const Result r = AssignChecks::run(c, m, item);
            QCOMPARE(r.conflict, 0);
            QCOMPARE(int(r.value), 1);
        }
        // A null item is accepted as no conflict, even for a check that would otherwise read its
        // value.
        QCOMPARE(AssignChecks::run(Catalogue::Check::Verify_Relay_Alarm, m, nullptr).conflict, 0);
    }
};

// The tests create widgets, so they need the QApplication that QTEST_MAIN sets up when Qt Widgets
// is in use.
QTEST_MAIN(TestAssignChecks)
#include "tst_assignchecks.moc"
