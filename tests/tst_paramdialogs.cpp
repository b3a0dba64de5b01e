// Single-parameter dialogs opened from the all-settings table: loading, labels,
// working value, button roles, the refresh after acceptance and the row checks.
#include "editors/setcaseparam.h"
#include "editors/setnumparam.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/testsupport.h"
#include "tests/linksupport.h"
#include "tests/windowsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

using WindowTest::rowOfNumber;
using WindowTest::whileOpen;

namespace {
// Text of one table cell. A cell without an item gives an empty string, so a missing cell shows up
// as a failed comparison and not as a null dereference. Column 3, read throughout below, shows the
// value.
QString cell(MainWindow &w, int row, int col)
{
    QTableWidgetItem *it = w.ui->settingstableWidget->item(row, col);
    return it ? it->text() : QString();
}
} // namespace

// Nearly every test builds its own MainWindow and expects built-in values in it: 1001 is accepted
// as -2.9 in one test and must read -3.0 again in the next. The dialogs belong to the window and
// are reused for successive rows.
class TestParamDialogs : public QObject
{
    Q_OBJECT
    WorkFolder workDir;
    MessageRecorder rec;   // no real box may block: the window's own start-up and writes report here

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs outside the work
    // folder.
    void initTestCase() { QVERIFY(workDir.enter()); }
    // The recorder is shared by the whole class. Qt Test calls init() before each test function
    // and each data row, so box counts do not carry over.
    void init() { rec.boxes.clear(); }
    void cleanupTestCase() { workDir.leave(); }

    // The value column holds what the box shows, not the stored integer. 1001 is stored as -30
    // with one decimal, hence -3.0, and its step of 0.1 equals one stored unit.
    void numericDialogLoads_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("minText");
        QTest::addColumn<QString>("maxText");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals");
        QTest::newRow("1001 tenths") << "1001" << "-200.0, %" << "0.0, %" << "%" << -3.0 << 0.1 << 1;
        QTest::newRow("2504 integer") << "2504" << "100, В" << "25000, В" << "В" << 400.0 << 1.0 << 0;
        // Without a unit the limit labels lose the comma as well: "0.00", not "0.00, ".
        QTest::newRow("9011 hundredths, no unit") << "9011" << "0.00" << "60.00" << "" << 2.5 << 0.01 << 2;
        QTest::newRow("3081 integer degrees") << "3081" << "10, град" << "250, град" << "град" << 30.0 << 1.0 << 0;
    }
    void numericDialogLoads()
    {
        QFETCH(QString, number);
        QFETCH(QString, minText);
        QFETCH(QString, maxText);
        QFETCH(QString, unit);
        QFETCH(double, value);
        QFETCH(double, step);
        QFETCH(int, decimals);

        MainWindow w;
        const int row = rowOfNumber(w, number);
        QVERIFY(row >= 0);
        SetNumParam *d = w.num_param_dialog;
        // The lambda runs while the dialog is open and must close it through one of its buttons. A
        // failing QCOMPARE in it returns from the lambda, not from the test function.
        whileOpen(w, d, row, [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("Установка параметра ") + number);
            QCOMPARE(d->minLabel->text(), minText);
            QCOMPARE(d->maxLabel->text(), maxText);
            QCOMPARE(d->dimLabel->text(), unit);
            QCOMPARE(d->paramSet->value(), value);
            QCOMPARE(d->paramSet->singleStep(), step);
            QCOMPARE(d->paramSet->decimals(), decimals);
            d->cancelButton->click();
        });
    }

    // Checks the dialogs before a parameter has been loaded, so the labels still hold their form
    // texts and the titles carry no number.
    void numericDialogForm()
    {
        MainWindow w;
        SetNumParam *d = w.num_param_dialog;
        QCOMPARE(d->parent(), &w);
        QCOMPARE(d->windowTitle(), QStringLiteral("Установка параметра"));
        QCOMPARE(d->size(), QSize(492, 113));
        QCOMPARE(d->okButton->text(), QStringLiteral("Применить"));
        QCOMPARE(d->cancelButton->text(), QStringLiteral("Отмена"));
        QCOMPARE(d->writeButton->text(), QStringLiteral("Записать"));
        QCOMPARE(d->minLabel->text(), QStringLiteral("TextLabel"));
        QCOMPARE(d->maxLabel->text(), QStringLiteral("TextLabel"));
        QCOMPARE(d->dimLabel->text(), QStringLiteral("-"));
        QCOMPARE(d->paramSet->geometry(), QRect(160, 30, 111, 31));
        QCOMPARE(d->paramSet->font().pointSize(), 14);
        // No typing: neither the box nor its editor takes the keyboard focus.
        QCOMPARE(d->paramSet->focusPolicy(), Qt::NoFocus);
        // The spin box's inner editor is a widget of its own with its own focus policy, so it has
        // to be checked separately.
        QLineEdit *edit = d->paramSet->findChild<QLineEdit *>();
        QVERIFY(edit);
        QCOMPARE(edit->focusPolicy(), Qt::NoFocus);

        SetCaseParam *c = w.case_param_dialog;
        QCOMPARE(c->parent(), &w);
        QCOMPARE(c->windowTitle(), QStringLiteral("Установка параметра"));
        QCOMPARE(c->size(), QSize(438, 103));
        QCOMPARE(c->okButton->geometry(), QRect(10, 70, 138, 23));
        QCOMPARE(c->writeButton->text(), QStringLiteral("Записать"));
        QCOMPARE(c->paramSet->font().pointSize(), 14);
    }

    // The wheel steps the value and the working value follows.
    void wheelChangesWorkingValue()
    {
        MainWindow w;
        const int row = rowOfNumber(w, "1001");
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        SetNumParam *d = w.num_param_dialog;
        whileOpen(w, d, row, [&] {
            // An angle delta of 120 is one wheel notch, which makes one step of 0.1: -3.0 becomes
            // -2.9, stored as -29. sendEvent() delivers at once, so the result can be checked on
            // the next line.
            QWheelEvent up(QPointF(5, 5), d->paramSet->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(d->paramSet, &up);
            QCOMPARE(d->paramSet->value(), -2.9);
            QCOMPARE(int(d->workingValue()), -29);
            d->okButton->click();
        });
        QCOMPARE(int(item->value), -29);
    }

    // Five steps down take -3.0 to -3.5, stored as -35. The record changes on acceptance, while
    // the table cell follows from a delayed refresh.
    void acceptRefreshesTableLater()
    {
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        const int row = rowOfNumber(w, "1001");
        QCOMPARE(cell(w, row, 3), QStringLiteral("-3.0"));
        SetNumParam *d = w.num_param_dialog;
        whileOpen(w, d, row, [&] {
            d->paramSet->stepBy(-5);
            d->okButton->click();
        });
        QCOMPARE(int(w.settings.rows().at(row).item->value), -35);
        QCOMPARE(cell(w, row, 3), QStringLiteral("-3.0"));   // not yet: 10 ms later
        // QTRY_COMPARE runs the event loop while it waits, which lets the delayed refresh fire.
        // The plain QCOMPARE above does not, so it still sees the old text.
        QTRY_COMPARE(cell(w, row, 3), QStringLiteral("-3.5"));
    }

    void cancelKeepsRecordAndSchedulesNothing()
    {
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        const int row = rowOfNumber(w, "2504");
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        SetNumParam *d = w.num_param_dialog;
        whileOpen(w, d, row, [&] {
            // The box goes from 400 to 407, but cancelling must leave the record at 400.
            d->paramSet->stepBy(7);
            d->cancelButton->click();
        });
        QCOMPARE(int(item->value), 400);
        // Makes a refresh visible: with the record still at 400, a refreshed cell and an untouched
        // one would read the same.
        item->value = 500;                    // changed behind the table's back
        // Past the 10 ms after which OK refreshes the table: no refresh came.
        QTest::qWait(60);
        QCOMPARE(cell(w, row, 3), QStringLiteral("400"));
    }

    // Writing stores the working value at once and leaves the dialog open, so a later cancel does
    // not bring the old value back: -30 plus two steps stays -28.
    void writeThenCancelKeepsNewValue()
    {
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        const int row = rowOfNumber(w, "1001");
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        SetNumParam *d = w.num_param_dialog;
        // The spy must exist before the button is clicked, since it records just the emissions
        // that come after its construction.
        QSignalSpy spy(d, &SetNumParam::send_mb_write_num_param);
        whileOpen(w, d, row, [&] {
            d->paramSet->stepBy(2);
            d->writeButton->click();
            QVERIFY(d->isVisible());
            d->cancelButton->click();
        });
        QCOMPARE(int(item->value), -28);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1001);
        // The second argument is not the value, which is -28 at this point.
        QCOMPARE(spy.at(0).at(1).toInt(), 1);
        // Past the 10 ms after which OK refreshes the table: none was scheduled.
        QTest::qWait(60);
        // The record already holds -28, so the old text proves that neither the write nor the
        // cancel refreshed the table.
        QCOMPARE(cell(w, row, 3), QStringLiteral("-3.0"));
    }

    // A stored value outside the limits is shown clamped; the working value is
    // what the box shows, also when the box already showed that number.
    void outOfRangeValueIsClamped()
    {
        MainWindow w;
        const int row = rowOfNumber(w, "1001");
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        // 50 means 5.0, above the upper limit of 0.0. The box shows 0.0 and OK stores 0. If the
        // box already stood at 0.0, setting it emits no valueChanged, so the working value cannot
        // depend on that signal alone.
        item->value = 50;
        SetNumParam *d = w.num_param_dialog;
        whileOpen(w, d, row, [&] { d->okButton->click(); });
        QCOMPARE(int(item->value), 0);
    }

    void hundredthsRoundTrip()
    {
        MainWindow w;
        const int row = rowOfNumber(w, "9011");
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        item->value = 28;   // 0.28 * 1000 falls just below 280
        SetNumParam *d = w.num_param_dialog;
        whileOpen(w, d, row, [&] {
            // One step gives 0.29, and 0.29 * 100 is slightly below 29 in double arithmetic. A
            // conversion that cut off the fraction would store 28 again.
            d->paramSet->stepBy(1);
            d->okButton->click();
        });
        QCOMPARE(int(item->value), 29);
    }

    void choiceDialogLoads()
    {
        MainWindow w;
        const int row = rowOfNumber(w, "1006");   // fault class 12..18, built-in 14
        QVERIFY(row >= 0);
        QCOMPARE(int(w.settings.rows().at(row).item->value), 14);
        SetCaseParam *c = w.case_param_dialog;
        whileOpen(w, c, row, [&] {
            QCOMPARE(c->windowTitle(), QStringLiteral("Установка параметра 1006"));
            // One entry per value from 12 to 18 makes seven, and the index is the value minus the
            // lower limit: 14 - 12 = 2.
            QCOMPARE(c->paramSet->count(), 7);
            QCOMPARE(c->paramSet->currentIndex(), 2);
            QCOMPARE(c->paramSet->currentText(), QStringLiteral("ОТКЛЮЧЕНИЕ ВГ"));
            QCOMPARE(c->paramSet->itemText(0), QStringLiteral("БЛОКИРОВКА"));
            QCOMPARE(c->paramSet->itemText(6), QStringLiteral("ОТКЛЮЧЕНИЕ ВГ/ВС"));
            c->cancelButton->click();
        });
        QCOMPARE(c->paramSet->count(), 0);   // emptied when it closes through its buttons
    }

    // Row 0 has "-" in place of a number, so it is opened by its index, and the dash goes into the
    // title like a number would.
    void unnumberedRowTitle()
    {
        MainWindow w;
        QCOMPARE(w.settings.rows().at(0).number, QStringLiteral("-"));
        SetCaseParam *c = w.case_param_dialog;
        whileOpen(w, c, 0, [&] {
            QCOMPARE(c->windowTitle(), QStringLiteral("Установка параметра -"));
            QVERIFY(c->windowTitle().endsWith(QLatin1Char('-')));
            c->cancelButton->click();
        });
    }

    void choiceAcceptAndWrite()
    {
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        const int row = rowOfNumber(w, "2025");   // at address 1601, away from its group
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        SetCaseParam *c = w.case_param_dialog;
        QSignalSpy spy(c, &SetCaseParam::send_mb_write_case_param);
        whileOpen(w, c, row, [&] {
            c->paramSet->setCurrentIndex(1);
            // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice by
            // the user, so the test emits it by hand.
            emit c->paramSet->activated(1);
            c->writeButton->click();
            QVERIFY(c->isVisible());
            c->okButton->click();
        });
        QCOMPARE(int(item->value), 1);
        QCOMPARE(spy.size(), 1);
        // The signal carries the register address, not the displayed number 2025. For 1001 the two
        // are the same, so that test could not tell them apart.
        QCOMPARE(spy.at(0).at(0).toInt(), 1601);
        QCOMPARE(spy.at(0).at(1).toInt(), 1);
        QTRY_COMPARE(cell(w, row, 3), QStringLiteral("ОТКЛ"));
    }

    // The row's check runs after an accepted choice, on that row's setting.
    void rowCheckRunsAfterAcceptance()
    {
        MainWindow w;
        // The start-up attempt reports through a message box too. Waiting for it and then clearing
        // the recorder leaves just the boxes caused by the row check.
        QVERIFY(WindowTest::waitForStartupAttempt(w));   // it reports no port
        rec.boxes.clear();
        const int row = rowOfNumber(w, "5510");   // relay 3 function
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        w.settings.itemByAddress(1513)->value = 92;   // relay 45 already "Статус ОК"
        SetCaseParam *c = w.case_param_dialog;

        // First pass: 92 is picked but cancelled, so no check runs, no box appears and the setting
        // stays at 91.
        whileOpen(w, c, row, [&] {
            emit c->paramSet->activated(1);   // 92
            c->cancelButton->click();
        });
        QCOMPARE(rec.boxes.size(), 0);
        QCOMPARE(int(item->value), 91);

        whileOpen(w, c, row, [&] {
            c->paramSet->setCurrentIndex(1);
            emit c->paramSet->activated(1);
            c->okButton->click();
        });
        QCOMPARE(w.check_item, item);
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes.at(0).title, QStringLiteral("Ошибка"));
        QCOMPARE(rec.boxes.at(0).text, QStringLiteral("Реле занято управлением двигателем"));
        // The accepted 92 is already used by the other relay, so the check puts the setting back
        // to 91.
        QCOMPARE(int(item->value), 91);
        QCOMPARE(w.relay_check_result, 1);
    }

    // "Записать" runs the register's check before the write's gate: a refused
    // relay is undone in the image even when the write could not go out anyway.
    void writeChecksBeforeTheGate_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("relayTaken");   // relay 24 already has an engine function
        // 2612 starts at 2 and the test picks 4. A result of 2 means the check undid the choice. 4
        // means it passed and stayed stored although the gate then refused the write.
        QTest::addColumn<int>("value");         // 2612 afterwards
        QTest::addColumn<QStringList>("boxes");
        const QStringList conflict{QStringLiteral("Реле занято управлением двигателем")};
        QTest::newRow("not connected, relay taken") << false << true << 2 << conflict;
        QTest::newRow("no password, relay taken") << true << true << 2 << conflict;
        QTest::newRow("not connected, relay free")
            << false << false << 4 << QStringList{QStringLiteral("Контроллер не подключен")};
        QTest::newRow("no password, relay free")
            << true << false << 4 << QStringList{QStringLiteral("Отказано в доступе. Введите пароль")};
    }
    void writeChecksBeforeTheGate()
    {
        QFETCH(bool, connected);
        QFETCH(bool, relayTaken);
        QFETCH(int, value);
        QFETCH(QStringList, boxes);
        MainWindow w;
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        rec.boxes.clear();
        w.engine.setControllerConnected(connected);
        // Access is denied in all four rows, so even a connected controller with a free relay
        // stops at the password.
        w.engine.setAccessGranted(false);
        LinkTest::PasswordAnswer answer(-1);
        const int row = rowOfNumber(w, "2612");   // heater relay
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        item->value = 2;
        w.settings.itemByAddress(1507)->value = relayTaken ? 92 : 91;   // relay 24 function
        SetCaseParam *c = w.case_param_dialog;
        whileOpen(w, c, row, [&] {
            c->paramSet->setCurrentIndex(2);   // "Реле 24"
            emit c->paramSet->activated(2);
            c->writeButton->click();
            c->cancelButton->click();
        });
        QCOMPARE(int(item->value), value);
        QStringList texts;
        for (const Msg::Box &b : rec.boxes)
            texts << b.text;
        // Comparing whole lists also proves that a refused relay gives no second box from the
        // gate.
        QCOMPARE(texts, boxes);
        // The password is asked for in one row of the four: connected, with the relay free.
        QCOMPARE(answer.opened, connected && !relayTaken ? 1 : 0);
        QCOMPARE(w.mb_sts, 0);
    }

    // Rows without a check name change nothing else.
    void rowWithoutCheck()
    {
        MainWindow w;
        QVERIFY(WindowTest::waitForStartupAttempt(w));   // it reports no port
        rec.boxes.clear();
        const int row = rowOfNumber(w, "2583");   // second output of 2580: no check
        // Sets up the same kind of conflict that a checked row would refuse. Here the choice of 3
        // must stay, without a box.
        w.settings.itemByAddress(1506)->value = 92;  // relay 3 has a function
        SetCaseParam *c = w.case_param_dialog;
        whileOpen(w, c, row, [&] {
            emit c->paramSet->activated(1);   // "Реле 3"
            c->okButton->click();
        });
        QCOMPARE(int(w.settings.rows().at(row).item->value), 3);
        QCOMPARE(rec.boxes.size(), 0);
    }

    // Limits from a controller are stored unchecked; the list stops at the
    // last choice text and an out-of-range value selects nothing.
    void choiceWithStrangeLimits()
    {
        SetCaseParam c;
        // The value is 200 and the limits are 130 and 32000. The record is local and the dialog
        // works on it through info.item, so it must outlive the click on OK.
        GlobalVar::s_parametr_item item{200, 130, 32000};
        GlobalVar::s_num_param_info info;
        info.item = &item;
        info.number = QStringLiteral("9999");
        c.recieve_case_param(info);
        QCOMPARE(c.paramSet->count(), 12);   // 130..141
        QCOMPARE(c.paramSet->itemText(0), QStringLiteral("Величина"));
        // 200 would be index 70 (200 - 130), past the 12 entries, so nothing is selected.
        QCOMPARE(c.paramSet->currentIndex(), -1);
        c.okButton->click();
        // OK without a selection must keep 200 and not compute a value from index -1, which would
        // give 129.
        QCOMPARE(int(item.value), 200);
    }
};

// Creates the application object that the widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestParamDialogs)
#include "tst_paramdialogs.moc"
