// The protection dialog: the records the settings-page buttons open it with,
// loading, the three buttons, the relay check of the outputs and, against
// vtan-sim, the block write that "Записать" starts.
#include "editors/core/protectinfo.h"
#include "editors/protectsetup.h"
#include "tests/linksupport.h"
#include "app/mainwindow.h"
#include "editors/mainwindow_protect.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QMessageBox>
#include <QtTest>

using LinkTest::holdingTraffic;
using WindowTest::attach;

namespace {

// The protections of the settings pages: button, first number, block, value box.
struct ButtonRow {
    const char *button;
    // A parameter number, as shown in the group box titles. It differs from the register address:
    // number 1011 sits at register 1007.
    int firstNumber;
    // First register of the block and the count of registers in it, which is also the count of
    // fields the protection really has.
    int start, size;
    // Null for a protection without a value box; step and decimals are then not compared.
    const char *unit;
    double step;
    int decimals;
};
// The size tells which fields exist: 6 is value, timer, two outputs, status and class; 5 lacks the
// value; 3, found at 3061 alone, has the two outputs and the class.
const ButtonRow kButtonRows[] = {
    {"s_1000_lv1_pushButton", 1001, 1001, 6, "%", 0.1, 1},
    {"s_1010_lv2_pushButton", 1011, 1007, 6, "%", 0.1, 1},
    {"s_1050_lv1_pushButton", 1051, 1013, 6, "%", 0.1, 1},
    {"s_1060_lv2_pushButton", 1061, 1019, 6, "%", 0.1, 1},
    {"s_1100_lv1_pushButton", 1101, 1025, 6, "%", 0.1, 1},
    {"s_1110_lv2_pushButton", 1111, 1031, 6, "%", 0.1, 1},
    {"s_1150_lv1_pushButton", 1151, 1037, 6, "%", 0.1, 1},
    {"s_1160_lv2_pushButton", 1161, 1043, 6, "%", 0.1, 1},
    {"s_1200_lv1_pushButton", 1201, 1049, 6, "%", 0.1, 1},
    {"s_1210_lv2_pushButton", 1211, 1055, 6, "%", 0.1, 1},
    {"s_1250_lv1_pushButton", 1251, 1061, 6, "%", 0.1, 1},
    {"s_1260_lv2_pushButton", 1261, 1067, 6, "%", 0.1, 1},
    {"s_1300_lv1_pushButton", 1301, 1073, 6, "%", 0.1, 1},
    {"s_1310_lv2_pushButton", 1311, 1079, 6, "%", 0.1, 1},
    {"s_1350_lv1_pushButton", 1351, 1085, 6, "%", 0.1, 1},
    {"s_1360_lv2_pushButton", 1361, 1091, 6, "%", 0.1, 1},
    {"s_2040_pushButton", 2041, 1106, 5, nullptr, 0, 0},
    {"s_2050_pushButton", 2051, 1111, 5, nullptr, 0, 0},
    {"s_2060_pushButton", 2061, 1116, 5, nullptr, 0, 0},
    {"s_2080_pushButton", 2081, 1123, 5, nullptr, 0, 0},
    {"s_2090_pushButton", 2091, 1128, 5, nullptr, 0, 0},
    {"s_2100_pushButton", 2101, 1133, 5, nullptr, 0, 0},
    {"s_3000_lv1_pushButton", 3001, 1187, 6, "%", 0.1, 1},
    {"s_3010_lv2_pushButton", 3011, 1193, 6, "%", 0.1, 1},
    {"s_3020_pushButton", 3021, 1199, 6, "%", 0.1, 1},
    {"s_3030_pushButton", 3031, 1205, 6, "Об/мин", 1, 0},
    {"s_3040_pushButton", 3041, 1211, 5, nullptr, 0, 0},
    {"s_3050_pushButton", 3051, 1216, 5, nullptr, 0, 0},
    {"s_3060_pushButton", 3061, 1221, 3, nullptr, 0, 0},
    {"s_3070_pushButton", 3071, 1224, 5, nullptr, 0, 0},
    {"s_3080_pushButton", 3081, 1229, 6, "град", 1, 0},
    {"s_3090_lv1_pushButton", 3091, 1235, 6, "град", 1, 0},
    {"s_3100_lv2_pushButton", 3101, 1241, 6, "град", 1, 0},
    {"s_6100_pushButton", 6101, 1532, 6, "В", 0.1, 1},
    {"s_6110_pushButton", 6111, 1538, 6, "В", 0.1, 1},
    {"s_6250_pushButton", 6251, 1610, 6, "В", 0.1, 1},
    {"s_9120_pushButton", 9121, 1746, 6, "%", 0.1, 1},
    {"s_9130_pushButton", 9131, 1752, 6, "%", 0.1, 1},
    {"s_9140_pushButton", 9141, 1758, 5, nullptr, 0, 0},
    {"s_9170_pushButton", 9171, 1773, 5, nullptr, 0, 0},
};

// Gives the record's items in register order: value 0, timer 1, outputs 2 and 3, status 4, class
// 5, additional parameter 6. The tests index the result by these positions, so the order must not
// change. The pointers lead to the live settings, or to the spare item for an absent field, so
// writing through them changes the model.
QVector<GlobalVar::s_parametr_item *> fields(const GlobalVar::s_protect_info_item &r)
{
    return {r.s_prot_value, r.s_prot_time, r.s_prot_out1, r.s_prot_out2,
            r.s_prot_sts, r.s_prot_class, r.s_prot_add_param};
}

// No relay claimed by anything: the built-in settings give some relays an
// engine function, which would refuse choices the tests make.
void freeRelays(MainWindow &w)
{
    // The table holds pointers, so the assignment goes through them to the values themselves.
    for (int i = 0; i < AssignChecks::kRelayCount; ++i)
        *w.relayOutsTable()[i] = 91;
    // 2 is the raw code of "not used" in the relay boxes. The relay check test puts 6 in such a
    // setting to give relay 26 to the heater.
    for (int i = 0; i < AssignChecks::relayDriverAddresses().size(); ++i)
        *w.relayDriverTable()[i] = 2;
    for (int i = 0; i < AssignChecks::relayAlarmAddresses().size(); ++i)
        *w.relayAlarmTable()[i] = 2;
}

} // namespace

// Most tests build a MainWindow without a controller, put raw values into the settings through
// open() and then work the dialog's boxes and buttons. A value can be looked at in three places:
// the box on screen, the dialog's raw working copy and the setting in the model. An edit changes
// the first two at once, while the setting follows on apply or write and stays as it was on
// cancel. The last test sends a block to the simulator and reads its log.
class TestProtectSetup : public QObject
{
    Q_OBJECT
    WorkFolder workDir;
    // One recorder serves the whole class, so a test that installs another message handler has to
    // put this one back before it ends.
    MessageRecorder rec;   // the window's start-up, refusals and relay messages land here

    // Opens protection `number` in the window's dialog with the given raw values
    // (value, timer, out1, out2, status, class), -32768 leaving one as it is.
    static ProtectSetup *open(MainWindow &w, const QString &number, QVector<int> raw = {})
    {
        GlobalVar::s_protect_info_item info;
        // The record is fetched first only to reach the settings behind it. An unknown number
        // gives nullptr, which the callers check with QVERIFY.
        if (!w.protections().Protect_Info_Of(number, info))
            return nullptr;
        const auto refs = fields(info);
        // The list may be shorter than the record: {400, 200} sets value and timer and leaves the
        // rest. It must not be longer than the seven fields. For an absent field the pointer is
        // the spare item, so callers pass -32768 there to keep the spare untouched.
        for (int i = 0; i < raw.size(); ++i)
            if (raw[i] != -32768 && refs[i])
                refs[i]->value = qint16(raw[i]);
        // Opened after the values are stored, because the dialog loads its boxes from the settings
        // at this point.
        if (!w.protections().Open_Protection(number))
            return nullptr;
        // The dialog is a child of the window, so the pointer is good only while the window exists
        // and must not be deleted by the caller.
        return w.protectSetupDialog();
    }

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    void init() { rec.boxes.clear(); }
    void cleanupTestCase() { workDir.leave(); }

    // ---- records ----

    void buttonRecords_data()
    {
        QTest::addColumn<int>("index");
        // The button name becomes the row's tag, so a failure names the button rather than an
        // index.
        for (int i = 0; i < int(std::size(kButtonRows)); ++i)
            QTest::newRow(kButtonRows[i].button) << i;
    }
    void buttonRecords()
    {
        QFETCH(int, index);
        const ButtonRow &row = kButtonRows[index];
        // The number is not simply the digits in the button's name: s_1000_lv1_pushButton opens
        // the protection that begins at 1001.
        QCOMPARE(ProtectInfo::firstNumberOfButton(QLatin1String(row.button)), row.firstNumber);

        SettingsModel model;
        GlobalVar::s_parametr_item spare;
        GlobalVar::s_protect_info_item info;
        // The record receives pointers into the model and to the spare item, so both have to
        // outlive it.
        QVERIFY(ProtectInfo::protectionOf(model, row.firstNumber, &spare, info));
        QCOMPARE(info.mb_start_address_prot, row.start);
        QCOMPARE(info.mb_size_prot, row.size);
        // The present fields, in record order, are the block's registers in turn;
        // absent ones are the spare item, which belongs to no register.
        int k = 0;
        for (GlobalVar::s_parametr_item *item : fields(info)) {
            if (item == &spare)
                continue;
            // Pointers are compared, not values: the record must refer to the very setting at that
            // register. For 2041 the value is skipped as spare, the timer is register 1106 and the
            // class is 1110.
            QCOMPARE(item, model.itemByAddress(row.start + k));
            ++k;
        }
        // The loop alone would not notice a field wrongly given the spare item; the count would
        // then fall short of the block size.
        QCOMPARE(k, row.size);
        QCOMPARE(info.s_prot_add_param, &spare);
        QCOMPARE(info.attr_add_param, 0);
        // The flag and the pointer have to agree. For 3061, which has no timer, both sides are
        // false; in the other rows both are true.
        QCOMPARE(info.attr_prot_timer != 0, info.s_prot_time != &spare);
        QCOMPARE(info.attr_prot_value != 0, row.unit != nullptr);
        if (row.unit) {
            QCOMPARE(info.str_dim_prot_value, QString::fromUtf8(row.unit));
            QCOMPARE(info.value_step, row.step);
            QCOMPARE(info.value_decimals, row.decimals);
        }
        // The timer is kept in tenths of a second whatever the scale of the value, and this is
        // filled in even for 3061, which has no timer.
        QCOMPARE(info.timer_step, 0.1);
        QCOMPARE(info.timer_decimals, 1);
    }

    void recordNames_data()
    {
        QTest::addColumn<QString>("number");
        // An absent field has an empty name, and the numbering closes up over it: 2041 has no
        // value, so its timer takes the first number.
        QTest::addColumn<QStringList>("names");   // value timer out1 out2 status class
        QTest::newRow("1011") << "1011" << QStringList{"1011", "1012", "1013", "1014", "1015", "1016"};
        QTest::newRow("2041 no value") << "2041" << QStringList{"", "2041", "2042", "2043", "2044", "2045"};
        QTest::newRow("3061 outputs and class") << "3061" << QStringList{"", "", "3061", "3062", "", "3063"};
        QTest::newRow("9171 without rows") << "9171" << QStringList{"", "9171", "9172", "9173", "9174", "9175"};
    }
    void recordNames()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, names);
        MainWindow w;
        GlobalVar::s_protect_info_item info;
        QVERIFY(w.protections().Protect_Info_Of(number, info));
        // The inner parentheses are needed because the preprocessor does not respect braces and
        // would split the macro's arguments at the commas.
        QCOMPARE((QStringList{info.name_value, info.name_timer, info.name_out1, info.name_out2,
                              info.name_status, info.name_prot_class}), names);
        QCOMPARE(info.name_add_param, QString());
        // The window's relay tables travel with the record.
        QCOMPARE(info.p_Relay_outs_info, static_cast<signed short **>(w.relayOutsTable()));
        QCOMPARE(info.p_Relay_Driver_Info, static_cast<signed short **>(w.relayDriverTable()));
        QCOMPARE(info.p_Relay_Alarm_Info, static_cast<signed short **>(w.relayAlarmTable()));
        // Entry 1 is taken as a sample. The addresses are equal, so the record sees later changes
        // in the window's table without being fetched again.
        QCOMPARE(info.relay_outs_info.p_relay_func[1], w.relayOutsTable()[1]);
    }

    void unknownProtectionOpensNothing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("phase sequence, edited on its page") << "2021";
        QTest::newRow("CAN 1, edited on its page") << "7012";
        // 1002 is the timer of the protection that begins at 1001. A protection opens by its first
        // number, not by any number belonging to it.
        QTest::newRow("second parameter of a group") << "1002";
        QTest::newRow("no such button") << "s_1020_pushButton";
        QTest::newRow("empty") << "";
    }
    void unknownProtectionOpensNothing()
    {
        QFETCH(QString, number);
        MainWindow w;
        // The signature is matched as text at run time, so it has to follow the signal's
        // declaration. A spy that matches no signal records nothing, and the count of 0 below
        // would then hold by itself.
        QSignalSpy sent(&w, SIGNAL(send_protect_parameters(GlobalVar::s_protect_info_item)));
        QVERIFY(!w.protections().Open_Protection(number));
        QVERIFY(!w.protectSetupDialog()->isVisible());
        QCOMPARE(sent.count(), 0);
    }

    void openByNumberOrButton()
    {
        MainWindow w;
        ProtectSetup *d = w.protectSetupDialog();
        QCOMPARE(d->parentWidget(), static_cast<QWidget *>(&w));
        // Either form is accepted: this button name leads to number 3031 and block 1205, and the
        // plain number 1051 further down to block 1013.
        QVERIFY(w.protections().Open_Protection(QStringLiteral("s_3030_pushButton")));
        QVERIFY(d->isVisible());
        QVERIFY(d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral("Настройка защиты"));
        QCOMPARE(d->value_groupBox->title(), QStringLiteral("Значение (3031)"));
        QCOMPARE(w.protections().protectInfo().mb_start_address_prot, 1205);
        d->cancelButton->click();
        QVERIFY(!d->isVisible());
        // The same dialog object is used again, so its title and record must change from 3031 to
        // 1051.
        QVERIFY(w.protections().Open_Protection(QStringLiteral("1051")));
        QCOMPARE(d->value_groupBox->title(), QStringLiteral("Значение (1051)"));
        QCOMPARE(d->record().mb_start_address_prot, 1013);
    }

    // ---- the dialog ----

    void formBeforeRecord()
    {
        // No window and no record here: what is compared is the state the form gives itself.
        ProtectSetup d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Настройка защиты"));
        QCOMPARE(d.value->decimals(), 1);
        QCOMPARE(d.value->singleStep(), 0.1);
        // A wide range for the time before a record is loaded; loading 1001, for example, narrows
        // it to -200.0 to 0.0.
        QCOMPARE(d.value->minimum(), -999999.0);
        QCOMPARE(d.value->maximum(), 999999.0);
        QCOMPARE(d.timer->minimum(), 0.0);
        QCOMPARE(d.timer->maximum(), 999999.0);
        QCOMPARE(d.seconds->text(), QStringLiteral("с"));
        QCOMPARE(d.okButton->text(), QStringLiteral("Применить"));
        QCOMPARE(d.writeButton->text(), QStringLiteral("Записать"));
        QCOMPARE(d.cancelButton->text(), QStringLiteral("Отмена"));
        // The position in this list decides what is written, as the raw code is index + 2: "Реле
        // 3" at index 1 is 3 and "Реле 45" at index 8 is 10. Moving an item would change the
        // meaning of stored settings.
        const QStringList relays{"Не используется", "Реле 3", "Реле 24", "Реле 25", "Реле 26",
                                 "Реле 27", "Реле 29", "Реле 43", "Реле 45"};
        for (QComboBox *box : {d.relay_out1, d.relay_out2}) {
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            QCOMPARE(items, relays);
        }
        QCOMPARE(d.status->itemText(1), QStringLiteral("Отключена"));
        // The class code is index + 12, so these seven items cover raw 12 to 18.
        QCOMPARE(d.prot_class->count(), 7);
        QCOMPARE(d.prot_class->itemText(6), QStringLiteral("ОТКЛЮЧЕНИЕ ВГ/ВС"));
        QCOMPARE(d.type->itemText(0), QStringLiteral("По превышению"));
        QCOMPARE(d.type->itemText(1), QStringLiteral("По снижению"));
        // Every box is reached by its object name.
        for (const char *name : {"status", "value", "dim", "relay_out1", "timer", "seconds", "relay_out2",
                                 "prot_class", "type", "okButton", "writeButton", "cancelButton",
                                 "status_groupBox", "value_groupBox", "relay_out1_groupBox", "timer_groupBox",
                                 "relay_out2_groupBox", "class_groupBox", "type_groupBox", "buttons_groupBox"})
            QVERIFY2(d.findChild<QWidget *>(QLatin1String(name)), name);
    }

    void spinBoxesLoad_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("valueRaw");
        QTest::addColumn<int>("timerRaw");
        QTest::addColumn<bool>("valueOn");
        QTest::addColumn<QString>("valueTitle");
        QTest::addColumn<double>("valueMin");
        QTest::addColumn<double>("valueMax");
        QTest::addColumn<int>("valueDecimals");
        QTest::addColumn<double>("shownValue");
        QTest::addColumn<QString>("dim");
        QTest::addColumn<bool>("timerOn");
        QTest::addColumn<QString>("timerTitle");
        QTest::addColumn<double>("timerMin");
        QTest::addColumn<double>("timerMax");
        QTest::addColumn<double>("shownTimer");
        // The raw value the dialog would store. It differs from valueRaw when the limits changed
        // the value on loading.
        QTest::addColumn<int>("workValue");
        QTest::addColumn<int>("workTimer");
        // Value and timer are both in tenths: raw -35 shows as -3.5 and raw 100 as 10.0 s.
        QTest::newRow("1001 tenths") << "1001" << -35 << 100 << true << "Значение (1001)" << -200.0 << 0.0 << 1
                                     << -3.5 << "%" << true << "Таймер (1002)" << 0.1 << 100.0 << 10.0 << -35 << 100;
        // The two boxes have separate scales: the value is in whole units, 120 for 120, while the
        // timer is still in tenths, 25 for 2.5 s.
        QTest::newRow("3031 whole rpm") << "3031" << 120 << 25 << true << "Значение (3031)" << 1.0 << 400.0 << 0
                                        << 120.0 << "Об/мин" << true << "Таймер (3032)" << 0.0 << 20.0 << 2.5
                                        << 120 << 25;
        QTest::newRow("6251 volts") << "6251" << 333 << 100 << true << "Значение (6251)" << 12.0 << 36.0 << 1
                                    << 33.3 << "В" << true << "Таймер (6252)" << 10.0 << 999.0 << 10.0 << 333 << 100;
        // Without a value the box is disabled, its title carries no number and its range is 0 to
        // 0.
        QTest::newRow("2041 timer only") << "2041" << -32768 << 30 << false << "Значение" << 0.0 << 0.0 << -1
                                         << 0.0 << "" << true << "Таймер (2041)" << 1.0 << 10.0 << 3.0 << 0 << 30;
        QTest::newRow("3061 neither") << "3061" << -32768 << -32768 << false << "Значение" << 0.0 << 0.0 << -1
                                      << 0.0 << "" << false << "Таймер" << 0.0 << 0.0 << 0.0 << 0 << 0;
        // Raw 50 is 5.0, above the maximum of 0.0, so the working value becomes 0 as well as the
        // shown one. The timer's raw 1 is exactly its lower limit of 0.1 and stays.
        QTest::newRow("value above its limit is clamped") << "1001" << 50 << 1 << true << "Значение (1001)"
                                                           << -200.0 << 0.0 << 1 << 0.0 << "%" << true
                                                           << "Таймер (1002)" << 0.1 << 100.0 << 0.1 << 0 << 1;
        // Raw 100 is 10.0, below the minimum of 50.0, so the box shows 50.0 and the working value
        // is 500. The timer's 500.0 s lies within its range.
        QTest::newRow("value below its limit is clamped") << "1051" << 100 << 5000 << true << "Значение (1051)"
                                                           << 50.0 << 200.0 << 1 << 50.0 << "%" << true
                                                           << "Таймер (1052)" << 0.1 << 3200.0 << 500.0 << 500
                                                           << 5000;
    }
    void spinBoxesLoad()
    {
        QFETCH(QString, number);
        QFETCH(int, valueRaw);
        QFETCH(int, timerRaw);
        MainWindow w;
        // Something else shown first: every box must be reloaded, not kept.
        QVERIFY(open(w, QStringLiteral("3031"), {400, 200}));
        // A mark in the item behind absent fields. The rows for 2041 and 3061 expect 0 in the box
        // and in the working value, so 77 must not come through.
        w.protections().spareItem().value = 77;
        // Opened again with no cancel in between, so the dialog goes straight from one record to
        // the next.
        ProtectSetup *d = open(w, number, {valueRaw, timerRaw});
        QVERIFY(d);

        // QTEST compares with the column of that name in the current row, so these strings must
        // match the ones in the data function.
        QTEST(d->value->isEnabled(), "valueOn");
        QTEST(d->value_groupBox->title(), "valueTitle");
        QTEST(d->value->minimum(), "valueMin");
        QTEST(d->value->maximum(), "valueMax");
        QFETCH(int, valueDecimals);   // -1: an absent value keeps whatever it had
        if (valueDecimals >= 0)
            QCOMPARE(d->value->decimals(), valueDecimals);
        QTEST(d->value->value(), "shownValue");
        QTEST(d->dim->text(), "dim");
        QTEST(d->timer->isEnabled(), "timerOn");
        QTEST(d->timer_groupBox->title(), "timerTitle");
        QTEST(d->timer->minimum(), "timerMin");
        QTEST(d->timer->maximum(), "timerMax");
        QCOMPARE(d->timer->decimals(), 1);
        QTEST(d->timer->value(), "shownTimer");
        // working() returns the raw number, not the shown one: -35 where the box shows -3.5.
        QTEST(int(d->working(ProtectSetup::Value)), "workValue");
        QTEST(int(d->working(ProtectSetup::Timer)), "workTimer");
    }

    void choiceBoxesLoad_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QVector<int>>("raw");          // value timer out1 out2 status class
        QTest::addColumn<QStringList>("titles");       // out1 out2 status class type
        QTest::addColumn<QVector<int>>("indexes");     // out1 out2 status class
        // Tells open() to leave the setting as the model has it.
        const int keep = -32768;
        // Outputs are shown at code - 2 and the class at code - 12: 4 gives index 2, 10 gives 8
        // and 14 gives 2. The status code is its index.
        QTest::newRow("1001") << "1001" << QVector<int>{keep, keep, 4, 10, 1, 14}
                              << QStringList{"Выход 1 (1003)", "Выход 2 (1004)", "Защита (1005)", "КН (1006)", "Тип"}
                              << QVector<int>{2, 8, 1, 2};
        // This block has no status register, so the box works on the spare item and its title has
        // empty brackets.
        QTest::newRow("3061: status edits the spare item")
            << "3061" << QVector<int>{keep, keep, 3, 2, keep, 18}
            << QStringList{"Выход 1 (3061)", "Выход 2 (3062)", "Защита ()", "КН (3063)", "Тип"}
            << QVector<int>{1, 0, 0, 6};
        // Each code lies just outside its box: outputs take 2 to 10, status 0 to 1, class 12 to
        // 18. The boxes then show no item, index -1.
        QTest::newRow("codes outside the boxes") << "1001" << QVector<int>{keep, keep, 0, 11, 2, 11}
                                                 << QStringList{"Выход 1 (1003)", "Выход 2 (1004)", "Защита (1005)",
                                                                "КН (1006)", "Тип"}
                                                 << QVector<int>{-1, -1, -1, -1};
    }
    void choiceBoxesLoad()
    {
        QFETCH(QString, number);
        QFETCH(QVector<int>, raw);
        QFETCH(QStringList, titles);
        QFETCH(QVector<int>, indexes);
        MainWindow w;
        // The 3061 row expects status index 0, which comes from the spare item, so its value has
        // to be known.
        w.protections().spareItem().value = 0;
        ProtectSetup *d = open(w, number, raw);
        QVERIFY(d);
        QCOMPARE((QStringList{d->relay_out1_groupBox->title(), d->relay_out2_groupBox->title(),
                              d->status_groupBox->title(), d->class_groupBox->title(), d->type_groupBox->title()}),
                 titles);
        QCOMPARE((QVector<int>{d->relay_out1->currentIndex(), d->relay_out2->currentIndex(),
                               d->status->currentIndex(), d->prot_class->currentIndex()}),
                 indexes);
        // The status box stays enabled even for 3061, where it has no register behind it; only the
        // type box is switched off.
        for (QComboBox *box : {d->relay_out1, d->relay_out2, d->status, d->prot_class})
            QVERIFY(box->isEnabled());
        QVERIFY(!d->type->isEnabled());
        // A code outside a box stays the working value until an item is picked.
        QCOMPARE(int(d->working(ProtectSetup::Out1)), int(fields(d->record())[2]->value));
        // In fields() output 1 is at 2 and the class at 5. In the last row both comparisons are of
        // codes the boxes cannot show, 0 and 11.
        QCOMPARE(int(d->working(ProtectSetup::Class)), int(fields(d->record())[5]->value));
    }

    void shownToRaw_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("timerBox");
        QTest::addColumn<double>("shown");
        QTest::addColumn<int>("raw");
        QTest::newRow("-3.5 in tenths") << "1001" << false << -3.5 << -35;
        QTest::newRow("-0.1 in tenths") << "1001" << false << -0.1 << -1;
        QTest::newRow("102.9 in tenths") << "1151" << false << 102.9 << 1029;
        QTest::newRow("5.5 in tenths") << "1201" << false << 55.5 << 555;
        QTest::newRow("whole rpm") << "3031" << false << 37.0 << 37;
        QTest::newRow("whole degrees") << "3081" << false << 249.0 << 249;
        // Tenths are not exact in binary: 0.3 / 0.1 comes out as 2.9999999999999996. The
        // conversion has to round, since cutting off the fraction would store 2.
        QTest::newRow("timer 0.3 s") << "1002" << true << 0.3 << 3;
        QTest::newRow("timer of 3031 keeps tenths") << "3031" << true << 19.9 << 199;
    }
    void shownToRaw()
    {
        QFETCH(QString, number);
        QFETCH(bool, timerBox);
        QFETCH(double, shown);
        QFETCH(int, raw);
        MainWindow w;
        // 1002 is a timer and opens nothing by itself, so its protection is opened by 1001.
        const QString first = number == QLatin1String("1002") ? QStringLiteral("1001") : number;
        ProtectSetup *d = open(w, first);
        QVERIFY(d);
        (timerBox ? d->timer : d->value)->setValue(shown);
        QCOMPARE(int(d->working(timerBox ? ProtectSetup::Timer : ProtectSetup::Value)), raw);
        // The working copy has already followed the box by now; the setting is compared only after
        // this click copies it.
        d->okButton->click();
        QCOMPARE(int((timerBox ? w.protections().protectInfo().s_prot_time : w.protections().protectInfo().s_prot_value)->value), raw);
    }

    void applyCopiesAndCloses()
    {
        MainWindow w;
        freeRelays(w);
        // The relays are freed beforehand so that the pick of relay 25 below cannot be refused.
        ProtectSetup *d = open(w, QStringLiteral("1001"), {-30, 100, 2, 2, 0, 14});
        QVERIFY(d);
        QSignalSpy writes(d, SIGNAL(send_mb_write_protect(int,int)));
        d->value->setValue(-3.5);
        d->timer->setValue(12.3);
        // The activated signals are emitted by hand because Qt sends them only for a user's pick;
        // the dialog takes the index from the argument.
        emit d->relay_out2->activated(3);   // "Реле 25"
        emit d->status->activated(1);
        emit d->prot_class->activated(4);   // "АВАРИЙНЫЙ СТОП"
        d->okButton->click();
        QVERIFY(!d->isVisible());
        // Applying changes the settings in the window and asks for no write to the controller.
        QCOMPARE(writes.count(), 0);
        // In register order from 1001: -3.5 is -35, 12.3 is 123, output 1 keeps 2, output 2 is
        // index 3 + 2 = 5, status is 1 and class is index 4 + 12 = 16.
        const QVector<int> expected{-35, 123, 2, 5, 1, 16};
        for (int a = 0; a < 6; ++a)
            QCOMPARE(int(w.model().itemByAddress(1001 + a)->value), expected[a]);
    }

    void cancelCopiesNothing()
    {
        MainWindow w;
        ProtectSetup *d = open(w, QStringLiteral("3091"), {90, 100, 3, 2, 1, 13});
        QVERIFY(d);
        d->value->setValue(120);
        d->timer->setValue(5.5);
        // Item 0 means no relay, so this pick cannot collide with a claim and the relays need not
        // be freed first.
        emit d->relay_out1->activated(0);
        emit d->status->activated(0);
        emit d->prot_class->activated(6);
        d->cancelButton->click();
        QVERIFY(!d->isVisible());
        // The same numbers that open() stored: the five edits reached the working copy and went no
        // further.
        const QVector<int> expected{90, 100, 3, 2, 1, 13};
        for (int a = 0; a < 6; ++a)
            QCOMPARE(int(w.model().itemByAddress(1235 + a)->value), expected[a]);
    }

    void writeThenCancelKeepsWrittenValues()
    {
        MainWindow w;
        // The window tries to connect by itself after it is built. Its messages must have come
        // before the recorder is cleared, or they would be counted with the one from the write.
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        rec.boxes.clear();
        freeRelays(w);
        // This block has only the outputs and the class, so value, timer and status are skipped
        // with -32768.
        ProtectSetup *d = open(w, QStringLiteral("3061"), {-32768, -32768, 2, 2, -32768, 13});
        QVERIFY(d);
        w.protections().spareItem().value = 0;
        QSignalSpy writes(d, SIGNAL(send_mb_write_protect(int,int)));
        emit d->relay_out2->activated(1);    // "Реле 3"
        emit d->prot_class->activated(0);    // "БЛОКИРОВКА"
        d->writeButton->click();
        // Unlike applying, writing leaves the dialog open.
        QVERIFY(d->isVisible());
        QCOMPARE(writes.count(), 1);
        // The signal carries the first register and the count, here outputs and class at 1221 to
        // 1223.
        QCOMPARE(writes[0][0].toInt(), 1221);
        QCOMPARE(writes[0][1].toInt(), 3);
        // The write reached the window: without a controller it is refused there.
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Контроллер не подключен"));

        emit d->prot_class->activated(3);    // an edit after the write is not kept
        d->cancelButton->click();
        QCOMPARE(writes.count(), 1);
        // The settings were copied before the window refused the write, and the refusal does not
        // take them back: output 2 holds index 1 + 2 = 3 and the class holds 0 + 12 = 12, not the
        // 15 of the later edit.
        QCOMPARE(int(w.model().itemByAddress(1221)->value), 2);
        QCOMPARE(int(w.model().itemByAddress(1222)->value), 3);
        QCOMPARE(int(w.model().itemByAddress(1223)->value), 12);
    }

    void relayCheck_data()
    {
        QTest::addColumn<int>("claimAddress");   // setting that claims a relay first
        QTest::addColumn<int>("claimValue");
        QTest::addColumn<int>("chosen");         // relay_out1 index
        QTest::addColumn<QString>("message");    // empty: accepted
        // Setting 1507 with 96 gives relay 24 to the starter, and index 2 picks that same relay.
        QTest::newRow("relay 24 runs the starter") << 1507 << 96 << 2 << "Реле занято управлением двигателем";
        // 6 is the code of relay 26, which is index 4 in the box, so the pick meets the heater's
        // claim.
        QTest::newRow("heater on relay 26") << 1171 << 6 << 4 << "Реле занято управлением исполнительным устройством";
        // 1021 is output 1 of the protection whose block begins at 1019, and 5 is relay 25.
        // Protections may share a relay.
        QTest::newRow("relay 25 shared with another protection") << 1021 << 5 << 3 << "";
        // The claim on relay 24 is in force here too, but item 0 takes no relay and has nothing to
        // collide with.
        QTest::newRow("no relay") << 1507 << 96 << 0 << "";
    }
    void relayCheck()
    {
        QFETCH(int, claimAddress);
        QFETCH(int, claimValue);
        QFETCH(int, chosen);
        QFETCH(QString, message);
        MainWindow w;
        freeRelays(w);
        // Set after freeRelays, which resets relay assignments and could undo the claim.
        w.model().itemByAddress(claimAddress)->value = qint16(claimValue);
        ProtectSetup *d = open(w, QStringLiteral("1051"), {-32768, -32768, 3, 2});   // output 1 on relay 3
        QVERIFY(d);
        // Start-up may have left messages, and the check below counts those of the pick alone.
        rec.boxes.clear();
        emit d->relay_out1->activated(chosen);
        if (message.isEmpty()) {
            QVERIFY(rec.boxes.isEmpty());
            QCOMPARE(d->relay_out1->currentIndex(), chosen);
            QCOMPARE(int(d->working(ProtectSetup::Out1)), chosen + 2);
        } else {
            QCOMPARE(rec.boxes.size(), 1);
            QCOMPARE(int(rec.boxes[0].kind), int(Msg::Kind::Critical));
            QCOMPARE(rec.boxes[0].title, QStringLiteral("Ошибка"));
            QCOMPARE(rec.boxes[0].text, message);
            QCOMPARE(rec.boxes[0].buttons, QStringList{QStringLiteral("ОК")});
            QVERIFY(!rec.boxes[0].blocking);
            // Back to "Не используется", not to the relay 3 it had before.
            QCOMPARE(d->relay_out1->currentIndex(), 0);
            QCOMPARE(int(d->working(ProtectSetup::Out1)), 2);
        }
        // Neither the claim nor the setting changed before "Применить".
        QCOMPARE(int(w.model().itemByAddress(claimAddress)->value), claimValue);
        // Output 1 is the third register of the block at 1013, hence 1015; it still holds the
        // relay 3 given to open().
        QCOMPARE(int(w.model().itemByAddress(1015)->value), 3);
        d->okButton->click();
        // An accepted relay 25 is stored as 3 + 2 = 5. After a refusal the dialog holds 2, so
        // applying also gives up the former relay 3.
        QCOMPARE(int(w.model().itemByAddress(1015)->value), message.isEmpty() ? chosen + 2 : 2);
    }

    // Refused choices one after another: one box, owned by the dialog, showing
    // the latest refusal, never a stack of boxes.
    void conflictBoxIsReused()
    {
        MainWindow w;
        freeRelays(w);
        w.model().itemByAddress(1507)->value = 96;   // relay 24 runs the starter
        w.model().itemByAddress(1171)->value = 6;    // the heater on relay 26
        ProtectSetup *d = open(w, QStringLiteral("1051"));
        QVERIFY(d);
        Msg::setHandler({});   // real boxes; they do not block
        emit d->relay_out1->activated(2);   // "Реле 24"
        emit d->relay_out2->activated(4);   // "Реле 26"
        emit d->relay_out1->activated(2);
        // The picks alternate between two different refusals, so the text found afterwards shows
        // whether the box was updated. The last one concerns the heater.
        emit d->relay_out2->activated(4);
        // The search covers the dialog's children, so a box with another parent would not be found
        // and the count of 1 would fail.
        const QList<QMessageBox *> boxes = d->findChildren<QMessageBox *>();
        // The results are kept in locals and compared at the end. A failing check returns at once,
        // which would leave the boxes open and the recorder not restored.
        const QString last = boxes.isEmpty() ? QString() : boxes.first()->text();
        const bool shown = !boxes.isEmpty() && boxes.first()->isVisible() && !boxes.first()->isModal();
        const QStringList buttons = boxes.isEmpty() ? QStringList() : QStringList{boxes.first()->buttons().value(0)->text()};
        d->reject();
        for (QMessageBox *b : boxes)
            b->close();
        Msg::setHandler([this](const Msg::Box &b) {   // back to the recorder
            rec.boxes.append(b);
            // With no prepared answer the handler returns 0.
            return rec.answers.isEmpty() ? 0 : rec.answers.takeFirst();
        });
        QCOMPARE(boxes.size(), 1);
        QVERIFY(shown);
        QCOMPARE(last, QStringLiteral("Реле занято управлением исполнительным устройством"));
        QCOMPARE(buttons, QStringList{QStringLiteral("ОК")});
        // The box is read after close(), so it must not be one that deletes itself on closing.
        QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Ошибка"));
    }

    void precisionCorrection_data()
    {
        QTest::addColumn<int>("val");
        QTest::addColumn<int>("prec");
        QTest::addColumn<int>("result");
        QTest::newRow("no digits") << 1234 << 0 << 1234;
        // Zero or fewer digits means no pass at all, and the value comes back unchanged.
        QTest::newRow("negative prec") << 1234 << -1 << 1234;
        // Each pass drops one digit with rounding: 5499 becomes 550, then 55.
        QTest::newRow("half up") << 5499 << 2 << 55;
        QTest::newRow("down") << 5439 << 2 << 54;
        // 5449 becomes 545 and then 55. Rounding once by 100 would give 54, so the passes cannot
        // be merged into a single division.
        QTest::newRow("each pass rounds") << 5449 << 2 << 55;
        // Negative values round by magnitude: -3499 becomes -350, then -35.
        QTest::newRow("negative") << -3499 << 2 << -35;
        QTest::newRow("three digits") << 36999 << 3 << 37;
    }
    void precisionCorrection()
    {
        QFETCH(int, val);
        QFETCH(int, prec);
        ProtectSetup d;
        int result = 0;
        // Called by name through the meta-object, so the function has to stay a slot or invokable
        // with these int types; otherwise invokeMethod returns false and the test fails here.
        QVERIFY(QMetaObject::invokeMethod(&d, "precision_correction_func", Q_RETURN_ARG(int, result),
                                          Q_ARG(int, val), Q_ARG(int, prec)));
        QTEST(result, "result");
    }

    // ---- against vtan-sim ----

    void writeSendsBlockStoreAndReadBack()
    {
        const QString log = workDir.filePath(QStringLiteral("protect.log"));
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MainWindow w;
        QVERIFY(attach(w, sim));
        rec.boxes.clear();
        freeRelays(w);

        ProtectSetup *d = open(w, QStringLiteral("s_1050_lv1_pushButton"));
        QVERIFY(d);
        d->value->setValue(123.4);
        d->timer->setValue(2.5);
        emit d->relay_out2->activated(8);   // "Реле 45"
        d->writeButton->click();
        // Closed while the exchange may still be running: the chain has to finish without the
        // dialog.
        d->cancelButton->click();

        QTRY_COMPARE_WITH_TIMEOUT(rec.boxes.size(), 1, 20000);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Настройки успешно записаны"));
        QCOMPARE(w.settingsStatusLabel()->text(), QStringLiteral("Настройки были прочитаны из контроллера"));
        // 123.4 is raw 1234, and the read-back has left it in the setting.
        QCOMPARE(int(w.model().itemByAddress(1013)->value), 1234);

        // The simulator notes a request just after its reply.
        QTRY_COMPARE_WITH_TIMEOUT(holdingTraffic(log).size(), 3, 5000);
        const QStringList traffic = holdingTraffic(log);
        // Only the address and the count are compared here; the values are checked in the
        // read-back, which shows what the simulator stored.
        QVERIFY2(traffic[0].startsWith(QLatin1String("write holding 1013 x6")), qPrintable(traffic.join('\n')));
        QVERIFY2(traffic[1].startsWith(QLatin1String("write holding 1: 28 ")), qPrintable(traffic.join('\n')));
        QVERIFY2(traffic[2].startsWith(QLatin1String("read holding 1013 x6: 1234 25 ")), qPrintable(traffic.join('\n')));
        // Relay 45 is index 8, code 10. The spaces around it keep it from matching part of a
        // longer number.
        QVERIFY2(traffic[2].contains(QLatin1String(" 10 ")), qPrintable(traffic[2]));
        // The status timer runs again once the chain is over, so polling has resumed.
        QTRY_VERIFY_WITH_TIMEOUT(w.statusTimer()->isActive(), 5000);
        // Counted again after polling restarted: nothing in the block was written or read a second
        // time.
        QCOMPARE(holdingTraffic(log).size(), 3);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code is included
// below, after the definition it needs.
QTEST_MAIN(TestProtectSetup)
#include "tst_protectsetup.moc"
