// Every file the program writes (settings files, reports, CSV and PNG exports,
// the traffic record) fails as a whole: a full disk, a nearly full one or the
// file-size limit leaves the old file and says why; a target that is not a
// regular file is refused; a settings file over 1 MiB is refused unread.
#include "tests/filesupport.h"
#include "tests/fulldisk.h"
#include "tests/settingsfixture.h"

#include "files/core/exportfile.h"
#include "files/core/filewrite.h"
#include "files/core/settingsfile.h"
#include "link/core/trafficrecorder.h"
#include "model/settingsmodel.h"
#include "report/reportwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

struct Written {
    bool ok = false;
    QString text;   // the reason, or the whole message where the writer makes one
};

QString suffixOf(const QString &writer)
{
    if (writer == "settings file")
        return QStringLiteral("vdat");
    if (writer == "PNG export")
        return QStringLiteral("png");
    if (writer == "HTML report")
        return QStringLiteral("html");
    if (writer == "PDF report")
        return QStringLiteral("pdf");
    if (writer == "traffic record")
        return QStringLiteral("txt");
    return QStringLiteral("csv");
}

// Each variant gives other content, all of it larger than a 4 KiB page but the
// settings file (1606 bytes, under Qt's write buffer: its failure shows only
// when the buffer is flushed).
Written writeWith(const QString &writer, const QString &path, int variant)
{
    Written w;
    QString reason;
    if (writer == "settings file") {
        SettingsModel model;
        setModel(model, Fixture::pattern(Catalogue::kSlotCount, variant));
        const SettingsFile::Result r = SettingsFile::save(path, model);
        return {r.ok(), r.message};
    }
    if (writer == "CSV export") {
        QByteArray csv;
        for (int i = 0; i < 600; ++i)
            csv += QByteArray::number(i * variant) + ",x\r\n";
        w.ok = ExportFile::write(path, csv, &reason);
    } else if (writer == "PNG export") {
        QImage image(120, 120, QImage::Format_RGB32);
        quint32 seed = quint32(variant) * 2654435761u;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                image.setPixel(x, y, seed);
            }
        w.ok = ExportFile::write(path, [&image](QIODevice &out) { return image.save(&out, "PNG"); }, &reason);
    } else if (writer == "HTML report" || writer == "PDF report") {
        QString html = QStringLiteral("<h1>Отчет %1</h1>").arg(variant);
        for (int i = 0; i < (writer == "PDF report" ? 150 : 1500); ++i)
            html += QStringLiteral("<p>Параметр %1 = %2</p>").arg(i).arg(i * variant);
        w.ok = ReportWriter::write(path, html, &reason);
    } else if (writer == "traffic record") {
        TrafficRecorder recorder;
        for (int i = 0; i < 400; ++i) {
            TrafficEvent e;
            e.time = 1700000000000 + i;
            e.function = 3;
            e.start = quint16(1001 + i);
            e.count = 1;
            e.values = {quint16(i * variant)};
            e.reply_ms = 5;
            recorder.record(e);
        }
        w.ok = TrafficFormat::save(path, TrafficFormat::FileKind::Text, recorder.events(), nullptr, &reason);
    }
    w.text = reason;
    return w;
}

QString noSpaceText() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

// What lies at path, without following a link.
mode_t typeAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

} // namespace

class TestOutputFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void cleanup() { FileWrite::setSpaceForTests(-1); }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("fault");
        const QStringList writers = {"settings file", "CSV export", "PNG export",
                                     "HTML report", "PDF report", "traffic record"};
        const QStringList faults = {"no room left", "room for a part", "file-size limit",
                                    "full disk", "nearly full disk"};
        for (const QString &writer : writers)
            for (const QString &fault : faults)
                if (!(writer == "settings file" && fault == "nearly full disk"))   // it fits in a page
                    QTest::newRow(qPrintable(writer + ", " + fault)) << writer << fault;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, writer);
        QFETCH(QString, fault);
        const QString folder = path(QString(QTest::currentDataTag()).replace(' ', '_').replace(',', ""));
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<FullDisk> disk;
        if (fault.endsWith(QLatin1String("disk"))) {
            disk.reset(new FullDisk(folder));
            if (!disk->isMounted())
                QSKIP("no tmpfs can be mounted here (not root?); the rows with the injected fault stand in");
        }
        const QString file = QDir(folder).filePath("out." + suffixOf(writer));
        const Written first = writeWith(writer, file, 1);
        QVERIFY2(first.ok, qPrintable(first.text));
        const QByteArray before = readAll(file);
        QVERIFY(!before.isEmpty());

        Written second;
        QString reason = noSpaceText();
        if (fault == "no room left") {
            FileWrite::setSpaceForTests(0);
            second = writeWith(writer, file, 2);
        } else if (fault == "room for a part") {
            FileWrite::setSpaceForTests(300);
            second = writeWith(writer, file, 2);
        } else if (fault == "file-size limit") {
            FileSizeLimit limit(300);
            std::signal(SIGXFSZ, SIG_DFL);   // the writer itself keeps it from ending the test
            second = writeWith(writer, file, 2);
            reason = SettingsFile::fileSizeLimitText();
        } else {
            QVERIFY(disk->fill(fault == "full disk" ? 0 : 4096));
            second = writeWith(writer, file, 2);
        }
        QVERIFY2(!second.ok, qPrintable(writer + " reported success"));
        QVERIFY2(second.text.contains(reason), qPrintable(second.text));
        QCOMPARE(readAll(file), before);
        // No temporary file is left beside it.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{QFileInfo(file).fileName()});
    }

    // A write the seam lets through whole is written as usual.
    void roomEnoughIsNoFault()
    {
        const QString file = path("enough.csv");
        FileWrite::setSpaceForTests(1 << 20);
        const Written w = writeWith("CSV export", file, 3);
        QVERIFY2(w.ok, qPrintable(w.text));
        QVERIFY(readAll(file).startsWith("0,x\r\n3,x\r\n"));
    }

    void targetsThatAreNoRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("fifo") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("device") << "device" << false;
        QTest::newRow("link loop") << "loop" << false;
        QTest::newRow("broken link") << "broken" << false;
        QTest::newRow("link to a folder") << "dirlink" << false;
        QTest::newRow("link to a regular file") << "filelink" << true;
        QTest::newRow("regular file") << "file" << true;
    }
    void targetsThatAreNoRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        const QString target = path("target-" + kind);
        const QString linked = path("linked-" + kind);
        const QByteArray name = QFile::encodeName(target);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);   // opening it would block
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(target));
        } else if (kind == "device") {
            // A node like /dev/full of our own: the real one must not be at stake.
            if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
                QSKIP("no device node can be made here (not root?)");
        } else if (kind == "loop") {
            QVERIFY(QFile::link(target, target));
        } else if (kind == "broken") {
            QVERIFY(QFile::link(path("nowhere"), target));
        } else if (kind == "dirlink") {
            QVERIFY(QDir().mkpath(linked));
            QVERIFY(QFile::link(linked, target));
        } else {
            QVERIFY(writeAll(kind == "file" ? target : linked, "old"));
            if (kind == "filelink")
                QVERIFY(QFile::link(linked, target));
        }
        const mode_t type = typeAt(target);
        QVERIFY(type != 0);

        const FileWrite::Result r = FileWrite::write(target, QByteArray("new"));
        QCOMPARE(r.ok(), written);
        QCOMPARE(typeAt(target), type);   // a link stays a link, a FIFO a FIFO
        if (written) {
            QCOMPARE(readAll(target), QByteArray("new"));
            return;
        }
        QCOMPARE(int(r.status), int(FileWrite::Status::Refused));
        QCOMPARE(r.reason, SettingsFile::notRegularText());
        // The settings save says it as an opening that failed.
        const SettingsFile::Result saved = SettingsFile::save(target, SettingsModel());
        QCOMPARE(int(saved.status), int(SettingsFile::Status::CannotOpen));
        QCOMPARE(saved.message,
                 SettingsFile::cannotOpenText(QDir::toNativeSeparators(target), SettingsFile::notRegularText()));
        QCOMPARE(typeAt(target), type);
    }

    // A real settings file is under 2 KiB; more than 1 MiB is refused before
    // a byte is read (a text length near 2^31 would otherwise be read as far
    // as the file goes).
    void settingsFileOverOneMiBIsRefused_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("loads");
        QTest::newRow("valid file padded to 1 MiB") << "valid" << qint64(1 << 20) << true;
        QTest::newRow("valid file padded to 1 MiB + 1") << "valid" << qint64((1 << 20) + 1) << false;
        QTest::newRow("300 MB with a huge first text") << "huge text" << qint64(300) * 1000 * 1000 << false;
    }
    void settingsFileOverOneMiBIsRefused()
    {
        QFETCH(QString, content);
        QFETCH(qint64, size);
        QFETCH(bool, loads);
        const QString file = path("big.vdat");
        QByteArray head;
        if (content == "valid") {
            Fixture::Spec spec;
            spec.values = Fixture::pattern(Catalogue::kSlotCount, 5);
            head = Fixture::build(spec);
        } else {
            head = QByteArray::fromHex("7ffffffe") + QByteArray(64, 'A');
        }
        QVERIFY(writeAll(file, head));
        QVERIFY(QFile::resize(file, size));   // sparse: costs no disk
        const SettingsFile::Result r = SettingsFile::load(file);
        QCOMPARE(r.ok(), loads);
        if (!loads) {
            QCOMPARE(int(r.status), int(SettingsFile::Status::CannotOpen));
            QCOMPARE(r.message,
                     SettingsFile::cannotOpenText(QDir::toNativeSeparators(file), SettingsFile::tooLargeText()));
        }
        QVERIFY(QFile::remove(file));
    }
};

QTEST_MAIN(TestOutputFiles)
#include "tst_outputfiles.moc"
