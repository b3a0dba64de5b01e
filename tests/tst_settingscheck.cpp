// Whole-image settings check: the assignment and model checks over a complete
// settings set, on literal cases over the factory defaults; the window's
// "Проверить настройки" and its warning before "Записать" against vtan-sim.
#include "editors/core/assignchecks.h"
#include "editors/core/settingscheck.h"
#include "editors/settingscheckdialog.h"
#include "files/mainwindow_files.h"
#include "files/settingsfilterbar.h"
#include "tests/linksupport.h"
#include "tests/windowdriver.h"
#include "model/settingsmodel.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace SettingsCheck;
using LinkTest::holdingTraffic;
using LinkTest::simLogMatching;

namespace {
using namespace CheckText;
// The expected text behind the number, as in "2592: " followed by this sentence. It is spelled out
// here, so a change of wording in the check fails these cases.
const QString kMpu = QStringLiteral("Параметр 2592 = MPU. Функция не поддерживается данным типом контроллера");
const QString kPm = QStringLiteral("Параметр 8001 = Включен. Функция не поддерживается данным типом контроллера");


// Turns conflicts into their display lines, so that one QCOMPARE covers their number, order and
// wording.
QStringList lines(const QVector<Conflict> &conflicts)
{
    QStringList out;
    for (const Conflict &c : conflicts)
        out << conflictLine(c);
    return out;
}

int shownRows(MainWindow &w)
{
    int shown = 0;
    for (int r = 0; r < drive(w).settingsTable()->rowCount(); ++r)
        shown += drive(w).settingsTable()->isRowHidden(r) ? 0 : 1;
    return shown;
}

// Copies the raw value of each slot, reserved ones included, so two copies taken before and after
// a call reveal a change anywhere in the image.
QVector<qint16> imageOf(const SettingsModel &m)
{
    QVector<qint16> v;
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        v << m.image(i)->value;
    return v;
}
} // namespace

// Tests without a window start from a fresh SettingsModel holding the factory defaults.
// applySettings then takes pairs of register address and raw value: "1506=92 1171=3" stores 92 at
// address 1506 and 3 at 1171. The window tests use the same notation on the window's model.
class TestSettingsCheck : public QObject
{
    Q_OBJECT
    WorkFolder workDir;

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    // Each case starts from the factory defaults, where relays 24, 25, 26, 29
    // and 43 carry engine functions and relays 3, 27 and 45 are free.
    // Relay codes: 3 relay 3, 7 relay 27. Addresses: 1506 function of relay 3
    // (5510), 1510 of relay 27 (5550); 1171 heater relay 2612, 1176 cooler 2622;
    // 1015 / 1021 output 1 of overcurrent 1053 / 1063; 1450 / 1457 discrete
    // inputs 12 / 13 (5001 / 5011); 1298 kind of analog input 7, 1628 its
    // contact function (4204); 1162 parameter 2592, 1650 parameter 8001.
    void checkImage_data()
    {
        // withModel tells a missing model from an unnamed one: false skips the model checks, while
        // true with an empty name runs them. In an expected line the first number is the setting
        // refused and the others are those it clashes with.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QStringList>("expected");

        const QString vtan = QStringLiteral("V-TAN-100");
        QTest::newRow("factory defaults") << "" << true << vtan << QStringList();
        // 92 gives relay 3 an engine function through 5510, and code 3 points the heater relay
        // 2612 at the same relay. One line results, naming the heater first.
        QTest::newRow("engine function and executive device on one relay")
            << "1506=92 1171=3" << false << QString() << QStringList{"2612, 5510: " + kEngine};
        QTest::newRow("protection output on a relay with an engine function")
            << "1510=92 1015=7" << false << QString() << QStringList{"1053, 5550: " + kEngine};
        // Protections may share a relay with each other; it takes a device or an engine function
        // on the relay to make a clash, as in the cases around this one.
        QTest::newRow("two protections share a relay")
            << "1015=7 1021=7" << false << QString() << QStringList();
        // An image does not record which setting came first, so the device is named first here
        // too, although the case says it holds the relay. Several protections on the relay go into
        // one line, as the next case shows.
        QTest::newRow("protection on a relay a device holds")
            << "1171=7 1015=7" << false << QString() << QStringList{"2612, 1053: " + kProtection};
        QTest::newRow("device on a relay protections hold")
            << "1015=7 1021=7 1171=7" << false << QString() << QStringList{"2612, 1053, 1063: " + kProtection};
        QTest::newRow("two devices on one relay")
            << "1171=3 1176=3" << false << QString() << QStringList{"2622, 2612: " + kDevice};
        // Relay 24 (code 4) carries the engine function of 5520 by default.
        QTest::newRow("two devices on a relay with an engine function: every clash")
            << "1171=4 1176=4" << false << QString()
            << QStringList{"2612, 5520: " + kEngine, "2622, 5520: " + kEngine, "2622, 2612: " + kDevice};
        // Clashes with the engine function come first, one for the protection and one for the
        // device; the device's clash with the protection follows. One clash does not hide the
        // others.
        QTest::newRow("device on a relay an engine function and a protection hold")
            << "1015=4 1171=4" << false << QString()
            << QStringList{"1053, 5520: " + kEngine, "2612, 5520: " + kEngine, "2612, 1053: " + kProtection};
        // The second line sets the third relay against both earlier ones, so the three pairs
        // 5550-5510, 5580-5510 and 5580-5550 fit in two lines.
        QTest::newRow("one engine function on three relays: every pair listed")
            << "1506=92 1510=92 1513=92" << false << QString()
            << QStringList{"5550, 5510: " + kEngine, "5580, 5510, 5550: " + kEngine};
        QTest::newRow("one engine function on two relays")
            << "1506=92 1510=92" << false << QString() << QStringList{"5550, 5510: " + kEngine};
        // The codes of 2612 run up to 10, so 11 names no relay and two settings holding it do not
        // meet on one. The value itself is a matter for the range check.
        QTest::newRow("relay code naming no relay")
            << "1171=11 1015=11" << false << QString() << QStringList();
        QTest::newRow("one input function on two discrete inputs")
            << "1450=70 1457=70" << false << QString() << QStringList{"5011, 5001: " + kInput};
        QTest::newRow("function on three inputs: every pair listed")
            << "1450=70 1457=70 1464=70" << false << QString()
            << QStringList{"5011, 5001: " + kInput, "5021, 5001, 5011: " + kInput};
        // The function in 1628 counts when 1298 makes analog input 7 a contact, which is 60. With
        // 55 in the next case the same 67 is ignored, so 5011 has no rival.
        QTest::newRow("discrete input and analog input in contact mode")
            << "1457=67 1298=60 1628=67" << false << QString() << QStringList{"4204, 5011: " + kInput};
        QTest::newRow("discrete input and analog input in RMI mode")
            << "1457=67 1298=55 1628=67" << false << QString() << QStringList();
        QTest::newRow("MPU feedback on a model without MPU")
            << "1162=48" << true << QStringLiteral("V-TAN-50") << QStringList{"2592: " + kMpu};
        QTest::newRow("MPU feedback on the V-TAN-100") << "1162=48" << true << vtan << QStringList();
        QTest::newRow("MPU feedback, no model given") << "1162=48" << false << QString() << QStringList();
        // An empty name is still a name given, so the model check runs and treats it as a type
        // without the function.
        QTest::newRow("power management on an unnamed model")
            << "1650=0" << true << QString("") << QStringList{"8001: " + kPm};
        QTest::newRow("assignment and model conflicts together")
            << "1171=3 1176=3 1162=48" << true << QStringLiteral("V-TAN-50")
            << QStringList{"2622, 2612: " + kDevice, "2592: " + kMpu};
    }

    void checkImage()
    {
        QFETCH(QString, setup);
        QFETCH(bool, withModel);
        QFETCH(QString, modelName);
        QFETCH(QStringList, expected);

        SettingsModel m;
        applySettings(m, setup);
        const QVector<qint16> before = imageOf(m);
        const auto conflicts = SettingsCheck::checkImage(m, withModel ? std::optional<QString>(modelName) : std::nullopt);
        QCOMPARE(lines(conflicts), expected);
        QCOMPARE(imageOf(m), before);   // the check changes nothing
    }

    // Every exchanged setting outside its limits is named, with its value and
    // limits as the table shows them; the image is left as it is.
    void outOfRange_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("expected");
        const QString limits = QStringLiteral("вне допустимых пределов");
        QTest::newRow("factory defaults") << "" << QStringList();
        // Both ends belong to the range: 1000 and 0 are the lower limits of 3001 and 6151, and 10
        // is the highest code of 2612.
        QTest::newRow("at both limits") << "1187=1000 1562=0 1171=10" << QStringList();
        // The setting is held in tenths: 2000 is 200.0 %, compared with raw limits of 1000 and
        // 1500.
        QTest::newRow("tenths above the limit (3001)")
            << "1187=2000" << QStringList{"3001: Значение 200.0 % " + limits + " 100.0 … 150.0 %"};
        QTest::newRow("tenths below the limit (6151)")
            << "1562=-5" << QStringList{"6151: Значение -0.5 с " + limits + " 0.0 … 990.0 с"};
        QTest::newRow("integer above the limit (2505)")
            << "1142=4001" << QStringList{"2505: Значение 4001 Об/мин " + limits + " 100 … 4000 Об/мин"};
        // Code 0 has no text of its own, so the message shows the code, while the limits appear as
        // the first and last choice.
        QTest::newRow("choice code outside its run (2612)")
            << "1171=0" << QStringList{"2612: Значение код 0 " + limits + " Не испол-ся … Реле 45"};
        // The setup names 1562 first, yet 3001 at address 1187 leads the result: the order follows
        // the image, not the order of the changes.
        QTest::newRow("several, in image order")
            << "1562=-5 1187=2000"
            << QStringList{"3001: Значение 200.0 % " + limits + " 100.0 … 150.0 %",
                           "6151: Значение -0.5 с " + limits + " 0.0 … 990.0 с"};
    }

    void outOfRange()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, expected);
        SettingsModel m;
        applySettings(m, setup);
        const QVector<qint16> before = imageOf(m);
        const auto found = SettingsCheck::outOfRange(m);
        QCOMPARE(lines(found), expected);
        // A range conflict concerns one setting alone, unlike a relay or input conflict, where at
        // least two meet.
        for (const Conflict &c : found) {
            QCOMPARE(c.kind, Conflict::Range);
            QCOMPARE(c.parameters.size(), 1);
            QVERIFY(!c.parameters.first().name.isEmpty());
        }
        QCOMPARE(imageOf(m), before);
    }

    // Reserved slots are never sent to the controller: their values do not count.
    void reservedSlotsAreNotLookedAt()
    {
        SettingsModel m;
        // The slot is fixed by hand, so the next line proves that it is still reserved before the
        // test relies on it.
        const int reserved = 147;
        QCOMPARE(Catalogue::slotTable().at(reserved).address, 0);
        // Puts the value above the slot's own maximum, so it would be reported if reserved slots
        // were examined.
        m.image(reserved)->value = qint16(m.image(reserved)->max + 50);
        QVERIFY(SettingsCheck::outOfRange(m).isEmpty());
    }

    // Settings of one name are told apart by their place: the submenu and the
    // page section (or the protection button) that shows them.
    void placeTellsSettingsOfOneNameApart_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("place");
        const QString engine = QStringLiteral("Настройки ДГУ (2500) / ");
        QTest::newRow("2612 heater relay") << 1171 << engine + "Подогрев (2611 - 2616)";
        QTest::newRow("2622 cooler relay") << 1176 << engine + "Охлаждение (2621 - 2624)";
        QTest::newRow("2634 fuel pump relay") << 1182 << engine + "Топливный насос (2631 - 2636)";
        // This section has no title, so its number range stands alone in the place.
        QTest::newRow("2655 relay") << 1625 << engine + "(2651 - 2656)";
        QTest::newRow("2042 output of a breaker protection")
            << 1107 << "Выключатели (2000) / Выключатель генератора / Защита / Неисправность вкл (2041 - 2045)";
    }

    void placeTellsSettingsOfOneNameApart()
    {
        QFETCH(int, address);
        QFETCH(QString, place);
        SettingsModel m;
        QCOMPARE(parameterAt(m, address).submenu, place);
    }

    // A conflict names its parameters with their values in words.
    void conflictParameters()
    {
        SettingsModel m;
        applySettings(m, QStringLiteral("1506=92 1171=3"));
        const auto conflicts = SettingsCheck::checkImage(m);
        QCOMPARE(conflicts.size(), 1);
        const Conflict &c = conflicts.first();
        QCOMPARE(c.kind, Conflict::Relay);
        QCOMPARE(c.parameters.size(), 2);
        // Index 0 is the refused setting and index 1 the one it clashes with, in the same order as
        // the numbers in the display line. Raw code 3 becomes "Реле 3" and 92 becomes "Статус".
        QCOMPARE(c.parameters[0].number, QStringLiteral("2612"));
        QCOMPARE(c.parameters[0].valueText, QStringLiteral("Реле 3"));
        QCOMPARE(c.parameters[0].slot, Catalogue::slotOfAddress(1171));
        QCOMPARE(c.parameters[1].number, QStringLiteral("5510"));
        QCOMPARE(c.parameters[1].valueText, QStringLiteral("Статус"));
        QVERIFY(!c.parameters[1].name.isEmpty());
    }

    // The message of every relay conflict is the one the per-setting check
    // gives for its first parameter in the same image with the others only.
    void sameMessageAsEditors_data()
    {
        // address is that of the setting expected to be refused, and mode follows its kind: the
        // cases pass 1 for relays of devices and 2 for protection outputs.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("mode");
        QTest::newRow("device after engine function") << "1506=92 1171=3" << 1171 << 1;
        QTest::newRow("protection after engine function") << "1510=92 1015=7" << 1015 << 2;
        QTest::newRow("device after protection") << "1015=7 1171=7" << 1171 << 1;
        QTest::newRow("device after device") << "1171=3 1176=3" << 1176 << 1;
    }

    void sameMessageAsEditors()
    {
        QFETCH(QString, setup);
        QFETCH(int, address);
        QFETCH(int, mode);
        SettingsModel m;
        applySettings(m, setup);
        const auto conflicts = SettingsCheck::checkImage(m);
        QCOMPARE(conflicts.size(), 1);

        // The tables must be built from the same image before Verify_Relay is called, because it
        // judges the one setting against them.
        AssignChecks::RelayTables t;
        AssignChecks::buildRelayTables(m, t);
        const AssignChecks::Result r = AssignChecks::Verify_Relay(&m.itemByAddress(address)->value, mode, t);
        // Rules out an empty match: without a conflict on this side, comparing the messages would
        // prove nothing.
        QVERIFY(r.conflict != AssignChecks::NoConflict);
        QCOMPARE(conflicts.first().message, r.message);
        QCOMPARE(conflicts.first().parameters.first().address, address);
    }

    // Every setting the checks cover can be named to the user.
    void everyCheckedSettingHasANumberAndName()
    {
        SettingsModel m;
        // Gathers the addresses from the lists of the checks themselves, so a setting added to one
        // of those lists is covered here without further work.
        QVector<int> addresses;
        for (int a : AssignChecks::relayFunctionAddresses()) addresses << a;
        for (int a : AssignChecks::relayDriverAddresses()) addresses << a;
        for (int a : AssignChecks::relayAlarmAddresses()) addresses << a;
        for (int a : AssignChecks::inputFunctionAddresses()) addresses << a;
        for (int a : addresses) {
            const Parameter p = parameterAt(m, a);
            QVERIFY2(!p.number.isEmpty() && !p.name.isEmpty(), qPrintable(QString::number(a)));
            QVERIFY2(p.slot >= 0, qPrintable(QString::number(a)));
        }
    }

    // "Записать" on a set with conflicts asks first; "Нет" sends nothing and
    // polling resumes, "Да" writes as usual; a set without conflicts is written
    // with no new box.
    void writeAllAsksOnConflicts_data()
    {
        // answer is the index of the button pressed: 0 is "Да" and 1 is "Нет".
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("faults");
        // A slow line with corrupted replies where nothing may be sent.
        const QStringList slow{"--delay", "200", "--bad-crc-every", "2"};
        QTest::newRow("conflicts, no") << "1171=3 1176=3" << 1 << true << false << slow;
        QTest::newRow("conflicts, yes") << "1171=3 1176=3" << 0 << true << true << QStringList();
        // The answer "Нет" would stop the write, so this case fails if a question comes after all.
        QTest::newRow("no conflicts") << "1171=3" << 1 << false << true << QStringList();
    }

    void writeAllAsksOnConflicts()
    {
        QFETCH(QString, setup);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        QFETCH(QStringList, faults);

        const QString log = workDir.filePath(QStringLiteral("writeall.log"));
        // The cases share one log name, so the lines of an earlier case must go before the log is
        // searched for writes.
        QFile::remove(log);
        SimHarness sim(QStringList{QStringLiteral("--log"), log} + faults);
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        applySettings(w.model(), setup);
        // Connecting may have produced boxes; they are dropped so that first() below is the
        // question.
        boxes.boxes.clear();
        boxes.answers = {answer};

        drive(w).trigger(QStringLiteral("write_all_settings"));
        if (asked) {
            QVERIFY(!boxes.boxes.isEmpty());
            const Msg::Box &box = boxes.boxes.first();
            QCOMPARE(int(box.kind), int(Msg::Kind::Warning));
            QCOMPARE(box.title, QStringLiteral("Предупреждение"));
            QCOMPARE(box.buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
            QCOMPARE(box.defaultButton, 1);   // Enter does not write it
            QVERIFY2(box.text.contains("2622, 2612: " + kDevice), qPrintable(box.text));
        }
        if (written) {
            // The emptiness test has to come first, because last() on an empty list is invalid.
            // The last box is looked at, as the question may stand before it.
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty()
                                         && boxes.boxes.last().text == QStringLiteral("Настройки успешно записаны"),
                                     120000);
            QCOMPARE(boxes.boxes.size(), asked ? 2 : 1);
            // Exactly one write of the value is expected. The log may trail the message box, hence
            // the wait.
            QTRY_VERIFY_WITH_TIMEOUT(simLogMatching(log, QStringLiteral("write holding 1171: 3")).size() == 1, 5000);
        } else {
            QCOMPARE(boxes.boxes.size(), 1);
            // After "Нет" these states are checked without waiting: by the time the action
            // returns, polling must be on again and neither an exchange nor the progress window
            // may be left open.
            QVERIFY(w.statusTimer()->isActive());
            QVERIFY(!w.exchangeEngine().busy());
            QVERIFY(!w.progressDialog()->isVisible());
            // Give a stray request time to reach the simulator's log.
            QTest::qWait(300);
            QCOMPARE(holdingTraffic(log), QStringList());
            QCOMPARE(int(w.model().itemByAddress(1176)->value), 3);   // the set is left as it was
        }
    }

    // The real box honours the default button the write question names:
    // Enter answers "Нет".
    void enterPressesTheDefaultButton()
    {
        // Takes the installed handler away so that a real QMessageBox appears.
        Msg::setHandler({});
        QString defaultText;
        // Msg::ask blocks until the box is closed, so the key press is scheduled beforehand. The
        // zero timer fires inside the box's event loop, when the box is the active modal widget.
        QTimer::singleShot(0, [&defaultText] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box->defaultButton())
                defaultText = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const int answer = Msg::ask(nullptr, Msg::Kind::Warning, QStringLiteral("Предупреждение"), QStringLiteral("?"),
                                    {QStringLiteral("Да"), QStringLiteral("Нет")}, 1);
        // The handler is put back before the comparisons, because a failed one returns at once and
        // later tests would then meet real boxes that nobody closes.
        installBoxFallback();
        QCOMPARE(defaultText, QStringLiteral("Нет"));
        QCOMPARE(answer, 1);
    }

    // "Записать" refuses a set holding a value outside its limits, with or
    // without conflicts: one error box naming them, no question, nothing sent.
    void writeAllRefusesValuesOutsideLimits_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("one value")
            << "1187=2000" << QStringList{"3001: Значение 200.0 % вне допустимых пределов 100.0 … 150.0 %"};
        // This set also has two devices on relay 3, which alone would bring the question. The
        // limit check must win: an error naming both values and no question.
        QTest::newRow("values and conflicts")
            << "1187=2000 1562=-5 1171=3 1176=3"
            << QStringList{"3001: Значение 200.0 %", "6151: Значение -0.5 с"};
    }

    void writeAllRefusesValuesOutsideLimits()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, named);
        const QString log = workDir.filePath(QStringLiteral("range.log"));
        QFile::remove(log);
        SimHarness sim(QStringList{QStringLiteral("--log"), log, "--delay", "100"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        applySettings(w.model(), setup);
        const QVector<qint16> before = imageOf(w.model());
        boxes.boxes.clear();
        boxes.answers = {0};   // "Да", should a question come

        drive(w).trigger(QStringLiteral("write_all_settings"));
        // The count of one covers both rules: the error is there, and no question came with it.
        // Had one come, answer 0 would have let the write go on and the log would show it.
        QCOMPARE(boxes.boxes.size(), 1);
        const Msg::Box &box = boxes.boxes.first();
        QCOMPARE(int(box.kind), int(Msg::Kind::Critical));
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Настройки не записаны: значения вне допустимых пределов")),
                 qPrintable(box.text));
        for (const QString &n : named)
            QVERIFY2(box.text.contains(n), qPrintable(box.text));
        QVERIFY(w.statusTimer()->isActive());
        QVERIFY(!w.exchangeEngine().busy());
        QTest::qWait(300);   // a stray request would reach the simulator's log by now
        QCOMPARE(holdingTraffic(log), QStringList());
        QCOMPARE(imageOf(w.model()), before);
    }

    // "Проверить настройки" under "Работа": a box when there is nothing to
    // report, else the list; a double-click shows the parameter in the table.
    void checkSettingsWindow()
    {
        MessageRecorder boxes;
        MainWindow w;
        QAction *action = w.findChild<QAction *>(QStringLiteral("check_settings"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Проверить настройки"));
        QVERIFY(drive(w).menu(QStringLiteral("work_menu"))->actions().contains(action));

        action->trigger();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Справка"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Конфликтов в настройках не найдено"));
        QVERIFY(!w.settingsCheckDialog()->isVisible());

        // Creates one relay conflict and one input conflict: code 3 in both device relays, and
        // function 70 on two discrete inputs.
        applySettings(w.model(), QStringLiteral("1171=3 1176=3 1450=70 1457=70"));
        boxes.boxes.clear();
        action->trigger();
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(w.settingsCheckDialog()->isVisible());
        QTreeWidget *list = w.settingsCheckDialog()->list();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), kDevice);
        QCOMPARE(list->topLevelItem(1)->text(0), kInput);
        // Children follow the order of the conflict's parameters: 2622, the refused one, is child
        // 0 and 2612 is child 1. The columns are number, place, name and value.
        QTreeWidgetItem *heater = list->topLevelItem(0)->child(1);
        QCOMPARE(heater->text(0), QStringLiteral("2612"));
        QCOMPARE(heater->text(3), QStringLiteral("Реле 3"));
        // Both are "Реле": the place beside the name tells them apart.
        QCOMPARE(heater->text(2), QStringLiteral("Реле"));
        QVERIFY2(heater->text(1).endsWith(QStringLiteral("Подогрев (2611 - 2616)")), qPrintable(heater->text(1)));
        QVERIFY2(list->topLevelItem(0)->child(0)->text(1).endsWith(QStringLiteral("Охлаждение (2621 - 2624)")),
                 qPrintable(list->topLevelItem(0)->child(0)->text(1)));

        // Values outside their limits are listed beside the conflicts.
        applySettings(w.model(), QStringLiteral("1187=2000"));
        // The two conflicts are still in the image, so the new value makes a third entry, placed
        // after them.
        action->trigger();
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(2)->text(0),
                 QStringLiteral("Значение 200.0 % вне допустимых пределов 100.0 … 150.0 %"));
        QCOMPARE(list->topLevelItem(2)->child(0)->text(0), QStringLiteral("3001"));
        QCOMPARE(list->topLevelItem(2)->child(0)->text(3), QStringLiteral("200.0 %"));
        QVERIFY(w.settingsCheckDialog()->findChild<QLabel *>(QStringLiteral("check_summary"))
                    ->text().contains(QStringLiteral("значений вне допустимых пределов: 1")));
        // Brings 3001 back to 110.0 %, inside its limits, so that the next run finds a single
        // value, 6151 at -0.5 s.
        applySettings(w.model(), QStringLiteral("1187=1100"));
        // Nothing but a value outside its limits: the list, not "no conflicts".
        applySettings(w.model(), QStringLiteral("1171=2 1176=2 1457=66 1562=-5"));
        boxes.boxes.clear();
        action->trigger();
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->child(0)->text(0), QStringLiteral("6151"));
        // Brings both conflicts back and sets 6151 to 30.0 s, inside 0.0 to 990.0 s, so two
        // entries remain.
        applySettings(w.model(), QStringLiteral("1171=3 1176=3 1457=70 1562=300"));
        action->trigger();
        QCOMPARE(list->topLevelItemCount(), 2);
        // Fetched again, because the list has been filled anew by the checks in between and the
        // old item may be gone.
        heater = list->topLevelItem(0)->child(1);

        // Without access the table cannot be shown.
        emit list->itemDoubleClicked(heater, 0);
        QVERIFY(drive(w).tabs()->currentWidget() != drive(w).tab(QStringLiteral("settings_tab")));

        // Gives access and builds and fills the table, so that the same double-click, which
        // changed nothing before, can now reach the row.
        WindowTest::enableTabs(w);
        w.settingsTableCreated() = true;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        emit list->itemDoubleClicked(heater, 0);
        QCOMPARE(drive(w).tabs()->currentWidget(), drive(w).tab(QStringLiteral("settings_tab")));
        QCOMPARE(drive(w).find<QTabWidget>(QStringLiteral("tabWidget_2"))->currentWidget(), drive(w).tab(QStringLiteral("all_settings_tab")));
        QCOMPARE(drive(w).settingsTable()->currentRow(), WindowTest::rowOfNumber(w, QStringLiteral("2612")));
        // The conflict line itself shows the setting its check refuses.
        emit list->itemDoubleClicked(list->topLevelItem(1), 0);
        // Entry 1 is the input conflict "5011, 5001", so the row of its first number is expected.
        QCOMPARE(drive(w).settingsTable()->currentRow(), WindowTest::rowOfNumber(w, QStringLiteral("5011")));

        // A row shown outside the search counts: the counter matches the rows shown.
        SettingsFilterBar *bar = w.files().filterBar();
        bar->search->setText(QStringLiteral("5011"));
        QTRY_COMPARE(shownRows(w), 1);
        QCOMPARE(bar->count->text(), QStringLiteral("Показано: 1 из 627"));
        emit list->itemDoubleClicked(heater, 0);
        // 2612 does not match the search for 5011, so its row is shown in addition, and both the
        // visible rows and the counter go from 1 to 2.
        QCOMPARE(shownRows(w), 2);
        QCOMPARE(bar->count->text(), QStringLiteral("Показано: 2 из 627"));
    }
};

QTEST_MAIN(TestSettingsCheck)
#include "tst_settingscheck.moc"
