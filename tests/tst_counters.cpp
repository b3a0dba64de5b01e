// Operating counters: registers to shown values, the counters page and its
// offset settings, and against vtan-sim the two-step read, the offset write
// and the erase command with its question.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/clisupport.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"
#include "logs/core/counters.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QtTest>

namespace {

using LinkTest::lastRead;
using WindowTest::attachWithTabs;
using WindowTest::enableTabs;
using WindowTest::fieldText;

} // namespace

// Runs in three layers that share one class. The first feeds stored registers to Counters::find
// and Counters::text, or numbers to Counters::clampOffset, with no window at all. The second
// builds a MainWindow without a link and checks its widgets, its settings items and its refusals.
// The third starts a simulator per test, attaches the window or the command line tool to it, and
// compares what is shown with the values found in the simulator's log. Each test makes its own
// window, recorder and log, so the tests share only the work folder, which must be entered before
// the first one and left after the last.
class TestCounters : public QObject
{
    Q_OBJECT
    WorkFolder work;   // no configuration file: the automatic connection finds no port

    // A simulator log of the running test's own.
    QString freshLog() const { return work.freshFile(QStringLiteral(".log")); }

private slots:
    // Qt Test calls this once before the other tests, and a failure here keeps them from running
    // at all.
    void initTestCase() { QVERIFY(work.enter()); }
    void cleanupTestCase() { work.leave(); }

    // ---- registers to shown values ----

    void shownValue_data()
    {
        // Each row is a comma-separated list of register=value pairs. The registers must be
        // consecutive and ascending, because shownValue takes only the first number as an address
        // and places the rest by position.
        QTest::addColumn<QString>("registers");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // 1 x 65536 + 2 = 65538. With the words swapped the result would be 2 x 65536 + 1 =
        // 131073, so the row fixes the word order.
        QTest::newRow("hours high word first") << "161=1,162=2" << "Counter_hours" << "65538";
        // All 32 bits set: a signed conversion would show -1 instead of 4294967295.
        QTest::newRow("hours full 32 bits unsigned") << "161=0xFFFF,162=0xFFFF" << "Counter_hours" << "4294967295";
        QTest::newRow("relative hours") << "163=0,164=412" << "Counter_relative_hours" << "412";
        QTest::newRow("relative hours high only") << "163=2,164=0" << "Counter_relative_hours" << "131072";
        // A single word is unsigned too: read as a signed 16-bit number, 0xFFFF would come out as
        // -1.
        QTest::newRow("emergency stops unsigned") << "175=0xFFFF" << "Emer_Stops" << "65535";
        QTest::newRow("starts") << "165=318" << "Start_OK" << "318";
        QTest::newRow("failed starts") << "166=4" << "Start_Fail" << "4";
        // 40000 is above 32767, so a signed 16-bit reading would turn it into 40000 - 65536 =
        // -25536.
        QTest::newRow("mains switchings") << "177=40000" << "MB_Full_Sw" << "40000";
        QTest::newRow("energy high word first") << "134=1,135=2" << "Counter_e" << "65538";
        // The two 9s sit in the same reply as the energy value. Only 134 and 135 may count, giving
        // 0 x 65536 + 7 = 7.
        QTest::newRow("energy 136/137 not shown") << "134=0,135=7,136=9,137=9" << "Counter_e" << "7";
    }
    void shownValue()
    {
        QFETCH(QString, registers);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        LinkTest::StoredInputs stored;
        // Pairs arrive in one reply, as the controller sends them.
        QVector<quint16> block;
        const QStringList parts = registers.split(QLatin1Char(','));
        // Only the first pair's address is used. For "163=0,164=412" the start is 163 and the
        // block is {0, 412}.
        const int start = parts.first().section(QLatin1Char('='), 0, 0).toInt();
        // Base 0 makes toUInt go by the prefix, so rows can mix decimal 412 and hexadecimal
        // 0xFFFF.
        for (const QString &p : parts)
            block << quint16(p.section(QLatin1Char('='), 1).toUInt(nullptr, 0));
        stored.store(start, block);
        const Counters::Field *f = Counters::find(field);
        // QVERIFY returns from the test when the name is unknown, before the pointer is
        // dereferenced below.
        QVERIFY(f);
        QCOMPARE(Counters::text(*f, stored.data), expected);
    }

    // Every field reads its own register: register r holds r.
    void fieldsReadTheirRegisters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // 161 x 65536 + 162 = 10551458. The u suffix keeps the arithmetic unsigned, like the value
        // under test.
        QTest::newRow("Counter_hours") << "Counter_hours" << QString::number(161u * 65536 + 162);
        QTest::newRow("Counter_relative_hours") << "Counter_relative_hours" << QString::number(163u * 65536 + 164);
        // The order of the names is the expected register map: the first is 165, Emer_Stops at
        // index 10 is 175 and MB_Full_Sw at index 12 is 177. Moving a name changes what is
        // expected of every name between its old and new place.
        const char *const words[] = {"Start_OK", "Start_Fail", "GB_On_OK", "GB_On_Fail", "GB_Off_OK",
                                     "GB_Off_Fail", "MB_On_OK", "MB_On_Fail", "MB_Off_OK", "MB_Off_Fail",
                                     "Emer_Stops", "GB_Full_Sw", "MB_Full_Sw"};
        int reg = 165;
        for (const char *name : words)
            QTest::newRow(name) << name << QString::number(reg++);
        QTest::newRow("Counter_e") << "Counter_e" << QString::number(134u * 65536 + 135);
    }
    // Since neighbouring registers hold different numbers, a field tied to the wrong register
    // shows that register's number and fails.
    void fieldsReadTheirRegisters()
    {
        QFETCH(QString, field);
        QFETCH(QString, expected);
        LinkTest::StoredInputs stored;
        QVector<quint16> first, energy;
        // Both blocks are filled over the whole range given by the Counters constants, so the test
        // follows them if a block is moved or resized, while the expected values above stay
        // literal.
        for (int r = Counters::kFirstStart; r < Counters::kFirstStart + Counters::kFirstSize; ++r)
            first << quint16(r);
        for (int r = Counters::kEnergyStart; r < Counters::kEnergyStart + Counters::kEnergySize; ++r)
            energy << quint16(r);
        stored.store(Counters::kFirstStart, first);
        stored.store(Counters::kEnergyStart, energy);
        const Counters::Field *f = Counters::find(field);
        QVERIFY(f);
        QCOMPARE(Counters::text(*f, stored.data), expected);
    }

    // The rows sit on and just past the limits: 0 to 999 for the two hours offsets, 0 to 20000 for
    // the two switching offsets.
    void offsetClamp_data()
    {
        QTest::addColumn<QString>("spinBox");
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("expected");
        QTest::newRow("units in range") << "s_6121_spinBox" << 999 << 999;
        QTest::newRow("units above") << "s_6121_spinBox" << 1000 << 999;
        QTest::newRow("thousands negative") << "s_6122_spinBox" << -1 << 0;
        QTest::newRow("generator switchings top") << "s_6123_spinBox" << 20000 << 20000;
        QTest::newRow("mains switchings above") << "s_6124_spinBox" << 20001 << 20000;
    }
    // Checks the clamping function by itself. offsetSpinBoxStoresParameter checks the same limits
    // through the widgets.
    void offsetClamp()
    {
        QFETCH(QString, spinBox);
        QFETCH(int, raw);
        QFETCH(int, expected);
        const Counters::Offset *o = Counters::findOffset(spinBox);
        QVERIFY(o);
        QCOMPARE(Counters::clampOffset(*o, raw), expected);
    }

    // ---- the page ----

    void pageWidgets()
    {
        // Declared before the window so that it is already there while the window is built and, as
        // locals are destroyed in reverse order, is still there while the window is destroyed.
        MessageRecorder boxes;
        MainWindow w;
        QWidget *tab = w.ui->counters_tab;
        QCOMPARE(w.ui->tabWidget->tabText(w.ui->tabWidget->indexOf(tab)), QStringLiteral("Счетчики"));
        // Counter_full_hours belongs to the page although no register row above covers it.
        // readShowsCounters expects it to stay at 0 after a read.
        const QStringList fields = {"Counter_e", "Counter_hours", "Counter_relative_hours", "Counter_full_hours",
                                    "GB_Full_Sw", "MB_Full_Sw", "Start_OK", "Start_Fail", "Emer_Stops",
                                    "GB_On_OK", "GB_On_Fail", "GB_Off_OK", "GB_Off_Fail", "MB_On_OK",
                                    "MB_On_Fail", "MB_Off_OK", "MB_Off_Fail"};
        for (const QString &name : fields) {
            auto *e = tab->findChild<QLineEdit *>(name);
            QVERIFY2(e, qPrintable(name));
            QVERIFY2(e->isReadOnly(), qPrintable(name));
            // For a child widget isHidden tells whether the widget itself was hidden, whatever the
            // state of its parents. isVisible would also be false just because the page is not on
            // screen.
            QVERIFY2(!e->isHidden(), qPrintable(name));
        }
        // The minutes field and its label must exist but stay hidden, so they are checked apart
        // from the visible fields.
        auto *minutes = tab->findChild<QLineEdit *>(QStringLiteral("Counter_min"));
        QVERIFY(minutes && minutes->isHidden() && minutes->isReadOnly());
        auto *minutesLabel = tab->findChild<QLabel *>(QStringLiteral("label_10"));
        QVERIFY(minutesLabel && minutesLabel->isHidden());

        // Group titles, exactly (two spaces before ВГ / ВС).
        auto titleOf = [tab](const char *field) {
            // Yields an empty string when there is no line edit of that name or its parent is not
            // a group box, so a misplaced field shows up as a failed title comparison and not as a
            // null dereference.
            auto *e = tab->findChild<QLineEdit *>(QLatin1String(field));
            auto *box = e ? qobject_cast<QGroupBox *>(e->parentWidget()) : nullptr;
            return box ? box->title() : QString();
        };
        QCOMPARE(titleOf("Counter_hours"), QStringLiteral("Наработка абсолютная"));
        QCOMPARE(titleOf("GB_Full_Sw"), QStringLiteral("Кол-во переключений  ВГ"));
        QCOMPARE(titleOf("MB_Full_Sw"), QStringLiteral("Кол-во переключений  ВС"));
        QCOMPARE(titleOf("Counter_e"), QStringLiteral("Счетчик активной электроэнегии"));
        QCOMPARE(titleOf("Counter_full_hours"), QStringLiteral("Наработка общая"));
        QCOMPARE(titleOf("s_6123_spinBox"), QString());   // a spin box, not a line edit

        auto *read = tab->findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"));
        QVERIFY(read);
        QCOMPARE(read->text(), QStringLiteral("Прочитать"));
        auto *write = tab->findChild<QPushButton *>(QStringLiteral("Offset_Counters_Write_pushButton"));
        QVERIFY(write);
        QCOMPARE(write->text(), QStringLiteral("Записать"));
        // The group is reached through the button's parent, which also proves that the write
        // button lies inside the offsets group. The trailing space in the title is part of the
        // expected text.
        auto *offsets = qobject_cast<QGroupBox *>(write->parentWidget());
        QVERIFY(offsets);
        QCOMPARE(offsets->title(), QStringLiteral("Смещение счетчиков "));

        // Each spin box sits in a group box of its own, whose title carries the parameter number.
        // The maxima match the limits used in offsetClamp_data.
        const struct { const char *name; const char *title; int max; } spins[] = {
            {"s_6121_spinBox", "Наработка, часы Х1 (6121)", 999},
            {"s_6122_spinBox", "Наработка, часы Х1000 (6122)", 999},
            {"s_6123_spinBox", "Кол-во перекл. ВГ  (6123)", 20000},
            {"s_6124_spinBox", "Кол-во перекл. ВС  (6124)", 20000},
        };
        for (const auto &s : spins) {
            auto *spin = tab->findChild<QSpinBox *>(QLatin1String(s.name));
            QVERIFY2(spin, s.name);
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), s.max);
            auto *box = qobject_cast<QGroupBox *>(spin->parentWidget());
            QVERIFY(box);
            QCOMPARE(box->title(), QString::fromUtf8(s.title));
        }
        // A window that has not connected keeps this page disabled, which is why
        // refusedWithoutConnection has to call enableTabs before it clicks.
        QVERIFY(!w.ui->tabWidget->isTabEnabled(w.ui->tabWidget->indexOf(tab)));
    }

    // A spin box stores its parameter at once and sends nothing; out of range is clamped.
    void offsetSpinBoxStoresParameter_data()
    {
        // Parameters 6121 to 6124 live at the consecutive addresses 1544 to 1547, which is what
        // lets offsetsWrittenAsOneBlock expect a single write of four.
        QTest::addColumn<QString>("spinBox");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("6123 to 150") << "s_6123_spinBox" << 1546 << 150 << 150;
        QTest::newRow("6121 above 999") << "s_6121_spinBox" << 1544 << 1500 << 999;
        QTest::newRow("6122 negative") << "s_6122_spinBox" << 1545 << -3 << 0;
        QTest::newRow("6124 above 20000") << "s_6124_spinBox" << 1547 << 30000 << 20000;
    }
    void offsetSpinBoxStoresParameter()
    {
        QFETCH(QString, spinBox);
        QFETCH(int, address);
        QFETCH(int, typed);
        QFETCH(int, stored);
        MessageRecorder boxes;
        MainWindow w;
        auto *spin = w.findChild<QSpinBox *>(spinBox);
        QVERIFY(spin);
        auto *item = w.settings.itemByAddress(address);
        QVERIFY(item);
        // Moves the box off its starting value first. QSpinBox signals only real changes, so with
        // a box already at 0 the row that types -3 and ends at 0 would trigger no store and prove
        // nothing.
        spin->setValue(7);
        QCOMPARE(int(item->value), 7);
        spin->setValue(typed);
        QCOMPARE(int(item->value), stored);
        // 0 is the idle value that the simulator tests wait for at the end of a read. Together
        // with no request in flight it shows that typing an offset started no exchange.
        QCOMPARE(w.mb_sts, 0);
        QVERIFY(!w.engine.requestInFlight());
    }

    // The pages' refresh zeroes the counters and loads the offsets from the settings.
    void refreshZeroesFieldsAndLoadsOffsets()
    {
        // The fields get a text that is not zero and the items are changed behind the boxes'
        // backs, so the zeros and offsets checked at the end can only come from
        // Update_Settings_Table.
        MessageRecorder boxes;
        MainWindow w;
        for (const char *name : {"Counter_hours", "Emer_Stops", "Counter_e", "Counter_full_hours"})
            w.findChild<QLineEdit *>(QLatin1String(name))->setText(QStringLiteral("123"));
        w.settings.itemByAddress(1544)->value = 12;
        w.settings.itemByAddress(1545)->value = 3;
        w.settings.itemByAddress(1546)->value = 150;
        w.settings.itemByAddress(1547)->value = 25000;   // beyond the box: clamped and stored back
        w.Update_Settings_Table();
        for (const char *name : {"Counter_hours", "Emer_Stops", "Counter_e", "Counter_full_hours"})
            QCOMPARE(fieldText(w, name), QStringLiteral("0"));
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("s_6121_spinBox"))->value(), 12);
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("s_6122_spinBox"))->value(), 3);
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("s_6123_spinBox"))->value(), 150);
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("s_6124_spinBox"))->value(), 20000);
        QCOMPARE(int(w.settings.itemByAddress(1547)->value), 20000);
    }

    void refusedWithoutConnection_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("read") << "read";
        QTest::newRow("write offsets") << "write";
        QTest::newRow("erase") << "erase";
    }
    void refusedWithoutConnection()
    {
        QFETCH(QString, what);
        MessageRecorder boxes;
        MainWindow w;
        // The startup connection attempt has to be over before the recorder is cleared. Otherwise
        // a box from it could land among those counted after the click.
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        // click() does nothing on a disabled button, so without this the read and write rows would
        // get no refusal at all.
        enableTabs(w);
        boxes.boxes.clear();
        if (what == QLatin1String("read"))
            w.findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        else if (what == QLatin1String("write"))
            w.findChild<QPushButton *>(QStringLiteral("Offset_Counters_Write_pushButton"))->click();
        else
            w.ui->erase_counters->trigger();
        // Exactly one box, with the same text left in the status bar, and mb_sts still at 0
        // because the request never started.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Справка"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Контроллер не подключен"));
        QCOMPARE(w.ui->statusBar->currentMessage(), QStringLiteral("Контроллер не подключен"));
        QCOMPARE(w.mb_sts, 0);
    }

    void refusedWithoutPassword()
    {
        MessageRecorder boxes;
        LinkTest::PasswordAnswer answer(-1);
        MainWindow w;
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        boxes.boxes.clear();
        // Sets the connected state by hand, with no link behind it, so that the password check is
        // the one that refuses.
        w.engine.setControllerConnected(true);   // connected, password not accepted
        w.ui->erase_counters->trigger();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Отказано в доступе. Введите пароль"));
        // The retrying compare keeps the event loop running, so the password prompt may open after
        // trigger() has returned.
        QTRY_COMPARE(answer.opened, 1);
        QCOMPARE(w.mb_sts, 0);
        w.engine.setControllerConnected(false);
    }

    // ---- against vtan-sim ----

    void readShowsCounters()
    {
        const QString log = freshLog();
        // The simulator is declared before the window and is therefore destroyed after it, so the
        // link's other end exists for the window's whole life.
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attachWithTabs(w, sim));
        boxes.boxes.clear();

        w.findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        // Checked straight after the click, with no event loop in between: the handler itself must
        // stop the polling timer, so that no poll gets between the two reads.
        QVERIFY(!w.status_timer->isActive());
        QVERIFY(!w.progress_dialog->isVisible());
        // Waits for the second read in the log before looking at mb_sts. Its 0 also means idle, so
        // on its own it could not tell a finished read from one not yet begun, and the log alone
        // does not show that the window has handled the reply.
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "read input 134 x4").isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.mb_sts, 0, 5000);
        QVERIFY(w.status_timer->isActive());
        QVERIFY(boxes.boxes.isEmpty());

        const QStringList reads = LinkTest::simLogMatching(log, "read");
        // The exact count shows that neither attaching nor polling added a read of its own up to
        // this point.
        QCOMPARE(reads.size(), 2);
        QVERIFY(reads[0].startsWith("read input 161 x17: "));
        QVERIFY(reads[1].startsWith("read input 134 x4: "));

        // The expected values come from what the simulator logged as sent, not from constants, so
        // the test does not depend on its presets.
        const QVector<quint32> c = lastRead(log, "read input 161 x17");
        const QVector<quint32> e = lastRead(log, "read input 134 x4");
        QCOMPARE(c.size(), 17);
        QCOMPARE(e.size(), 4);
        // The words are held as quint32, so even 65535 x 65536 + 65535 = 4294967295 fits without
        // overflow.
        QCOMPARE(fieldText(w, "Counter_hours"), QString::number(c[0] * 65536 + c[1]));
        QCOMPARE(fieldText(w, "Counter_relative_hours"), QString::number(c[2] * 65536 + c[3]));
        const char *const words[] = {"Start_OK", "Start_Fail", "GB_On_OK", "GB_On_Fail", "GB_Off_OK",
                                     "GB_Off_Fail", "MB_On_OK", "MB_On_Fail", "MB_Off_OK", "MB_Off_Fail",
                                     "Emer_Stops", "GB_Full_Sw", "MB_Full_Sw"};
        // c[0] is register 161, so c[4 + i] is register 165 + i: i = 0 gives Start_OK and i = 12
        // gives MB_Full_Sw at 177.
        for (int i = 0; i < 13; ++i)
            QCOMPARE(fieldText(w, words[i]), QString::number(c[4 + i]));
        // e[2] and e[3], registers 136 and 137, are part of the reply but do not enter the shown
        // value.
        QCOMPARE(fieldText(w, "Counter_e"), QString::number(e[0] * 65536 + e[1]));
        QCOMPARE(fieldText(w, "Counter_full_hours"), QStringLiteral("0"));
        // The simulator's preset counters are not all zero, so the fields did change.
        QVERIFY(fieldText(w, "Start_OK") != QLatin1String("0"));

        // Polling resumes after the read.
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "read input 1 x17").isEmpty(), 3000);
    }

    // "Прочитать" pressed while a poll waits for its reply runs right after it.
    void readDuringPollWaitsForIt()
    {
        const QString log = freshLog();
        // The delayed replies keep the poll outstanding long enough for the click to fall inside
        // it. The requestInFlight check below confirms that it does.
        SimHarness sim({QStringLiteral("--log"), log, QStringLiteral("--delay"), QStringLiteral("300")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attachWithTabs(w, sim));
        boxes.boxes.clear();
        w.VTAN_Read_Status();
        QVERIFY(w.engine.requestInFlight());

        w.findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        // An empty status bar shows that the click was accepted and put off, not refused.
        QVERIFY(w.ui->statusBar->currentMessage().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "read input 134 x4").isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w.mb_sts, 0, 5000);
        const QStringList reads = LinkTest::simLogMatching(log, "read input");
        // At least three, since polling resumes after the read and may already have logged more.
        // Only the order of the first three matters.
        QVERIFY(reads.size() >= 3);
        QVERIFY(reads[0].startsWith("read input 1 x17"));
        QVERIFY(reads[1].startsWith("read input 161 x17"));
        QVERIFY(reads[2].startsWith("read input 134 x4"));
        const QVector<quint32> c = lastRead(log, "read input 161 x17");
        QVERIFY2(c.size() == 17, qPrintable(reads.join(QLatin1Char('\n'))));
        QCOMPARE(fieldText(w, "Start_OK"), QString::number(c[4]));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The energy read fails: the first step's fields stay, Counter_e keeps its
    // text, and the link error follows.
    void failedEnergyReadKeepsFirstStep()
    {
        const QString log = freshLog();
        // Register 135 lies within the energy read (134 to 137) but outside both the counters read
        // (161 to 177) and the poll (1 to 17), so only the second step fails.
        SimHarness sim({QStringLiteral("--log"), log, QStringLiteral("--exception-at"), QStringLiteral("135")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attachWithTabs(w, sim));
        boxes.boxes.clear();
        // A marker text: were the field cleared or refilled on failure, it would no longer read
        // 42.
        w.findChild<QLineEdit *>(QStringLiteral("Counter_e"))->setText(QStringLiteral("42"));

        w.findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 10000);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Ошибка связи с контроллером"));
        // The failure drops the connection, and unlike after a good read the polling timer stays
        // stopped.
        QVERIFY(!w.controller_connected);
        const QVector<quint32> c = lastRead(log, "read input 161 x17");
        QCOMPARE(c.size(), 17);
        QCOMPARE(fieldText(w, "Start_OK"), QString::number(c[4]));
        QCOMPARE(fieldText(w, "Counter_e"), QStringLiteral("42"));
        QVERIFY(!LinkTest::simLogMatching(log, "read input 134 x4 (injected)").isEmpty());
        QCOMPARE(w.mb_sts, 0);
        QVERIFY(!w.status_timer->isActive());
    }

    // vtan-cli counters runs the same two reads and prints what they brought.
    void cliPrintsCounters()
    {
        const QString log = freshLog();
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({QStringLiteral("counters"), QStringLiteral("--port"), sim.linkPath(),
                           QStringLiteral("--password"), QStringLiteral("1234")});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One header line and 16 values. Counter_full_hours, which has no registers, accounts for
        // the difference from the page's 17 visible fields.
        QCOMPARE(lines.size(), 17);
        QCOMPARE(lines[0], QStringLiteral("field,title,value,unit"));
        const QVector<quint32> c = lastRead(log, "read input 161 x17");
        const QVector<quint32> e = lastRead(log, "read input 134 x4");
        QCOMPARE(c.size(), 17);
        QCOMPARE(e.size(), 4);
        QCOMPARE(lines[1], QStringLiteral("Counter_hours,Наработка абсолютная,%1,час").arg(c[0] * 65536 + c[1]));
        QCOMPARE(lines[3], QStringLiteral("Start_OK,Пуски ДГУ удачные,%1,").arg(c[4]));
        QCOMPARE(lines[14], QStringLiteral("GB_Full_Sw,Кол-во переключений  ВГ,%1,").arg(c[15]));
        QCOMPARE(lines[16], QStringLiteral("Counter_e,Счетчик активной электроэнегии,%1,кВт*ч").arg(e[0] * 65536 + e[1]));

        // A wrong password reads nothing.
        const Run refused = cli({QStringLiteral("counters"), QStringLiteral("--port"), sim.linkPath(),
                                 QStringLiteral("--password"), QStringLiteral("1")});
        // Both runs share one simulator and one log, so the single counters read found below is
        // the one made by the first run.
        QCOMPARE(refused.exitCode, 1);
        QVERIFY(refused.out.isEmpty());
        QCOMPARE(LinkTest::simLogMatching(log, "read input 161").size(), 1);
    }

    void eraseAsksAndSends25()
    {
        const QString log = freshLog();
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attachWithTabs(w, sim));
        boxes.boxes.clear();

        // "Нет": nothing is sent.
        boxes.answers = {1};
        // The recorder's answer is an index into the buttons listed below: 0 is "Да", 1 is "Нет".
        w.ui->erase_counters->trigger();
        QCOMPARE(boxes.boxes.size(), 1);
        // This refers to an element of the recorder's list, so it is used only before the next box
        // is recorded, when the list may move its elements.
        const Msg::Box &ask = boxes.boxes[0];
        QCOMPARE(int(ask.kind), int(Msg::Kind::Warning));
        QCOMPARE(ask.title, QStringLiteral("Предупреждение"));
        QCOMPARE(ask.text, QStringLiteral("ВНИМАНИЕ! Счетчики будут сброшены. Продолжить?"));
        QCOMPARE(ask.buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
        QTest::qWait(400);   // the command would go out within 100 ms: none reaches the log
        QVERIFY(LinkTest::simLogMatching(log, "write holding").isEmpty());

        // "Да": command 25, and the counters read afterwards are zero.
        w.findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.mb_sts, 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine.busy(), 5000);
        const QString startsBefore = fieldText(w, "Start_OK");
        // The starting value must not be zero, or the zero expected after the erase would prove
        // nothing.
        QVERIFY(startsBefore != QLatin1String("0"));
        boxes.answers = {0};
        w.ui->erase_counters->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "write holding").isEmpty(), 5000);
        const QStringList writes = LinkTest::simLogMatching(log, "write holding");
        QCOMPARE(writes.size(), 1);
        // The " (" after the number ends the match there, so a longer value such as 250 would not
        // pass for 25.
        QVERIFY2(writes[0].startsWith("write holding 1: 25 ("), qPrintable(writes[0]));
        // The second box is the repeated question. A successful erase is not reported with a box
        // of its own.
        QCOMPARE(boxes.boxes.size(), 2);
        // The page keeps what it showed.
        QCOMPARE(fieldText(w, "Start_OK"), startsBefore);
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine.busy(), 5000);
        w.findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        // The read made before the erase is already in the log, so the wait is for a second match.
        // A check for any match would pass at once, before the new values arrive.
        QTRY_COMPARE_WITH_TIMEOUT(LinkTest::simLogMatching(log, "read input 134 x4").size(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.mb_sts, 0, 5000);
        QCOMPARE(fieldText(w, "Start_OK"), QStringLiteral("0"));
        QCOMPARE(fieldText(w, "Counter_e"), QStringLiteral("0"));
    }

    void offsetsWrittenAsOneBlock()
    {
        const QString log = freshLog();
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attachWithTabs(w, sim));
        boxes.boxes.clear();

        // Four different values in address order, so a swapped pair would show in the logged
        // block.
        const int values[] = {7, 2, 150, 30};
        const char *const spins[] = {"s_6121_spinBox", "s_6122_spinBox", "s_6123_spinBox", "s_6124_spinBox"};
        for (int i = 0; i < 4; ++i)
            w.findChild<QSpinBox *>(QLatin1String(spins[i]))->setValue(values[i]);
        QTest::qWait(200);   // a write would reach the simulator's log by now
        QVERIFY(LinkTest::simLogMatching(log, "write").isEmpty());   // nothing sent by the boxes
        // A marker that the refresh after the write has to replace with 0.
        w.findChild<QLineEdit *>(QStringLiteral("Emer_Stops"))->setText(QStringLiteral("5"));

        w.findChild<QPushButton *>(QStringLiteral("Offset_Counters_Write_pushButton"))->click();
        // The success box ends the whole sequence, so the log can be examined once it has
        // appeared.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 10000);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Настройки успешно записаны"));
        const QStringList writes = LinkTest::simLogMatching(log, "write holding");
        // The order is part of the check: the four offsets go out first as one block, then command
        // 28 is written to register 1.
        QCOMPARE(writes.size(), 2);
        QVERIFY2(writes[0].startsWith("write holding 1544 x4: 7 2 150 30"), qPrintable(writes[0]));
        QVERIFY2(writes[1].startsWith("write holding 1: 28 ("), qPrintable(writes[1]));
        QVERIFY(!LinkTest::simLogMatching(log, "read holding 1544 x4: 7 2 150 30").isEmpty());
        // The read-back refreshed the pages: counters at 0 again, offsets as written.
        QCOMPARE(fieldText(w, "Emer_Stops"), QStringLiteral("0"));
        QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("s_6123_spinBox"))->value(), 150);
        QCOMPARE(int(w.settings.itemByAddress(1546)->value), 150);

        // The simulator counts the running-hours offset (7 + 2 x 1000) into the absolute hours.
        QTRY_VERIFY_WITH_TIMEOUT(!w.engine.busy(), 5000);
        w.findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "read input 134 x4").isEmpty(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.mb_sts, 0, 5000);
        const QVector<quint32> c = lastRead(log, "read input 161 x17");
        QCOMPARE(c.size(), 17);
        // A lower bound, because the simulator's own hours are added to the offset of 2007.
        QVERIFY(c[0] * 65536 + c[1] >= 2007);
        QCOMPARE(fieldText(w, "Counter_hours"), QString::number(c[0] * 65536 + c[1]));
    }
};

// Supplies main() with an application object and runs the private slots in the order they are
// declared. The generated moc file has to be included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestCounters)
#include "tst_counters.moc"
