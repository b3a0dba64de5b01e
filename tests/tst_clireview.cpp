// vtan-cli diff --defaults and report: output, exit codes, and nothing written
// for a refused input.
#include "tests/clisupport.h"
#include "files/core/settingsfile.h"
#include "tests/filesupport.h"
#include "model/settingsmodel.h"
#include "tests/settingsfixture.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Scans the catalogue rows in order and returns the slot of the first one with this number, or -1
// when none has it. defaultsWith uses the result directly as an index, so the numbers given there
// have to exist in the catalogue.
int slotOfNumber(const QString &number)
{
    for (const auto &row : Catalogue::rowTable())
        if (row.number == number)
            return row.slot;
    return -1;
}

// The factory defaults with some parameters changed.
QVector<qint16> defaultsWith(const QList<QPair<QString, qint16>> &changes)
{
    SettingsModel model;
    model.Default_Settings_Init();
    // Copies the defaults into a vector of its own, so the changes below leave the model as it is.
    // If a number is listed twice, the later value wins.
    QVector<qint16> v(model.defaults.begin(), model.defaults.end());
    for (const auto &c : changes)
        v[slotOfNumber(c.first)] = c.second;
    return v;
}

} // namespace

class TestCliReview : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(writeAll(path("defaults.vdat"), SettingsFile::encode(defaultsWith({}))));
        // These are raw 16-bit values: -25 for 1001 is printed as -2.5, and 1 for 1005 as ОТКЛ,
        // which diffAgainstDefaults relies on.
        QVERIFY(writeAll(path("site.vdat"), SettingsFile::encode(defaultsWith({{"1001", -25}, {"1005", 1}}))));
        QByteArray damaged = SettingsFile::encode(defaultsWith({}));
        // XOR with 0x40 flips one bit whatever the byte held, so the stored values are sure to
        // differ from what was encoded, while the file keeps its length.
        damaged[Fixture::kValuesOffset + 3] = char(damaged[Fixture::kValuesOffset + 3] ^ 0x40);
        QVERIFY(writeAll(path("damaged.vdat"), damaged));
    }

    void diffAgainstDefaults()
    {
        const Run same = cli({"diff", "--defaults", path("defaults.vdat")});
        QCOMPARE(same.exitCode, 0);
        QCOMPARE(same.out, QStringLiteral("slot,row,number,name,a,b,unit\n"));

        const Run differ = cli({"diff", "--defaults", path("site.vdat")});
        QCOMPARE(differ.exitCode, 1);
        // The empty part after the final newline is dropped; the header and one line per changed
        // parameter remain, 1 + 2 = 3.
        const QStringList lines = differ.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        // Column a is the file's value and b the factory one. The closing comma expected for 1005
        // stands before an empty unit.
        QVERIFY2(lines[1].contains(QStringLiteral(",1001,")) && lines[1].endsWith(QStringLiteral(",-2.5,-3.0,%")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].contains(QStringLiteral(",1005,")) && lines[2].endsWith(QStringLiteral(",ОТКЛ,ВКЛ,")),
                 qPrintable(lines[2]));
    }

    // Exit code 1 stands for a file that cannot be used, 2 for wrong arguments. A damaged file in
    // a diff gives the same 1 as a found difference, so the message and the empty standard output
    // tell the two apart.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("report damaged") << QStringList{"report", "damaged.vdat", "--out", "o.pdf"} << 1 << "Файл поврежден";
        QTest::newRow("report missing") << QStringList{"report", "missing.vdat", "--out", "o.html"} << 1
                                        << "Не удается открыть файл";
        QTest::newRow("report without --out") << QStringList{"report", "site.vdat"} << 2 << "--out";
        QTest::newRow("report other format") << QStringList{"report", "site.vdat", "--out", "o.txt"} << 2 << ".pdf";
        QTest::newRow("report two files") << QStringList{"report", "site.vdat", "site.vdat", "--out", "o.pdf"} << 2
                                          << "one settings file";
        QTest::newRow("diff --defaults two files") << QStringList{"diff", "--defaults", "site.vdat", "site.vdat"} << 2
                                                   << "one settings file";
        QTest::newRow("diff --defaults damaged") << QStringList{"diff", "--defaults", "damaged.vdat"} << 1
                                                 << "Файл поврежден";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run r = cliIn(dir.path(), args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        // reportFromFile names its reports site.*, so an o.* file found here can come from a
        // refused run alone, whatever the order of the tests.
        for (const char *out : {"o.pdf", "o.html", "o.txt"})
            QVERIFY2(!QFile::exists(path(out)), out);
    }

    void reportFromFile_data()
    {
        QTest::addColumn<QString>("out");
        QTest::newRow("pdf") << "site.pdf";
        QTest::newRow("html") << "site.HTML";
    }
    void reportFromFile()
    {
        QFETCH(QString, out);
        const Run r = cli({"report", path("site.vdat"), "--out", path(out)});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QByteArray bytes = readAll(path(out));
        QString text;
        if (out.endsWith(QLatin1String(".pdf"))) {
            QVERIFY(bytes.startsWith("%PDF"));
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {path(out), QStringLiteral("-")});
            // waitForFinished also returns false when pdftotext could not be started, and the exit
            // code is then not looked at.
            QVERIFY2(p.waitForFinished(60000) && p.exitCode() == 0, "pdftotext (poppler-utils) failed");
            text = QString::fromUtf8(p.readAllStandardOutput());
        } else {
            QVERIFY(bytes.startsWith("<!DOCTYPE html>"));
            text = QString::fromUtf8(bytes);
        }
        QVERIFY(text.contains(QStringLiteral("Файл site.vdat")));
        QVERIFY(text.contains(QStringLiteral("V-TAN Manager 3.005")));
        QVERIFY2(text.contains(QStringLiteral("Итого: 2 из 627")), qPrintable(text.right(300)));
    }
};

QTEST_MAIN(TestCliReview)
#include "tst_clireview.moc"
