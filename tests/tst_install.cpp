// The installed program: the layout cmake --install makes, the programs run
// from there with their catalogues and installation file found, and the
// update utility found in the installed bin folder but never through the
// working folder.
//
// By default the build is installed into a temporary prefix. With
// VTAN_INSTALL_PREFIX set (the package check sets it to the usr folder of an
// unpacked .deb) that installation is examined instead.
#include "tests/testsupport.h"
#include "model/installation.h"
#include "model/settingsmodel.h"
#include "update/core/updatelaunch.h"
#include "update/updexdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <utility>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &args, const QString &cwd = QString(),
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void writeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The value column of parameter 6241 (the factory password) in "vtan-cli catalogue".
QString factoryPasswordOf(const QString &csv)
{
    for (const QString &line : csv.split(QLatin1Char('\n')))
        if (line.section(QLatin1Char(','), 1, 1) == QLatin1String("6241"))
            return line.section(QLatin1Char(','), 5, 5);
    return QString();
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir scratch;
    QString prefix;   // the installation: PREFIX/bin, PREFIX/share
    QString bin() const { return prefix + QStringLiteral("/bin"); }
    QString data() const { return prefix + QStringLiteral("/share/vtan-manager"); }
    static QString built(const QString &name) { return QStringLiteral(VTAN_BIN_DIR "/") + name; }

private slots:
    void initTestCase()
    {
        prefix = qEnvironmentVariable("VTAN_INSTALL_PREFIX");
        if (prefix.isEmpty()) {
            QVERIFY(scratch.isValid());
            prefix = scratch.filePath(QStringLiteral("usr"));
            const Run r = run(QStringLiteral(VTAN_CMAKE_COMMAND),
                              {QStringLiteral("--install"), QStringLiteral(VTAN_BIN_DIR),
                               QStringLiteral("--prefix"), prefix});
            QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        }
        QVERIFY2(QFileInfo(bin()).isDir(), qPrintable(prefix));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("executable");
        for (const char *exe : {"vtan-manager", "vtan-cli", "vtan-sim", "updex"})
            QTest::newRow(exe) << QStringLiteral("bin/") + QLatin1String(exe) << true;
        QTest::newRow("switch catalogue") << "share/vtan-manager/qttranslationswitch_ru.qm" << false;
        QTest::newRow("update dialog catalogue")
            << "share/vtan-manager/vtan_translations/qtupdexdialog_ru.qm" << false;
        QTest::newRow("desktop entry") << "share/applications/ru.vtan.manager.desktop" << false;
        QTest::newRow("metadata") << "share/metainfo/ru.vtan.manager.metainfo.xml" << false;
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/vtan-manager.svg" << false;
        QTest::newRow("48 px icon") << "share/icons/hicolor/48x48/apps/vtan-manager.png" << false;
        for (const char *page : {"vtan-manager", "vtan-cli", "vtan-sim", "updex"})
            QTest::newRow(qPrintable(QStringLiteral("man ") + QLatin1String(page))) << QStringLiteral("share/man/man1/%1.1.gz").arg(QLatin1String(page)) << false;
    }
    void layout()
    {
        QFETCH(QString, file);
        QFETCH(bool, executable);
        const QFileInfo info(prefix + QLatin1Char('/') + file);
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
        QCOMPARE(info.isExecutable(), executable);
    }

    // Nothing the build folder keeps beside its executables is missing from
    // the data folder: the toolkit's catalogues copied there included.
    void catalogues()
    {
        QDirIterator it(QStringLiteral(VTAN_BIN_DIR), {QStringLiteral("*.qm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int seen = 0;
        while (it.hasNext()) {
            const QString file = it.next();
            const QString rel = QDir(QStringLiteral(VTAN_BIN_DIR)).relativeFilePath(file);
            if (rel.contains(QLatin1String("_autogen")) || rel.startsWith(QLatin1String("tests/")))
                continue;
            ++seen;
            QVERIFY2(QFileInfo::exists(data() + QLatin1Char('/') + rel), qPrintable(rel));
        }
        QVERIFY(seen >= 2);
    }

    void cliCatalogue()
    {
        QTemporaryDir work;
        const Run installed = run(bin() + QStringLiteral("/vtan-cli"), {QStringLiteral("catalogue")}, work.path());
        const Run fromBuild = run(built(QStringLiteral("vtan-cli")), {QStringLiteral("catalogue")}, work.path());
        QCOMPARE(installed.code, 0);
        QVERIFY(installed.out.count(QLatin1Char('\n')) > 100);
        QCOMPARE(installed.out, fromBuild.out);
    }

    // vtan_manager_install.ini beside the executable wins over the one in the
    // system configuration folder (PREFIX/etc here, /etc for /usr).
    void installationFile_data()
    {
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << QString() << QString::number(Installation::kDefaultFactoryPassword);
        QTest::newRow("system only") << QString() << "4321" << "4321";
        QTest::newRow("both") << "2468" << "4321" << "2468";
        QTest::newRow("beside only") << "2468" << QString() << "2468";
    }
    void installationFile()
    {
        QFETCH(QString, beside);
        QFETCH(QString, system);
        QFETCH(QString, expected);
        if (!qEnvironmentVariableIsEmpty("VTAN_INSTALL_PREFIX") && prefix == QLatin1String("/usr"))
            QSKIP("the system's own /etc is not ours to write");
        // A copy of the installation, so the files written here stay in this test.
        QTemporaryDir root;
        const QString usr = root.filePath(QStringLiteral("usr"));
        QVERIFY(QDir().mkpath(usr + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(usr + QStringLiteral("/share/vtan-manager")));
        QVERIFY(QFile::copy(bin() + QStringLiteral("/vtan-cli"), usr + QStringLiteral("/bin/vtan-cli")));
        const QString etc = Installation::systemConfigDir(usr + QStringLiteral("/bin"));
        QCOMPARE(etc, usr + QStringLiteral("/etc"));
        if (!beside.isEmpty())
            writeFile(usr + QStringLiteral("/bin/vtan_manager_install.ini"),
                      "[Controller]\nFactoryPassword=" + beside.toLatin1() + "\n");
        if (!system.isEmpty())
            writeFile(etc + QStringLiteral("/vtan_manager_install.ini"),
                      "[Controller]\nFactoryPassword=" + system.toLatin1() + "\n");
        const Run r = run(usr + QStringLiteral("/bin/vtan-cli"), {QStringLiteral("catalogue")}, root.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(factoryPasswordOf(r.out), expected);
    }

    // The window, run from the installation, loads every catalogue the build
    // has from the data folder (nothing lies beside the installed executable).
    void managerFindsCatalogues()
    {
        QTemporaryDir work;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vtan.translations.debug=true"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(bin() + QStringLiteral("/vtan-manager"), QStringList());
        QVERIFY(p.waitForStarted());
        QString err;
        QStringList expected{QStringLiteral("qttranslationswitch"), QStringLiteral("qtupdexdialog")};
        if (QFileInfo::exists(built(QStringLiteral("qt_ru.qm"))))
            expected << QStringLiteral("qt");
        auto reported = [&] {
            for (const QString &name : std::as_const(expected))
                if (!err.contains(QRegularExpression(QStringLiteral("(^|\\n)[^\\n]*\\b%1: ").arg(name))))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(p.readAllStandardError()), reported()), 20000);
        // Still running a moment later: it did not fall over after start-up
        // (its automatic connection attempt comes half a second in).
        QTest::qWait(1500);
        err += QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished();
        const QString dataDir = QDir(data()).canonicalPath();
        for (const QString &name : std::as_const(expected)) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("\\b%1: (\\S+\\.qm)").arg(name)).match(err);
            QVERIFY2(m.hasMatch(), qPrintable(name + QStringLiteral(" not loaded:\n") + err));
            QVERIFY2(QFileInfo(m.captured(1)).canonicalFilePath().startsWith(dataDir + QLatin1Char('/')),
                     qPrintable(m.captured(1)));
        }
    }

    // Each manual page names every command or option its program's --help
    // lists, so a new one cannot be left out of the page unnoticed.
    void manPages_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("commands");   // vtan-cli: command names, else long options
        QTest::newRow("vtan-cli") << "vtan-cli" << true;
        QTest::newRow("vtan-sim") << "vtan-sim" << false;
        QTest::newRow("updex") << "updex" << false;
    }
    void manPages()
    {
        QFETCH(QString, program);
        QFETCH(bool, commands);
        const Run help = run(built(program), {QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QFile page(QStringLiteral(VTAN_SOURCE_DIR "/packaging/man/") + program + QStringLiteral(".1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(page.readAll());
        const auto roff = [](QString word) { return word.replace(QLatin1Char('-'), QLatin1String("\\-")); };
        QStringList names;
        const QRegularExpression pattern(commands ? QStringLiteral("(?m)^  ([a-z]+)\\b") : QStringLiteral("--[a-z][a-z-]*"));
        for (auto it = pattern.globalMatch(help.out); it.hasNext();)
            names << it.next().captured(commands ? 1 : 0);
        names.removeDuplicates();
        QVERIFY2(names.size() >= 3, qPrintable(help.out));
        for (const QString &name : std::as_const(names)) {
            const QRegularExpression inPage(commands ? QStringLiteral("(?m)^\\.BI? %1\\b").arg(name)
                                                     : QRegularExpression::escape(roff(name)));
            QVERIFY2(source.contains(inPage), qPrintable(program + QStringLiteral(": ") + name));
        }
    }

    // The installed utility is found in the installed bin folder and runs.
    void updexFoundInstalled()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        const QString found = UpdateLaunch::locateUtility(bin(), env);
        QCOMPARE(found, bin() + QStringLiteral("/updex"));
        const Run r = run(found, {QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QLatin1String("mbrtu")));
    }

    // An "updex" in the working folder, reachable only as "./updex" or through
    // the relative PATH entries ".", "" or "tools", is never started: the
    // update dialog reports that the utility cannot be run.
    void updexNotFromWorkingFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("dot") << ".";
        QTest::newRow("empty entry") << ":/nonexistent";
        QTest::newRow("relative folder") << "tools";
        QTest::newRow("no PATH entry") << "/nonexistent";
    }
    void updexNotFromWorkingFolder()
    {
        QFETCH(QString, path);
        QTemporaryDir work;
        const QByteArray tool = "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\necho \"write_firmware:start\"\n";
        writeFile(work.filePath(QStringLiteral("updex")), tool, true);
        writeFile(work.filePath(QStringLiteral("tools/updex")), tool, true);
        const QString oldCwd = QDir::currentPath();
        const QByteArray oldPath = qgetenv("PATH");
        QVERIFY(QDir::setCurrent(work.path()));
        qputenv("PATH", path.toLocal8Bit());
        auto restore = qScopeGuard([&] {
            qputenv("PATH", oldPath);
            QDir::setCurrent(oldCwd);
        });

        // This test program's own folder holds no updex.
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/updex")));
        // Not found: a path in the program's folder that fails to start, never the working folder's.
        QCOMPARE(UpdateLaunch::locateUtility(QCoreApplication::applicationDirPath(),
                                             QProcessEnvironment::systemEnvironment()),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/updex"));

        MessageRecorder boxes;
        UpdexDialog dialog(nullptr, {QStringLiteral("mbrtu"), QStringLiteral("fw.bin")}, 0);
        dialog.show();
        QTRY_COMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Cannot execute updex process"));
        // A utility that did start would have left its mark by now.
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("ran"))));
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("tools/ran"))));
        dialog.close();
    }
};

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
