// Main window frame: actions, menus, tool bar, tabs, status bar, start-up state.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/testsupport.h"
#include "tests/windowdriver.h"
#include "link/core/exchangehost.h"
#include "link/core/pagewrites.h"
#include "link/core/portconfig.h"
#include "link/settingsdialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QThread>
#include <QToolBar>
#include <QtTest>

// Checks the main window as it stands after construction, plus a few operations that need no
// controller. Nearly every test builds its own MainWindow, finds widgets by object name, directly
// or through drive(), and compares them with literal expectations, so renaming an object breaks
// tests here. Tests that can raise a message create a MessageRecorder before the window and read
// the boxes from it. The work folder is entered once for the whole run and shared by all tests.
// Two tests walk the meta-object instead of a fixed list, so newly added slots and page-write
// buttons are covered without editing them.
class TestMainWindow : public QObject
{
    Q_OBJECT
    WorkFolder workDir;   // keeps any configuration file out of the source tree

    static QStringList names(const QList<QAction *> &actions)
    {
        // Turns a menu into one comparable string: a separator becomes "|", so order and grouping
        // are checked together with the names.
        QStringList out;
        for (QAction *a : actions)
            out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // An empty shortcut is an expectation too: the action must have none.
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("icon");
        QTest::newRow("open") << "open" << "Открыть" << "Ctrl+O" << ":/images/images/010.png";
        QTest::newRow("save") << "save" << "Сохранить" << "Ctrl+S" << ":/images/images/014.png";
        QTest::newRow("save_as") << "save_as" << "Сохранить как" << "" << ":/images/images/013.png";
        QTest::newRow("settings") << "settings" << "Настройки" << "" << ":/images/images/015.png";
        QTest::newRow("close") << "close" << "Закрыть" << "" << ":/images/images/005.png";
        QTest::newRow("version") << "version" << "Версия" << "" << ":/images/images/006.png";
        QTest::newRow("connect") << "connect" << "Подключить" << "" << ":/images/images/002.png";
        QTest::newRow("disconnect") << "disconnect" << "Отключить" << "" << ":/images/images/003.png";
        QTest::newRow("read") << "read_all_settings" << "Читать" << "" << ":/images/images/012.png";
        QTest::newRow("write") << "write_all_settings" << "Записать" << "" << ":/images/images/004.png";
        QTest::newRow("password") << "enter_password" << "Ввести пароль" << "" << ":/images/images/008.png";
        QTest::newRow("firmware") << "update_firmware" << "Обновить прошивку" << "" << ":/images/images/001.png";
        QTest::newRow("erase") << "erase_counters" << "Обнулить счетчики" << "" << ":/images/images/009.png";
        QTest::newRow("clock") << "set_clock" << "Синхронизация часов" << "" << ":/images/images/016.png";
        QTest::newRow("factory") << "return_to_default_settings" << "Возврат к зав. настройке" << "" << ":/images/images/007.png";
        QTest::newRow("events") << "read_event_log" << "Читать журнал событий" << "" << ":/images/images/018.png";
        QTest::newRow("alarms") << "read_alarm_log" << "Читать журнал аварий" << "" << ":/images/images/019.png";
    }
    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(QString, icon);
        MainWindow w;
        auto *a = w.findChild<QAction *>(name);
        QVERIFY(a);
        QCOMPARE(a->text(), text);
        // toString() gives the portable form by default, so "Ctrl+O" matches whatever the system
        // language is.
        QCOMPARE(a->shortcut().toString(), shortcut);
        // Both checks are needed: a QIcon made from a file name is not null even when the file
        // does not exist, so the resource is looked up separately.
        QVERIFY(QFile::exists(icon));
        QVERIFY(!a->icon().isNull());
    }

    void menusAndToolBar()
    {
        MainWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("V-TAN Manager"));
        QCOMPARE(w.size(), QSize(1177, 646));
        QCOMPARE(names(drive(w).find<QMenuBar>(QStringLiteral("menuBar"))->actions()).size(), 4);
        QCOMPARE(drive(w).find<QMenuBar>(QStringLiteral("menuBar"))->actions().at(0)->text(), QStringLiteral("Файл"));
        QCOMPARE(drive(w).find<QMenuBar>(QStringLiteral("menuBar"))->actions().at(3)->text(), QStringLiteral("О программе"));
        // The whole menu is compared as one string, so adding, moving or removing an action means
        // changing the expectation here.
        QCOMPARE(names(drive(w).menu(QStringLiteral("file_menu"))->actions()).join(' '),
                 QStringLiteral("open save save_as | compare_settings settings_report settings_archive | settings network_connection | close"));
        QCOMPARE(names(drive(w).menu(QStringLiteral("work_menu"))->actions()).join(' '),
                 QStringLiteral("connect disconnect read_all_settings write_all_settings write_changes check_settings enter_password read_event_log read_alarm_log"));
        // The block reading and writing switches follow the four service actions, menu only.
        QCOMPARE(names(drive(w).menu(QStringLiteral("service_menu"))->actions()).join(' '),
                 QStringLiteral("update_firmware erase_counters set_clock return_to_default_settings | traffic_monitor | block_reading block_writing"));
        // The tool bar has its own order, for example save_as before save, and is therefore
        // spelled out separately from the menus.
        QCOMPARE(names(drive(w).find<QToolBar>(QStringLiteral("mainToolBar"))->actions()).join(' '),
                 QStringLiteral("open save_as save settings close | connect disconnect read_all_settings "
                                "write_all_settings enter_password read_event_log read_alarm_log | "
                                "update_firmware erase_counters set_clock return_to_default_settings | version"));
    }

    void tabsAndStatusBar()
    {
        MainWindow w;
        QTabWidget *tabs = drive(w).tabs();
        const QStringList expected = {"settings_tab", "pm_tab", "driver_tab", "counters_tab", "logs_tab", "measurements_tab"};
        const QStringList titles = {"Настройки ДГУ", "СУЭС", "Управление ДГУ", "Счетчики", "Журналы", "Измерения"};
        QCOMPARE(tabs->count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(tabs->widget(i)->objectName(), expected.at(i));
            QCOMPARE(tabs->tabText(i), titles.at(i));
            // One comparison covers both directions: the logs tab must be enabled and the other
            // five disabled.
            QCOMPARE(tabs->isTabEnabled(i), expected.at(i) == QLatin1String("logs_tab"));
        }
        // The first tab is disabled, so the only selectable one is shown.
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("logs_tab"));
        QCOMPARE(w.settingsStatusLabel()->text(), QStringLiteral("Настройки не загружены"));
        QCOMPARE(w.fileStatusLabel()->text(), QStringLiteral("Файл с настройками не открыт"));
        QCOMPARE(w.controllerStatusLabel()->text(), QStringLiteral("Контроллер не подключен"));
        QCOMPARE(w.exchangeState(), 0);
        QVERIFY(!w.accessGranted());
        // Neither timer may run before a connection exists; with exchange state 0 this shows that
        // construction starts no traffic.
        QVERIFY(!w.statusTimer()->isActive());
        QVERIFY(!w.errorTimer()->isActive());
        // The window is not shown in this test, so isVisible() would be false for any child.
        // isHidden() tells whether the widget itself is set to be hidden.
        QVERIFY(drive(w).find<QTextEdit>(QStringLiteral("textEdit"))->isHidden());
    }

    void versionBox()
    {
        // Takes the place of the real message boxes, so the trigger below returns without anyone
        // pressing a button.
        MessageRecorder boxes;
        MainWindow w;
        w.findChild<QAction *>("version")->trigger();
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(boxes.boxes.first().text.contains(QStringLiteral("3.005")));
    }

    void factoryDefaultsRestoreEverySlot()
    {
        MessageRecorder boxes;
        MainWindow w;
        // A new window holds the factory values, so they can be recorded here as the expectation
        // without a second table of defaults.
        QVector<qint16> before;
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            before << w.model().image(s)->value;
        // Every slot is moved by the same 7, so each one differs from its factory value and a slot
        // that the load skips is caught. The cast wraps the sum back into 16 bits.
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            w.model().image(s)->value = qint16(before[s] + 7);
        w.Default_Settings_Load();
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            QCOMPARE(w.model().image(s)->value, before[s]);
        // One message for the whole load, not one per slot.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Справка"));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Загружены заводские настройки"));
    }

    // The write snapshot taken before a settings write, and the write check
    // run on the read-back: equal says so; different says the write failed and
    // loads the factory settings (the controller is told to do the same).
    void writeSnapshotAndItsCheck_data()
    {
        QTest::addColumn<bool>("readBackDiffers");
        QTest::addColumn<QString>("text");
        QTest::newRow("same") << false << LinkText::writeOk();
        QTest::newRow("differs") << true << LinkText::writeFailed();
    }
    void writeSnapshotAndItsCheck()
    {
        QFETCH(bool, readBackDiffers);
        QFETCH(QString, text);
        MessageRecorder boxes;
        MainWindow w;
        const int slot = 10;
        GlobalVar::s_parametr_item *item = w.model().image(slot);
        // Three different values show which path was taken. With a factory value of 100, 103 is
        // written and snapshotted; an equal read-back leaves 103, while a read-back of 104 must
        // end at 100, neither 103 nor 104.
        const qint16 factory = w.model().defaults[slot];
        item->value = qint16(factory + 3);
        // The snapshot has to be taken after the new value is set and before the read-back changes
        // it, because Verify_Settings compares the image with this copy.
        w.Buffering_Settings();
        QCOMPARE(w.model().snapshot[slot], qint16(factory + 3));
        if (readBackDiffers)
            item->value = qint16(factory + 4);
        w.Verify_Settings();
        QVERIFY(!boxes.boxes.isEmpty());
        // Looks at the first box alone, since loading the factory settings after a failed check
        // can add a message of its own.
        QCOMPARE(boxes.boxes.first().text, text);
        QCOMPARE(item->value, readBackDiffers ? factory : qint16(factory + 3));
    }

    void closeEndsProgram()
    {
        MessageRecorder boxes;   // the connection attempt must not wait for an answer
        MainWindow w;
        w.show();
        // The window must really be on screen first, otherwise the final check that it is not
        // visible would pass without the close action doing anything.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QAction *>("close")->trigger();
        QVERIFY(!w.isVisible());
    }

    // Every slot named on_<object>_<signal> is bound to that object's signal
    // when the window is built: a misspelt name or a renamed widget would
    // otherwise leave a button silently dead.
    void everyNamedSlotIsConnected()
    {
        MainWindow w;
        const QMetaObject *mo = w.metaObject();
        QStringList seen, unbound;
        // Starting at methodOffset() leaves out the slots inherited from the Qt base classes.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod slot = mo->method(i);
            const QByteArray name = slot.name();
            if (slot.methodType() != QMetaMethod::Slot || !name.startsWith("on_"))
                continue;
            seen << QString::fromLatin1(name);
            // The object name may contain underscores itself, so the split is at the last one:
            // on_s_9170_pushButton_clicked gives the object s_9170_pushButton and the signal
            // clicked.
            const int split = name.lastIndexOf('_');
            const QString object = QString::fromLatin1(name.mid(3, split - 3));
            const QByteArray signal = name.mid(split + 1);
            // findChild() searches below the window but does not return the window itself, so a
            // slot named after the window needs this case.
            QObject *sender = object == w.objectName() ? &w : w.findChild<QObject *>(object);
            // A connection is proved by removing it: disconnect() returns true if there was one to
            // remove. Nothing is emitted, so no slot runs, and the connections lost belong to a
            // window that is destroyed at the end of the test.
            bool bound = false;
            // Runs from 0, not from methodOffset(), because signals such as clicked are declared
            // in a base class of the widget.
            for (int k = 0; sender && !bound && k < sender->metaObject()->methodCount(); ++k) {
                const QMetaMethod m = sender->metaObject()->method(k);
                // A slot may take fewer arguments than the signal, so just the leading parameter
                // types are compared. This also picks the right one among overloads of the same
                // name.
                if (m.methodType() == QMetaMethod::Signal && m.name() == signal
                    && m.parameterTypes().mid(0, slot.parameterCount()) == slot.parameterTypes())
                    bound = QObject::disconnect(sender, m, &w, slot);
            }
            if (!bound)
                unbound << QString::fromLatin1(slot.methodSignature());
        }
        QVERIFY2(unbound.isEmpty(), qPrintable(unbound.join(QLatin1Char(' '))));
        // Guards against an empty success: if the filter above matched no slots, nothing would be
        // unbound and the test would pass. These names must have been seen.
        for (const char *known : {"on_connect_triggered", "on_s_9170_pushButton_clicked", "on_Relay45_activated",
                                  "on_Engine_FB_Type_currentIndexChanged", "on_s_6121_spinBox_valueChanged"})
            QVERIFY2(seen.contains(QLatin1String(known)), known);
    }

    // The constructor builds the whole form and leaves it in its final state:
    // nothing is left for the event loop, no other thread is asked anything.
    void completeWhenConstructed_data()
    {
        QTest::addColumn<QString>("object");
        // The state text selects the check below; the tab rows carry their expected count in the
        // text itself.
        QTest::addColumn<QString>("state");
        QTest::newRow("counter read-only") << "Counter_e" << "read-only";
        QTest::newRow("last counter read-only") << "MB_Off_Fail" << "read-only";
        QTest::newRow("measurement read-only") << "Gen_P" << "read-only";
        QTest::newRow("last measurement read-only") << "Main_volt_LL" << "read-only";
        QTest::newRow("minutes hidden") << "Counter_min" << "hidden";
        QTest::newRow("minutes caption hidden") << "label_10" << "hidden";
        QTest::newRow("reserved box hidden") << "status_groupBox_5" << "hidden";
        QTest::newRow("last reserved box hidden") << "class_groupBox_15" << "hidden";
        QTest::newRow("power management tabs") << "tabWidget_4" << "6 tabs";
        QTest::newRow("settings pages") << "tabWidget_2" << "11 tabs";
        QTest::newRow("page setting") << "s_2504_Nom_Volt" << "present";
        QTest::newRow("power management setting") << "s_8062" << "present";
        QTest::newRow("command button") << "LEDs_Test_Button" << "present";
        QTest::newRow("trend view") << "trend_view" << "present";
        QTest::newRow("port list") << "com_port" << "ports";
    }
    void completeWhenConstructed()
    {
        QFETCH(QString, object);
        QFETCH(QString, state);
        QList<QThread *> listedOn;
        // Replaces the system's port list with one fixed port and records the thread of each call,
        // so the test does not depend on the machine's hardware.
        PortConfig::setPortLister([&listedOn] {
            listedOn << QThread::currentThread();
            return QList<PortConfig::PortInfo>{{QStringLiteral("COM7"), QStringLiteral("USB Serial Port")}};
        });
        MainWindow w;   // no event is processed from here on
        // Reset at once, before any check can return early: the lister holds a reference to the
        // local listedOn, which would dangle if a later window called it.
        PortConfig::setPortLister({});

        // The port box belongs to the settings dialog, so it is reached through the dialog and not
        // by name.
        QWidget *widget = object == QLatin1String("com_port") ? w.settingsDialog()->com_port
                                                              : w.findChild<QWidget *>(object);
        // For the rows marked "present" this is the whole test; that state has no branch of its
        // own below.
        QVERIFY2(widget, qPrintable(object));
        if (state == QLatin1String("read-only")) {
            auto *edit = qobject_cast<QLineEdit *>(widget);
            QVERIFY(edit);
            QVERIFY(edit->isReadOnly());
        } else if (state == QLatin1String("hidden")) {
            QVERIFY(widget->isHidden());
        } else if (state.endsWith(QLatin1String(" tabs"))) {
            auto *tabs = qobject_cast<QTabWidget *>(widget);
            QVERIFY(tabs);
            // Takes the number in front of the space: "11 tabs" gives 11.
            QCOMPARE(tabs->count(), state.section(QLatin1Char(' '), 0, 0).toInt());
        } else if (state == QLatin1String("ports")) {
            // The ports must have been listed exactly once, and on the application's main thread,
            // by the time the constructor returned.
            QCOMPARE(listedOn.size(), 1);
            QCOMPARE(listedOn.first(), QCoreApplication::instance()->thread());
            QCOMPARE(w.settingsDialog()->com_port->count(), 1);
            QCOMPARE(w.settingsDialog()->com_port->itemText(0), QStringLiteral("COM7   (USB Serial Port)"));
        }
    }

    // Every button of the write table is a button of the window with its slot.
    void writeTableSlotsExist()
    {
        MainWindow w;
        for (const PageWrite &p : PageWrites::table()) {
            // Puts together the name that Qt's automatic connection expects; for a button named
            // s_9170_pushButton that would be on_s_9170_pushButton_clicked(). The parentheses are
            // part of the signature indexOfSlot() looks for, and it returns -1 when there is no
            // such slot.
            const QByteArray slot = "on_" + QByteArray(p.button) + "_clicked()";
            QVERIFY2(w.metaObject()->indexOfSlot(slot.constData()) >= 0, slot.constData());
            QVERIFY2(w.findChild<QWidget *>(QLatin1String(p.button)), p.button);
        }
    }
};

// The window needs a QApplication, which this main() creates before the tests run. The moc output
// follows because the class is defined in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
