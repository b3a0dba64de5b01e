/*
 * Keeps one translator for each registered base name and folder and reloads them all when the
 * language changes. Registering a file only adds it to the list; setLanguage does the loading and
 * installing, so files should be registered before it is called. The menu actions carry their
 * language name as data, and a choice in the menu reaches setLanguage through onLanguageChanged.
 * An empty language name stands for the system locale.
 */
#include "i18n/qttranslationswitch.h"
#include "model/installation.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QLoggingCategory>
#include <QTranslator>

// QT_LOGGING_RULES="vtan.translations.debug=true" shows which catalogue file
// each translation came from.
Q_LOGGING_CATEGORY(lcTranslations, "vtan.translations", QtInfoMsg)

// The flag icons live in the static GUI library's resources.
static void initResources() { Q_INIT_RESOURCE(resources); }

QtTranslationSwitch *QtTranslationSwitch::s_instance = nullptr;

QtTranslationSwitch *QtTranslationSwitch::instance()
{
    if (!s_instance) {
        s_instance = new QtTranslationSwitch;
        // Gone with the application object, while it can still take the
        // translators back.
        qAddPostRoutine(&QtTranslationSwitch::destroyInstance);
    }
    return s_instance;
}

void QtTranslationSwitch::destroyInstance()
{
    delete s_instance;
    // Back to null, so a later instance() makes a new object instead of returning the deleted one.
    s_instance = nullptr;
}

QtTranslationSwitch::QtTranslationSwitch()
{
    // Resources in a static library may be dropped by the linker unless something refers to them,
    // and the icon paths below need them registered.
    initResources();
    group = new QActionGroup(this);
    group->setExclusive(true);
    connect(group, &QActionGroup::triggered, this, &QtTranslationSwitch::onLanguageChanged);

    systemAction = new QAction(this);
    systemAction->setCheckable(true);
    systemAction->setData(QString());
    russianAction = new QAction(QIcon(QStringLiteral(":/qttrans/lang/ru.png")), QString(), this);
    russianAction->setCheckable(true);
    russianAction->setData(QStringLiteral("ru"));
    englishAction = new QAction(QIcon(QStringLiteral(":/qttrans/lang/en.png")), QString(), this);
    englishAction->setCheckable(true);
    englishAction->setData(QStringLiteral("en"));
    group->addAction(systemAction);
    group->addAction(russianAction);
    group->addAction(englishAction);
    retranslate();
}

QtTranslationSwitch::~QtTranslationSwitch()
{
    // The translators are also children of this object. Deleting one takes it off the parent's
    // list, so QObject's own cleanup doesn't delete it twice.
    for (const TranslationEntry &e : translations) {
        QCoreApplication::removeTranslator(e.translator);
        delete e.translator;
    }
}

void QtTranslationSwitch::setTranslationsDir(const QString &path)
{
    QString dir = path;
    // "translations" becomes the application folder plus "/translations"; an absolute path is used
    // as it is.
    if (QDir::isRelativePath(dir))
        dir = QCoreApplication::applicationDirPath() + QLatin1Char('/') + dir;
    // The folder is passed explicitly because translationsDir is set only on the next line; the
    // second registration then relies on it.
    addTranslation(QStringLiteral("qt"), dir);
    translationsDir = dir;
    addTranslation(QStringLiteral("qttranslationswitch"));
}

void QtTranslationSwitch::addTranslation(const QString &name, const QString &dir)
{
    // The default is filled in before the comparison, so an empty dir and the same folder written
    // out count as one file. The entry keeps this folder even if the default changes later.
    const QString folder = dir.isEmpty() ? translationsDir : dir;
    // The same file twice would only install a second identical translator.
    for (const TranslationEntry &e : translations)
        if (e.name == name && e.dir == folder)
            return;
    translations.append({new QTranslator(this), name, folder});
}

QStringList QtTranslationSwitch::registeredFiles() const
{
    QStringList files;
    for (const TranslationEntry &e : translations)
        files << e.dir + QLatin1Char('/') + e.name;
    return files;
}

QList<QAction *> QtTranslationSwitch::actions() const
{
    return group->actions();
}

QLocale QtTranslationSwitch::locale() const
{
    return language.isEmpty() ? QLocale::system() : QLocale(language);
}

void QtTranslationSwitch::setLanguage(QString name)
{
    language = name;
    const QLocale loc = locale();
    // setChecked emits toggled but not triggered, so ticking the action here doesn't lead back
    // into onLanguageChanged.
    for (QAction *a : group->actions())
        if (a->data().toString() == name)
            a->setChecked(true);
    const QString appDir = QCoreApplication::applicationDirPath();
    // Qt searches the translator installed last first. Taking each one out and installing it again
    // in list order keeps later registrations ahead of earlier ones.
    for (const TranslationEntry &e : translations) {
        QCoreApplication::removeTranslator(e.translator);
        // Beside the executable first, then in the installed data folder. A
        // missing file leaves the translator empty: the source texts show.
        bool loaded = false;
        // The first folder that yields a catalogue ends the search. For "qt" and Russian, load
        // tries names such as qt_ru_RU.qm and qt_ru.qm.
        for (const QString &dir : Installation::searchDirs(e.dir, appDir))
            if ((loaded = e.translator->load(loc, e.name, QStringLiteral("_"), dir)))
                break;
        if (loaded)
            qCDebug(lcTranslations, "%s: %s", qPrintable(e.name), qPrintable(e.translator->filePath()));
        else
            qCDebug(lcTranslations, "%s: no catalogue for %s", qPrintable(e.name), qPrintable(loc.name()));
        QCoreApplication::installTranslator(e.translator);
    }
    // Comes after the loop because tr() looks in the installed translators.
    retranslate();
}

void QtTranslationSwitch::onLanguageChanged(QAction *act)
{
    const QString name = act->data().toString();
    // Choosing the current language again would only reload the same files.
    if (name != language)
        setLanguage(name);
}

// An action stores its text as a finished string, so the texts have to be set anew after each
// language change.
void QtTranslationSwitch::retranslate()
{
    systemAction->setText(tr("System"));
    systemAction->setToolTip(tr("Set system language"));
    russianAction->setText(tr("Russian"));
    russianAction->setToolTip(tr("Set russian language"));
    englishAction->setText(tr("English"));
    englishAction->setToolTip(tr("Set english language"));
}
