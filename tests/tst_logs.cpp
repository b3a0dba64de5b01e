// Event and alarm logs: entry decoding and the four columns, the read of both
// logs from vtan-sim through the window (requests, progress, tables against the
// registers the simulator sent), the access gate, a read that fails part way,
// and vtan-cli log.
#include "app/mainwindow.h"
#include "logs/mainwindow_logs.h"
#include "app/mainwindow_form.h"
#include "tests/clisupport.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"

#include "logs/core/logbook.h"
#include "logs/logspage.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

using LogBook::Log;
// Lets the enum travel in a QVariant. QTest keeps the cells of a data table that way, so the Log
// column of decode_data and its QFETCH would not compile without this.
Q_DECLARE_METATYPE(LogBook::Log)

namespace {

// silenceMidReadEndsInFailure counts message boxes with exactly this text, so it has to match the
// window's wording character for character.
const QString kLinkError = QStringLiteral("Ошибка связи с контроллером");

// The texts of the codes vtan-sim writes into its history.
const QMap<int, QString> kSimEventTexts = {
    {5, "Авто-ий режим упр-ия"}, {6, "Ручной режим упр-ия"}, {7, "Режим Тест"},
    {9, "Питание подано"}, {10, "Подтв-ие аварии"}, {11, "ВГ включен"}, {12, "ВГ отключен"},
    {13, "ВС включен"}, {14, "ВС отключен"}, {15, "Нажата кн. СТАРТ"}, {16, "Нажата кн. СТОП"},
    {17, "Нажата кн. ВКЛ ВГ"}, {18, "Нажата кн. ОТКЛ ВГ"}, {19, "Нажата кн. ВКЛ ВС"},
    {20, "Нажата кн. ОТКЛ ВС"}, {21, "Двигатель заработал"}, {22, "Генератор работает"},
    {26, "Возврат к зав. настр."},
};
// Kept apart from the event texts because the two logs number their codes independently: code 10
// is "Подтв-ие аварии" among the events and "Перегр. тока 1" here.
const QMap<int, QString> kSimAlarmTexts = {
    {4, "Аварийный останов"}, {10, "Перегр. тока 1"}, {25, "Сниж. напряж. 1"},
    {30, "Превыш. част. 1"}, {46, "Ошибка вкючения ВГ"}, {49, "Ошибка вкючения ВС"},
    {58, "Несостоявшийся пуск"}, {65, "Сниж. напр. АКБ"}, {69, "Сниж. P масла 1"},
    {70, "Превыш. Т двиг. 1"}, {73, "Сниж. ур. т. 1"},
};

// One entry as the simulator sent it, with the row the table must show.
struct SentEntry {
    // Address of the entry's first register as it stands in the simulator's log line; an entry
    // takes four registers, so neighbours are 4 apart.
    int address;
    QVector<quint16> registers;
    QStringList row;   // number, name, time, date
};

// The replies to the log's reads in the simulator's frame log, in order.
QList<SentEntry> sentEntries(const QString &logPath, int first, const QMap<int, QString> &texts)
{
    // Builds the expected rows from what went over the line, with its own byte arithmetic instead
    // of LogBook's, so that a decoding mistake in the program cannot repeat itself in the
    // expectation. Selection is by address alone: a log read twice in the same frame log comes
    // back twice, which is why callers check for exactly 50 entries.
    QList<SentEntry> out;
    // Anchored at both ends, so a line counts just when it is a four-register read with all four
    // values; reads of other lengths fall through to the continue below.
    const QRegularExpression re(QStringLiteral("^read input (\\d+) x4: (\\d+) (\\d+) (\\d+) (\\d+)$"));
    for (const QString &line : LinkTest::simLogMatching(logPath, QStringLiteral("read input "))) {
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        const int address = m.captured(1).toInt();
        // 50 entries of 4 registers span 200 addresses. With first = 12001 the window is 12001 to
        // 12200, which keeps the other log, starting at 10001, and reads elsewhere out of the
        // result.
        if (address < first || address >= first + 200)
            continue;
        SentEntry e;
        e.address = address;
        for (int i = 2; i <= 5; ++i)
            e.registers << quint16(m.captured(i).toUInt());
        // Registers carry two fields each, high byte first. 0x0507 gives second 5 and minute 7,
        // and 0x0903 gives hour 9 and day 3.
        const int second = e.registers[0] >> 8, minute = e.registers[0] & 0xFF;
        const int hour = e.registers[1] >> 8, day = e.registers[1] & 0xFF;
        const int month = e.registers[2] >> 8;
        // The year is split over two registers: its low byte is the low byte of the third, its
        // high byte the high byte of the fourth. 0x04E4 and 0x070B give 0xE4 | 0x0700 = 0x07E4 =
        // 2020, leaving 0x0B = 11 as the code.
        const int year = (e.registers[2] & 0xFF) | (e.registers[3] & 0xFF00);
        const int code = e.registers[3] & 0xFF;
        // Entry numbers count from 1: address 12001 gives 1, 12005 gives 2 and 12197 gives 50.
        const QString number = QString::number((address - first) / 4 + 1);
        // Code 0 alone decides that an entry is empty, whatever its time bytes hold. The blanks
        // are single spaces, not empty strings, and the comparisons with the table depend on that.
        if (code == 0) {
            e.row = QStringList{number, " ", " ", " "};
        } else {
            // A code missing from the map becomes "<code N>", so the failed comparison names the
            // code that has to be added.
            e.row = QStringList{number, texts.value(code, QStringLiteral("<code %1>").arg(code)),
                                QString::asprintf("%02d:%02d:%02d", hour, minute, second),
                                QString::asprintf("%02d-%02d-%d", day, month, year)};
        }
        out << e;
    }
    return out;
}

QStringList tableRow(QTableWidget *t, int r)
{
    QStringList row;
    for (int c = 0; c < 4; ++c)
        row << (t->item(r, c) ? t->item(r, c)->text() : QStringLiteral("<none>"));
    return row;
}

QList<QStringList> tableRows(QTableWidget *t)
{
    QList<QStringList> rows;
    for (int r = 0; r < t->rowCount(); ++r)
        rows << tableRow(t, r);
    return rows;
}

// Compares whole texts and adds each comparison's bool as 0 or 1, so other boxes shown in the same
// period do not disturb the count.
int countText(const QList<Msg::Box> &boxes, const QString &text)
{
    int n = 0;
    for (const Msg::Box &b : boxes)
        n += b.text == text;
    return n;
}

} // namespace

// Tests the logs from the inside out: the pure decoder first, then the page without a link, then
// whole reads against a simulator process, and last the command line program. The simulator tests
// take their expectation from its frame log through sentEntries and compare it with what tableRows
// finds on screen. Qt Test calls init and cleanup around every test function and every data row,
// so each run enters the work folder anew and leaves it even after a failed check.
class TestLogs : public QObject
{
    Q_OBJECT
    WorkFolder work;

    QString simLogPath() const { return work.filePath(QStringLiteral("sim.log")); }

private slots:
    // Run-time registration makes the type known by name as well, which queued signal delivery
    // relies on; the declaration at the top does not do that by itself.
    void initTestCase() { qRegisterMetaType<LogBook::Log>(); }
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    // ---- decoding ----

    void decode_data()
    {
        // The row column has three texts, without the entry number; decode checks the number on
        // its own because it comes from the index, not from the registers.
        QTest::addColumn<Log>("log");
        QTest::addColumn<QVector<quint16>>("registers");
        QTest::addColumn<QStringList>("row");   // name, time, date

        // Traced through the bytes: 05 second, 07 minute, 09 hour, 03 day, 04 month, then E4 and
        // 07 for the year 0x07E4 = 2020, and 0B for code 11.
        QTest::newRow("event 11, the controller's example")
            << Log::Event << QVector<quint16>{0x0507, 0x0903, 0x04E4, 0x070B}
            << QStringList{"ВГ включен", "09:07:05", "03-04-2020"};
        QTest::newRow("two-digit fields")
            << Log::Event << QVector<quint16>{0x3B2A, 0x171F, 0x0CEA, 0x071A}
            << QStringList{"Возврат к зав. настр.", "23:42:59", "31-12-2026"};
        // Day and month are padded to two digits but the year is not, so year 0 shows as a single
        // "0".
        QTest::newRow("year 0") << Log::Event << QVector<quint16>{0x0102, 0x0304, 0x0500, 0x0009}
                                << QStringList{"Питание подано", "03:02:01", "04-05-0"};
        // Both year bytes at 0xFF give 65535. This shows that the year is put together as an
        // unsigned 16-bit value and does not turn negative.
        QTest::newRow("year 65535") << Log::Alarm << QVector<quint16>{0x0000, 0x0001, 0x01FF, 0xFF04}
                                    << QStringList{"Аварийный останов", "00:00:00", "01-01-65535"};
        // Fields outside the range of a clock are shown as they arrive, neither clipped nor
        // rejected: 0x7B is hour 123 and 0xFF is second 255, which must not be read as a signed
        // -1.
        QTest::newRow("hour 123, byte 255") << Log::Alarm << QVector<quint16>{0xFF00, 0x7B0A, 0x0BE4, 0x0705}
                                            << QStringList{"Превыш. -P 1", "123:00:255", "10-11-2020"};
        // The same time bytes as the first row, but with code 0: the valid time and date must be
        // suppressed along with the name.
        QTest::newRow("empty entry with a time") << Log::Alarm << QVector<quint16>{0x0507, 0x0903, 0x04E4, 0x0700}
                                                 << QStringList{" ", " ", " "};
        QTest::newRow("all zero") << Log::Event << QVector<quint16>{0, 0, 0, 0} << QStringList{" ", " ", " "};
        QTest::newRow("event 1") << Log::Event << QVector<quint16>{0, 0x0101, 0x01E4, 0x0701}
                                 << QStringList{"НЕТ ЗАПИСЕЙ", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 1") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x0701}
                                 << QStringList{"НЕТ ЗАПИСЕЙ", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 3") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x0703}
                                 << QStringList{"НЕТ АВАРИЙ", "01:00:00", "01-01-2020"};
        // The same code names different things in the two logs.
        QTest::newRow("alarm 11") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x070B}
                                  << QStringList{"Перегр. тока 2", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 45") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x072D}
                                  << QStringList{"Неиспр. черед. фаз", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 80") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x0750}
                                  << QStringList{"Неиспр. подкл.", "01:00:00", "01-01-2020"};
        // 81..132 repeat the sensor block 68..80.
        QTest::newRow("alarm 81") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x0751}
                                  << QStringList{"Превыш. P масла 1", "01:00:00", "01-01-2020"};
        // The block 68..80 has 13 codes, so 81..132 is four repeats of it. Code 99 is 18 past 81,
        // and 18 mod 13 = 5 leads to 68 + 5 = 73, the text "Сниж. ур. т. 1". Likewise 81 leads to
        // 68 and 132 to 80.
        QTest::newRow("alarm 99") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x0763}
                                  << QStringList{"Сниж. ур. т. 1", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 132") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x0784}
                                   << QStringList{"Неиспр. подкл.", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 133") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x0785}
                                   << QStringList{"Крит. сниж. давл.", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 158") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x079E}
                                   << QStringList{"Сбой ДГУ", "01:00:00", "01-01-2020"};
        // A code without a text is still an entry: the name is empty, not a space, and time and
        // date are shown. The rows for 160 and 255 expect the same beyond the end of the table.
        QTest::newRow("alarm 159 has no text") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x079F}
                                               << QStringList{"", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 160 beyond the table") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x07A0}
                                                     << QStringList{"", "01:00:00", "01-01-2020"};
        QTest::newRow("alarm 255") << Log::Alarm << QVector<quint16>{0, 0x0101, 0x01E4, 0x07FF}
                                   << QStringList{"", "01:00:00", "01-01-2020"};
        QTest::newRow("event 28") << Log::Event << QVector<quint16>{0, 0x0101, 0x01E4, 0x071C}
                                  << QStringList{"Блок-ка контр. откл.", "01:00:00", "01-01-2020"};
        QTest::newRow("event 29 has no text") << Log::Event << QVector<quint16>{0, 0x0101, 0x01E4, 0x071D}
                                              << QStringList{"", "01:00:00", "01-01-2020"};
        // Never the alarm table's text for a code the event table lacks.
        QTest::newRow("event 58 beyond the table") << Log::Event << QVector<quint16>{0, 0x0101, 0x01E4, 0x073A}
                                                   << QStringList{"", "01:00:00", "01-01-2020"};
        QTest::newRow("event 255") << Log::Event << QVector<quint16>{0, 0x0101, 0x01E4, 0x07FF}
                                   << QStringList{"", "01:00:00", "01-01-2020"};
    }
    void decode()
    {
        QFETCH(Log, log);
        QFETCH(QVector<quint16>, registers);
        QFETCH(QStringList, row);
        // The index passed in counts from 0 and the shown number from 1, hence 6 in and "7" out.
        const LogBook::Row r = LogBook::row(log, 6, LogBook::fromRegisters(registers));
        QCOMPARE(r.number, QStringLiteral("7"));
        QCOMPARE((QStringList{r.name, r.time, r.date}), row);
    }

    // Code 0 marks an empty entry, yet both tables carry a text for it.
    void tableHeads()
    {
        QCOMPARE(LogBook::codeText(Log::Event, 0), QStringLiteral("ЖУРНАЛ СОБЫТИЙ"));
        QCOMPARE(LogBook::codeText(Log::Alarm, 0), QStringLiteral("ЖУРНАЛ АВАРИЙ"));
        QCOMPARE(LogBook::codeText(Log::Alarm, 2), QStringLiteral("СПИСОК АВАРИЙ"));
        // A negative code has to give an empty text rather than index in front of the table.
        QCOMPARE(LogBook::codeText(Log::Alarm, -1), QString());
    }

    void exampleEntryFields()
    {
        // Checks the accessors one by one on the registers of the first decode row, so a wrong
        // byte position shows up here by field name before any formatting is involved. The int()
        // casts give QCOMPARE the same type on both sides.
        const s_log_record r = LogBook::fromRegisters({0x0507, 0x0903, 0x04E4, 0x070B});
        QCOMPARE(int(r.second()), 5);
        QCOMPARE(int(r.minute()), 7);
        QCOMPARE(int(r.hour()), 9);
        QCOMPARE(int(r.day()), 3);
        QCOMPARE(int(r.month()), 4);
        QCOMPARE(int(r.year()), 2020);
        QCOMPARE(int(r.code()), 11);
    }

    // The counter-overflow events keep the controller's Latin "C".
    void latinCInCounterEvents_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("rest");
        QTest::newRow("23") << 23 << QStringLiteral("ч. нар-ки переп.");
        QTest::newRow("24") << 24 << QStringLiteral("ч. E переп.");
        QTest::newRow("25") << 25 << QStringLiteral("ч. Q переп.");
    }
    void latinCInCounterEvents()
    {
        QFETCH(int, code);
        QFETCH(QString, rest);
        const QString text = LogBook::codeText(Log::Event, code);
        // Compared by code point because Latin C, U+0043, and Cyrillic С, U+0421, look the same on
        // screen and in an editor. Retyping the text on a Russian keyboard would go unnoticed
        // without this.
        QCOMPARE(text.at(0).unicode(), ushort(0x0043));
        QCOMPARE(text.mid(1), rest);
    }

    // The rule is a minimum of two digits, not exactly two: 7 becomes "07", 59 stays as it is, and
    // 123 keeps all three digits.
    void displayNumberSpecial_data()
    {
        QTest::addColumn<int>("num");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "00";
        QTest::newRow("7") << 7 << "07";
        QTest::newRow("10") << 10 << "10";
        QTest::newRow("59") << 59 << "59";
        QTest::newRow("100") << 100 << "100";
        QTest::newRow("123") << 123 << "123";
        QTest::newRow("255") << 255 << "255";
    }
    void displayNumberSpecial()
    {
        QFETCH(int, num);
        QFETCH(QString, text);
        QCOMPARE(LogBook::Display_Number_Special(num), text);
    }

    // ---- the page ----

    void pageBeforeAnyRead()
    {
        MainWindow w;
        auto *tabs = w.findChild<QTabWidget *>(QStringLiteral("logs_tabWidget"));
        QVERIFY(tabs);
        QCOMPARE(tabs->parentWidget(), w.ui->logs_tab);
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("event_log_tab"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Журнал событий"));
        QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("alarm_log_tab"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Журнал аварий"));

        // Each table is looked up from its own tab instead of from the window, so a table placed
        // on the wrong tab is not found.
        const struct {
            const char *name;
            QWidget *tab;
            QStringList headers;
        } tables[] = {
            {"event_log_tableWidget", tabs->widget(0), {"Номер записи", "Событие ", "Время", "Дата"}},
            {"alarm_log_tableWidget", tabs->widget(1), {"Номер записи", "Авария", "Время", "Дата"}},
        };
        for (const auto &t : tables) {
            auto *table = t.tab->findChild<QTableWidget *>(QLatin1String(t.name));
            QVERIFY2(table, t.name);
            // No rows at all, as opposed to 50 blank ones, tells a log that has not been read from
            // one that was read and is empty.
            QCOMPARE(table->rowCount(), 0);
            QCOMPARE(table->columnCount(), 4);
            QStringList headers;
            for (int c = 0; c < 4; ++c)
                headers << table->horizontalHeaderItem(c)->text();
            QCOMPARE(headers, t.headers);
            QCOMPARE(table->horizontalHeader()->sectionSize(1), 350);
            // A log is shown, not edited.
            QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
        // The logs tab is the one usable before the password.
        QVERIFY(w.ui->tabWidget->isTabEnabled(w.ui->tabWidget->indexOf(w.ui->logs_tab)));
    }

    void allEmptyLogShowsNumberedRows()
    {
        MainWindow w;
        // Fills the table straight from the stored entries, with no link involved. In a new window
        // these all have code 0, so 50 numbered rows with blank cells are expected.
        w.Create_Alarm_Log_Table();
        QTableWidget *t = LogsPage::table(&w, Log::Alarm);
        QCOMPARE(t->rowCount(), 50);
        for (int r = 0; r < 50; ++r)
            QCOMPARE(tableRow(t, r), (QStringList{QString::number(r + 1), " ", " ", " "}));
        // The vertical header is blank because the entry number already stands in column 0.
        QCOMPARE(t->verticalHeaderItem(0)->text(), QString());
        QCOMPARE(t->horizontalHeader()->sectionSize(1), 350);
        QCOMPARE(t->item(0, 0)->font().pointSize(), 12);
        QCOMPARE(int(t->item(0, 0)->textAlignment()), int(Qt::AlignHCenter | Qt::AlignVCenter));
        QCOMPARE(int(t->item(0, 1)->textAlignment()), int(Qt::AlignLeft | Qt::AlignVCenter));
        // Filling one log must leave the other table without rows.
        QCOMPARE(LogsPage::table(&w, Log::Event)->rowCount(), 0);
    }

    // ---- against the simulator ----

    void readBothLogsFromTheSimulator()
    {
        SimHarness sim({QStringLiteral("--password"), QStringLiteral("0"), QStringLiteral("--log"), simLogPath()});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        // Nothing below asks for a connection; the window starts it by itself. The port therefore
        // has to be in the configuration before the window is built.
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder boxes;
        MainWindow w;
        // The connection sequence grants access with the matching stored password.
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted && !w.engine.busy() && w.status_timer->isActive(), 15000);
        QTableWidget *events = LogsPage::table(&w, Log::Event);
        QTableWidget *alarms = LogsPage::table(&w, Log::Alarm);

        // Read from another page, with the other log in front: the read log is shown.
        auto *logTabs = w.findChild<QTabWidget *>(QStringLiteral("logs_tabWidget"));
        QVERIFY(logTabs);
        logTabs->setCurrentWidget(alarms->parentWidget());
        w.ui->tabWidget->setCurrentIndex(0);
        QVERIFY(w.ui->tabWidget->currentWidget() != w.ui->logs_tab);
        // Remembers how long the frame log is, so that the lines the read adds can be cut out
        // later.
        const int before = LinkTest::simLog(simLogPath()).size();
        w.ui->read_event_log->trigger();
        // The state changes inside trigger() itself, so these checks need no waiting. The status
        // timer has to stop as well, otherwise its polls would fall between the entry requests.
        QCOMPARE(w.mb_sts, 14);
        QVERIFY(!w.status_timer->isActive());
        QVERIFY(w.progress_dialog->isVisible());
        QVERIFY(w.progress_dialog->isModal());
        QCOMPARE(w.progress_dialog->labelText(), QStringLiteral("Идет прием..."));
        // One progress step for each of the 50 entries.
        QCOMPARE(w.progress_dialog->maximum(), 50);
        // The row count jumps from 0 to 50 when the finished read fills the table. The checks that
        // follow do not wait, so they also require the dialog, the state and the timer to be
        // settled by then.
        QTRY_COMPARE_WITH_TIMEOUT(events->rowCount(), 50, 30000);
        QVERIFY(!w.progress_dialog->isVisible());
        QCOMPARE(w.mb_sts, 0);
        QVERIFY(w.status_timer->isActive());
        QCOMPARE(alarms->rowCount(), 0);
        QCOMPARE(w.ui->tabWidget->currentWidget(), w.ui->logs_tab);
        QCOMPARE(logTabs->currentWidget(), events->parentWidget());

        // Exactly 50 requests, one entry each, in ascending order, no poll between.
        const QStringList exchanged = LinkTest::simLog(simLogPath()).mid(before, 50);
        // An entry takes 4 registers, so the requests run 12001, 12005 and so on up to 12197.
        // value() returns an empty string if fewer lines were logged, which fails the check
        // instead of indexing past the end.
        for (int k = 0; k < 50; ++k)
            QVERIFY2(exchanged.value(k).startsWith(QStringLiteral("read input %1 x4:").arg(12001 + 4 * k)),
                     qPrintable(exchanged.value(k)));
        const QList<SentEntry> sentEvents = sentEntries(simLogPath(), 12001, kSimEventTexts);
        QCOMPARE(sentEvents.size(), 50);
        QList<QStringList> expected;
        for (const SentEntry &e : sentEvents)
            expected << e.row;
        QCOMPARE(tableRows(events), expected);
        // The simulator's newest entry is its power-on, today.
        QCOMPARE(tableRow(events, 0)[1], QStringLiteral("Питание подано"));
        const QDate today = QDate::currentDate();
        // Yesterday is accepted too, because midnight may pass between the simulator's start and
        // this comparison.
        QVERIFY2(tableRow(events, 0)[3] == today.toString(QStringLiteral("dd-MM-yyyy"))
                     || tableRow(events, 0)[3] == today.addDays(-1).toString(QStringLiteral("dd-MM-yyyy")),
                 qPrintable(tableRow(events, 0)[3]));
        // Its history is full: every row holds an entry.
        for (int r = 0; r < 50; ++r)
            QVERIFY2(tableRow(events, r)[1] != QStringLiteral(" "), qPrintable(QString::number(r)));

        // Kept so that the alarm read can be shown to leave the event table alone.
        const QList<QStringList> eventRows = tableRows(events);
        w.ui->read_alarm_log->trigger();
        QCOMPARE(w.mb_sts, 15);
        QTRY_COMPARE_WITH_TIMEOUT(alarms->rowCount(), 50, 30000);
        QTRY_COMPARE(w.mb_sts, 0);
        QCOMPARE(logTabs->currentWidget(), alarms->parentWidget());
        // The frame log now holds both reads; the alarm log's start address 10001 picks out its 50
        // entries.
        const QList<SentEntry> sentAlarms = sentEntries(simLogPath(), 10001, kSimAlarmTexts);
        QCOMPARE(sentAlarms.size(), 50);
        expected.clear();
        int filled = 0;
        for (const SentEntry &e : sentAlarms) {
            expected << e.row;
            filled += e.row[1] != QStringLiteral(" ");
        }
        QCOMPARE(tableRows(alarms), expected);
        QVERIFY(filled > 0 && filled < 50);   // some history, the rest empty
        QCOMPARE(tableRows(events), eventRows);
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Asked for while a status poll waits for its reply, the read follows the poll.
    void readWaitsForAPollUnderWay()
    {
        // The reply delay keeps a poll in flight long enough for the wait below to catch the
        // window in the middle of one.
        SimHarness sim({QStringLiteral("--password"), QStringLiteral("0"), QStringLiteral("--delay"),
                        QStringLiteral("100")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        MessageRecorder boxes;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.access_granted && w.mb_sts == ExchangeEngine::StatusPoll
                                     && w.engine.requestInFlight(),
                                 15000);
        w.ui->read_alarm_log->trigger();
        // The trigger must not cut off the running poll, so the state stays as it was, and the
        // status bar must not turn the request away as busy. The read then starts without a second
        // trigger.
        QCOMPARE(w.mb_sts, int(ExchangeEngine::StatusPoll));
        QVERIFY(w.ui->statusBar->currentMessage() != LinkText::busy());
        QTRY_COMPARE_WITH_TIMEOUT(w.mb_sts, int(ExchangeEngine::AlarmLog), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(LogsPage::table(&w, Log::Alarm)->rowCount(), 50, 30000);
        QTRY_VERIFY(w.status_timer->isActive());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Two refusals with different consequences: without a controller there is just the message,
    // while with a controller but no access the password dialog opens as well, once per attempt.
    void refusedByTheAccessGate_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("passwordDialogs");
        QTest::newRow("not connected") << false << "Контроллер не подключен" << 0;
        QTest::newRow("no password") << true << "Отказано в доступе. Введите пароль" << 1;
    }
    void refusedByTheAccessGate()
    {
        QFETCH(bool, connected);
        QFETCH(QString, text);
        QFETCH(int, passwordDialogs);
        MessageRecorder boxes;
        LinkTest::PasswordAnswer answer(-1);
        MainWindow w;
        // The window tries to connect on its own at start-up. That attempt has to be over, and its
        // messages cleared, before the boxes of the refusals can be counted.
        QVERIFY(WindowTest::waitForStartupAttempt(w));
        boxes.boxes.clear();
        // Sets the connection flag directly, which reaches both branches of the gate without a
        // simulator.
        w.engine.setControllerConnected(connected);
        for (QAction *action : {w.ui->read_event_log, w.ui->read_alarm_log}) {
            boxes.boxes.clear();
            // The counter keeps running across both actions, so the difference is compared and not
            // the total.
            const int opened = answer.opened;
            action->trigger();
            QCOMPARE(boxes.boxes.size(), 1);
            QCOMPARE(boxes.boxes[0].kind, Msg::Kind::About);
            QCOMPARE(boxes.boxes[0].title, QStringLiteral("Справка"));
            QCOMPARE(boxes.boxes[0].text, text);
            QCOMPARE(answer.opened - opened, passwordDialogs);
            QCOMPARE(w.ui->statusBar->currentMessage(), text);
            // A refused request must leave no trace of a read: the state stays 0 and no progress
            // dialog appears.
            QCOMPARE(w.mb_sts, 0);
            QVERIFY(!w.progress_dialog->isVisible());
        }
    }

    // A whole read, then one the simulator stops answering after 20 entries:
    // state 16 ends it, the table keeps the first read, the 20 entries that
    // arrived are stored, and the link error follows.
    void silenceMidReadEndsInFailure()
    {
        // 70 is the 50 entries of the first read plus 20 of the second. It belongs together with
        // the k < 20 check below, so the two have to change together.
        SimHarness sim({QStringLiteral("--stop-after"), QStringLiteral("70")});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        MessageRecorder boxes;
        MainWindow w;
        QVERIFY(WindowTest::attach(w, sim));
        boxes.boxes.clear();
        QTableWidget *events = LogsPage::table(&w, Log::Event);

        w.ui->read_event_log->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(events->rowCount(), 50, 30000);
        QTRY_COMPARE(w.mb_sts, 0);
        const QList<QStringList> firstRead = tableRows(events);
        s_log_record arrived[50];
        // The first read is saved and the store then zeroed. Without that, entries left over from
        // the first read would look as if the second one had delivered them.
        std::copy(std::begin(w.controller_data.event_log), std::end(w.controller_data.event_log), arrived);
        for (s_log_record &r : w.controller_data.event_log)
            r = s_log_record();

        // Both spies are created after the first read has completed, so they count signals of the
        // second read alone.
        QSignalSpy failed(&w.engine, &ExchangeEngine::chainFailed);
        QSignalSpy completed(&w.logs().reader(), &LogReader::logRead);
        w.ui->read_event_log->trigger();
        QVERIFY(w.progress_dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(completed.size(), 0);
        QCOMPARE(w.mb_sts, 0);
        QVERIFY(!w.progress_dialog->isVisible());
        // The store was zeroed and partly refilled, yet the table still shows the first read: it
        // is rebuilt when a read completes, not entry by entry.
        QCOMPARE(tableRows(events), firstRead);
        for (int k = 0; k < 50; ++k) {
            const s_log_record &now = w.controller_data.event_log[k];
            const QByteArray got(now.bytes, 8);
            // Entries 0 to 19 must equal the saved bytes and 20 to 49 must still be eight zeros.
            // The length is given explicitly because an entry may contain zero bytes, which would
            // end a plain C string early.
            const QByteArray want = k < 20 ? QByteArray(arrived[k].bytes, 8) : QByteArray(8, '\0');
            QVERIFY2(got == want, qPrintable(QString::number(k)));
        }
        // The link error may come after the failure signal, hence the extra wait. A count of
        // exactly 1 also rules out a repeated message.
        QTRY_COMPARE_WITH_TIMEOUT(countText(boxes.boxes, kLinkError), 1, 5000);
        QVERIFY(!w.controller_connected);
    }

    // ---- vtan-cli ----

    void cliPrintsTheLog()
    {
        SimHarness sim({QStringLiteral("--log"), simLogPath()});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"log", "alarms", "--port", sim.linkPath(), "--password", "1234"});
        QCOMPARE(r.exitCode, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One header line and 50 entries; empty entries are printed too, so the line count does
        // not depend on the history.
        QCOMPARE(lines.size(), 51);
        QCOMPARE(lines[0], QStringLiteral("entry,code,text,time,date"));
        const QList<SentEntry> sent = sentEntries(simLogPath(), 10001, kSimAlarmTexts);
        QCOMPARE(sent.size(), 50);
        for (int k = 0; k < 50; ++k) {
            const SentEntry &e = sent[k];
            const int code = e.registers[3] & 0xFF;
            // An empty entry keeps its number and code and leaves three fields blank: entry 7
            // becomes "7,0,,,". The three texts are filled in by a single arg() call, so a percent
            // sign in one of them could not be taken for a placeholder.
            const QString want = code == 0 ? QStringLiteral("%1,0,,,").arg(k + 1)
                                           : QStringLiteral("%1,%2,%3,%4,%5").arg(k + 1).arg(code)
                                                 .arg(e.row[1], e.row[2], e.row[3]);
            QCOMPARE(lines[k + 1], want);
        }
    }

    // Exit code 2 stands for a command line that is refused as such, 1 for a well-formed command
    // that fails when carried out, here on the password.
    void cliUsageAndFailure_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no log named") << QStringList{"log", "--port", "x", "--password", "1"} << 2;
        QTest::newRow("unknown log") << QStringList{"log", "faults", "--port", "x", "--password", "1"} << 2;
        QTest::newRow("no password") << QStringList{"log", "events", "--port", "x"} << 2;
        QTest::newRow("extra argument") << QStringList{"log", "events", "more", "--port", "x", "--password", "1"} << 2;
        QTest::newRow("wrong password") << QStringList{"log", "events", "--password", "1235"} << 1;
    }
    void cliUsageAndFailure()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        // Rows that name port "x" fail on their arguments, so that port need not exist. The row
        // without a port needs a live simulator to have its password refused, and gets it here.
        if (!args.contains(QStringLiteral("--port")))
            args << QStringLiteral("--port") << sim.linkPath();
        const Run r = cli(args);
        QCOMPARE(r.exitCode, exitCode);
        // Standard output must stay empty on failure, so that a script reading the table does not
        // mistake a message for data; the explanation goes to the error stream.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }
};

// Supplies main() with the application object that the widgets need. As the class is defined in a
// .cpp file, its moc output has to be included after it, or the Q_OBJECT members would have no
// definition.
QTEST_MAIN(TestLogs)
#include "tst_logs.moc"
