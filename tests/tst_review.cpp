// Reviewing settings in the window: search and filters above the all-settings
// table, the compare window with CSV export and taking values over, and the
// settings report as PDF and HTML.
#include "editors/setnumparam.h"
#include "files/comparedialog.h"
#include "files/core/exportfile.h"
#include "files/core/settingsfile.h"
#include "files/filedialog.h"
#include "files/settingsfilterbar.h"
#include "link/trafficmonitor.h"
#include "tests/filesupport.h"
#include "tests/windowdriver.h"
#include "tests/linksupport.h"
#include "app/mainwindow.h"
#include "files/mainwindow_files.h"
#include "app/mainwindow_form.h"
#include "tests/settingsfixture.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>

using WindowTest::rowOfNumber;

namespace {

// Answers the file dialogs with scripted paths ("" = cancelled).
class DialogAnswers
{
public:
    // Each dialog takes the next path from the front of the list, so paths are queued in the order
    // the dialogs will ask. The handler captures this object, which therefore has to live for as
    // long as dialogs may open.
    DialogAnswers()
    {
        FileDialog::setHandler([this](const FileDialog::Request &) {
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~DialogAnswers() { FileDialog::setHandler({}); }
    QStringList answers;
};

// Goes from the number the user sees to the table row, and from there to the position in the
// settings image, which the test data is built on. at() needs a valid row, so the number has to
// exist in the catalogue.
int slotOf(const MainWindow &w, const QString &number)
{
    return Catalogue::rowTable().at(rowOfNumber(w, number)).slot;
}

// Numbers of the table's visible rows, in row order.
QStringList visibleNumbers(const MainWindow &w)
{
    // Reads the table itself rather than the filter bar. Column 1 holds the number, and its item
    // is used without a null check, so the table has to be built and filled first.
    QStringList out;
    const QTableWidget *t = drive(w).settingsTable();
    for (int i = 0; i < t->rowCount(); ++i)
        if (!t->isRowHidden(i))
            out << t->item(i, 1)->text();
    return out;
}

// Returns a full image in slot order: a copy of the factory defaults with the named settings
// replaced, the model staying untouched. Values are raw: -25 for 1001 is displayed as -2.5 %, and
// 1 for 1005 as "ОТКЛ". If a number is given twice, the later value wins.
QVector<qint16> defaultsWith(const MainWindow &w, const QList<QPair<QString, qint16>> &changes)
{
    QVector<qint16> v(w.model().defaults.begin(), w.model().defaults.end());
    for (const auto &c : changes)
        v[slotOf(w, c.first)] = c.second;
    return v;
}

} // namespace

// One work folder serves all tests here, and some names recur: a.vdat and b.vdat are written by
// two of them. A test therefore writes its own input files and does not count on what an earlier
// one left.
class TestReview : public QObject
{
    Q_OBJECT
    WorkFolder dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    // A window with its table as an accepted password leaves it.
    void prepare(MainWindow &w)
    {
        // Access is granted first, then the table is built, then filled. The filter tests read
        // cell texts and row visibility, so they cannot start from an empty table.
        w.exchangeEngine().setAccessGranted(true);
        w.settingsTableCreated() = true;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
    }

private slots:
    void initTestCase() { QVERIFY(dir.enter()); }
    void cleanupTestCase() { dir.leave(); }

    void search_data()
    {
        // An empty found means that no particular row is expected; notFound is checked in each
        // case, so it has to name a row the search must hide.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("notFound");
        QTest::newRow("number") << "6081" << "6081" << "1001";
        QTest::newRow("part of a Cyrillic name, other case") << "адрес modbus" << "6081" << "1001";
        QTest::newRow("submenu") << "ЗАЩИТЫ ГЕНЕРАТОРА" << "1001" << "6081";
        QTest::newRow("nothing") << "нет такого" << "" << "1001";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        QFETCH(QString, notFound);
        MainWindow w;
        prepare(w);
        // setText emits the change signal at once and the rows are read on the next line without
        // waiting, so the filter has to be applied within that signal, not by a delayed timer.
        w.files().filterBar()->search->setText(text);
        const QStringList shown = visibleNumbers(w);
        if (!found.isEmpty())
            QVERIFY2(shown.contains(found), qPrintable(shown.join(' ')));
        QVERIFY2(!shown.contains(notFound), qPrintable(shown.join(QLatin1Char(' '))));
        QCOMPARE(w.files().filterBar()->count->text(),
                 QStringLiteral("Показано: %1 из %2").arg(shown.size()).arg(Catalogue::rowTable().size()));
        w.files().filterBar()->search->clear();
        QCOMPARE(visibleNumbers(w).size(), Catalogue::rowTable().size());
    }

    // Each filter after a file load, a page edit and a write, against the
    // simulator's settings read first.
    void filters_data()
    {
        // number is the one setting the action changes. written says whether the change also
        // reaches the controller, in which case the "not written" filter has nothing to show.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("written");
        QTest::newRow("file load") << "file" << "1001" << false;
        QTest::newRow("page edit") << "page" << "2504" << false;
        QTest::newRow("write") << "write" << "1001" << true;
    }
    void filters()
    {
        QFETCH(QString, action);
        QFETCH(QString, number);
        QFETCH(bool, written);
        const QString log = path(action + QStringLiteral(".log"));
        // Locals are destroyed in reverse order, so the window goes before the dialog answers, the
        // message recorder and the simulator it talks to. Keep it declared after them.
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        DialogAnswers dialogs;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        boxes.boxes.clear();   // the start-up connection attempt found no port
        prepare(w);
        // Block reading gives the same image in a fraction of the requests.
        drive(w).action(QStringLiteral("block_reading"))->setChecked(true);
        drive(w).trigger(QStringLiteral("read_all_settings"));
        // Both the final text and an idle engine are awaited, so that the reference is not saved,
        // nor the later write started, while an exchange is still running.
        QTRY_COMPARE_WITH_TIMEOUT(w.settingsStatusLabel()->text(),
                                  QStringLiteral("Настройки были прочитаны из контроллера"), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.exchangeEngine().busy(), 5000);
        // Saved after the read and before the change, so that the setting changed below is the one
        // difference the file filter can find.
        const QString reference = path(action + QStringLiteral("-ref.vdat"));
        QVERIFY(SettingsFile::save(reference, w.model()).ok());

        SettingsFilterBar *bar = w.files().filterBar();
        // Just after a full read the image equals the controller's settings, so no row may remain.
        // The filter stays chosen through the action below, which tests that rows are judged again
        // after a change.
        bar->chooseFilter(SettingsFilterBar::NotWritten);
        QCOMPARE(visibleNumbers(w), QStringList());

        const int slot = slotOf(w, number);
        if (action == QLatin1String("file")) {
            QVector<qint16> v = modelValues(w.model());
            v[slot] = -25;
            const QString file = path(QStringLiteral("load.vdat"));
            QVERIFY(writeAll(file, SettingsFile::encode(v)));
            dialogs.answers << file;
            drive(w).trigger(QStringLiteral("open"));
        } else if (action == QLatin1String("page")) {
            w.findChild<QSpinBox *>(QStringLiteral("s_2504_Nom_Volt"))->setValue(4150);
            w.Update_Settings_Table();   // what a click on the table's tab does
        } else {
            // The value is placed in the image directly and then sent by the row's register
            // address, which is not its slot.
            w.model().image(slot)->value = -25;
            w.recieve_mb_write_num_param(w.model().rows().at(rowOfNumber(w, number)).address, 1);
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.boxes.isEmpty(), 20000);
            QCOMPARE(boxes.boxes.last().text, QStringLiteral("Настройки успешно записаны"));
            QTRY_VERIFY_WITH_TIMEOUT(!w.exchangeEngine().busy(), 5000);
        }
        // Guards the case itself: if the new value equalled the factory default, the filter for
        // changed settings would rightly show nothing.
        QVERIFY(w.model().image(slot)->value != w.model().defaults[slot]);

        // No filter is chosen here; this is still the "not written" one from before the action.
        // After a write its list is empty again, after a load or an edit it holds just the changed
        // number.
        QCOMPARE(visibleNumbers(w), written ? QStringList() : QStringList{number});
        // A single row here also relies on the simulator starting from the factory defaults, since
        // another difference read from it would add a row.
        bar->chooseFilter(SettingsFilterBar::ChangedFromDefaults);
        QCOMPARE(visibleNumbers(w), QStringList{number});
        // The path is queued first because choosing this filter asks for its file at once. The
        // check of filter() shows that the file was accepted: after a refused one the previous
        // filter stays.
        dialogs.answers << reference;
        bar->chooseFilter(SettingsFilterBar::DiffersFromFile);
        QCOMPARE(bar->filter(), SettingsFilterBar::DiffersFromFile);
        QCOMPARE(visibleNumbers(w), QStringList{number});
        bar->chooseFilter(SettingsFilterBar::AllRows);
        QCOMPARE(visibleNumbers(w).size(), Catalogue::rowTable().size());
    }

    void hiddenRowsStillRefreshAndChangesAreMarked()
    {
        MainWindow w;
        prepare(w);
        w.files().filterBar()->search->setText(QStringLiteral("6081"));
        const int row = rowOfNumber(w, QStringLiteral("1001"));
        QTableWidget *t = drive(w).settingsTable();
        QVERIFY(t->isRowHidden(row));
        QVERIFY(!t->item(row, 3)->font().bold());

        // Changes the image directly, from -30 to -25. The refresh must update the hidden row's
        // text and mark while leaving it hidden, or clearing the search would bring up an old
        // value.
        w.model().rows().at(row).item->value = -25;
        w.Update_Settings_Table();
        QVERIFY(t->isRowHidden(row));
        QCOMPARE(t->item(row, 3)->text(), QStringLiteral("-2.5"));
        QVERIFY(t->item(row, 3)->font().bold());
        QCOMPARE(t->item(row, 3)->font().pointSize(), 12);
        QVERIFY2(t->item(row, 3)->toolTip().contains(QStringLiteral("Заводское значение: -3.0")),
                 qPrintable(t->item(row, 3)->toolTip()));

        // A hidden row still opens its dialog through the table's double click.
        bool opened = false;
        // The result is carried out in a flag, because QVERIFY inside the lambda would return from
        // the lambda alone and the test would go on.
        WindowTest::whileOpen(w, w.numParamDialog(), row, [&] { opened = w.numParamDialog()->isVisible(); });
        QVERIFY(opened);
    }

    void compareTwoFilesShowsDisplayValuesAndExportsCsv()
    {
        MessageRecorder boxes;
        DialogAnswers dialogs;
        MainWindow w;
        // Finds the first slot without a register address; -1 remains if the catalogue has none.
        int reserved = -1;
        for (int s = 0; s < Catalogue::kSlotCount && reserved < 0; ++s)
            if (Catalogue::slotTable().at(s).address == 0)
                reserved = s;
        QVERIFY(reserved >= 0);
        QVector<qint16> a = defaultsWith(w, {});
        QVector<qint16> b = defaultsWith(w, {{"1001", -25}, {"1005", 1}});
        // The files now differ in three slots, but this one is reserved, so the comparison must
        // list two rows.
        b[reserved] = qint16(a[reserved] + 7);
        QVERIFY(writeAll(path("a.vdat"), SettingsFile::encode(a)));
        QVERIFY(writeAll(path("b.vdat"), SettingsFile::encode(b)));

        w.findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
        CompareDialog *d = w.files().compareDialog();
        QVERIFY(d && d->isVisible());
        // The window opens comparing the current settings with one file, so two-file mode has to
        // be switched on before the files are chosen.
        d->filesMode->click();
        QVERIFY(d->twoFiles());
        dialogs.answers << path("a.vdat") << path("b.vdat");
        d->chooseA->click();
        d->chooseB->click();
        QTableWidget *t = d->table;
        QCOMPARE(t->rowCount(), 2);
        const QStringList first = {t->item(0, 0)->text(), t->item(0, 3)->text(), t->item(0, 4)->text()};
        const QStringList second = {t->item(1, 0)->text(), t->item(1, 3)->text(), t->item(1, 4)->text()};
        QCOMPARE(first, (QStringList{"1001", "-3.0 %", "-2.5 %"}));
        QCOMPARE(second, (QStringList{"1005", "ВКЛ", "ОТКЛ"}));
        // The submenu and the page section: "Выход 1" of which protection.
        QCOMPARE(t->item(0, 2)->text(), QStringLiteral("Защиты генератора (1000) / Превышение обратной мощности / (1001 - 1006)"));
        QCOMPARE(t->horizontalHeaderItem(3)->text(), QStringLiteral("a.vdat"));
        QVERIFY(!d->takeButton->isEnabled());

        dialogs.answers << path("diff.csv");
        d->exportButton->click();
        const QByteArray csv = readAll(path("diff.csv"));
        // The byte order mark is three bytes and is cut off before decoding. Lines end in CR LF,
        // and the empty piece after the last one is skipped, which leaves the heading and two
        // differences.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Номер;Название;Подменю;a.vdat;b.vdat"));
        QVERIFY2(lines[1].startsWith(QStringLiteral("1001;")) && lines[1].endsWith(QStringLiteral(";-3.0 %;-2.5 %")),
                 qPrintable(lines[1]));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void takingSelectedValuesChangesOnlyTheImage()
    {
        const QString log = path(QStringLiteral("take.log"));
        SimHarness sim({QStringLiteral("--log"), log});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        DialogAnswers dialogs;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        boxes.boxes.clear();   // the start-up connection attempt found no port
        prepare(w);
        const QVector<qint16> file = defaultsWith(w, {{"1001", -25}, {"1005", 1}});
        QVERIFY(writeAll(path("take.vdat"), SettingsFile::encode(file)));
        const QVector<qint16> before = modelValues(w.model());

        w.findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
        CompareDialog *d = w.files().compareDialog();
        dialogs.answers << path("take.vdat");
        d->chooseB->click();
        QCOMPARE(d->table->rowCount(), 2);
        QCOMPARE(d->table->horizontalHeaderItem(3)->text(), QStringLiteral("Текущие настройки"));
        d->table->selectRow(0);   // 1001 only
        QVERIFY(d->takeButton->isEnabled());
        d->takeButton->click();

        QVector<qint16> expected = before;
        expected[slotOf(w, "1001")] = -25;
        QCOMPARE(modelValues(w.model()), expected);
        QCOMPARE(d->table->rowCount(), 1);
        QCOMPARE(d->table->item(0, 0)->text(), QStringLiteral("1005"));
        QCOMPARE(drive(w).settingsTable()->item(rowOfNumber(w, "1001"), 3)->text(), QStringLiteral("-2.5"));
        QCOMPARE(w.settingsStatusLabel()->text(), QStringLiteral("Настройки загружены из файла"));
        // Taken values count as unsent changes. The check asks whether 1001 is among the rows, not
        // whether it is alone, because the controller was not read here and other rows may count
        // as not written too.
        w.files().filterBar()->chooseFilter(SettingsFilterBar::NotWritten);
        QVERIFY(visibleNumbers(w).contains(QStringLiteral("1001")));
        QVERIFY(boxes.boxes.isEmpty());

        // Without access the take is refused as loading a file is.
        w.exchangeEngine().setAccessGranted(false);
        // A modal dialog would hold click() below in its own event loop until it is closed. The
        // timer keeps ticking inside that loop and closes the active modal widget, so it must be
        // started before the click.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(20);
        d->table->selectRow(0);
        d->takeButton->click();
        QCOMPARE(modelValues(w.model()), expected);
        QVERIFY(!boxes.boxes.isEmpty());
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("Отказано в доступе. Введите пароль"));

        // The simulator notes every request it answers: there was none.
        QTest::qWait(300);
        const QStringList requests = LinkTest::simLogMatching(log, QStringLiteral("read"))
                                     + LinkTest::simLogMatching(log, QStringLiteral("write"));
        QVERIFY2(requests.isEmpty(), qPrintable(requests.join('\n')));
    }

    // Values taken from a file are named, as on opening it, when they lie
    // outside their limits; only the taken ones are looked at.
    void takingValuesOutsideTheirLimitsNamesThem()
    {
        MessageRecorder boxes;
        DialogAnswers dialogs;
        MainWindow w;
        prepare(w);
        boxes.boxes.clear();
        // In raw units, 2000 for 3001 is 200.0 %, -5 for 6151 is -0.5 s, and 4001 for 2505 is one
        // above its maximum. All three are out of range, so the selection alone decides which are
        // named.
        const QVector<qint16> file = defaultsWith(w, {{"3001", 2000}, {"6151", -5}, {"2505", 4001}});
        QVERIFY(writeAll(path("range.vdat"), SettingsFile::encode(file)));

        w.findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
        CompareDialog *d = w.files().compareDialog();
        dialogs.answers << path("range.vdat");
        d->chooseB->click();
        QCOMPARE(d->table->rowCount(), 3);
        // In this mode each selectRow adds to the selection; otherwise the second could replace
        // the first and one value would be taken.
        d->table->setSelectionMode(QAbstractItemView::MultiSelection);
        for (int r = 0; r < d->table->rowCount(); ++r)
            if (d->table->item(r, 0)->text() != QLatin1String("2505"))
                d->table->selectRow(r);
        d->takeButton->click();

        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].kind, Msg::Kind::Warning);
        const QStringList lines = boxes.boxes[0].text.split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("3001: Значение 200.0 % вне допустимых пределов 100.0 … 150.0 %")),
                 qPrintable(boxes.boxes[0].text));
        QVERIFY2(lines.contains(QStringLiteral("6151: Значение -0.5 с вне допустимых пределов 0.0 … 990.0 с, "
                                               "заменено на 0.0 с")),
                 qPrintable(boxes.boxes[0].text));
        QVERIFY2(!boxes.boxes[0].text.contains(QStringLiteral("2505")), qPrintable(boxes.boxes[0].text));
        // The two values end differently: 3001 is kept at 2000 although out of range, while 6151
        // is replaced by its lower limit 0, as its message says.
        QCOMPARE(int(w.model().image(slotOf(w, "3001"))->value), 2000);
        QCOMPARE(int(w.model().image(slotOf(w, "6151"))->value), 0);
    }

    void damagedComparisonFileIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("value changed") << "value" << "Файл поврежден";
        QTest::newRow("wrong header") << "header" << "Неправильный файл или файл поврежден";
    }
    void damagedComparisonFileIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        MessageRecorder boxes;
        DialogAnswers dialogs;
        MainWindow w;
        prepare(w);
        const QVector<qint16> good = defaultsWith(w, {{"1001", -25}});
        QVERIFY(writeAll(path("good.vdat"), SettingsFile::encode(good)));
        // The bad file carries -20 where the good one has -25, so if its value got through, the
        // window would show -2.0 % in place of -2.5 %.
        QByteArray bad = SettingsFile::encode(defaultsWith(w, {{"1001", -20}}));
        // One bit is flipped after encoding, among the values or in the header. XOR changes the
        // byte whatever it held, so the damage is certain.
        if (damage == QLatin1String("value"))
            bad[Fixture::kValuesOffset + 1] = char(bad[Fixture::kValuesOffset + 1] ^ 0x01);
        else
            bad[10] = char(bad[10] ^ 0x20);
        QVERIFY(writeAll(path("bad.vdat"), bad));
        const QVector<qint16> before = modelValues(w.model());

        w.findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
        CompareDialog *d = w.files().compareDialog();
        // Side 1 is file B. The good file is loaded first so that the refusal has something to
        // lose: path, row and value must stay as they were.
        QVERIFY(d->setFile(1, path("good.vdat")));
        QCOMPARE(d->table->item(0, 4)->text(), QStringLiteral("-2.5 %"));
        QVERIFY(!d->setFile(1, path("bad.vdat")));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.boxes[0].text, message);
        QCOMPARE(drive(w).status(), message);
        QCOMPARE(d->pathB->text(), QDir::toNativeSeparators(path("good.vdat")));
        QCOMPARE(d->table->rowCount(), 1);
        QCOMPARE(d->table->item(0, 4)->text(), QStringLiteral("-2.5 %"));
        QCOMPARE(modelValues(w.model()), before);

        // The table's file filter refuses it the same way and keeps its filter.
        boxes.boxes.clear();
        w.files().filterBar()->chooseFilter(SettingsFilterBar::ChangedFromDefaults);
        dialogs.answers << path("bad.vdat");
        w.files().filterBar()->chooseFilter(SettingsFilterBar::DiffersFromFile);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, message);
        QCOMPARE(w.files().filterBar()->filter(), SettingsFilterBar::ChangedFromDefaults);
        QCOMPARE(modelValues(w.model()), before);
    }

    // Every save dialog of a file that is not a settings file: a name typed
    // without an extension gets the suffix of the dialog's own filter, the
    // dialog starts in the folder of the last export and the folder of the
    // file written becomes the next one.
    void saveDialogsAddTheirOwnSuffix_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // The first bytes tell the format, so a file with the right name but the wrong content
        // fails.
        QTest::addColumn<QByteArray>("begins");
        QTest::addColumn<QString>("suffix");   // what the dialog adds to a bare name
        QTest::newRow("report, bare name") << "report" << "report1" << "report1.pdf" << QByteArray("%PDF") << "pdf";
        QTest::newRow("report as HTML") << "report" << "report2.html" << "report2.html" << QByteArray("<!DOCTYPE")
                                        << "pdf";
        QTest::newRow("compare CSV, bare name") << "compare" << "cmp1" << "cmp1.csv" << QByteArray("\xEF\xBB\xBF")
                                                << "csv";
        QTest::newRow("traffic monitor, bare name") << "monitor" << "trace1" << "trace1.txt" << QByteArray("20") << "txt";
        QTest::newRow("traffic monitor as CSV") << "monitor" << "trace2.csv" << "trace2.csv" << QByteArray("time,")
                                                << "txt";
    }
    void saveDialogsAddTheirOwnSuffix()
    {
        QFETCH(QString, which);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, begins);
        QFETCH(QString, suffix);
        // Two folders keep the dialog's start apart from the place of the file; with one, the last
        // check would pass even if the remembered folder were not updated.
        QTemporaryDir lastExport, target;
        ExportFile::setRememberedDir(lastExport.path());
        QList<FileDialog::Request> asked;
        // Records each request and answers by kind: the first open gets a.vdat, the second b.vdat,
        // and a save gets the name just as typed, so a missing suffix has to be added after the
        // answer.
        FileDialog::setHandler([&](const FileDialog::Request &r) {
            asked << r;
            if (r.mode == FileDialog::Mode::Open)
                return path(asked.size() == 1 ? "a.vdat" : "b.vdat");
            return QDir(target.path()).filePath(typed);
        });
        // The handler refers to locals of this test. The guard is declared after them, so it
        // clears the handler before they are destroyed, also when a failed check returns early.
        auto restore = qScopeGuard([] { FileDialog::setHandler({}); });
        MessageRecorder boxes;
        MainWindow w;
        prepare(w);
        TrafficRecorder traffic;
        TrafficMonitor monitor(&traffic);
        if (which == QLatin1String("report")) {
            w.findChild<QAction *>(QStringLiteral("settings_report"))->trigger();
        } else if (which == QLatin1String("compare")) {
            QVERIFY(writeAll(path("a.vdat"), SettingsFile::encode(defaultsWith(w, {}))));
            QVERIFY(writeAll(path("b.vdat"), SettingsFile::encode(defaultsWith(w, {{"1001", -25}}))));
            w.findChild<QAction *>(QStringLiteral("compare_settings"))->trigger();
            CompareDialog *d = w.files().compareDialog();
            d->filesMode->click();
            d->chooseA->click();
            d->chooseB->click();
            QVERIFY(d->exportButton->isEnabled());
            d->exportButton->click();
            // Drops the two open requests, so that the checks below see one save request whichever
            // window was used.
            asked = asked.mid(2);
        } else {
            TrafficEvent e;
            e.function = 3;
            e.start = 1001;
            e.count = 1;
            e.values = {7};
            e.reply_ms = 12;
            e.time = QDateTime::currentMSecsSinceEpoch();
            traffic.record(e);
            monitor.findChild<QPushButton *>(QStringLiteral("save_button"))->click();
        }
        // The text is picked by a condition because the message may be evaluated even when the
        // check passes, and then there is no first box to read.
        QVERIFY2(boxes.boxes.isEmpty(), boxes.boxes.isEmpty() ? "" : qPrintable(boxes.boxes[0].text));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].mode, FileDialog::Mode::Save);
        QCOMPARE(asked[0].dir, lastExport.path());
        QCOMPARE(asked[0].suffix, suffix);
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{written});
        const QByteArray content = readAll(QDir(target.path()).filePath(written));
        QVERIFY2(content.startsWith(begins), content.left(40).constData());
        QCOMPARE(QDir(ExportFile::rememberedDir()), QDir(target.path()));
    }

    // In the real dialog the suffix follows the file type the user picks.
    void saveDialogSuffixFollowsTheChosenFilter()
    {
        QScopedPointer<QFileDialog> d(FileDialog::makeSaveDialog(nullptr, QStringLiteral("Отчет о настройках"),
                                                                 QDir::tempPath(), QStringLiteral("PDF (*.pdf);;HTML (*.html)"),
                                                                 QStringLiteral("pdf")));
        // The combo box looked up below belongs to Qt's own dialog; a native one has no such child
        // widget.
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->show();
        QCOMPARE(d->defaultSuffix(), QStringLiteral("pdf"));
        auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        types->setFocus();
        // A key press is used because the combo box emits activated for a user's choice, which
        // QFileDialog acts on; setting the index from code would not emit it.
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(d->selectedNameFilter(), QStringLiteral("HTML (*.html)"));
        QCOMPARE(d->defaultSuffix(), QStringLiteral("html"));
    }

    void reportHoldsEveryParameterAndTheSource_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("pdf") << "report.pdf";
        QTest::newRow("html") << "report.html";
    }
    void reportHoldsEveryParameterAndTheSource()
    {
        QFETCH(QString, file);
        MessageRecorder boxes;
        DialogAnswers dialogs;
        MainWindow w;
        prepare(w);
        // Two settings differ from the defaults, which gives the total of 2 expected below. The
        // password 6241 is one of them: it is counted, but its value must not be printed.
        const QVector<qint16> values = defaultsWith(w, {{"1001", -25}, {"6241", 4321}});
        QVERIFY(writeAll(path("site.vdat"), SettingsFile::encode(values)));
        dialogs.answers << path("site.vdat") << path(file);
        drive(w).trigger(QStringLiteral("open"));
        w.findChild<QAction *>(QStringLiteral("settings_report"))->trigger();
        QVERIFY2(boxes.boxes.isEmpty(), boxes.boxes.isEmpty() ? "" : qPrintable(boxes.boxes[0].text));

        QString text;
        if (file.endsWith(QLatin1String(".pdf"))) {
            // The "-" sends the extracted text to standard output. If the program is not
            // installed, waitForFinished returns false and the case fails rather than passing
            // unchecked.
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {path(file), QStringLiteral("-")});
            QVERIFY2(p.waitForFinished(60000) && p.exitCode() == 0, "pdftotext (poppler-utils) failed");
            text = QString::fromUtf8(p.readAllStandardOutput());
        } else {
            const QString html = QString::fromUtf8(readAll(path(file)));
            // One page, nothing fetched from elsewhere.
            for (const char *external : {"src=", "href=", "<link", "@import", "url("})
                QVERIFY2(!html.contains(QLatin1String(external)), external);
            QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
            QTextDocument doc;
            doc.setHtml(html);
            text = doc.toPlainText();
        }
        QVERIFY(text.contains(QStringLiteral("Файл site.vdat")));
        QVERIFY(text.contains(QStringLiteral("V-TAN Manager ") + MainWindow::versionText()));
        QVERIFY2(text.contains(QStringLiteral("Итого: 2 из 627")), qPrintable(text.right(300)));
        QVERIFY(!text.contains(QStringLiteral("4321")));   // the password stays out
        // A number must stand as a word of its own. A range such as "(1001 - 1006)" yields "(1001"
        // and "1006)", neither of which counts, so a section heading cannot replace a missing row.
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QStringList missing;
        // Rows numbered "-" have nothing to look for. The missing numbers are collected, so a
        // failure names them all at once.
        for (const auto &row : w.model().rows())
            if (row.number != QLatin1String("-") && !words.contains(row.number))
                missing << row.number;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
    }
};

QTEST_MAIN(TestReview)
#include "tst_review.moc"
