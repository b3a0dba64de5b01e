// Measurements view: registers to shown values, the page, the start/stop
// button with its access gate, and against vtan-sim the status poll switching
// to the measurement block and the fields following every poll.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"
#include "logs/core/measurements.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

namespace {

using LinkTest::lastRead;
using WindowTest::attachWithTabs;
using WindowTest::enableTabs;
using WindowTest::fieldText;

// Looks the button up by its object name. findChild gives null when no such child exists;
// pageWidgets checks for that, and the tests that click rely on it.
QPushButton *startButton(MainWindow &w)
{
    return w.findChild<QPushButton *>(QStringLiteral("msr_start_pushButton"));
}

} // namespace

// The value tests put registers straight into storage, the button tests set the engine's
// connection and access state by hand, and the last test runs the whole path against a simulator
// process. All share one work folder, entered once for the class; a test that needs a window
// builds its own, so button and field state do not carry over.
class TestMeasurements : public QObject
{
    Q_OBJECT
    WorkFolder work;   // no configuration file: the automatic connection finds no port

    // A simulator log of the running test's own.
    QString freshLog() const { return work.freshFile(QStringLiteral(".log")); }

private slots:
    void initTestCase() { QVERIFY(work.enter()); }
    void cleanupTestCase() { work.leave(); }

    // ---- registers to shown values ----

    // One stored poll reply of input 101..160: the given registers, all others 0.
    void shownValue_data()
    {
        // A comma-separated list of address=value pairs. Addresses must lie in 101..160, because
        // shownValue uses address - 101 as an index into a block of 60.
        QTest::addColumn<QString>("registers");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("frequency 500") << "114=500" << "Gen_freq_L1" << "50";
        QTest::newRow("frequency 499") << "114=499" << "Gen_freq_L1" << "49.9";
        // The neighbours hold different values on purpose: taking 112 or 113 by mistake would show
        // 30 or 30.1 instead of 49.9.
        QTest::newRow("frequency: 114 wins over 112, 113") << "112=300,113=301,114=499" << "Gen_freq_L1" << "49.9";
        // Register 114 is not listed and so stays 0. The expected "0" rules out falling back to a
        // non-zero neighbour, which would show 50.
        QTest::newRow("frequency: 114 zero wins too") << "112=500,113=500" << "Gen_freq_L1" << "0";
        // 0xFFF8 is 65528 unsigned and -8 as a signed 16-bit number. The power factor has to be
        // read as signed, then divided by ten.
        QTest::newRow("power factor -8") << "133=0xFFF8" << "Gen_PF" << "-0.8";
        QTest::newRow("power factor 10") << "133=10" << "Gen_PF" << "1";
        // 1 * 65536 + 2 = 65538. With the two words swapped the text would be 131073.
        QTest::newRow("energy high word first") << "134=1,135=2" << "Gen_E" << "65538";
        // All 32 bits set: a signed 32-bit sum would show -1 here.
        QTest::newRow("energy full 32 bits") << "134=0xFFFF,135=0xFFFF" << "Gen_E" << "4294967295";
        // The counterpart of the power factor row: the same kind of bit pattern read as signed
        // would show -1, so voltages have to stay unsigned.
        QTest::newRow("voltage never negative") << "101=0xFFFF" << "Gen_volt_L1N" << "65535";
        QTest::newRow("battery 245") << "158=245" << "Gen_Battery" << "24.5";
        QTest::newRow("oil pressure tenths") << "155=42" << "Gen_press_oil" << "4.2";
        QTest::newRow("tenths of 65535") << "158=0xFFFF" << "Gen_Battery" << "6553.5";
        QTest::newRow("mains frequency: 148 wins") << "146=1,147=2,148=501" << "Main_freq_L1" << "50.1";
        QTest::newRow("speed integer") << "159=1500" << "Gen_rpm" << "1500";
        QTest::newRow("temperature integer") << "156=87" << "Gen_temp" << "87";
    }
    void shownValue()
    {
        QFETCH(QString, registers);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        LinkTest::StoredInputs stored;
        QVector<quint16> block(60, 0);
        // "133=0xFFF8" splits at the equals sign into address 133, index 32, and its value. Base 0
        // makes toUInt accept both decimal and 0x notation, which the rows mix.
        for (const QString &p : registers.split(QLatin1Char(',')))
            block[p.section(QLatin1Char('='), 0, 0).toInt() - 101] = quint16(p.section(QLatin1Char('='), 1).toUInt(nullptr, 0));
        stored.store(101, block);
        const Measurements::Field *f = Measurements::find(field);
        // Null means the name is not in the field table. QVERIFY leaves the test there, before the
        // dereference below.
        QVERIFY(f);
        QCOMPARE(Measurements::text(*f, stored.data), expected);
    }

    // Every field reads its own register: register r holds r.
    void fieldsReadTheirRegisters_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Since each register holds its own address, the expected text tells which register was
        // read and how it was scaled: "11.4" is 114 in tenths, "159" is 159 unscaled. The 32 rows
        // match the field count that pageWidgets expects, so a new field needs a row here and a
        // new count there.
        const struct { const char *field; const char *text; } rows[] = {
            {"Gen_volt_L1N", "101"}, {"Gen_volt_L2N", "102"}, {"Gen_volt_L3N", "103"},
            {"Gen_volt_L1L2", "104"}, {"Gen_volt_L2L3", "105"}, {"Gen_volt_L3L1", "106"},
            {"Gen_volt_LN", "107"}, {"Gen_volt_LL", "108"},
            {"Gen_cur_I1", "109"}, {"Gen_cur_I2", "110"}, {"Gen_cur_I3", "111"},
            {"Gen_freq_L1", "11.4"}, {"Gen_rpm", "159"},
            {"Gen_P", "124"}, {"Gen_Q", "128"}, {"Gen_S", "132"},
            {"Gen_E", "8781959"},   // 134 * 65536 + 135
            {"Gen_PF", "13.3"},
            {"Gen_press_oil", "15.5"}, {"Gen_temp", "156"}, {"Gen_fuel_level", "157"},
            {"Gen_MPU", "160"}, {"Gen_Battery", "15.8"},
            {"Main_volt_L1N", "138"}, {"Main_volt_L2N", "139"}, {"Main_volt_L3N", "140"},
            {"Main_volt_L1L2", "141"}, {"Main_volt_L2L3", "142"}, {"Main_volt_L3L1", "143"},
            {"Main_volt_LN", "144"}, {"Main_volt_LL", "145"},
            {"Main_freq_L1", "14.8"},
        };
        // The field name doubles as the row tag, so a failure names the field at fault.
        for (const auto &r : rows)
            QTest::newRow(r.field) << r.field << r.text;
    }
    void fieldsReadTheirRegisters()
    {
        QFETCH(QString, field);
        QFETCH(QString, expected);
        LinkTest::StoredInputs stored;
        QVector<quint16> block;
        // Both ends are included, which gives 60 values with register r at index r - 101.
        for (int r = 101; r <= 160; ++r)
            block << quint16(r);
        stored.store(101, block);
        const Measurements::Field *f = Measurements::find(field);
        QVERIFY(f);
        QCOMPARE(Measurements::text(*f, stored.data), expected);
        // The window shows the same text.
        MessageRecorder boxes;
        MainWindow w;
        w.register_map.store(QModbusDataUnit::InputRegisters, 101, block);
        // Called directly, so the fields fill from the window's own register storage without a
        // connection, a poll or the start button.
        w.View_Msr();
        QCOMPARE(fieldText(w, field), expected);
    }

    // ---- the page ----

    void pageWidgets()
    {
        MessageRecorder boxes;
        MainWindow w;
        QWidget *tab = w.ui->measurements_tab;
        QCOMPARE(w.ui->tabWidget->tabText(w.ui->tabWidget->indexOf(tab)), QStringLiteral("Измерения"));
        QCOMPARE(Measurements::fields().size(), 32);
        // Ties the field table to the form: each object name in the table must belong to a
        // read-only line edit whose direct parent is a group box with the table's title. Renaming
        // a widget or wrapping it in another container breaks this.
        for (const Measurements::Field &f : Measurements::fields()) {
            auto *e = tab->findChild<QLineEdit *>(QLatin1String(f.objectName));
            QVERIFY2(e, f.objectName);
            QVERIFY2(e->isReadOnly(), f.objectName);
            auto *box = qobject_cast<QGroupBox *>(e->parentWidget());
            QVERIFY2(box, f.objectName);
            QCOMPARE(box->title(), QString::fromUtf8(f.title));
        }
        // Titles and groups as the engineer reads them.
        auto path = [tab](const char *field) {
            // Climbs from the field to the tab and puts each group title in front, so the
            // outermost group comes first. Parents that are not group boxes are skipped, but a
            // group box with an empty title still adds an empty part.
            QStringList titles;
            for (QWidget *p = tab->findChild<QLineEdit *>(QLatin1String(field))->parentWidget(); p && p != tab;
                 p = p->parentWidget())
                if (auto *g = qobject_cast<QGroupBox *>(p))
                    titles.prepend(g->title());
            return titles.join(QLatin1Char('/'));
        };
        QCOMPARE(path("Gen_volt_LN"), QStringLiteral("Генератор/Напряжения, В/U L-N Среднее"));
        QCOMPARE(path("Gen_cur_I2"), QStringLiteral("Генератор/Токи, А/I- L2"));
        // The double slash comes from an untitled group box between the outer group and the
        // field's own.
        QCOMPARE(path("Gen_freq_L1"), QStringLiteral("Генератор//Частота, Гц"));
        QCOMPARE(path("Gen_rpm"), QStringLiteral("Генератор//Об/мин"));
        QCOMPARE(path("Gen_Q"), QStringLiteral("Генератор/Мощность/Реактивная, кВАр"));
        QCOMPARE(path("Gen_E"), QStringLiteral("Генератор/Энергия/кВт*ч"));
        QCOMPARE(path("Gen_PF"), QStringLiteral("Генератор/Энергия/PF"));
        QCOMPARE(path("Gen_temp"), QStringLiteral("Генератор/Датчики/Температура охл. жид., град"));
        QCOMPARE(path("Main_volt_L3L1"), QStringLiteral("Сеть/Напряжения, В/U L3-L1"));
        QCOMPARE(path("Main_freq_L1"), QStringLiteral("Сеть//Частота, Гц"));

        QVERIFY(startButton(w));
        QCOMPARE(startButton(w)->text(), QStringLiteral("Запустить"));
        // A new window starts with measuring off and the tab disabled, which is why the tests that
        // click the button enable the tabs first.
        QVERIFY(!w.msr_view_active);
        QVERIFY(!w.ui->tabWidget->isTabEnabled(w.ui->tabWidget->indexOf(tab)));
    }

    void refreshZeroesFields()
    {
        MessageRecorder boxes;
        MainWindow w;
        // A non-zero value everywhere, confirmed on one field below, makes the later zeros the
        // result of the reset and not of fields that were never filled.
        QVector<quint16> block(60, 77);
        w.register_map.store(QModbusDataUnit::InputRegisters, 101, block);
        w.View_Msr();
        QCOMPARE(fieldText(w, QStringLiteral("Main_volt_LL")), QStringLiteral("77"));
        w.Update_Settings_Table();
        for (const Measurements::Field &f : Measurements::fields())
            QCOMPARE(fieldText(w, QLatin1String(f.objectName)), QStringLiteral("0"));
    }

    void startRefusedWhileDisconnected()
    {
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        enableTabs(w);
        // Drops whatever the connection attempt at start-up reported, so the count below covers
        // the click alone.
        boxes.boxes.clear();
        startButton(w)->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Справка"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Контроллер не подключен"));
        QCOMPARE(startButton(w)->text(), QStringLiteral("Запустить"));
        QVERIFY(!w.msr_view_active);
    }

    void startRefusedWithoutPassword()
    {
        MessageRecorder boxes;
        LinkTest::PasswordAnswer answer(-1);
        MainWindow w;
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        enableTabs(w);
        boxes.boxes.clear();
        // The connected state is set by hand and access is not granted, so the missing password is
        // what the click is refused for.
        w.engine.setControllerConnected(true);
        startButton(w)->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Отказано в доступе. Введите пароль"));
        // Retried, since the password dialog may open only after the click has returned to the
        // event loop.
        QTRY_COMPARE(answer.opened, 1);
        QCOMPARE(startButton(w)->text(), QStringLiteral("Запустить"));
        QVERIFY(!w.msr_view_active);
        w.engine.setControllerConnected(false);
    }

    void stopNeedsNoConnectionAndSurvivesDisconnection()
    {
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        enableTabs(w);
        // Satisfies both conditions that the two tests above are refused on, without a real link.
        w.engine.setControllerConnected(true);
        w.engine.setAccessGranted(true);
        startButton(w)->click();
        QVERIFY(w.msr_view_active);
        QCOMPARE(startButton(w)->text(), QStringLiteral("Остановить"));
        // Disconnecting leaves measuring on, so polls read the block again on reconnection.
        w.ui->disconnect->trigger();
        QVERIFY(!w.controller_connected);
        QVERIFY(w.msr_view_active);
        QCOMPARE(startButton(w)->text(), QStringLiteral("Остановить"));
        boxes.boxes.clear();
        // Stopping passes although the controller is disconnected: the gate applies to starting.
        // The list was just cleared, so an empty one means this click raised no message.
        startButton(w)->click();
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(!w.msr_view_active);
        QCOMPARE(startButton(w)->text(), QStringLiteral("Запустить"));
    }

    // ---- against vtan-sim ----

    void pollSwitchesToMeasurementsAndBack()
    {
        const QString log = freshLog();
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attachWithTabs(w, sim));
        boxes.boxes.clear();
        QSignalSpy polled(&w.controller_link, &ControllerLink::statusPolled);
        // The test starts the poll timer itself and then follows the polls through the signal and
        // the simulator's log.
        w.status_timer->start(ExchangeEngine::kPollInterval);
        QVERIFY(polled.wait(5000));
        // With the view off a poll reads 17 inputs from address 1. The second check leaves out the
        // count, so a read from 101 of whatever length would fail it.
        QVERIFY(!LinkTest::simLogMatching(log, "read input 1 x17").isEmpty());
        QVERIFY(LinkTest::simLogMatching(log, "read input 101").isEmpty());
        // A poll without the view leaves the fields alone.
        QCOMPARE(fieldText(w, QStringLiteral("Main_volt_L1N")), QStringLiteral("0"));

        startButton(w)->click();
        QVERIFY(w.msr_view_active);
        QCOMPARE(startButton(w)->text(), QStringLiteral("Остановить"));
        // A status poll may still be under way when the button is pressed, so the test first waits
        // until the log shows a block read.
        polled.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "read input 101 x60").isEmpty(), 5000);
        // The log line shows that the simulator got the request, not that the window has taken the
        // reply. One more finished poll is awaited before the fields are compared with the last
        // logged values.
        QVERIFY(polled.wait(5000));
        const int polls = LinkTest::simLogMatching(log, "read input 101 x60").size();
        const QVector<quint32> v = lastRead(log, "read input 101 x60");
        QCOMPARE(v.size(), 60);
        // The values are quint32, so the energy sum reg(134) * 65536 + reg(135) is unsigned and
        // fits even when both words are 65535.
        auto reg = [&v](int r) { return v[r - 101]; };
        QCOMPARE(fieldText(w, QStringLiteral("Main_volt_L1N")), QString::number(reg(138)));
        QCOMPARE(fieldText(w, QStringLiteral("Main_volt_LL")), QString::number(reg(145)));
        QCOMPARE(fieldText(w, QStringLiteral("Gen_temp")), QString::number(reg(156)));
        QCOMPARE(fieldText(w, QStringLiteral("Gen_fuel_level")), QString::number(reg(157)));
        QCOMPARE(fieldText(w, QStringLiteral("Gen_E")), QString::number(reg(134) * 65536 + reg(135)));
        QCOMPARE(fieldText(w, QStringLiteral("Main_freq_L1")), QString::number(reg(148) / 10.0));
        QCOMPARE(fieldText(w, QStringLiteral("Gen_Battery")), QString::number(reg(158) / 10.0));
        // The simulated mains are live: the page shows something else than the zeros it started with.
        QVERIFY(reg(138) > 0);

        // Polls keep coming about once a second while the view is on.
        QVERIFY(polled.wait(5000));
        // One more signal goes with exactly one more block read, so a poll reads the block once.
        QCOMPARE(LinkTest::simLogMatching(log, "read input 101 x60").size(), polls + 1);

        startButton(w)->click();
        QVERIFY(!w.msr_view_active);
        QCOMPARE(startButton(w)->text(), QStringLiteral("Запустить"));
        const QString shown = fieldText(w, QStringLiteral("Main_volt_L1N"));
        const int statusPolls = LinkTest::simLogMatching(log, "read input 1 x17").size();
        // Asks for at least two more status polls, so the switch back has to last beyond a single
        // poll.
        QTRY_VERIFY_WITH_TIMEOUT(LinkTest::simLogMatching(log, "read input 1 x17").size() > statusPolls + 1, 5000);
        // polls + 1 reads were already counted above; the one extra allows for a block read under
        // way when the button was pressed.
        QVERIFY(LinkTest::simLogMatching(log, "read input 101 x60").size() <= polls + 2);
        const QStringList reads = LinkTest::simLogMatching(log, "read input");
        QVERIFY(reads.last().startsWith("read input 1 x17"));
        QCOMPARE(fieldText(w, QStringLiteral("Main_volt_L1N")), shown);   // fields keep their last values
        QVERIFY(boxes.boxes.isEmpty());
    }
};

// The windows need a QApplication, which QTEST_MAIN provides when widgets are in use. The moc
// output is included below because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMeasurements)
#include "tst_measurements.moc"
