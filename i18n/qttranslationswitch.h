#pragma once
// Loads the program's translation files and switches the interface language.
// One instance per process; it keeps a list of translation files (a base name
// in a folder each) and reloads all of them for the chosen language.
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

class QAction;
class QActionGroup;
class QTranslator;

class QtTranslationSwitch : public QObject
{
    Q_OBJECT

public:
    static QtTranslationSwitch *instance();

    // Default folder; a relative one is taken from the application folder.
    // Registers the toolkit's own texts and the switch's action texts.
    void setTranslationsDir(const QString &path);
    // One translation file; an empty dir means the default folder.
    void addTranslation(const QString &name, const QString &dir = QString());

    // System, Russian, English: for a language menu.
    QList<QAction *> actions() const;
    QLocale locale() const;

    QString currentLanguage() const { return language; }
    QString translationsDirectory() const { return translationsDir; }
    // Registered files as folder + "/" + base name, in registration order.
    QStringList registeredFiles() const;

    QAction *systemAction = nullptr;
    QAction *russianAction = nullptr;
    QAction *englishAction = nullptr;

public slots:
    void setLanguage(QString name);

private slots:
    void onLanguageChanged(QAction *act);

private:
    QtTranslationSwitch();
    ~QtTranslationSwitch() override;
    void retranslate();

    struct TranslationEntry {
        QTranslator *translator;
        QString name;
        QString dir;
    };

    QString language;
    QString translationsDir;
    QActionGroup *group = nullptr;
    QList<TranslationEntry> translations;

    static QtTranslationSwitch *s_instance;
    static void destroyInstance();
};
