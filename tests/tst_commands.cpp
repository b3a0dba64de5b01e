// Operator commands against vtan-sim: every button of the control tab writes its
// code to holding register 1, the clock write and its command, the return to
// factory settings with its two questions, the store command after a settings
// write, and the refusals without connection or password.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

using LinkTest::PasswordAnswer;

// One simulator and one window serve the whole class, so a test has to wait for idle() before it
// acts and has to leave the link polling for the next one. The checks read the simulator's log: a
// test notes logSize(), acts, and looks through writesSince() for what reached the controller.
class TestCommands : public QObject
{
    Q_OBJECT
    WorkFolder work;
    QScopedPointer<SimHarness> sim;
    QScopedPointer<MessageRecorder> rec;
    QScopedPointer<PasswordAnswer> answer;
    QScopedPointer<MainWindow> w;

    QString logPath() const { return work.filePath(QStringLiteral("sim.log")); }
    int logSize() const { return LinkTest::simLog(logPath()).size(); }
    QStringList writesSince(int from) const { return LinkTest::simLogMatching(logPath(), "write holding", from); }

    // Between two polls: nothing in flight, nothing scheduled.
    bool idle() const { return !w->engine.busy() && w->status_timer->isActive(); }

    // Takes the numbers between ": " and " (" of a log line. The sample line below gives 13, 5, 9,
    // 2026, 12, 14; the register and count in front and the note behind are cut off.
    static QList<int> values(const QString &line)
    {
        QList<int> out;
        // "write holding 1588 x6: 13 5 9 2026 12 14 (note)"
        const QString list = line.mid(line.indexOf(QLatin1String(": ")) + 2).section(QLatin1String(" ("), 0, 0);
        const QStringList parts = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &p : parts)
            out << p.toInt();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.enter());
        sim.reset(new SimHarness({"--log", logPath(), "--password", "1234"}));
        QVERIFY2(sim->isReady(), qPrintable(sim->errorText()));
        // The configuration, the recorder and the password answer have to be in place before the
        // window is made, because it connects by itself and then needs them.
        LinkTest::writeConfig(sim->linkPath());
        rec.reset(new MessageRecorder);
        answer.reset(new PasswordAnswer(1234));
        w.reset(new MainWindow);
        QTRY_VERIFY_WITH_TIMEOUT(w->access_granted, 10000);
        // Awaited separately from the access, because a button inside a disabled tab reports
        // itself as disabled, and buttons() checks isEnabled().
        QTRY_VERIFY_WITH_TIMEOUT(w->ui->tabWidget->isTabEnabled(w->ui->tabWidget->indexOf(w->ui->driver_tab)), 5000);
    }
    void cleanupTestCase()
    {
        // The window goes first, while the recorder, the answer and the simulator it works with
        // still exist; the folder with the log is left last.
        w.reset();
        answer.reset();
        rec.reset();
        sim.reset();
        work.leave();
    }
    void init() { rec->boxes.clear(); }

    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("start") << "Genset_Start_Button" << "Пуск / останов ДГУ" << "Пуск ДГУ" << 1;
        QTest::newRow("stop") << "Genset_Stop_Button" << "Пуск / останов ДГУ" << "Останов ДГУ" << 2;
        QTest::newRow("gb on") << "GB_ON_Button" << "Выключатель генератора" << "Включить ВГ" << 3;
        QTest::newRow("gb off") << "GB_OFF_Button" << "Выключатель генератора" << "Выключить ВГ" << 4;
        QTest::newRow("mb on") << "MB_ON_Button" << "Выключатель сети" << "Включить ВС" << 5;
        QTest::newRow("mb off") << "MB_OFF_Button" << "Выключатель сети" << "Выключить ВС" << 6;
        // Pairs of relay number and code for switching on; switching off is the next code. Relay
        // 24 has 9 and 10, relay 43 has 19 and 20.
        const struct { int relay, on; } relays[] = {{3, 7}, {24, 9}, {25, 11}, {26, 13}, {27, 15}, {29, 17}, {43, 19}};
        for (const auto &r : relays) {
            const QString group = QStringLiteral("Релейный выход %1").arg(r.relay);
            QTest::addRow("relay %d on", r.relay) << QStringLiteral("Relay%1_ON_Button").arg(r.relay) << group << "Включить" << r.on;
            QTest::addRow("relay %d off", r.relay) << QStringLiteral("Relay%1_OFF_Button").arg(r.relay) << group << "Отключить" << r.on + 1;
        }
        // Relay 45 the other way round.
        QTest::newRow("relay 45 on") << "Relay45_ON_Button" << "Релейный выход 45" << "Включить" << 22;
        QTest::newRow("relay 45 off") << "Relay45_OFF_Button" << "Релейный выход 45" << "Отключить" << 21;
        QTest::newRow("led test") << "LEDs_Test_Button" << "Тест светодиодов" << "Запустить" << 23;
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(QString, group);
        QFETCH(QString, text);
        QFETCH(int, code);
        auto *b = w->ui->driver_tab->findChild<QPushButton *>(button);
        QVERIFY(b);
        QCOMPARE(b->text(), text);
        // The group box has to be the direct parent of the button; a container widget between them
        // would make the cast fail.
        auto *box = qobject_cast<QGroupBox *>(b->parentWidget());
        QVERIFY(box);
        QCOMPARE(box->title(), group);
        QVERIFY(b->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        // Taken after the link is idle and before the click, so that the writes found belong to
        // this click.
        const int from = logSize();
        b->click();
        QTRY_VERIFY_WITH_TIMEOUT(!writesSince(from).isEmpty(), 5000);
        const QStringList writes = writesSince(from);
        QCOMPARE(writes.size(), 1);
        // The " (" after the code keeps it from matching a longer one: without it, code 2 would
        // also accept 23.
        QVERIFY2(writes[0].startsWith(QStringLiteral("write holding 1: %1 (").arg(code)), qPrintable(writes[0]));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);   // polling resumes
        QVERIFY(rec->boxes.isEmpty());
    }

    void clockWriteThenCommand27()
    {
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        const int from = logSize();
        // The clock is read on both sides of the trigger and a match with either reading passes,
        // since a second may turn over between them.
        const QDateTime before = QDateTime::currentDateTime();
        w->ui->set_clock->trigger();
        const QDateTime after = QDateTime::currentDateTime();
        // Both writes are awaited and then compared in order: the time has to be in the registers
        // before command 27 goes out.
        QTRY_COMPARE_WITH_TIMEOUT(writesSince(from).size(), 2, 5000);
        const QStringList writes = writesSince(from);
        QVERIFY2(writes[0].startsWith("write holding 1588 x6: "), qPrintable(writes[0]));
        QVERIFY2(writes[1].startsWith("write holding 1: 27 ("), qPrintable(writes[1]));
        const QList<int> v = values(writes[0]);
        QCOMPARE(v.size(), 6);
        auto fields = [](const QDateTime &t) {
            return QList<int>{t.time().hour(), t.time().minute(), t.time().second(),
                              t.date().year(), t.date().month(), t.date().day()};
        };
        QVERIFY2(v == fields(before) || v == fields(after), qPrintable(writes[0]));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        QVERIFY(rec->boxes.isEmpty());
    }

    void storeClockTakesOneReading()
    {
        // Nothing is connected here; storeClock is checked through the values it leaves in the
        // model. The later objects are given the earlier ones, and locals are destroyed in
        // reverse, so the declarations have to keep this order.
        SettingsModel model;
        ControllerData data;
        RegisterMap map(model, data);
        ExchangeEngine engine(model, map, data);
        ControllerLink link(engine, model, data);
        // One second later all six fields would differ (0:00:00 on 1 January 2025), so a field
        // taken from a later moment would stand out.
        link.storeClock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        const int expected[] = {23, 59, 59, 2024, 12, 31};   // 1588 hour .. 1593 day
        for (int i = 0; i < 6; ++i)
            QCOMPARE(int(model.itemByAddress(1588 + i)->value), expected[i]);
    }

    void storeCommandFollowsASettingsWrite()
    {
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        const int from = logSize();
        w->recieve_mb_write_num_param(1001, 1);
        QTRY_COMPARE_WITH_TIMEOUT(writesSince(from).size(), 2, 5000);
        const QStringList writes = writesSince(from);
        QVERIFY2(writes[0].startsWith("write holding 1001: "), qPrintable(writes[0]));
        QVERIFY2(writes[1].startsWith("write holding 1: 28 ("), qPrintable(writes[1]));
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
    }

    // answers holds the index of the button pressed in successive boxes, with -1 for a box closed
    // without one; questions is how many of the two are asked, and sent tells whether command 24
    // goes out.
    void factoryReturn_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("sent");
        QTest::newRow("ОК then Да") << QList<int>{0, 0} << 2 << true;
        QTest::newRow("Отмена") << QList<int>{1} << 1 << false;
        QTest::newRow("ОК then Нет") << QList<int>{0, 1} << 2 << false;
        QTest::newRow("box closed") << QList<int>{-1} << 1 << false;
    }
    void factoryReturn()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, questions);
        QFETCH(bool, sent);
        const int slot = Catalogue::slotOfAddress(1600);
        const qint16 factory = w->settings.defaults[slot];
        // Moves one setting 2 away from its factory value, so that a reload shows as factory and a
        // refused one as factory + 2.
        w->settings.image(slot)->value = qint16(factory + 2);

        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        const int from = logSize();
        rec->answers = answers;
        w->ui->return_to_default_settings->trigger();
        // Drops unused answers, so that a later box does not get them. The boxes are already
        // recorded when trigger() returns, which is why the checks below do not wait.
        rec->answers.clear();

        // A lower bound, since a confirmed run adds a third box with the result; the exact count
        // follows in both branches.
        QVERIFY(rec->boxes.size() >= questions);
        QCOMPARE(rec->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(rec->boxes[0].title, QStringLiteral("Предупреждение"));
        QCOMPARE(rec->boxes[0].text, QStringLiteral("ВНИМАНИЕ! Действие приведет к возврату к заводсим настройкам."));
        QCOMPARE(rec->boxes[0].buttons, (QStringList{"ОК", "Отмена"}));
        if (questions == 2) {
            QCOMPARE(rec->boxes[1].title, QStringLiteral("Предупреждение"));
            QCOMPARE(rec->boxes[1].text, QStringLiteral("ВНИМАНИЕ! Вы действительно хотите вернуться к заводским настройкам?"));
            QCOMPARE(rec->boxes[1].buttons, (QStringList{"Да", "Нет"}));
        }
        if (sent) {
            QCOMPARE(rec->boxes.size(), 3);
            QCOMPARE(rec->boxes[2].text, QStringLiteral("Загружены заводские настройки"));
            // Checked without waiting, so the window has to reset its own image within the
            // trigger, whether or not command 24 is in the log yet.
            QCOMPARE(w->settings.image(slot)->value, factory);
            QTRY_VERIFY_WITH_TIMEOUT(!writesSince(from).isEmpty(), 5000);
            QVERIFY2(writesSince(from)[0].startsWith("write holding 1: 24 ("), qPrintable(writesSince(from)[0]));
        } else {
            QCOMPARE(rec->boxes.size(), questions);
            QCOMPARE(w->settings.image(slot)->value, qint16(factory + 2));
            QVERIFY(w->status_timer->isActive());   // polling goes on
            // A command would go out within 100 ms: none reaches the log.
            QTest::qWait(300);
            QVERIFY(writesSince(from).isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 5000);
        // The window is shared, so the changed setting is put back for the tests that follow.
        w->settings.image(slot)->value = factory;
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("status");
        QTest::newRow("button, not connected") << false << "on_Relay45_ON_Button_clicked" << "Контроллер не подключен";
        QTest::newRow("clock, not connected") << false << "on_set_clock_triggered" << "Контроллер не подключен";
        QTest::newRow("factory, not connected") << false << "on_return_to_default_settings_triggered" << "Контроллер не подключен";
        // A button asks for the right password in the status bar, the two menu commands just for a
        // password; the box text is the same for the three.
        QTest::newRow("button, no password") << true << "on_Relay45_ON_Button_clicked"
                                             << "Отказано в доступе. Введите правильный пароль";
        QTest::newRow("clock, no password") << true << "on_set_clock_triggered" << "Отказано в доступе. Введите пароль";
        QTest::newRow("factory, no password") << true << "on_return_to_default_settings_triggered"
                                              << "Отказано в доступе. Введите пароль";
    }
    // Needs a simulator and a window of its own, because the shared window already has access.
    void refusals()
    {
        QFETCH(bool, connected);
        QFETCH(QString, slot);
        QFETCH(QString, status);
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        const QString log = dir.filePath("sim.log");
        SimHarness other({"--log", log, "--password", "4321"});
        QVERIFY2(other.isReady(), qPrintable(other.errorText()));
        if (connected)
            LinkTest::writeConfig(other.linkPath());
        // The shared recorder and answer serve this window too; the first
        // window only polls meanwhile.
        MessageRecorder &boxes = *rec;
        answer->value = -1;   // "Отмена"
        // The counter runs on through the whole class, so the checks below compare with this
        // starting value.
        const int opened = answer->opened;
        MainWindow win;
        if (connected) {
            QTRY_COMPARE_WITH_TIMEOUT(answer->opened, opened + 1, 10000);   // the stored password 0 did not match
            QVERIFY(win.controller_connected);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, 5000);   // no port configured
        }
        boxes.boxes.clear();
        const int from = LinkTest::simLog(log).size();

        // Calls the slot by name, past the button or menu item, so the refusal has to come from
        // the slot itself. invokeMethod returns false if no slot has that name, which catches a
        // renamed one.
        QVERIFY(QMetaObject::invokeMethod(&win, slot.toLatin1().constData()));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Справка"));
        QCOMPARE(boxes.boxes[0].text, connected ? QStringLiteral("Отказано в доступе. Введите пароль")
                                                : QStringLiteral("Контроллер не подключен"));
        QCOMPARE(win.ui->statusBar->currentMessage(), status);
        // The dialog opens once while connecting and once more for the refused command. Without a
        // connection the password is not asked for.
        QCOMPARE(answer->opened, opened + (connected ? 2 : 0));
        // A command would go out within 100 ms: none reaches the log.
        QTest::qWait(300);
        QVERIFY(LinkTest::simLogMatching(log, "write", from).isEmpty());

        if (connected) {
            // The boot loader command needs no password.
            win.MB_Send_Command(26);
            // This write also shows that the link works, so the silence before it was a refusal
            // and not a dead line.
            QTRY_VERIFY_WITH_TIMEOUT(!LinkTest::simLogMatching(log, "write holding 1: 26 (", from).isEmpty(), 5000);
        }
        // The shared answer and the current folder are put back before this test's folder is
        // deleted.
        answer->value = 1234;
        QDir::setCurrent(work.path());
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
