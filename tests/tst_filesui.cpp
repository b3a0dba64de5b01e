// The window's open, save and save-as actions: access gate, dialogs, messages,
// status bar, labels and the remembered path.
#include "files/core/settingsfile.h"
#include "files/filedialog.h"
#include "tests/filesupport.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "tests/settingsfixture.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"
#include "tests/linksupport.h"
#include "files/mainwindow_files.h"
#include "model/settingsmodel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>
#include <QtTest>

#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Answers the file dialogs: each request is recorded and gets the next
// scripted path ("" = cancelled).
class DialogRecorder
{
public:
    // The handler captures `this`, so the destructor has to take it away before the object is
    // gone. With no answers left a request counts as cancelled, which is how tests cancel a dialog
    // without queueing anything.
    DialogRecorder()
    {
        FileDialog::setHandler([this](const FileDialog::Request &r) {
            requests.append(r);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
    }
    ~DialogRecorder() { FileDialog::setHandler({}); }
    QList<FileDialog::Request> requests;
    QStringList answers;
};

// Tells a stored empty path from a key that was never written; rememberedPath() alone cannot show
// the difference when it returns an empty string.
bool rememberedKeyExists()
{
    QSettings ini(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
    return ini.contains(QStringLiteral("SettingsDirGroup/SettingsDir"));
}

// Permissions do not stop root: while an object of this class lives, a process
// running as root works under an unprivileged user's effective ids (the saved
// ones stay root, so they come back at the end), with `folder` made reachable
// for that user. For any other user it does nothing.
class WithoutRoot
{
public:
    // Everything that needs root is done before the ids change: the folder's mode is saved and
    // widened and the group id noted. An ordinary user returns early with m_root false, and then
    // ok() is true and the destructor does nothing.
    explicit WithoutRoot(const QString &folder) : m_folder(folder)
    {
        if (::geteuid() != 0)
            return;
        m_root = true;
        // The lookup may return null on a system without such a user; 65534 then stands in for
        // both ids.
        const passwd *nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        m_permissions = QFile::permissions(folder);
        // ExeOther adds the right to pass through the folder, not to list it. Without it a path
        // below the folder would fail at this level, and the test would not reach the permissions
        // it is about.
        QFile::setPermissions(folder, m_permissions | QFile::ExeOther);
        m_gid = ::getegid();
        // The group goes first, since a process that has given up user id 0 may no longer change
        // its group. If setegid() fails the user id is not touched, and ok() returns false.
        m_dropped = ::setegid(gid) == 0 && ::seteuid(uid) == 0;
    }
    // Reverses the constructor: the user id must be root again before the group can be set, and
    // the folder's mode comes last because it needs the owner's rights.
    ~WithoutRoot()
    {
        if (!m_root)
            return;
        // Going on would run the remaining tests under the wrong user, so the whole program is
        // stopped.
        if (::seteuid(0) != 0 || ::setegid(m_gid) != 0)
            qFatal("cannot become root again");
        QFile::setPermissions(m_folder, m_permissions);
    }
    // False when root could not give up its rights.
    bool ok() const { return !m_root || m_dropped; }

private:
    QString m_folder;
    QFile::Permissions m_permissions;
    gid_t m_gid = 0;
    bool m_root = false;
    bool m_dropped = false;
};

// What the settings label and the file label show while no file has been loaded or saved. Tests of
// a refused or cancelled action expect to find them unchanged.
const QString kNotLoaded = QStringLiteral("Настройки не загружены");
const QString kNoFile = QStringLiteral("Файл с настройками не открыт");

} // namespace

// Each test scripts the dialogs and message boxes, triggers an action of a real window, then
// checks what was asked, what was shown and what ended up in the file, the model and the
// remembered path.
class TestFilesUi : public QObject
{
    Q_OBJECT

    WorkFolder dir;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MessageRecorder> msgs;
    std::unique_ptr<DialogRecorder> dialogs;

    QString path(const QString &name) const { return dir.filePath(name); }
    QString statusText() const { return w->ui->statusBar->currentMessage(); }

private slots:
    // Every test gets a fresh window in a fresh working folder, so the real
    // configuration file is never touched.
    void init()
    {
        // The recorders are installed before the window is built, so that a box or dialog it
        // raises while starting is recorded and does not wait for a user. Access is granted here
        // because opening and saving are refused without it; accessGate() takes it back.
        QVERIFY(dir.enter());
        msgs.reset(new MessageRecorder);
        dialogs.reset(new DialogRecorder);
        w.reset(new MainWindow);
        w->engine.setAccessGranted(true);
    }
    // The window goes first, while the recorders can still answer it, and the working folder is
    // left last.
    void cleanup()
    {
        w.reset();
        dialogs.reset();
        msgs.reset();
        dir.leave();
    }

    // The strings are the object names of the actions, by which the test finds them in the window.
    void accessGate_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("open") << "open";
        QTest::newRow("save") << "save";
        QTest::newRow("save as") << "save_as";
    }
    void accessGate()
    {
        QFETCH(QString, action);
        // The password dialog below runs an event loop: the window's own
        // connection attempt must not land in it.
        QVERIFY(WindowTest::waitForStartupAttempt(*w));
        // The connection attempt may have left boxes of its own, and the test reads boxes[0] as
        // the first one raised by the action.
        msgs->boxes.clear();
        w->engine.setAccessGranted(false);
        // Both ways to a file name are prepared, the remembered path and a dialog answer. An
        // action that got past the gate would have somewhere to write, so the missing file at the
        // end means something.
        SettingsFile::setRememberedPath(path("x.vdat"));
        dialogs->answers << path("x.vdat");
        // Whatever the password dialog becomes, close it when it opens.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        // trigger() does not return while the password dialog is open, so the timer has to fire
        // inside the dialog's own event loop. It repeats every 20 ms, because the dialog may not
        // be up yet at the first tick.
        closer.start(20);
        w->findChild<QAction *>(action)->trigger();
        QCOMPARE(statusText(), QStringLiteral("Отказано в доступе. Введите правильный пароль"));
        // Only the first box is pinned down; closing the password dialog may add others.
        QVERIFY(!msgs->boxes.isEmpty());
        QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Information);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Справка"));
        QCOMPARE(msgs->boxes[0].text, QStringLiteral("Отказано в доступе. Введите пароль"));
        QVERIFY(dialogs->requests.isEmpty());
        QVERIFY(!QFile::exists(path("x.vdat")));
    }

    // In a fresh folder no path is remembered, so plain save has to ask for one, starting at the
    // default folder and without an overwrite question.
    void firstSaveAsksForAName()
    {
        const QString file = path("first.vdat");
        setModel(w->settings, Fixture::pattern(Catalogue::kSlotCount, 1));
        dialogs->answers << file;
        w->ui->save->trigger();
        QCOMPARE(dialogs->requests.size(), 1);
        const FileDialog::Request &r = dialogs->requests[0];
        QCOMPARE(r.mode, FileDialog::Mode::Save);
        QCOMPARE(r.title, QStringLiteral("Сохранить файл настроек"));
        QCOMPARE(r.filter, QStringLiteral("*.vdat"));
        QCOMPARE(r.dir, FileDialog::defaultDir());
        QVERIFY(msgs->boxes.isEmpty());

        Fixture::Spec spec;
        spec.values = Fixture::pattern(Catalogue::kSlotCount, 1);
        // Compared byte for byte with a file the fixture builds from the same pattern, so a change
        // in the layout shows here even if the program could still read its own files.
        QCOMPARE(readAll(file), Fixture::build(spec));
        QCOMPARE(statusText(), QStringLiteral("Настройки сохранены"));
        QCOMPARE(w->file_status_label->text(), QStringLiteral("Открыт файл: ") + file);
        QCOMPARE(w->settings_status_label->text(), QStringLiteral("Настройки были сохранены в файл"));
        QCOMPARE(SettingsFile::rememberedPath(), file);
    }

    // Outside Windows the folder depends on the machine, so the test asks for its properties, not
    // for a fixed path.
    void defaultDirIsAnExistingFolder()
    {
#ifdef Q_OS_WIN
        QCOMPARE(FileDialog::defaultDir(), QStringLiteral("c:"));
#else
        QVERIFY(QDir(FileDialog::defaultDir()).exists());
        QVERIFY(QDir::isAbsolutePath(FileDialog::defaultDir()));
#endif
    }

    // Cancelling writes the key with an empty value. An empty path counts as none, so the next
    // save opens the dialog again and does not try to write to it.
    void cancelledFirstSaveStoresAnEmptyPath()
    {
        w->ui->save->trigger();   // dialog cancelled
        QCOMPARE(dialogs->requests.size(), 1);
        QVERIFY(rememberedKeyExists());
        QCOMPARE(SettingsFile::rememberedPath(), QString());
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(w->file_status_label->text(), kNoFile);
        QCOMPARE(statusText(), QString());

        const QString file = path("second.vdat");
        dialogs->answers << file;
        w->ui->save->trigger();   // asks again
        QCOMPARE(dialogs->requests.size(), 2);
        // A complete settings file is 1606 bytes long here; the other tests use the same length to
        // tell a finished save.
        QCOMPARE(readAll(file).size(), 1606);
    }

    // The answer is the index of the button in the box: 0 is the first, 1 the second, and -1 a box
    // closed without a choice, which must count as a refusal.
    void saveOverRememberedPathAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("Да") << 0 << true;
        QTest::newRow("Нет") << 1 << false;
        QTest::newRow("closed") << -1 << false;
    }
    void saveOverRememberedPathAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        const QString file = path("remembered.vdat");
        // The old content is 11 bytes long and a saved file 1606, so the size alone tells below
        // whether the file was overwritten.
        QVERIFY(writeAll(file, "old content"));
        SettingsFile::setRememberedPath(file);
        msgs->answers << answer;
        w->ui->save->trigger();
        // A remembered path is used as it is: no file dialog opens, whatever the answer.
        QVERIFY(dialogs->requests.isEmpty());
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Предупреждение"));
        QCOMPARE(msgs->boxes[0].text, QStringLiteral("ВНИМАНИЕ! Настройки будут перезаписаны. Продолжить?"));
        QCOMPARE(msgs->boxes[0].buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
        QCOMPARE(readAll(file).size(), written ? 1606 : 11);
        QCOMPARE(w->settings_status_label->text(),
                 written ? QStringLiteral("Настройки были сохранены в файл") : kNotLoaded);
    }

    void saveAsStartsAtTheRememberedPath()
    {
        const QString old = path("old.vdat");
        const QString file = path("new.vdat");
        SettingsFile::setRememberedPath(old);
        dialogs->answers << file;
        w->ui->save_as->trigger();
        QCOMPARE(dialogs->requests.size(), 1);
        QCOMPARE(dialogs->requests[0].mode, FileDialog::Mode::Save);
        QCOMPARE(dialogs->requests[0].title, QStringLiteral("Сохранить файл настроек"));
        // The dialog gets the whole remembered path, file name included, not just its folder.
        QCOMPARE(dialogs->requests[0].dir, old);
        QVERIFY(msgs->boxes.isEmpty());   // no overwrite question of its own
        QCOMPARE(readAll(file).size(), 1606);
        QCOMPARE(SettingsFile::rememberedPath(), file);

        // Cancelled: nothing changes.
        w->ui->save_as->trigger();
        // No answer was queued, so the dialog was cancelled. Unlike a cancelled first save, this
        // keeps the stored path and does not empty it.
        QCOMPARE(SettingsFile::rememberedPath(), file);
    }

    void saveThenOpenRestoresTheImage()
    {
        const QString file = path("roundtrip.vdat");
        // Values outside their limits would raise a warning on opening, and a spin box could
        // change them. Held within the limits, they must come back exactly and without any box.
        const QVector<qint16> values = withinLimits(Fixture::pattern(Catalogue::kSlotCount, 8));
        setModel(w->settings, values);
        dialogs->answers << file;
        w->ui->save_as->trigger();
        // The model is filled with another pattern, so that a match afterwards can come only from
        // the file. The remembered path is cleared because save-as has just set it, and the dialog
        // would start there and not at the default folder.
        setModel(w->settings, Fixture::pattern(Catalogue::kSlotCount, 9));
        SettingsFile::setRememberedPath(QString());

        dialogs->answers << file;
        w->ui->open->trigger();
        QCOMPARE(dialogs->requests.last().mode, FileDialog::Mode::Open);
        QCOMPARE(dialogs->requests.last().title, QStringLiteral("Открыть файл настроек"));
        QCOMPARE(dialogs->requests.last().filter, QStringLiteral("*.vdat"));
        QCOMPARE(dialogs->requests.last().dir, FileDialog::defaultDir());
        QCOMPARE(modelValues(w->settings), values);
        QVERIFY(msgs->boxes.isEmpty());
        QCOMPARE(statusText(), QStringLiteral("Настройки загружены"));
        QCOMPARE(w->file_status_label->text(), QStringLiteral("Открыт файл: ") + file);
        QCOMPARE(w->settings_status_label->text(), QStringLiteral("Настройки загружены из файла"));
        QCOMPARE(SettingsFile::rememberedPath(), file);

        // The next open starts at the remembered file.
        w->ui->open->trigger();
        // This second open is cancelled for want of an answer, but the request is recorded all the
        // same.
        QCOMPARE(dialogs->requests.last().dir, file);
    }

    void openRefusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        Fixture::Spec spec;
        spec.values = Fixture::pattern(Catalogue::kSlotCount, 6);
        QByteArray changed = Fixture::build(spec);
        // One value byte is raised by one and nothing else is adapted. The length and the header
        // lines stay good, so only a check over the contents can notice it.
        changed[Fixture::kValuesOffset + 100] = char(changed[Fixture::kValuesOffset + 100] + 1);
        QTest::newRow("one value byte changed") << changed << QStringLiteral("Файл поврежден");
        Fixture::Spec ext = spec;
        // Here the specification is changed before the file is built, so the fault lies in this
        // header line and not in a byte altered afterwards.
        ext.expansion = QStringLiteral("expansion = .vda");
        QTest::newRow("wrong expansion") << Fixture::build(ext)
                                         << QStringLiteral("Неправильный файл или файл поврежден");
    }
    // A refused file changes neither the model nor the labels, and the status bar repeats the text
    // of the box.
    void openRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString file = path("bad.vdat");
        QVERIFY(writeAll(file, bytes));
        const QVector<qint16> before = modelValues(w->settings);
        dialogs->answers << file;
        w->ui->open->trigger();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(msgs->boxes[0].text, text);
        QCOMPARE(statusText(), text);
        QCOMPARE(modelValues(w->settings), before);
        QCOMPARE(w->file_status_label->text(), kNoFile);
        QCOMPARE(w->settings_status_label->text(), kNotLoaded);
        // The file was opened, so it is remembered.
        QCOMPARE(SettingsFile::rememberedPath(), file);
    }

    // A file that cannot be opened leaves the earlier remembered path alone, while one that opens
    // and is then refused replaces it, as openRefusals() checks.
    void openMissingFile()
    {
        const QString file = path("missing.vdat");
        SettingsFile::setRememberedPath(path("earlier.vdat"));
        dialogs->answers << file;
        w->ui->open->trigger();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Ошибка"));
        // Only the beginning is compared; the reason after the line break may differ between
        // systems.
        QVERIFY2(msgs->boxes[0].text.startsWith(QStringLiteral("Не удается открыть файл ")
                                                + QDir::toNativeSeparators(file) + "\n"),
                 qPrintable(msgs->boxes[0].text));
        QCOMPARE(SettingsFile::rememberedPath(), path("earlier.vdat"));
    }

    // A FIFO would block the opening (and the window with it); a folder or a
    // device is no settings file either: refused before anything is opened.
    void openIrregularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("device") << "device";
    }
    // In each case the test also proves that opening returns: a FIFO without a writer would wait
    // forever, and /dev/zero never comes to an end.
    void openIrregularFile()
    {
        QFETCH(QString, kind);
        QString file = path("special.vdat");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(file));
        else
            file = QStringLiteral("/dev/zero");
        // Taken before the action, so that the comparison shows that not one value of the image
        // was touched.
        const QVector<qint16> before = modelValues(w->settings);
        dialogs->answers << file;
        w->ui->open->trigger();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(msgs->boxes[0].text,
                 SettingsFile::cannotOpenText(QDir::toNativeSeparators(file), SettingsFile::notRegularText()));
        QCOMPARE(modelValues(w->settings), before);
        QCOMPARE(w->file_status_label->text(), kNoFile);
        // Removes what the test itself created. In the device case `file` names /dev/zero, which
        // must be left alone.
        if (kind == "fifo")
            QVERIFY(QFile::remove(file));
        else if (kind == "folder")
            QVERIFY(QDir(file).removeRecursively());
    }

    // A good file but for the megabyte that follows it: refused by its size
    // alone, before anything is read.
    void openFileOverOneMiB()
    {
        const QString file = path("big.vdat");
        Fixture::Spec spec;
        spec.values = withinLimits(Fixture::pattern(Catalogue::kSlotCount, 9));
        QVERIFY(writeAll(file, Fixture::build(spec)));
        // One byte over the limit is the smallest size that must be refused. resize() appends zero
        // bytes and leaves the valid part at the front as it was.
        QVERIFY(QFile::resize(file, SettingsFile::kMaxFileSize + 1));
        const QVector<qint16> before = modelValues(w->settings);
        dialogs->answers << file;
        w->ui->open->trigger();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(msgs->boxes[0].text,
                 SettingsFile::cannotOpenText(QDir::toNativeSeparators(file), SettingsFile::tooLargeText()));
        QCOMPARE(modelValues(w->settings), before);
        QCOMPARE(w->file_status_label->text(), kNoFile);
    }

    // One file holds 700 values and the other 800, with the version line to match. Both are loaded
    // as far as they fit, with a warning and not an error.
    void openOtherVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("warning");
        QTest::newRow("version 2, 700 values") << "version = 2" << 700
            << QStringLiteral("Файл старой версии. Некоторые настройки не были загружены");
        QTest::newRow("version 4, 800 values") << "version = 4" << 800
            << QStringLiteral("Файл был сохранен в новой версии программы. Некоторые настройки не были прочитаны");
    }
    void openOtherVersions()
    {
        QFETCH(QString, version);
        QFETCH(int, count);
        QFETCH(QString, warning);
        Fixture::Spec spec;
        spec.version = version;
        spec.values = withinLimits(Fixture::pattern(count, 13));
        const QString file = path("other.vdat");
        QVERIFY(writeAll(file, Fixture::build(spec)));
        const QVector<qint16> before = modelValues(w->settings);
        dialogs->answers << file;
        w->ui->open->trigger();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Предупреждение"));
        QCOMPARE(msgs->boxes[0].text, warning);
        // The smaller of the two counts is what can be loaded. From a file of 700 values at most
        // slots 0 to 699 are filled, and later ones keep what they had; from one of 800, the
        // values past the last slot are dropped.
        const int loaded = qMin(count, int(Catalogue::kSlotCount));
        const QVector<qint16> after = modelValues(w->settings);
        QCOMPARE(after.mid(0, loaded), spec.values.mid(0, loaded));
        QCOMPARE(after.mid(loaded), before.mid(loaded));
        QCOMPARE(statusText(), QStringLiteral("Настройки загружены"));
        QCOMPARE(w->settings_status_label->text(), QStringLiteral("Настройки загружены из файла"));
    }

    // Opening a file names every value outside its limits in one warning after
    // loading; a value a page's spin box must change says what it became.
    void openNamesValuesOutsideTheirLimits_data()
    {
        // `setup` and `after` hold address=raw pairs separated by spaces. The raw numbers of 1187
        // and 1562 are tenths, so 2000 reads as 200.0 % and -5 as -0.5 с. An empty `named` means
        // that no box may appear.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QString>("after");   // address=raw the image holds afterwards
        const QString limits = QStringLiteral("вне допустимых пределов");
        QTest::newRow("all within limits") << "1562=50" << QStringList() << "1562=50";
        // 200.0 % is above 150.0 %, but no widget on a page holds this value, so it is reported
        // and stays 2000 in the image.
        QTest::newRow("tenths above the limit, no page widget (3001)")
            << "1187=2000" << QStringList{"3001: Значение 200.0 % " + limits + " 100.0 … 150.0 %"} << "1187=2000";
        // This value has a spin box that starts at 0.0. It cannot show -0.5, so the image ends up
        // with 0, and the message has to name the replacement.
        QTest::newRow("below a page spin box's range (6151)")
            << "1562=-5"
            << QStringList{"6151: Значение -0.5 с " + limits + " 0.0 … 990.0 с, заменено на 0.0 с"} << "1562=0";
        // A relay is stored as a code, so the message gives the raw code and names the limits by
        // their relay texts. The code is kept as read.
        QTest::newRow("relay code naming no relay (2612)")
            << "1171=0" << QStringList{"2612: Значение код 0 " + limits + " Не испол-ся … Реле 45"} << "1171=0";
        QTest::newRow("several at once")
            << "1187=2000 1562=-5"
            << QStringList{"3001: Значение 200.0 % " + limits + " 100.0 … 150.0 %",
                           "6151: Значение -0.5 с " + limits + " 0.0 … 990.0 с, заменено на 0.0 с"}
            << "1187=2000 1562=0";
    }
    void openNamesValuesOutsideTheirLimits()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, named);
        QFETCH(QString, after);
        // Splits the text into address and value: "1187=2000 1562=-5" gives (1187, 2000) and
        // (1562, -5). An empty text gives no pairs.
        auto pairs = [](const QString &text) {
            QVector<QPair<int, int>> out;
            for (const QString &p : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                out.append({p.section(QLatin1Char('='), 0, 0).toInt(), p.section(QLatin1Char('='), 1).toInt()});
            return out;
        };
        // The file is written from a separate model and not through the window, whose widgets
        // could correct a value before it was saved. Addresses not named in `setup` keep the new
        // model's own values.
        SettingsModel source;
        for (const auto &p : pairs(setup))
            source.itemByAddress(p.first)->value = qint16(p.second);
        const QString file = path("limits.vdat");
        QVERIFY(SettingsFile::save(file, source).ok());

        dialogs->answers << file;
        w->ui->open->trigger();
        if (named.isEmpty()) {
            QVERIFY(msgs->boxes.isEmpty());
        } else {
            QCOMPARE(msgs->boxes.size(), 1);
            QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Warning);
            QCOMPARE(msgs->boxes[0].title, QStringLiteral("Предупреждение"));
            // Each expected message has to be a complete line of the box. Other lines are allowed,
            // and the order is not checked.
            const QStringList lines = msgs->boxes[0].text.split(QLatin1Char('\n'));
            for (const QString &n : named)
                QVERIFY2(lines.contains(n), qPrintable(msgs->boxes[0].text));
        }
        // Checks the image after the pages have taken the values over, which is when a spin box
        // may have replaced one.
        for (const auto &p : pairs(after))
            QCOMPARE(int(w->settings.itemByAddress(p.first)->value), p.second);
        QCOMPARE(w->settings_status_label->text(), QStringLiteral("Настройки загружены из файла"));
    }

    // After the password is entered again the factory settings are loaded:
    // the labels no longer name the file, and neither does the report.
    void defaultsAfterAFileRenameTheLabels()
    {
        const QString file = path("site.vdat");
        SettingsModel source;
        // 120 differs from the factory value 300 checked below, so the return to the factory
        // settings is visible in the model and not just in the labels.
        source.itemByAddress(1562)->value = 120;
        QVERIFY(SettingsFile::save(file, source).ok());
        dialogs->answers << file;
        w->ui->open->trigger();
        QCOMPARE(w->file_status_label->text(), QStringLiteral("Открыт файл: ") + file);
        QCOMPARE(w->settings_status_label->text(), QStringLiteral("Настройки загружены из файла"));
        QVERIFY(w->files().Report_Source().contains(QFileInfo(file).fileName()));

        // The answer has to exist before the slot runs, because the dialog opens inside it. The
        // password is read from the current settings, so it is the one the window will accept.
        LinkTest::PasswordAnswer answer(w->settings.image(Catalogue::kPasswordSlot)->value);
        // The slot is called by name and, in the same thread, runs to its end before
        // invokeMethod() returns, so the results can be checked at once.
        QMetaObject::invokeMethod(w.get(), "on_enter_password_triggered");
        QCOMPARE(answer.opened, 1);
        QCOMPARE(int(w->settings.itemByAddress(1562)->value), 300);   // the factory value
        QCOMPARE(w->file_status_label->text(), kNoFile);
        QCOMPARE(w->settings_status_label->text(), QStringLiteral("Загружены заводские настройки"));
        QVERIFY(!w->files().Report_Source().contains(QFileInfo(file).fileName()));
    }

    // A plain file stands where the path needs a folder. Opening fails for every user, root
    // included, so no permissions have to be changed. The status bar and the label must not claim
    // a save.
    void saveIntoUnwritableFolder()
    {
        const QString notADir = path("plain-file");
        QVERIFY(writeAll(notADir, "x"));
        const QString file = notADir + QStringLiteral("/s.vdat");
        dialogs->answers << file;
        w->ui->save_as->trigger();
        QCOMPARE(msgs->boxes.size(), 1);
        QCOMPARE(msgs->boxes[0].kind, Msg::Kind::Warning);
        QCOMPARE(msgs->boxes[0].title, QStringLiteral("Ошибка"));
        QVERIFY2(msgs->boxes[0].text.startsWith(QStringLiteral("Не удается открыть файл ")
                                                + QDir::toNativeSeparators(file) + "\n"),
                 qPrintable(msgs->boxes[0].text));
        QCOMPARE(statusText(), QString());
        QCOMPARE(w->settings_status_label->text(), kNotLoaded);
    }

    void readOnlyFolderKeepsTheExistingFile()
    {
        // A subfolder is used so that the working folder itself stays writable for the
        // configuration file's owner and for the clean-up.
        QDir(dir.path()).mkdir(QStringLiteral("ro"));
        const QString file = path("ro/kept.vdat");
        QVERIFY(writeAll(file, "old content"));
        // Readable and searchable for everybody, writable for nobody.
        QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        SettingsFile::setRememberedPath(file);
        {
            // The working folder is passed and not the read-only one, since it is the parent that
            // the unprivileged user could not pass through. Only the save runs in this block: the
            // mode is put back below with the original rights.
            WithoutRoot unprivileged(dir.path());
            QVERIFY(unprivileged.ok());
            w->ui->save->trigger();
        }
        // The folder must be writable again, or an ordinary user could not delete the file in it
        // when the working folder is cleared.
        QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No answer was queued for the question; the second box shows that the save went on after
        // it and failed at opening the file.
        QCOMPARE(msgs->boxes.size(), 2);   // the question, then the error
        QCOMPARE(msgs->boxes[1].title, QStringLiteral("Ошибка"));
        QVERIFY(msgs->boxes[1].text.startsWith(QStringLiteral("Не удается открыть файл ")));
        QCOMPARE(readAll(file), QByteArray("old content"));
    }

    void failedWriteShowsTheErrorAndKeepsTheFile()
    {
        const QString file = path("kept.vdat");
        QVERIFY(writeAll(file, Fixture::build(Fixture::Spec{})));
        // The old file is a complete, valid one, so the comparison at the end would also catch a
        // save that replaced it with a shortened version.
        const QByteArray before = readAll(file);
        SettingsFile::setRememberedPath(file);
        {
            // Every write beyond 100 bytes fails, even for root.
            FileSizeLimit limit(100);
            w->ui->save->trigger();
        }
        QCOMPARE(msgs->boxes.size(), 2);
        QCOMPARE(msgs->boxes[1].kind, Msg::Kind::Warning);
        QCOMPARE(msgs->boxes[1].title, QStringLiteral("Ошибка"));
        // The message differs from the one for a file that cannot be opened: here opening works
        // and the writing fails.
        QVERIFY2(msgs->boxes[1].text.startsWith(QStringLiteral("Ошибка записи файла ")
                                                + QDir::toNativeSeparators(file) + "\n"),
                 qPrintable(msgs->boxes[1].text));
        // The failed save must leave every byte of the old file in place, and the labels and the
        // status bar must not report success.
        QCOMPARE(readAll(file), before);
        QCOMPARE(w->settings_status_label->text(), kNotLoaded);
        QCOMPARE(statusText(), QString());
    }
};

QTEST_MAIN(TestFilesUi)
#include "tst_filesui.moc"
