// vtan-cli's outputs and its ending: a file it cannot write (full disk,
// file-size limit) fails the command and keeps the old file, a target that is
// not a regular file is refused, a trace that breaks fails the command once
// the controller is done, the password never shows in a trace, a settings file
// over 1 MiB is refused, and SIGINT, SIGTERM or SIGHUP stop a command after
// the request on the line was answered.
#include "tests/clisupport.h"
#include "tests/filesupport.h"
#include "tests/fulldisk.h"
#include "tests/settingsfixture.h"
#include "tests/simharness.h"

#include "files/core/settingsfile.h"
#include "model/settingsmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString kCli = QStringLiteral(VTAN_BIN_DIR "/vtan-cli");

// vtan-cli under a file-size limit of `bytes` (prlimit), standard output to
// outFile when given.
Run cliLimited(qint64 bytes, const QStringList &args, const QString &outFile = QString())
{
    return runProgram(QStringLiteral("prlimit"), QStringList{QStringLiteral("--fsize=%1").arg(bytes), kCli} + args,
                      120000, outFile);
}

QStringList lines(const QString &file)
{
    return QString::fromUtf8(readAll(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

mode_t typeAt(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

QString noSpaceText() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

// Settings moved to their limits; the password stays 1234, so a file written
// keeps the simulator's.
QByteArray settingsFile(int variant)
{
    Fixture::Spec spec;
    spec.values = valuesAtLimits(variant);
    return Fixture::build(spec);
}

} // namespace

class TestCliOutputs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The programs started must meet the limit with the default action,
        // which would end them, not with an ignored signal inherited from here.
        std::signal(SIGXFSZ, SIG_DFL);
        QVERIFY(writeAll(path("in.vdat"), settingsFile(3)));
    }

    // A report, a settings file read from a controller and standard output
    // redirected to a file: on a full disk or over the file-size limit the
    // command says so and fails (not killed by SIGXFSZ), the old file stays.
    void failedOutputFailsTheCommand_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("fault");
        for (const char *output : {"report --out", "read --out", "show to standard output", "monitor to standard output"})
            for (const char *fault : {"file-size limit", "full disk"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(output), QString::fromLatin1(fault)))) << output << fault;
    }
    void failedOutputFailsTheCommand()
    {
        QFETCH(QString, output);
        QFETCH(QString, fault);
        if (fault == "file-size limit" && QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("prlimit (util-linux) is not installed");
        const QString folder = path(QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "_"));
        QVERIFY(QDir().mkpath(folder));
        std::unique_ptr<FullDisk> disk;
        if (fault == "full disk") {
            disk.reset(new FullDisk(folder));
            if (!disk->isMounted())
                QSKIP("no tmpfs can be mounted here (not root?); tst_outputfiles injects the fault instead");
        }
        std::unique_ptr<SimHarness> sim;
        QStringList args;
        QString target;
        if (output.startsWith("report")) {
            target = QDir(folder).filePath("r.html");
            args = QStringList{"report", path("in.vdat"), "--out", target};
        } else if (output.startsWith("read")) {
            sim.reset(new SimHarness());
            QVERIFY2(sim->isReady(), qPrintable(sim->errorText()));
            target = QDir(folder).filePath("s.vdat");
            args = QStringList{"read", "--port", sim->linkPath(), "--password", "1234", "--out", target, "--blocks"};
        } else if (output.startsWith("show")) {
            target = QDir(folder).filePath("show.csv");
            args = QStringList{"show", path("in.vdat")};
        } else {
            // Rows that go nowhere: it must stop, not poll on until the count.
            sim.reset(new SimHarness());
            QVERIFY2(sim->isReady(), qPrintable(sim->errorText()));
            target = QDir(folder).filePath("monitor.csv");
            args = QStringList{"monitor", "--port", sim->linkPath(), "--password", "1234",
                               "--interval", "0.1", "--count", "100000"};
        }
        const bool toStdout = output.contains("standard output");
        const QByteArray old("the old file\n");
        QVERIFY(writeAll(target, old));

        Run r;
        QString reason;
        if (fault == "full disk") {
            QVERIFY(disk->fill());
            QProcess p;
            if (toStdout) {
                // The shell's ">": the file is truncated and the command finds no room.
                QVERIFY(QFile::resize(target, 0));
                p.setStandardOutputFile(target, QIODevice::Append);
            }
            p.start(kCli, args);
            QVERIFY(p.waitForFinished(120000));
            r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
            r.err = QString::fromUtf8(p.readAllStandardError());
            reason = noSpaceText();
        } else {
            if (toStdout)
                QVERIFY(QFile::resize(target, 0));
            r = cliLimited(1000, args, toStdout ? target : QString());
            reason = toStdout ? QString::fromLocal8Bit(std::strerror(EFBIG)) : SettingsFile::fileSizeLimitText();
        }
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(reason), qPrintable(r.err));
        if (toStdout)
            QVERIFY2(r.err.contains("standard output could not be written"), qPrintable(r.err));
        else
            QCOMPARE(readAll(target), old);
    }

    // A device, a FIFO or a folder is no output: refused before anything is
    // read from a controller (a FIFO would block, a device be replaced).
    void specialTargetsAreRefused_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("kind");
        for (const char *option : {"read --out", "report --out", "--trace"})
            for (const char *kind : {"fifo", "device", "folder", "link loop"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(option), QString::fromLatin1(kind)))) << option << kind;
    }
    void specialTargetsAreRefused()
    {
        QFETCH(QString, option);
        QFETCH(QString, kind);
        QString target = path(QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "_"));
        if (option.startsWith("report"))
            target += ".html";
        const QByteArray name = QFile::encodeName(target);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(target));
        else if (kind == "link loop")
            QVERIFY(QFile::link(target, target));
        else if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)   // like /dev/full
            QSKIP("no device node can be made here (not root?)");
        const mode_t type = typeAt(target);

        // No controller at this port: the refusal must come first.
        const QStringList link = {"--port", path("no-such-port"), "--password", "1234"};
        QStringList args;
        if (option == "read --out")
            args = QStringList{"read"} + link + QStringList{"--out", target};
        else if (option == "report --out")
            args = QStringList{"report", path("in.vdat"), "--out", target};
        else
            args = QStringList{"--trace", target, "info"} + link;
        const Run r = cli(args, 20000);
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(SettingsFile::notRegularText()), qPrintable(r.err));
        QVERIFY2(!r.err.contains("serial port"), qPrintable(r.err));
        QCOMPARE(typeAt(target), type);
    }

    void linkToARegularFileIsWrittenThrough()
    {
        QVERIFY(writeAll(path("real.html"), "old"));
        QVERIFY(QFile::link(path("real.html"), path("link.html")));
        const Run r = cli({"report", path("in.vdat"), "--out", path("link.html")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(typeAt(path("link.html")), mode_t(S_IFLNK));
        QVERIFY(readAll(path("real.html")).contains("<html"));
    }

    // The write all goes on to its end when the trace cannot be written; the
    // command then fails with the reason.
    void failedTraceFailsTheCommandAfterTheWrite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
            QSKIP("prlimit (util-linux) is not installed");
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString trace = path("limited-trace.txt");
        const Run r = cliLimited(4000, {"--trace", trace, "write", path("in.vdat"), "--port", sim.linkPath(),
                                        "--password", "1234", "--blocks"});
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains("the trace file " + trace + " could not be written"), qPrintable(r.err));
        QVERIFY2(r.err.contains(SettingsFile::fileSizeLimitText()), qPrintable(r.err));
        QVERIFY(QFileInfo(trace).size() <= 4000);
        // Every value reached the controller and was stored.
        const Run back = cli({"read", "--port", sim.linkPath(), "--password", "1234", "--out", path("back.vdat"),
                              "--blocks"});
        QVERIFY2(back.exitCode == 0, qPrintable(back.err));
        const SettingsFile::Result written = SettingsFile::load(path("in.vdat"));
        const SettingsFile::Result read = SettingsFile::load(path("back.vdat"));
        QVERIFY(written.ok() && read.ok());
        QCOMPARE(read.values, written.values);
    }

    // A read of 1595 answered with two registers carries the password (1596)
    // unasked: the trace masks it there too.
    void passwordIsMaskedInAnAnswerThatWasNotAskedFor()
    {
        QStringList plain;
        {
            SimHarness sim({"--password", "7319"});
            QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
            const Run r = cli({"--trace", path("plain.txt"), "read", "--port", sim.linkPath(), "--password", "7319",
                               "--out", path("plain.vdat")});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            plain = lines(path("plain.txt"));
        }
        int request = -1;   // lines and requests are one to one on a sound line
        for (int i = 0; i < plain.size() && request < 0; ++i)
            if (plain[i].contains(" < 03 read-holding 1595 1 "))
                request = i + 1;
        QVERIFY(request > 0);
        QVERIFY(!plain.join('\n').contains("7319"));

        SimHarness sim({"--password", "7319", "--reply-count", QStringLiteral("%1:2").arg(request)});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const Run r = cli({"--trace", path("two.txt"), "read", "--port", sim.linkPath(), "--password", "7319",
                           "--out", path("two.vdat")});
        QCOMPARE(r.exitCode, 1);   // a wrong-size answer fails the read
        const QStringList traced = lines(path("two.txt"));
        QVERIFY(traced.size() >= request);
        const QString line = traced[request - 1];
        QVERIFY2(line.contains("read-holding 1595 1 [") && line.contains("6241=***"), qPrintable(line));
        QVERIFY2(!traced.join('\n').contains("7319"), qPrintable(line));
    }

    void settingsFileOverOneMiBIsRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("show") << QStringList{"show", "@BIG@"};
        QTest::newRow("diff") << QStringList{"diff", "@BIG@", "@IN@"};
        QTest::newRow("check") << QStringList{"check", "@BIG@"};
        QTest::newRow("report") << QStringList{"report", "@BIG@", "--out", "@OUT@"};
    }
    void settingsFileOverOneMiBIsRefused()
    {
        QFETCH(QStringList, args);
        // A good file but for what follows it: only its size refuses it.
        const QString big = path("big.vdat");
        QVERIFY(writeAll(big, settingsFile(4)));
        QVERIFY(QFile::resize(big, (1 << 20) + 1));
        args.replaceInStrings("@BIG@", big);
        args.replaceInStrings("@IN@", path("in.vdat"));
        args.replaceInStrings("@OUT@", path("big.html"));
        const Run r = cli(args);
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains(SettingsFile::tooLargeText()), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(path("big.html")));
    }

    // A signal during a write all or a read all: the request on the line is
    // answered, nothing more is sent (no store command 28), the message says
    // what was written, and the exit code is 128 + the signal.
    void signalStopsAfterTheRequestOnTheLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("sig");
        QTest::newRow("write, SIGINT") << "write" << int(SIGINT);
        QTest::newRow("write, SIGTERM") << "write" << int(SIGTERM);
        QTest::newRow("write, SIGHUP") << "write" << int(SIGHUP);
        QTest::newRow("read, SIGINT") << "read" << int(SIGINT);
        QTest::newRow("write's read-back, SIGINT") << "read-back" << int(SIGINT);
    }
    void signalStopsAfterTheRequestOnTheLine()
    {
        QFETCH(QString, command);
        QFETCH(int, sig);
        // At the speed of a real line, so there is time to interrupt.
        SimHarness sim({"--line-speed", "9600"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString tag = QString(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z]+"), "_");
        const QString trace = path(tag + "-trace.txt");
        const QString out = path(tag + ".vdat");
        const bool writing = command != "read";
        QStringList args = {"--trace", trace, writing ? "write" : "read", "--port", sim.linkPath(), "--password", "1234"};
        args += writing ? QStringList{path("in.vdat")} : QStringList{"--out", out};
        QProcess p;
        p.start(kCli, args);
        QVERIFY(p.waitForStarted());
        const QRegularExpression store(" > 06 write 1 1 \\[28\\]");
        if (command == "read-back") {   // 20 registers read back after the store command
            QTRY_VERIFY_WITH_TIMEOUT(lines(trace).filter(store).size() == 1, 60000);
            QTRY_VERIFY_WITH_TIMEOUT(lines(trace).join('\n').section(store, 1).count(" read-holding ") >= 20, 30000);
        } else {
            const QString busy = writing ? QStringLiteral(" > 06 write ") : QStringLiteral(" read-holding 10");
            QTRY_VERIFY_WITH_TIMEOUT(lines(trace).filter(busy).size() >= 20, 30000);
        }
        const int before = lines(trace).size();
        QCOMPARE(::kill(pid_t(p.processId()), sig), 0);
        QVERIFY(p.waitForFinished(20000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QVERIFY2(p.exitCode() == 128 + sig, qPrintable(QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(err)));
        const QString name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
        QVERIFY2(err.contains("stopped by " + name + " after the request on the line was answered"), qPrintable(err));

        const QStringList traced = lines(trace);
        // The request on the line, and perhaps one answered while the signal
        // was on its way; then nothing.
        QVERIFY2(traced.size() <= before + 2, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(traced.size())));
        QVERIFY2(traced.last().endsWith(" ok"), qPrintable(traced.last()));
        QCOMPARE(traced.filter(store).size(), command == "read-back" ? 1 : 0);
        if (command == "read-back") {
            QVERIFY2(err.contains("the settings were written and stored (command 28), but their read-back and the "
                                  "write check did not finish"),
                     qPrintable(err));
            return;
        }
        if (command == "read") {
            QVERIFY2(err.contains("nothing was written to the controller"), qPrintable(err));
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        // As many registers as the trace shows answered writes.
        const QRegularExpressionMatch m =
            QRegularExpression("; (\\d+) setting register\\(s\\) were written, but the store command 28 was not sent: "
                               "nothing was stored in the controller").match(err);
        QVERIFY2(m.hasMatch(), qPrintable(err));
        const QStringList writes = traced.filter(QRegularExpression(" > (06|16) write 1\\d\\d\\d .* ok$"));
        QCOMPARE(m.captured(1).toInt(), writes.size());
        QVERIFY(writes.size() >= 20);
    }

    // Qt's "Permission error while locking the device" means another program
    // has the port: said so.
    void portHeldByAnotherProgram()
    {
        SimHarness sim;
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        QSerialPort holder(sim.linkPath());
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        const Run r = cli({"info", "--port", sim.linkPath(), "--password", "1234"}, 20000);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("cannot open serial port " + sim.linkPath()
                                + ": the port is in use by another program"),
                 qPrintable(r.err));
        holder.close();
        QCOMPARE(cli({"info", "--port", sim.linkPath(), "--password", "1234"}, 20000).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestCliOutputs)
#include "tst_clioutputs.moc"
