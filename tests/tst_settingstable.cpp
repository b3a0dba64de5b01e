// All-settings table: static columns, formatted values, refresh rules.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "editors/mainwindow_table.h"
#include "model/settingsmodel.h"
#include "tests/testsupport.h"
#include "tests/windowdriver.h"

#include <QtTest>
#include <cstring>

// Checks the settings table on two levels: through a whole MainWindow reached by drive(), and
// through a SettingsTableUi given a bare table widget and counting callbacks. Nearly all tests
// share one order: Create_Settings_Table makes the 627 rows, Update_Settings_Table brings the
// cells in line with the model, and then the test changes a record or a cell and looks at what the
// next refresh or signal does. Raw record values are integers, while the cells hold formatted
// text, so the expected strings also pin the scaling.
class TestSettingsTable : public QObject
{
    Q_OBJECT
    WorkFolder workDir;

    static QString cell(MainWindow &w, int row, int col)
    {
        QTableWidgetItem *it = drive(w).settingsTable()->item(row, col);
        return it ? it->text() : QStringLiteral("<none>");
    }

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    // The seven columns and their headers exist as soon as the window does; rows come only with
    // Create_Settings_Table.
    void emptyUntilCreated()
    {
        MainWindow w;
        QCOMPARE(drive(w).settingsTable()->rowCount(), 0);
        QCOMPARE(drive(w).settingsTable()->columnCount(), 7);
        QCOMPARE(drive(w).settingsTable()->horizontalHeaderItem(4)->text(), QStringLiteral("Мни. знач."));
    }

    // A null QString() marks a column that is not compared, as in row 579, where columns 1, 2 and
    // 6 are left open. An empty but non-null string would be compared.
    void rowTexts_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts");   // columns 0..6
        QTest::newRow("row 4 tenths") << 4 << QStringList{"Защиты генератора (1000)", "1001", "- P 1 Значение", "-3.0", "-200.0", "0.0", "%"};
        QTest::newRow("row 8 choice") << 8 << QStringList{"Защиты генератора (1000)", "1005", "- P 1 Защита", "ВКЛ", "ВКЛ", "ОТКЛ", "-"};
        QTest::newRow("row 277 unit dash") << 277 << QStringList{"Аналоговый вход 6 (4000)", "4021", "Ан. вх. 6 RMI Физ. вел. 1", "0.0", "-49.0", "482.0", "-"};
        QTest::newRow("row 579 hundredths") << 579 << QStringList{"Регуляторы (9000)", QString(), QString(), "2.50", "0.00", "60.00", QString()};
        QTest::newRow("row 430 second 4003") << 430 << QStringList{"Аналоговый вход 10 (4800)", "4003", "Ан. вх. 10 - Дис. Тип", "НР", "НР", "НЗ", "-"};
    }
    void rowTexts()
    {
        QFETCH(int, row);
        QFETCH(QStringList, texts);
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        QCOMPARE(drive(w).settingsTable()->rowCount(), 627);
        // isNull(), not isEmpty(), decides whether to skip, so an expected empty text can still be
        // checked.
        for (int c = 0; c < 7; ++c)
            if (!texts.at(c).isNull()) {
                QCOMPARE(cell(w, row, c), texts.at(c));
                // Narrow fixed columns cut long texts; the tool tip carries them whole.
                QCOMPARE(drive(w).settingsTable()->item(row, c)->toolTip(), texts.at(c));
            }
        QCOMPARE(drive(w).settingsTable()->item(row, 3)->font().pointSize(), 12);
        QCOMPARE(drive(w).settingsTable()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Emitting tabBarClicked runs the connected handlers without a real click. Index 1 must leave
    // the stale "-3.0" in place; index 0 refreshes, and raw -55 in tenths appears as "-5.5".
    void refreshOnlyFromFirstTab()
    {
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        w.model().image(4)->value = -55;   // row 4's record
        emit drive(w).find<QTabWidget>(QStringLiteral("tabWidget_2"))->tabBarClicked(1);
        QCOMPARE(cell(w, 4, 3), QStringLiteral("-3.0"));
        emit drive(w).find<QTabWidget>(QStringLiteral("tabWidget_2"))->tabBarClicked(0);
        QCOMPARE(cell(w, 4, 3), QStringLiteral("-5.5"));
    }

    // The table's window side needs no window: a table widget, the records
    // and what a refresh runs beyond the table.
    void standsOnItsOwnTable()
    {
        SettingsModel model;
        QTableWidget table(0, 7);
        // Both pointers stay null and the last two callbacks are empty, so creating, refreshing
        // and tab clicks have to work without them.
        SetNumParam *num = nullptr;
        SetCaseParam *choice = nullptr;
        int reviews = 0, pages = 0;
        // The lambdas hold references to the counters, so the counters and the table are declared
        // before ui and outlive it.
        SettingsTableUi ui(model, {num, choice, {}, {}},
                           {[&] { ++reviews; }, [&] { ++pages; }, {}, {}});
        ui.Settings_Table_Init(&table);
        ui.Create_Settings_Table();
        QCOMPARE(table.rowCount(), 627);
        // Neither counter ever goes down, so a sum of 0 proves that creating the rows ran neither
        // callback.
        QCOMPARE(reviews + pages, 0);
        ui.Update_Settings_Table();
        QCOMPARE(reviews, 1);
        QCOMPARE(pages, 1);
        QCOMPARE(table.item(4, 3)->text(), QStringLiteral("-3.0"));
        QCOMPARE(table.item(4, 4)->text(), QStringLiteral("-200.0"));
        QCOMPARE(table.item(4, 6)->text(), QStringLiteral("%"));

        model.image(4)->value = -55;
        ui.Tab_Bar_Clicked(1);
        // A click on another tab runs no refresh at all: the page callback is not called and the
        // cell keeps its old text.
        QCOMPARE(pages, 1);
        QCOMPARE(table.item(4, 3)->text(), QStringLiteral("-3.0"));
        ui.Tab_Bar_Clicked(0);
        QCOMPARE(pages, 2);
        QCOMPARE(table.item(4, 3)->text(), QStringLiteral("-5.5"));
    }

    // A refresh measures again only the lines whose cells changed, all of
    // them once a column's width changed: every line ends as high as
    // measuring the whole table makes it. A narrow value column lets the
    // values decide the heights.
    void linesKeepTheirHeight_data()
    {
        QTest::addColumn<bool>("newValues");
        QTest::addColumn<bool>("narrowFirst");
        // Here the column is narrow from the start, so the second refresh sees changed values at
        // an unchanged width. The other row is the reverse: the values stay and only the width
        // changes, which must cause all lines to be measured again.
        QTest::newRow("every value at its maximum") << true << true;
        QTest::newRow("value column narrowed") << false << false;
    }
    void linesKeepTheirHeight()
    {
        QFETCH(bool, newValues);
        QFETCH(bool, narrowFirst);
        constexpr int narrow = 40;
        MainWindow w;
        w.Create_Settings_Table();
        QTableWidget *table = drive(w).settingsTable();
        if (narrowFirst)
            table->setColumnWidth(3, narrow);
        w.Update_Settings_Table();
        QVector<int> first;
        for (int r = 0; r < table->rowCount(); ++r)
            first << table->rowHeight(r);
        if (newValues)
            for (const GlobalVar::s_param_info &row : w.model().rows())
                row.item->value = row.item->max;
        // With narrowFirst the width is already 40 and this call changes nothing; otherwise it is
        // the width change under test.
        table->setColumnWidth(3, narrow);
        w.Update_Settings_Table();
        QVector<int> heights;
        for (int r = 0; r < table->rowCount(); ++r)
            heights << table->rowHeight(r);
        QVERIFY(heights != first);   // some lines do change height here
        // Measuring the whole table gives the reference heights. It overwrites the current ones,
        // which is why they were copied into heights first.
        table->resizeRowsToContents();
        int differing = 0;
        for (int r = 0; r < table->rowCount(); ++r)
            differing += heights[r] != table->rowHeight(r) ? 1 : 0;
        QCOMPARE(differing, 0);
    }

    // A value cell changed after a refresh tells the table's views, as any
    // cell does, and only when its content really changes.
    void valueCellTellsTheTable_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("other");
        // The size equals the 12 points a refreshed value cell already has, so the weight is what
        // makes this font differ.
        QFont bold = QFont();
        bold.setPointSize(12);
        bold.setBold(true);
        QTest::newRow("text") << int(Qt::DisplayRole) << QVariant(QStringLiteral("-9.9"));
        QTest::newRow("edit text") << int(Qt::EditRole) << QVariant(QStringLiteral("-9.9"));
        QTest::newRow("tool tip") << int(Qt::ToolTipRole) << QVariant(QStringLiteral("Заводское значение"));
        QTest::newRow("font") << int(Qt::FontRole) << QVariant(bold);
        QTest::newRow("other role") << int(Qt::UserRole) << QVariant(7);
    }
    void valueCellTellsTheTable()
    {
        QFETCH(int, role);
        QFETCH(QVariant, other);
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();
        QTableWidget *table = drive(w).settingsTable();
        QTableWidgetItem *value = table->item(4, 3);
        // The spy starts after the refresh, so the signals of filling the table are not counted.
        QSignalSpy told(table->model(), &QAbstractItemModel::dataChanged);   // what views repaint on
        value->setData(role, value->data(role));
        // Writing back what is already stored must stay silent. Nothing is stored under UserRole
        // yet, so there the write adds an entry, though an invalid one, and one signal is
        // expected.
        QCOMPARE(told.count(), value->data(role).isValid() ? 0 : 1);
        told.clear();
        value->setData(role, other);
        QCOMPARE(told.count(), 1);
        QCOMPARE(value->data(role), other);
        QCOMPARE(table->model()->data(table->model()->index(4, 3), role), other);
        // The same content a second time sends nothing, so the count stays at 1.
        value->setData(role, other);
        QCOMPARE(told.count(), 1);
        // QTableWidgetItem keeps edit and display text as one value, so setting the edit role must
        // also change text().
        if (role == Qt::EditRole)
            QCOMPARE(value->text(), other.toString());
    }

    // A model check that corrects a value during the refresh: the table shows
    // the corrected value at once, not at the next refresh.
    void correctedValueShownAtOnce_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // Raw 48 is shown as "MPU вх." while offline and must turn into "Частота" once the
        // controller is connected as the model named in the test.
        QTest::newRow("2592 MPU") << "2592" << 48 << "MPU вх." << "Частота";
        QTest::newRow("8001 on") << "8001" << 0 << "ВКЛ" << "ОТКЛ";
    }
    void correctedValueShownAtOnce()
    {
        QFETCH(QString, number);
        QFETCH(int, raw);
        QFETCH(QString, before);
        QFETCH(QString, after);
        MessageRecorder boxes;
        MainWindow w;
        w.Create_Settings_Table();
        int row = -1;
        // Stops at the first match, since a number can occur twice in the table, as 4003 does.
        // Without a match row stays -1 and the check below ends the test before it is used as an
        // index.
        for (int i = 0; i < w.model().rows().size() && row < 0; ++i)
            if (w.model().rows().at(i).number == number)
                row = i;
        QVERIFY(row >= 0);
        w.model().rows().at(row).item->value = qint16(raw);
        w.Update_Settings_Table();
        QCOMPARE(cell(w, row, 3), before);   // offline: accepted
        // The connection and the model name are the only things changed between the two refreshes,
        // so the correction must come from them.
        w.exchangeEngine().setControllerConnected(true);
        std::strcpy(w.controllerData().model_name, "V-TAN-50");
        // Drops earlier messages, so the check below proves that the second refresh raised one
        // itself.
        boxes.boxes.clear();
        w.Update_Settings_Table();
        QVERIFY(!boxes.boxes.isEmpty());     // the user was told
        QCOMPARE(cell(w, row, 3), after);
        QCOMPARE(drive(w).settingsTable()->item(row, 3)->toolTip(), after);
        w.exchangeEngine().setControllerConnected(false);
    }
};

// The tests create widgets, so they need the full application object that this macro sets up.
QTEST_MAIN(TestSettingsTable)
#include "tst_settingstable.moc"
