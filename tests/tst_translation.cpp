// Language switching: translation files looked up per language, missing files
// leaving the source texts, the update dialog and the switch's own actions
// translated from the compiled catalogues, relative folders taken from the
// application folder, the system language, and the window's start-up calls.
// The process runs with a Russian system locale (set in main below).
#include "i18n/qttranslationswitch.h"
#include "app/mainwindow.h"
#include "tests/testsupport.h"
#include "update/core/updatelaunch.h"
#include "update/core/updexoutrecord.h"
#include "update/updexdialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

namespace {
const QString kBuiltDir = QStringLiteral(VTAN_BIN_DIR);

QString dialogTitle()
{
    UpdexDialog d(nullptr, {}, 0);
    return d.windowTitle();
}
} // namespace

class TestTranslation : public QObject
{
    Q_OBJECT
    QtTranslationSwitch *sw = nullptr;
    QTemporaryDir empty;
    QString relativeName = QStringLiteral("tst_translation_dir");
    QString relativeDir() const { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + relativeName; }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::exists(kBuiltDir + QStringLiteral("/vtan_translations/qtupdexdialog_ru.qm")));
        QVERIFY(QFile::exists(kBuiltDir + QStringLiteral("/qttranslationswitch_ru.qm")));
        sw = QtTranslationSwitch::instance();
        QCOMPARE(QtTranslationSwitch::instance(), sw);
    }
    void cleanupTestCase() { QDir(relativeDir()).removeRecursively(); }

    void actions()
    {
        const QList<QAction *> a = sw->actions();
        QCOMPARE(a, (QList<QAction *>{sw->systemAction, sw->russianAction, sw->englishAction}));
        QCOMPARE(a[0]->data().toString(), QString());
        QCOMPARE(a[1]->data().toString(), QStringLiteral("ru"));
        QCOMPARE(a[2]->data().toString(), QStringLiteral("en"));
        QVERIFY(a[0]->icon().isNull());
        QVERIFY(!a[1]->icon().isNull());
        QVERIFY(!a[2]->icon().isNull());
        for (QAction *x : a)
            QVERIFY(x->isCheckable() && !x->isChecked());
        QCOMPARE(a[0]->text(), QStringLiteral("System"));
        QCOMPARE(a[0]->toolTip(), QStringLiteral("Set system language"));
        QCOMPARE(a[1]->text(), QStringLiteral("Russian"));
        QCOMPARE(a[1]->toolTip(), QStringLiteral("Set russian language"));
        QCOMPARE(a[2]->text(), QStringLiteral("English"));
        QCOMPARE(a[2]->toolTip(), QStringLiteral("Set english language"));
    }

    // No files anywhere: Russian chosen, source texts shown, nothing reported.
    void noFiles()
    {
        sw->setTranslationsDir(empty.path());
        sw->addTranslation(QStringLiteral("qtupdexdialog"), empty.path() + QStringLiteral("/vtan_translations"));
        sw->setLanguage(QStringLiteral("ru"));
        QVERIFY(sw->russianAction->isChecked());
        QCOMPARE(sw->locale().language(), QLocale::Russian);
        QCOMPARE(dialogTitle(), QStringLiteral("Firmware update"));
        QCOMPARE(UpdexOutRecord("open_device:start").stageText(), QStringLiteral("Open device"));
        QCOMPARE(sw->russianAction->text(), QStringLiteral("Russian"));
    }

    // A relative folder is taken from the application folder, not the current one.
    void relativeFolder()
    {
        QVERIFY(QDir().mkpath(relativeDir()));
        QVERIFY(QFile::copy(kBuiltDir + QStringLiteral("/qttranslationswitch_ru.qm"),
                            relativeDir() + QStringLiteral("/qttranslationswitch_ru.qm")));
        WorkFolder elsewhere;
        QVERIFY(elsewhere.enter());
        QVERIFY(QDir().mkpath(relativeName));   // same name, empty, in the current folder

        sw->setTranslationsDir(relativeName);
        QCOMPARE(sw->translationsDirectory(), relativeDir());
        QVERIFY(sw->registeredFiles().contains(relativeDir() + QStringLiteral("/qt")));
        QVERIFY(sw->registeredFiles().contains(relativeDir() + QStringLiteral("/qttranslationswitch")));
        sw->setLanguage(QStringLiteral("ru"));
        QCOMPARE(sw->russianAction->text(), QStringLiteral("Русский"));
        QCOMPARE(sw->englishAction->toolTip(), QStringLiteral("Установить английский язык"));

        // The file gone, a reload leaves the translator empty again.
        QDir(relativeDir()).removeRecursively();
        sw->setLanguage(QStringLiteral("ru"));
        QCOMPARE(sw->russianAction->text(), QStringLiteral("Russian"));
    }

    // qtupdexdialog_ru.qm where the build puts it: the dialog and record texts in Russian.
    void updateDialogTranslated()
    {
        sw->addTranslation(QStringLiteral("qtupdexdialog"), kBuiltDir + QStringLiteral("/vtan_translations"));
        sw->setLanguage(QStringLiteral("ru"));
        QCOMPARE(dialogTitle(), QStringLiteral("Обновление прошивки"));
        UpdexDialog d(nullptr, {}, 0);
        QCOMPARE(d.stageLbl->text(), QStringLiteral("запуск процесса обновления"));
        QCOMPARE(d.btnDetails->text(), QStringLiteral("Показать подробности..."));
        const UpdexOutRecord r("open_device:error:err_type=interface:err_code=-105");
        QCOMPARE(r.errorMessage(), QStringLiteral("Ошибка интерфейса (-105): Не удалось открыть порт Modbus"));
        QCOMPARE(UpdexOutRecord("write_firmware:start").stageText(), QStringLiteral("Запись прошивки"));
        // The firmware file dialog's filters too; only the patterns stay Latin.
        QString filter = UpdateLaunch::firmwareFilter();
        QCOMPARE(filter.count(QStringLiteral(";;")), 1);
        QVERIFY(filter.contains(QStringLiteral("(*.bin)")) && filter.contains(QStringLiteral("(*.*)")));
        filter.remove(QStringLiteral("(*.bin)")).remove(QStringLiteral("(*.*)"));
        QVERIFY2(!filter.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(filter));
    }

    // Another language reloads every file: no English catalogue, source texts.
    void switchByAction()
    {
        sw->englishAction->trigger();
        QCOMPARE(sw->currentLanguage(), QStringLiteral("en"));
        QVERIFY(sw->englishAction->isChecked());
        QVERIFY(!sw->russianAction->isChecked());
        QCOMPARE(dialogTitle(), QStringLiteral("Firmware update"));
        sw->russianAction->trigger();
        QCOMPARE(dialogTitle(), QStringLiteral("Обновление прошивки"));
    }

    // The empty name: the system action, and the system locale's files (Russian here).
    void systemLanguage()
    {
        sw->setLanguage(QStringLiteral("en"));
        QCOMPARE(dialogTitle(), QStringLiteral("Firmware update"));
        sw->setLanguage(QString());
        QVERIFY(sw->systemAction->isChecked());
        QVERIFY(!sw->englishAction->isChecked());
        QCOMPARE(sw->currentLanguage(), QString());
        QCOMPARE(sw->locale(), QLocale::system());
        QCOMPARE(dialogTitle(), QStringLiteral("Обновление прошивки"));
    }

    // Every text of the dialog and the record has its Russian.
    void catalogueComplete()
    {
        QTranslator t;
        QVERIFY(t.load(kBuiltDir + QStringLiteral("/vtan_translations/qtupdexdialog_ru.qm")));
        const char *dialogTexts[] = {"Firmware update", "launch update process", "Show details...",
                                     "Hide details...", "Error", "Cannot execute updex process",
                                     "Done successfully", "The update is still running. Stop it?",
                                     "Stop", "Continue"};
        for (const char *s : dialogTexts)
            QVERIFY2(!t.translate("UpdexDialog", s).isEmpty(), s);
        QStringList recordTexts;
        for (const auto &c : UpdexOutRecord::errorTexts())
            recordTexts << QString::fromLatin1(c.text);
        for (const auto &s : UpdexOutRecord::stageTexts())
            recordTexts << QString::fromLatin1(s.text);
        for (const auto &s : UpdexOutRecord::errorTypeTexts())
            recordTexts << QString::fromLatin1(s.text);
        for (const QString &s : recordTexts) {
            const QString ru = t.translate("UpdexOutRecord", s.toLatin1().constData());
            QVERIFY2(!ru.isEmpty() && ru != s, qPrintable(s));
        }
    }

    // The toolkit's own Russian, copied beside the executable by the build
    // when the Qt installation has it.
    void toolkitCatalogue()
    {
        if (!QFile::exists(kBuiltDir + QStringLiteral("/qt_ru.qm")))
            QSKIP("no Russian Qt catalogue in this Qt installation");
        QTranslator t;
        QVERIFY(t.load(QLocale(QStringLiteral("ru")), QStringLiteral("qt"), QStringLiteral("_"), kBuiltDir));
        QCOMPARE(t.translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // The window registers the three files beside its executable and picks Russian.
    void windowStartUp()
    {
        WorkFolder work;
        QVERIFY(work.enter());
        MessageRecorder rec;
        sw->setLanguage(QStringLiteral("en"));
        {
            MainWindow w;
            const QString app = QCoreApplication::applicationDirPath();
            const QStringList files = sw->registeredFiles();
            QVERIFY(files.contains(app + QStringLiteral("/qt")));
            QVERIFY(files.contains(app + QStringLiteral("/qttranslationswitch")));
            QVERIFY(files.contains(app + QStringLiteral("/vtan_translations/qtupdexdialog")));
            QCOMPARE(sw->translationsDirectory(), app);
            QCOMPARE(sw->currentLanguage(), QStringLiteral("ru"));
            QVERIFY(sw->russianAction->isChecked());
            const int before = files.size();
            MainWindow second;   // the same files are not registered twice
            QCOMPARE(sw->registeredFiles().size(), before);
        }
    }
};

int main(int argc, char **argv)
{
    // A Russian system locale, so the system language has a catalogue to find.
    qputenv("LC_ALL", "ru_RU.UTF-8");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestTranslation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translation.moc"
