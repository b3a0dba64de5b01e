// The window side of the exchange engine against vtan-sim: menu actions and
// dialog write slots reach the engine, and its effects land in the progress
// dialog, the status bar, the settings label and the message boxes.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QStatusBar>
#include <QtTest>

using WindowTest::attach;

namespace {
// Drives a real MainWindow against a simulator process and checks what the user would see:
// progress dialog, status bar, settings label and recorded message boxes. Apart from the test
// without a connection, each one starts a simulator with its faults or delays, attaches the window
// to it, clears the boxes recorded so far and then triggers a menu action or a write slot. What
// the window does at once is checked directly after the call; what depends on replies is awaited
// with a time limit.
constexpr qint16 kSentinel = -12345;
} // namespace

class TestLinkWindow : public QObject
{
    Q_OBJECT
    WorkFolder workDir;   // no configuration file: the automatic connection finds no port

private slots:
    // Runs once before the first test, so every MainWindow here is built inside the work folder;
    // cleanupTestCase leaves it after the last one.
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    void readAllFromTheMenu()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        // Declared before the window, so it already records while the window starts and is
        // destroyed after it.
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        // Drops whatever start and attach put up, so that the later checks count only the boxes of
        // the action under test.
        boxes.boxes.clear();
        const int slot = Catalogue::slotOfAddress(1600);
        // Marks the slot in the image; if the read all never stored a value there, the mark would
        // still be found at the end.
        w.settings.image(slot)->value = kSentinel;

        w.ui->read_all_settings->trigger();
        // trigger() runs the connected slot before it returns, so the dialog must be up without
        // any wait.
        QVERIFY(w.progress_dialog->isVisible());
        QCOMPARE(w.progress_dialog->labelText(), QStringLiteral("Идет прием..."));
        QCOMPARE(w.progress_dialog->maximum(), 776);
        QVERIFY(w.progress_dialog->isModal());

        QTRY_COMPARE_WITH_TIMEOUT(w.settings_status_label->text(),
                                  QStringLiteral("Настройки были прочитаны из контроллера"), 60000);
        QVERIFY(!w.progress_dialog->isVisible());
        QCOMPARE(w.mb_sts, 0);
        QVERIFY(w.settings.image(slot)->value != kSentinel);
        QVERIFY(boxes.boxes.isEmpty());
    }

    // A read all broken off has stored part of the settings: the label says
    // the read did not complete, whatever it said before.
    void brokenReadAllSaysSoInTheLabel_data()
    {
        // Each row breaks the chain by another route: the controller refuses a read, falls silent,
        // or answers the ninth request with 2 registers.
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("exception reply") << QStringList{"--exception-at", "1010"};
        QTest::newRow("no reply") << QStringList{"--stop-after", "12"};
        QTest::newRow("wrong size") << QStringList{"--reply-count", "9:2"};
    }

    void brokenReadAllSaysSoInTheLabel()
    {
        QFETCH(QStringList, faults);
        SimHarness sim(faults);
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        boxes.boxes.clear();
        // As an earlier complete read leaves it.
        w.settings_status_label->setText(QStringLiteral("Настройки были прочитаны из контроллера"));

        w.ui->read_all_settings->trigger();
        // In the silent case the chain ends only when the client gives up waiting, hence the
        // generous limit.
        QTRY_VERIFY_WITH_TIMEOUT(!w.progress_dialog->isVisible(), 30000);
        // The label was preset to the success text, so a failure path that leaves it alone cannot
        // pass.
        QTRY_COMPARE_WITH_TIMEOUT(w.settings_status_label->text(),
                                  QStringLiteral("Чтение настроек из контроллера не завершено"), 10000);
    }

    void refusedWithoutConnection()
    {
        MessageRecorder boxes;
        MainWindow w;
        // The automatic connection attempt must be over first, or its own messages could mix with
        // those of the refusal.
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        boxes.boxes.clear();
        w.ui->write_all_settings->trigger();
        // The refusal comes within trigger() itself, so nothing is awaited; checking the size
        // first also protects the index below.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(int(boxes.boxes[0].kind), int(Msg::Kind::About));
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Справка"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Контроллер не подключен"));
        QCOMPARE(w.ui->statusBar->currentMessage(), QStringLiteral("Контроллер не подключен"));
        QVERIFY(!w.progress_dialog->isVisible());
        QCOMPARE(w.mb_sts, 0);
    }

    void failedWriteCheckShowsBothBoxes()
    {
        // The simulator changes address 1600 when the settings are stored. The block written below
        // covers 1597 to 1600, so its read-back must differ in the last register.
        SimHarness sim({QStringLiteral("--alter-on-commit"), QStringLiteral("1600")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        boxes.boxes.clear();
        auto *item = w.settings.itemByAddress(1600);
        // Moves the value by one without passing max: with a max of 100, 99 becomes 100 and 100
        // becomes 99.
        item->value = item->value < item->max ? qint16(item->value + 1) : qint16(item->value - 1);

        // The protection dialog's write: one block, store command, read-back, check.
        QMetaObject::invokeMethod(&w, "recieve_mb_write_protect", Q_ARG(int, 1597), Q_ARG(int, 4));
        // The order of the boxes matters: first the failed check, then the notice that the
        // defaults are loaded.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 2, 20000);
        QCOMPARE(int(boxes.boxes[0].kind), int(Msg::Kind::Critical));
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Ошибка записи настроек! Возврат к заводским настройкам!"));
        QCOMPARE(int(boxes.boxes[1].kind), int(Msg::Kind::About));
        QCOMPARE(boxes.boxes[1].text, QStringLiteral("Загружены заводские настройки"));
        // By the time of the second box the defaults are already back in the image, and the label
        // has its text for a complete read.
        QCOMPARE(item->value, w.settings.defaults[Catalogue::slotOfAddress(1600)]);
        QCOMPARE(w.settings_status_label->text(), QStringLiteral("Настройки были прочитаны из контроллера"));
        // The factory command follows; then the window polls again.
        QTRY_VERIFY_WITH_TIMEOUT(w.status_timer->isActive() && !w.engine.busy(), 10000);
    }

    // The progress dialog of read all has no cancel: Escape and the window's
    // close button leave it on screen while the chain runs; it goes at the end.
    void progressStaysWhileTheChainRuns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close button") << "close";
    }
    void progressStaysWhileTheChainRuns()
    {
        QFETCH(QString, how);
        // A small delay on each reply keeps the chain running long enough to act on the dialog in
        // the middle of it.
        SimHarness sim({QStringLiteral("--delay"), QStringLiteral("2")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        boxes.boxes.clear();

        w.ui->read_all_settings->trigger();
        QVERIFY(w.progress_dialog->isVisible());
        // Waits until the chain is well under way, so that the key or the close request does not
        // meet a dialog that has just opened.
        QTRY_VERIFY_WITH_TIMEOUT(w.progress_dialog->value() > 20, 30000);
        if (how == QLatin1String("escape"))
            QTest::keyClick(w.progress_dialog, Qt::Key_Escape);
        else
            w.progress_dialog->close();
        QVERIFY(w.engine.busy());
        QVERIFY(w.progress_dialog->isVisible());
        const int reached = w.progress_dialog->value();
        // Shows that the chain really goes on and the dialog follows it: if 21 was reached, the
        // value must climb above 41.
        QTRY_VERIFY_WITH_TIMEOUT(w.progress_dialog->value() > reached + 20, 30000);
        QVERIFY(w.progress_dialog->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(w.settings_status_label->text(), LinkText::settingsRead(), 60000);
        QVERIFY(!w.progress_dialog->isVisible());
        QVERIFY(boxes.boxes.isEmpty());
    }

    void secondOperationWhileBusyIsRefused()
    {
        // The delay holds back the reply to the write, so the read all below is triggered while
        // that request is still open.
        SimHarness sim({QStringLiteral("--delay"), QStringLiteral("300")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(attach(w, sim));
        boxes.boxes.clear();

        // Called by name within the same thread, the slot runs at once, so the request must be in
        // flight on the next line. A name or argument list that matches no slot would call nothing
        // and fail there.
        QMetaObject::invokeMethod(&w, "recieve_mb_write_num_param", Q_ARG(int, 1600), Q_ARG(int, 1));
        QVERIFY(w.engine.requestInFlight());
        w.ui->read_all_settings->trigger();
        // The refusal while busy goes to the status bar only; a box for it would come first and
        // fail the text check at the end.
        QCOMPARE(w.ui->statusBar->currentMessage(), LinkText::busy());
        QVERIFY(!w.progress_dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 20000);
        // The refused read all must not disturb the running write, which still ends with its
        // success box.
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Настройки успешно записаны"));
    }
};

QTEST_MAIN(TestLinkWindow)
#include "tst_linkwindow.moc"
