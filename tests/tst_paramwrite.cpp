// "Записать" in the single-parameter dialogs against vtan-sim: what reaches the
// line, and that a relay choice refused by its check reaches nothing.
#include "editors/setcaseparam.h"
#include "editors/setnumparam.h"
#include "tests/linksupport.h"
#include "app/mainwindow.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QtTest>

using LinkTest::holdingTraffic;
using WindowTest::attach;
using WindowTest::rowOfNumber;
using WindowTest::whileOpen;

// Each test gives a simulator its own log file, attaches a MainWindow to it, edits one parameter
// in the window's own dialog and then reads the log to learn which requests arrived. The message
// boxes go to a recorder, so their number and text can be compared.
class TestParamWrite : public QObject
{
    Q_OBJECT
    WorkFolder workDir;   // no configuration file: the automatic connection finds no port

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    void writeThenCancelSendsOneRegister()
    {
        const QString log = workDir.filePath(QStringLiteral("num.log"));
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        // Messages from start-up and connecting are dropped here, because the counts below are
        // meant for the write alone.
        boxes.boxes.clear();

        const int row = rowOfNumber(w, QStringLiteral("1001"));
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        SetNumParam *d = w.num_param_dialog;
        whileOpen(w, d, row, [&] {
            d->paramSet->stepBy(1);   // -3.0 -> -2.9
            d->writeButton->click();
            d->cancelButton->click();
        });
        // -3.0 is raw -30 and one step up makes it -29. The write click has stored that in the
        // setting, and the cancel click after it did not bring -30 back.
        QCOMPARE(int(item->value), -29);

        // The success message marks the end of the whole chain. The 20 s is an upper limit, and
        // the wait ends as soon as the box is recorded.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 20000);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Настройки успешно записаны"));
        QCOMPARE(w.settings_status_label->text(), QStringLiteral("Настройки были прочитаны из контроллера"));
        QCOMPARE(int(item->value), -29);

        // The simulator notes a request just after its reply.
        QTRY_COMPARE_WITH_TIMEOUT(holdingTraffic(log).size(), 3, 5000);
        const QStringList traffic = holdingTraffic(log);
        // -2.9 is raw -29, sent as the register's 16 bits.
        QVERIFY2(traffic[0].startsWith(QLatin1String("write holding 1001: 65507 ")), qPrintable(traffic.join('\n')));
        QVERIFY2(traffic[1].startsWith(QLatin1String("write holding 1: 28 ")), qPrintable(traffic.join('\n')));
        // 65507 is 65536 - 29. Since the setting still holds -29 after this read-back, the 16 bits
        // are taken as a signed number.
        QCOMPARE(traffic[2], QStringLiteral("read holding 1001 x1: 65507"));
    }

    void refusedRelayChoiceSendsNothing()
    {
        const QString log = workDir.filePath(QStringLiteral("refused.log"));
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        boxes.boxes.clear();

        w.settings.itemByAddress(1507)->value = 96;   // relay 24: "Стартер"
        // Any snapshot taken by the write would replace this mark in entry 0, which is compared
        // below.
        w.settings.snapshot.fill(-12345);              // no write snapshot may be taken either
        // 1053 is a parameter number, not a register. Its protection starts with number 1051 at
        // register 1013, so 1053 is register 1015.
        const int row = rowOfNumber(w, QStringLiteral("1053"));
        GlobalVar::s_parametr_item *item = w.settings.rows().at(row).item;
        SetCaseParam *c = w.case_param_dialog;
        whileOpen(w, c, row, [&] {
            c->paramSet->setCurrentIndex(2);
            // Qt emits activated only for a pick by the user, not for setCurrentIndex, so the test
            // emits it to start the relay check.
            emit c->paramSet->activated(2);   // "Реле 24"
            c->writeButton->click();
            c->cancelButton->click();
        });
        // One box in total: the pick was refused, and the write click after it added neither a
        // success nor a second refusal.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Реле занято управлением двигателем"));
        // Raw 2 is "not used". An accepted relay 24, at index 2, would have left index + 2 = 4
        // here.
        QCOMPARE(int(item->value), 2);
        QCOMPARE(w.relay_check_result, 1);
        QVERIFY(!w.engine.busy());
        QCOMPARE(int(w.settings.snapshot[0]), -12345);

        // Whatever follows on the line (the polling resumes, once a second), no
        // setting is written.
        QTest::qWait(1500);
        QVERIFY2(holdingTraffic(log).isEmpty(), qPrintable(holdingTraffic(log).join('\n')));
        // Counted again after the wait, so that a late message from a write would show up too.
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void acceptedRelayChoiceIsWritten()
    {
        const QString log = workDir.filePath(QStringLiteral("accepted.log"));
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        boxes.boxes.clear();

        const int row = rowOfNumber(w, QStringLiteral("1053"));   // relay 3 carries no function
        SetCaseParam *c = w.case_param_dialog;
        whileOpen(w, c, row, [&] {
            // The box's index is not set here. The choice travels in the signal's argument, and
            // index 1 arrives at the controller as raw 3.
            emit c->paramSet->activated(1);   // "Реле 3"
            c->writeButton->click();
            c->cancelButton->click();
        });
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 20000);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Настройки успешно записаны"));
        // The simulator notes a request just after its reply.
        QTRY_COMPARE_WITH_TIMEOUT(holdingTraffic(log).size(), 3, 5000);
        const QStringList traffic = holdingTraffic(log);
        QVERIFY2(traffic[0].startsWith(QLatin1String("write holding 1015")), qPrintable(traffic.join('\n')));
        QVERIFY2(traffic[1].startsWith(QLatin1String("write holding 1: 28 ")), qPrintable(traffic.join('\n')));
        QCOMPARE(traffic[2], QStringLiteral("read holding 1015 x1: 3"));
        QCOMPARE(w.relay_check_result, 0);
    }
};

QTEST_MAIN(TestParamWrite)
#include "tst_paramwrite.moc"
