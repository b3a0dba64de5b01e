// CSV exports of the logs and the counters as the pages show them, the CSV
// writer's quoting, the export folder kept in the configuration file, and a
// failed write that says so and leaves nothing behind.
#include "app/mainwindow.h"
#include "logs/mainwindow_logs.h"
#include "logs/mainwindow_counters.h"
#include "app/mainwindow_form.h"
#include "tests/csvsupport.h"
#include "tests/windowdriver.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"
#include "files/core/csvwriter.h"
#include "files/core/exportfile.h"
#include "logs/logspage.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include <sys/fsuid.h>
#include <unistd.h>

namespace {

// A folder nobody may write into. Root passes any permission, so while the
// object lives the thread's file system identity is an unprivileged user.
class ReadOnlyFolder
{
public:
    // Takes write permission from everyone before switching identity, because once the thread acts
    // as another user it no longer owns the folder and could not change its mode. Read and execute
    // for others are needed too: QTemporaryDir makes its folder for the owner alone, and the
    // unprivileged identity has to enter and list it.
    ReadOnlyFolder()
    {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        if (geteuid() == 0)
            setfsuid(65534);
    }
    // Undoes the constructor in reverse. setfsuid() leaves the effective user id alone, so
    // geteuid() still tells whether a switch was made. Owner write comes back before the member
    // dir is destroyed, so that its automatic removal can delete whatever is inside.
    ~ReadOnlyFolder()
    {
        if (geteuid() == 0)
            setfsuid(0);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
};

// Gives a table row in the form the export is compared with: trimmed, and with an empty string for
// a cell that has no item, so the list always has columnCount() entries.
QStringList shownRow(QTableWidget *t, int row)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << (t->item(row, c) ? t->item(row, c)->text().trimmed() : QString());
    return out;
}

} // namespace

class TestExports : public QObject
{
    Q_OBJECT
    WorkFolder work;

    // One window on the simulator with both logs and the counters read.
    WindowTest::SimWindow shared;
    // References into shared, so they follow its pointers: null until shared.start() fills them,
    // and null checks such as the one in pagesRead() stay meaningful. shared must stay declared
    // above them.
    std::unique_ptr<SimHarness> &sim = shared.sim;
    std::unique_ptr<MessageRecorder> &boxes = shared.boxes;
    std::unique_ptr<MainWindow> &w = shared.w;

    // Waits up to 5 s for the exchange engine to finish its chain. pagesRead() calls it between
    // reads, since an operation started while a user's chain still runs is refused.
    bool idle()
    {
        return VtanTest::waitFor([this] { return !w->exchangeEngine().busy(); }, 5000);
    }

    // Starts the shared window on first use and reads event log, alarm log and counters in turn.
    // An existing window counts as read, so the slow reads happen once and each page test can call
    // this first.
    bool pagesRead()
    {
        if (w)
            return true;
        if (!shared.start())
            return false;
        // Created before the trigger so that no signal is missed. One spy serves both logs,
        // because wait() returns true only for a signal that arrives during that call.
        QSignalSpy logs(&w->logs().reader(), &LogReader::logRead);
        drive(*w).trigger(QStringLiteral("read_event_log"));
        if (!logs.wait(30000))
            return false;
        if (!idle())
            return false;
        drive(*w).trigger(QStringLiteral("read_alarm_log"));
        if (!logs.wait(30000))
            return false;
        if (!idle())
            return false;
        QSignalSpy energy(&w->counters().exchange(), &CounterExchange::energyRead);
        w->findChild<QPushButton *>(QStringLiteral("CountersReadpushButton"))->click();
        return energy.wait(10000);
    }

private slots:
    void initTestCase() { QVERIFY(work.enter()); }
    void cleanupTestCase()
    {
        // The shared window and simulator go first, while the work folder they were started in is
        // still current.
        shared.reset();
        work.leave();
    }

    // ---- the writer ----

    void csvField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "ВГ включен" << "ВГ включен";
        QTest::newRow("decimal point stays") << "49.9" << "49.9";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("comma") << "Напряжения, В" << "\"Напряжения, В\"";
        QTest::newRow("quote doubled") << "5\" пульт" << "\"5\"\" пульт\"";
        QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
        QTest::newRow("leading space kept") << " x" << "\" x\"";
    }
    void csvField()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(CsvWriter::field(text), written);
        // And it reads back as it was.
        CsvWriter w;
        // The second field proves that quoting ends where it should: a stray quote or comma in the
        // first would shift or swallow "end".
        w.addRow({text, QStringLiteral("end")});
        // mid(3) drops the three bytes of the UTF-8 byte order mark, which would otherwise become
        // part of the first field.
        const QList<QStringList> rows = CsvTest::parse(QString::fromUtf8(w.toUtf8().mid(3)));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], (QStringList{text, QStringLiteral("end")}));
    }

    void csvFileHasBomAndCrlf()
    {
        CsvWriter w;
        w.addRow({QStringLiteral("Счетчик"), QStringLiteral("Значение")});
        w.addRow({QStringLiteral("Пуски"), QStringLiteral("3")});
        QCOMPARE(w.toUtf8(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Счетчик,Значение\r\nПуски,3\r\n").toUtf8());
    }

    // ---- pages ----

    void logExportMatchesTheTable_data()
    {
        QTest::addColumn<int>("log");
        QTest::newRow("event log") << int(LogBook::Log::Event);
        QTest::newRow("alarm log") << int(LogBook::Log::Alarm);
    }
    void logExportMatchesTheTable()
    {
        QFETCH(int, log);
        QVERIFY2(pagesRead(), sim ? qPrintable(sim->errorText()) : "no simulator");
        QTableWidget *t = LogsPage::table(w.get(), LogBook::Log(log));
        QCOMPARE(t->rowCount(), LogBook::kEntries);
        // Must exist before the click, because the export asks for its path during click(); paths
        // holds the answers and requests records what was asked.
        CsvTest::SaveAnswer save;
        const QString path = work.freshFile(QStringLiteral(".csv"));
        save.paths << path;
        LogsPage::exportButton(w.get(), LogBook::Log(log))->click();
        QCOMPARE(save.requests.size(), 1);
        const CsvTest::File csv = CsvTest::read(path);
        QVERIFY(csv.bom);
        QVERIFY(csv.crlf);
        QCOMPARE(csv.rows.size(), LogBook::kEntries + 1);
        // Drops one space at the end of a heading, as the file holds headings trimmed.
        QCOMPARE(csv.rows[0], LogBook::headers(LogBook::Log(log)).replaceInStrings(QRegularExpression(" $"), ""));
        int entries = 0;
        for (int r = 0; r < LogBook::kEntries; ++r) {
            // Row 0 of the file is the heading, so table row r is file row r + 1. Unused entries
            // are exported too, as empty cells.
            QCOMPARE(csv.rows[r + 1], shownRow(t, r));
            // Column 2 holds the time; a row without one is not counted as an entry.
            if (!csv.rows[r + 1][2].isEmpty())
                ++entries;
        }
        // The simulator's history: real entries with names, times and dates.
        QVERIFY(entries > 0);
        QVERIFY(!csv.rows[1][1].isEmpty());
        QVERIFY(QTime::fromString(csv.rows[1][2], QStringLiteral("hh:mm:ss")).isValid());
        QVERIFY(boxes->boxes.isEmpty());
    }

    void countersExportMatchesThePage_data()
    {
        QTest::addColumn<QString>("field");
        // Rows come from the counter list itself, so a counter added there is tested without a
        // change here.
        QVector<Counters::Field> all = Counters::fields();
        all << Counters::energyField();
        for (const Counters::Field &f : all)
            QTest::newRow(f.objectName) << QString::fromLatin1(f.objectName);
    }
    void countersExportMatchesThePage()
    {
        QFETCH(QString, field);
        QVERIFY2(pagesRead(), sim ? qPrintable(sim->errorText()) : "no simulator");
        CsvTest::SaveAnswer save;
        const QString path = work.freshFile(QStringLiteral(".csv"));
        save.paths << path;
        w->findChild<QPushButton *>(QStringLiteral("counters_export_pushButton"))->click();
        const CsvTest::File csv = CsvTest::read(path);
        QVERIFY(csv.bom);
        QCOMPARE(csv.rows.value(0), (QStringList{"Счетчик", "Значение", "Единица"}));
        const Counters::Field *f = Counters::find(field);
        QVERIFY(f);
        QStringList row;
        for (const QStringList &r : csv.rows)
            if (r.value(0) == QString::fromUtf8(f->title).trimmed())
                row = r;
        // A title that was not found leaves row empty, with size 0, and fails here before row[1]
        // is touched.
        QCOMPARE(row.size(), 3);
        QCOMPARE(row[1], WindowTest::fieldText(*w, field));
        QCOMPARE(row[1], Counters::text(*f, w->controllerData()));
        QCOMPARE(row[2], QString::fromUtf8(f->unit));
    }

    // ---- where exports go ----

    void exportFolderIsRemembered()
    {
        QVERIFY2(pagesRead(), sim ? qPrintable(sim->errorText()) : "no simulator");
        QTemporaryDir there;
        CsvTest::SaveAnswer save;
        // Two answers for two exports; the second matters only for the folder it proposes.
        save.paths << there.filePath(QStringLiteral("counters.csv")) << QString();
        w->findChild<QPushButton *>(QStringLiteral("counters_export_pushButton"))->click();
        QVERIFY(QFile::exists(there.filePath(QStringLiteral("counters.csv"))));
        QSettings conf(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
        QCOMPARE(QDir(conf.value(QStringLiteral("ExportDirGroup/ExportDir")).toString()), QDir(there.path()));
        // The next export, another page, starts there.
        LogsPage::exportButton(w.get(), LogBook::Log::Alarm)->click();
        QCOMPARE(save.requests.size(), 2);
        QCOMPARE(QFileInfo(save.requests[1].dir).absolutePath(), QFileInfo(there.path()).absoluteFilePath());
    }

    void failedWriteSaysSoAndLeavesNothing()
    {
        QVERIFY2(pagesRead(), sim ? qPrintable(sim->errorText()) : "no simulator");
        // Relies on an export by an earlier test having stored a folder; the failed one must not
        // replace it.
        const QString before = ExportFile::rememberedDir();
        QVERIFY(!before.isEmpty());
        boxes->boxes.clear();
        QString target;
        QStringList left;
        {
            ReadOnlyFolder folder;
            target = QDir(folder.path()).filePath(QStringLiteral("event-log.csv"));
            CsvTest::SaveAnswer save;
            save.paths << target;
            LogsPage::exportButton(w.get(), LogBook::Log::Event)->click();
            // Listed inside the block, since the folder is gone after it. Hidden entries count, so
            // a leftover temporary file would show.
            left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        QCOMPARE(boxes->boxes.size(), 1);
        QCOMPARE(boxes->boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(boxes->boxes[0].title, QStringLiteral("Ошибка"));
        QVERIFY2(boxes->boxes[0].text.contains(QDir::toNativeSeparators(target)), qPrintable(boxes->boxes[0].text));
        // The configuration file as written (the unprivileged reader above
        // may have left the settings cache without it).
        QFile conf(QStringLiteral("vtan_manager_settings.conf"));
        QVERIFY(conf.open(QIODevice::ReadOnly));
        QVERIFY(conf.readAll().contains(("ExportDir=" + before).toUtf8()));
        boxes->boxes.clear();
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.csv"));
        QVERIFY(ExportFile::write(path, QByteArray("old\r\n"), nullptr));
        QString error;
        // The callback fails after bytes were already written, so the old content survives only if
        // the target is not touched until success.
        QVERIFY(!ExportFile::write(path, [](QIODevice &out) { out.write("half"); return false; }, &error));
        QVERIFY(!error.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
