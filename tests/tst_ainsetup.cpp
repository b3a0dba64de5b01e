// The analog input dialog: the record of each input, loading by input kind,
// "Применить", "Записать" and "Отмена", and its own protection dialog for the
// input's three protections.
#include "editors/ainsetuprmi.h"
#include "editors/protectsetup.h"
#include "app/mainwindow.h"
#include "editors/mainwindow_protect.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Holding registers of input n: kind, then the dialog's block of 19.
int kindRegister(int input) { return 1260 + 38 * (input - 6); }
// The first register of the block the dialog writes. For input 7 the kind is at 1260 + 38 * 1 =
// 1298, so the block starts at 1299, the address the write signal must carry.
int quantityRegister(int input) { return kindRegister(input) + 1; }
// Points count from 1, because offset 1 from the kind is already the quantity. Input 7 has its
// points at 1300 to 1307; point 0 would hit the quantity register.
int rRegister(int input, int point) { return kindRegister(input) + 1 + point; }        // point 1..8
// Follows the eight R registers without a gap: 1308 to 1315 for input 7.
int vRegister(int input, int point) { return kindRegister(input) + 9 + point; }        // point 1..8
// The two scaling ends close the block, 1316 and 1317 for input 7, which makes 1 + 8 + 8 + 2 = 19
// registers.
int mA4Register(int input) { return kindRegister(input) + 18; }
int mA20Register(int input) { return kindRegister(input) + 19; }

// Reads the 19 block registers from the window's settings in address order, leaving out the kind,
// so that two calls can be compared to show that nothing in the block moved.
QVector<int> blockValues(MainWindow &w, int input)
{
    QVector<int> out;
    for (int a = quantityRegister(input); a <= mA20Register(input); ++a)
        out << w.settings.itemByAddress(a)->value;
    return out;
}

} // namespace

// Tests that need settings build their own MainWindow, so the items one test changes are gone
// before the next begins. The work folder and the message recorder are shared by the whole run.
class TestAinSetup : public QObject
{
    Q_OBJECT
    WorkFolder workDir;
    MessageRecorder rec;

    // Opens the dialog through the same call for every test that needs a loaded record. The kind
    // has to be in the settings first, because the record copies it at opening. The result is the
    // window's own dialog, reused for each input, so a second call reloads the object the first
    // one returned. It is null when the input is refused.
    static AinSetupRMI *open(MainWindow &w, int input, int kind)
    {
        w.settings.itemByAddress(kindRegister(input))->value = qint16(kind);
        return w.protections().Open_Ain_Setup(input) ? w.ain_setup_dialog : nullptr;
    }

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    // Qt Test calls this before each data row too, so boxes counted in one row don't reach the
    // next.
    void init() { rec.boxes.clear(); }
    void cleanupTestCase() { workDir.leave(); }

    // Checks the form as the constructor leaves it, with no main window and no record, so what is
    // compared here can't come from any input's settings.
    void formBeforeRecord()
    {
        AinSetupRMI d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Настройка аналогового входа"));
        // The input's own boxes; the protection dialog's are its children too.
        const QList<QDoubleSpinBox *> spins =
            d.findChildren<QDoubleSpinBox *>(QRegularExpression(QStringLiteral("^ain_")));
        // Eight R boxes, eight value boxes and the two for 4 and 20 mA.
        QCOMPARE(spins.size(), 18);
        for (QDoubleSpinBox *s : spins) {
            // One decimal place matches registers that hold tenths: 150 in the settings is 15.0 in
            // the box.
            QCOMPARE(s->decimals(), 1);
            QCOMPARE(s->singleStep(), 0.1);
            // This lower limit holds before a record is loaded. A spin box clamps what it is
            // given, so the -20.0 that rmiLoadEditWrite reads from a value box needs a lower
            // minimum by then.
            QCOMPARE(s->minimum(), 0.0);
            QCOMPARE(s->maximum(), 2500.0);
        }
        for (int i = 1; i <= 8; ++i) {
            QVERIFY(d.findChild<QDoubleSpinBox *>(QStringLiteral("ain_r%1").arg(i)));
            QVERIFY(d.findChild<QDoubleSpinBox *>(QStringLiteral("ain_val%1").arg(i)));
        }
        QStringList texts;
        for (QLabel *l : d.findChildren<QLabel *>())
            texts << l->text();
        // Labels are matched by their exact text, including the two spaces in the 4 mA one. The
        // text is also the failure message, so the missing label is named.
        for (const char *t : {"Точка 1", "Точка 8", "R, Ом", "Величина", "Ток, мА", "4  мА", "20 мА"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        QStringList titles;
        for (QGroupBox *g : d.findChildren<QGroupBox *>())
            titles << g->title();
        for (const char *t : {"Характеристика RMI", "Характеристика 4-20 mA", "Тип датчика", "Защита",
                              "Контроль цепей подключения"})
            QVERIFY2(titles.contains(QString::fromUtf8(t)), t);
        QCOMPARE(d.ain6_func_4002->objectName(), QStringLiteral("ain6_func_4002"));
        QCOMPARE(d.ain6_func_4002->count(), 3);
        QCOMPARE(d.ain6_func_4002->itemText(0), QStringLiteral("Давление масла"));
        QCOMPARE(d.ain6_func_4002->itemText(2), QStringLiteral("Уровень топлива"));
        QCOMPARE(d.ain_prot_lv1Button->text(), QStringLiteral("1 уровень"));
        QCOMPARE(d.ain_prot_lv2Button->text(), QStringLiteral("2 уровень"));
        QCOMPARE(d.sens_protButton->text(), QStringLiteral("Настройка"));
        QCOMPARE(d.okButton->text(), QStringLiteral("Применить"));
        QCOMPARE(d.writeButton->text(), QStringLiteral("Записать"));
        QCOMPARE(d.cancelButton->text(), QStringLiteral("Отмена"));
        // As a child, the protection dialog is deleted together with the input dialog.
        QCOMPARE(d.protect_setup->parentWidget(), static_cast<QWidget *>(&d));
    }

    // The four flags are the expected states of the curve, scaling and quantity groups and of the
    // write button. The two platinum kinds, 56 and 58, have none of them enabled.
    void enablingByKind_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("curve");
        QTest::addColumn<bool>("ma");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<bool>("write");
        QTest::newRow("6 RMI") << 6 << 55 << true << false << true << true;
        QTest::newRow("8 Pt1000") << 8 << 58 << false << false << false << false;
        QTest::newRow("9 Pt100") << 9 << 56 << false << false << false << false;
        QTest::newRow("10 4-20 mA") << 10 << 59 << false << true << true << true;
    }
    void enablingByKind()
    {
        QFETCH(int, input);
        QFETCH(int, kind);
        MainWindow w;
        // The opposite state first, so every group is really set.
        QVERIFY(open(w, 7, kind == 55 ? 58 : 55));
        // The same dialog is loaded a second time. In the 4-20 mA row it comes from kind 55, so
        // the curve group must go off and the scaling group on.
        AinSetupRMI *d = open(w, input, kind);
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QVERIFY(d->isModal());
        QTEST(d->rmi_groupBox->isEnabled(), "curve");
        QTEST(d->ma_groupBox->isEnabled(), "ma");
        QTEST(d->sensor_groupBox->isEnabled(), "quantity");
        QTEST(d->writeButton->isEnabled(), "write");
        // The protections and the connection check don't depend on the kind, so they stay enabled
        // in each row.
        QVERIFY(d->prot_groupBox->isEnabled());
        QVERIFY(d->sens_groupBox->isEnabled());
        QCOMPARE(int(d->record().type_of_ain.value), kind);
    }

    // Follows one curve the whole way: settings to boxes at opening, boxes to working values on
    // each edit, working values to settings on "Записать", then the signal with the start address
    // and count.
    void rmiLoadEditWrite()
    {
        MainWindow w;
        // The window tries to connect at startup, which may raise a message of its own. Waiting
        // for it and then clearing the recorder makes the later count of one box belong to the
        // write.
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        rec.boxes.clear();
        const int in = 7;
        // Each point gets its own number and the two columns differ tenfold, so a swapped point or
        // column shows. Point 8 has R 800, read as 80.0, and point 2 has value 20, read as 2.0.
        for (int p = 1; p <= 8; ++p) {
            w.settings.itemByAddress(rRegister(in, p))->value = qint16(100 * p);
            w.settings.itemByAddress(vRegister(in, p))->value = qint16(10 * p);
        }
        // Curve values may be negative (down to -49.0).
        w.settings.itemByAddress(vRegister(in, 3))->value = -200;
        // The quantity codes run from 61 to 63 in list order, so 62 selects index 1.
        w.settings.itemByAddress(quantityRegister(in))->value = 62;
        AinSetupRMI *d = open(w, in, 55);
        QVERIFY(d);
        QCOMPARE(d->ain_r[0]->value(), 10.0);
        QCOMPARE(d->ain_r[7]->value(), 80.0);
        QCOMPARE(d->ain_val[1]->value(), 2.0);
        QCOMPARE(d->ain_val[2]->value(), -20.0);
        QCOMPARE(d->ain6_func_4002->currentIndex(), 1);

        QSignalSpy writes(d, SIGNAL(send_mb_write_ain_info(int,int)));
        d->ain_r[0]->setValue(15.0);
        d->ain_val[0]->setValue(0.0);
        d->ain_val[7]->setValue(3.3);
        // working() counts from the start of the block: 0 is the quantity and 1 is R1. The edit of
        // 15.0 is there as 150 before any button is pressed.
        QCOMPARE(int(d->working(1)), 150);
        d->writeButton->click();
        QVERIFY(d->isVisible());
        QCOMPARE(writes.count(), 1);
        // The write starts at the quantity, not at the kind in 1298, and 1299 + 19 - 1 = 1317 is
        // the 20 mA end.
        QCOMPARE(writes[0][0].toInt(), 1299);
        QCOMPARE(writes[0][1].toInt(), 19);
        QCOMPARE(int(w.settings.itemByAddress(1300)->value), 150);
        QCOMPARE(int(w.settings.itemByAddress(1308)->value), 0);
        QCOMPARE(int(w.settings.itemByAddress(1315)->value), 33);
        // A point nobody edited must survive the trip through box and working values, sign
        // included.
        QCOMPARE(int(w.settings.itemByAddress(vRegister(in, 3))->value), -200);
        // The write reached the window, which refuses it without a controller.
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Контроллер не подключен"));

        d->ain_r[1]->setValue(99.9);         // not committed
        // Cancel drops what was edited since the last write and no more: R1 keeps the written 150,
        // while R2 stays at 200 instead of becoming 999.
        d->cancelButton->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(int(w.settings.itemByAddress(1300)->value), 150);
        QCOMPARE(int(w.settings.itemByAddress(rRegister(in, 2))->value), 200);
        QCOMPARE(int(w.settings.itemByAddress(kindRegister(in))->value), 55);
    }

    // Shows how the two buttons differ: "Записать" copies, signals and leaves the dialog open,
    // while "Применить" copies and closes without a signal.
    void fourToTwentyApply()
    {
        MainWindow w;
        const int in = 10;
        w.settings.itemByAddress(mA4Register(in))->value = -100;
        w.settings.itemByAddress(mA20Register(in))->value = 1000;
        w.settings.itemByAddress(quantityRegister(in))->value = 61;
        AinSetupRMI *d = open(w, in, 59);
        QVERIFY(d);
        QCOMPARE(d->ain_val_4mA->value(), -10.0);
        QCOMPARE(d->ain_val_20mA->value(), 100.0);

        QSignalSpy writes(d, SIGNAL(send_mb_write_ain_info(int,int)));
        d->ain_val_20mA->setValue(250.5);
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the test emits it
        // itself. Index 2 stands for code 63.
        emit d->ain6_func_4002->activated(2);
        d->writeButton->click();
        QCOMPARE(writes.count(), 1);
        QCOMPARE(writes[0][0].toInt(), 1413);
        QCOMPARE(writes[0][1].toInt(), 19);
        QCOMPARE(mA20Register(in), 1431);
        // This edit comes after the write, so the 40 found in 1430 below can only have been copied
        // by "Применить". The signal count must stay at 1.
        d->ain_val_4mA->setValue(4.0);
        d->okButton->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(writes.count(), 1);
        QCOMPARE(int(w.settings.itemByAddress(1431)->value), 2505);
        QCOMPARE(int(w.settings.itemByAddress(1430)->value), 40);
        QCOMPARE(int(w.settings.itemByAddress(1413)->value), 63);
        QCOMPARE(int(w.settings.itemByAddress(kindRegister(in))->value), 59);
    }

    // A kind without a curve or scaling: nothing is shown, "Применить" still
    // copies the working values, which are the settings' own.
    void platinumApplyKeepsValues()
    {
        MainWindow w;
        QVERIFY(open(w, 6, 55));
        // Taken while an RMI input is loaded, to be compared after the same dialog opens for a
        // platinum input.
        const double shownR1 = w.ain_setup_dialog->ain_r[0]->value();
        w.ain_setup_dialog->cancelButton->click();

        const int in = 8;
        // One marker in each part of the block: R, curve value and scaling. A loaded R1 would read
        // 123.4.
        w.settings.itemByAddress(rRegister(in, 1))->value = 1234;
        w.settings.itemByAddress(vRegister(in, 5))->value = -300;
        w.settings.itemByAddress(mA4Register(in))->value = -490;
        const QVector<int> before = blockValues(w, in);
        AinSetupRMI *d = open(w, in, 58);
        QVERIFY(d);
        QCOMPARE(d->ain_r[0]->value(), shownR1);   // not loaded: keeps what it showed
        // The working values are filled even though the boxes aren't, which is why applying them
        // changes nothing.
        QCOMPARE(int(d->working(1)), 1234);
        d->okButton->click();
        QCOMPARE(blockValues(w, in), before);
    }

    void quantityOutsideItsCodes()
    {
        MainWindow w;
        w.settings.itemByAddress(quantityRegister(6))->value = 70;
        AinSetupRMI *d = open(w, 6, 55);
        QVERIFY(d);
        // 70 is none of the codes 61 to 63, so nothing is selected. Applying must then keep the
        // stored code, not work one out from the index, where -1 would give 60.
        QCOMPARE(d->ain6_func_4002->currentIndex(), -1);
        d->okButton->click();
        QCOMPARE(int(w.settings.itemByAddress(quantityRegister(6))->value), 70);
    }

    void inputOutsideRangeOpensNothing()
    {
        MainWindow w;
        QSignalSpy sent(&w, SIGNAL(send_settings_ain_rmi(AinSetupRMI::s_AIN_settings)));
        // 5 and 11 lie directly outside the accepted inputs 6 to 10.
        QVERIFY(!w.protections().Open_Ain_Setup(5));
        QVERIFY(!w.protections().Open_Ain_Setup(11));
        QVERIFY(!w.ain_setup_dialog->isVisible());
        QCOMPARE(sent.count(), 0);
        // A valid input on the same spy shows that the zero above means no record was sent, not
        // that the signal went unheard.
        QVERIFY(w.protections().Open_Ain_Setup(6));
        QCOMPARE(sent.count(), 1);
    }

    // The protections follow the block inside an input's 38 registers: level 1 at kind + 20, level
    // 2 at + 27, connection at + 34. Input 9 has its kind at 1374, so level 2 starts at 1401. The
    // connection protection has 4 registers instead of 7, without value or type, so those two
    // titles carry no number.
    void protections_data()
    {
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("valueTitle");
        QTest::addColumn<QString>("out1Title");
        QTest::addColumn<QString>("classTitle");
        QTest::addColumn<QString>("typeTitle");
        QTest::addColumn<bool>("direction");
        QTest::newRow("6 level 1") << 6 << "ain_prot_lv1Button" << 1280 << 7 << "Значение (4041)"
                                   << "Выход 1 (4043)" << "КН (4046)" << "Тип (4047)" << true;
        QTest::newRow("9 level 2") << 9 << "ain_prot_lv2Button" << 1401 << 7 << "Значение (4651)"
                                   << "Выход 1 (4653)" << "КН (4656)" << "Тип (4657)" << true;
        QTest::newRow("10 connection") << 10 << "sens_protButton" << 1446 << 4 << "Значение"
                                       << "Выход 1 (4861)" << "КН (4864)" << "Тип" << false;
    }
    void protections()
    {
        QFETCH(int, input);
        QFETCH(QString, button);
        QFETCH(int, start);
        QFETCH(int, size);
        QFETCH(bool, direction);
        MainWindow w;
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        rec.boxes.clear();
        if (direction)
            w.settings.itemByAddress(start + 6)->value = 65;
        AinSetupRMI *d = open(w, input, 55);
        QVERIFY(d);
        ProtectSetup *p = d->protect_setup;
        // The input dialog uses a protection dialog of its own, so the window's one is not
        // touched.
        QVERIFY(p != w.protect_setup_dialog);
        d->findChild<QPushButton *>(button)->click();
        QVERIFY(p->isVisible());
        QVERIFY(p->isModal());
        QTEST(p->value_groupBox->title(), "valueTitle");
        QTEST(p->relay_out1_groupBox->title(), "out1Title");
        QTEST(p->class_groupBox->title(), "classTitle");
        QTEST(p->type_groupBox->title(), "typeTitle");
        QCOMPARE(p->type->isEnabled(), direction);
        QCOMPARE(p->value->isEnabled(), direction);
        QCOMPARE(p->record().mb_start_address_prot, start);
        if (direction) {
            // Type codes start at 64, so the 65 set before opening is index 1, and choosing index
            // 0 below must store 64.
            QCOMPARE(p->type->currentIndex(), 1);
            QCOMPARE(p->dim->text(), QString());
            QCOMPARE(p->value->decimals(), 1);
        }

        // The protection dialog's write leaves through the input dialog's own signal. The refusal
        // box counted below shows that the window received it.
        QSignalSpy forwarded(d, SIGNAL(ain_send_mb_write_protect(int,int)));
        emit p->status->activated(1);
        if (direction)
            emit p->type->activated(0);
        p->writeButton->click();
        QCOMPARE(forwarded.count(), 1);
        QCOMPARE(forwarded[0][0].toInt(), start);
        QCOMPARE(forwarded[0][1].toInt(), size);
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Контроллер не подключен"));
        p->cancelButton->click();
        // The protection's settings are its own: cancelling the input dialog keeps them.
        d->cancelButton->click();
        // The connection block lacks the two leading registers of a level, so its status sits at
        // offset 2 instead of 4.
        const int status = start + (direction ? 4 : 2);
        QCOMPARE(int(w.settings.itemByAddress(status)->value), 1);
        if (direction)
            QCOMPARE(int(w.settings.itemByAddress(start + 6)->value), 64);
    }

    // Return (or Enter) in a value box opens no other dialog.
    void returnOpensNoProtection_data()
    {
        QTest::addColumn<int>("kind");          // 55 RMI, 59 4-20 mA
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::newRow("RMI point, Return") << 55 << "ain_r1" << int(Qt::Key_Return);
        QTest::newRow("RMI value, Enter") << 55 << "ain_val1" << int(Qt::Key_Enter);
        QTest::newRow("4 mA value, Return") << 59 << "ain_val_4mA" << int(Qt::Key_Return);
    }
    void returnOpensNoProtection()
    {
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(int, key);
        MainWindow w;
        AinSetupRMI *d = open(w, 6, kind);
        QVERIFY(d);
        // Focus and key events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        auto *spin = d->findChild<QDoubleSpinBox *>(box);
        // A disabled box takes no keys, and the test would then pass without testing anything.
        QVERIFY2(spin && spin->isEnabled(), qPrintable(box));
        QSignalSpy opened(d, SIGNAL(send_ain_prot_param(GlobalVar::s_protect_info_item)));
        spin->setFocus();
        // Key_Enter is the key on the number pad, which Qt reports with the keypad modifier.
        QTest::keyClick(spin, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(opened.count(), 0);
        QVERIFY(!d->protect_setup->isVisible());
        QVERIFY(!qobject_cast<ProtectSetup *>(QApplication::activeModalWidget()));
        // Whether the key closes the input dialog itself is left open; this ends it either way.
        d->reject();
    }

    // The record mixes two kinds of field: the input's kind is copied, while the other settings
    // are pointers to the live items of the window.
    void recordIsTakenAtOpening()
    {
        MainWindow w;
        AinSetupRMI::s_AIN_settings info;
        w.settings.itemByAddress(kindRegister(7))->value = 59;
        QVERIFY(w.protections().Ain_Info_Of(7, info));
        w.settings.itemByAddress(kindRegister(7))->value = 55;
        QCOMPARE(int(info.type_of_ain.value), 59);   // a copy, not a reference
        QCOMPARE(info.mb_start_address_config_rmi, 1299);
        QCOMPARE(info.mb_size_rmi, 19);
        QCOMPARE(info.type_of_sensor, w.settings.itemByAddress(1299));
        QCOMPARE(info.r1, w.settings.itemByAddress(1300));
        QCOMPARE(info.val8, w.settings.itemByAddress(1315));
        QCOMPARE(info.val_20mA, w.settings.itemByAddress(1317));
        // The third protection is the connection one, which has no value register. Its pointer
        // goes to a spare item, so it still points at something. Its first output is at 1298 + 34
        // = 1332.
        QCOMPARE(info.prot_lv3.s_prot_value, &w.protections().spareItem());
        QCOMPARE(info.prot_lv3.s_prot_out1, w.settings.itemByAddress(1332));
        QCOMPARE(info.prot_lv1.p_Relay_Alarm_Info, static_cast<signed short **>(w.p_Relay_Alarm_Info));
    }
};

QTEST_MAIN(TestAinSetup)
#include "tst_ainsetup.moc"
