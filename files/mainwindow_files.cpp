// Settings files: open, save and save as from the "Файл" menu.
#include "files/mainwindow_files.h"
#include "app/messagebox.h"
#include "link/core/exchangeengine.h"
#include "model/settingsmodel.h"

#include "editors/core/settingscheck.h"
#include "files/core/settingsfile.h"
#include "files/filedialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {
const int kStatusTimeout = 5000;
// Also supplies the suffix of the save dialogs: getSaveFileName() derives "vdat" from it.
QString filter() { return QStringLiteral("*.vdat"); }
QString saveTitle() { return QStringLiteral("Сохранить файл настроек"); }
QString errorTitle() { return QStringLiteral("Ошибка"); }
QString warningTitle() { return QStringLiteral("Предупреждение"); }
} // namespace

FilesUi::FilesUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data, QMainWindow *window,
                 Labels labels, Actions actions, QString programVersion)
    : settings(settings)
    , engine(engine)
    , data(data)
    , window(window)
    , labels(labels)
    , actions(std::move(actions))
    , programVersion(std::move(programVersion))
{
}

// Returns false even when the password is then entered correctly, because access is not checked
// again after enterPassword(). The user repeats the command.
bool FilesUi::Files_Access_Gate()
{
    if (engine.access_granted)
        return true;
    window->statusBar()->showMessage(QStringLiteral("Отказано в доступе. Введите правильный пароль"), kStatusTimeout);
    Msg::information(window, QStringLiteral("Справка"), QStringLiteral("Отказано в доступе. Введите пароль"));
    actions.enterPassword();
    return false;
}

void FilesUi::Open_File()
{
    if (!Files_Access_Gate())
        return;
    // The remembered path is a full file name, so the dialog starts in that file's folder.
    const QString remembered = SettingsFile::rememberedPath();
    const QString file_name = FileDialog::getOpenFileName(window, QStringLiteral("Открыть файл настроек"),
                                                          remembered.isEmpty() ? FileDialog::defaultDir() : remembered,
                                                          filter());
    if (file_name.isEmpty())
        return;
    Open_Settings_File(file_name);
}

// Does not check access itself; Open_File() does so before calling. A non-empty shown_name stands
// for the file in the label, in review_file and in the callback, and keeps file_name from being
// stored as the remembered path.
bool FilesUi::Open_Settings_File(const QString &file_name, const QString &shown_name)
{
    SettingsFile::Result result;
    if (!Read_Settings_File(file_name, result, shown_name.isEmpty()))
        return false;
    // Reached only after the whole file has passed both checks, so a failed load leaves the
    // settings as they were.
    SettingsFile::apply(result, settings);

    // Another version number does not stop the load; the user is warned once the values are in
    // place.
    const QString version_warning = result.warningText();
    if (!version_warning.isEmpty())
        Msg::warning(window, warningTitle(), version_warning);

    window->statusBar()->showMessage(QStringLiteral("Настройки загружены"), kStatusTimeout);
    // apply() puts value k into slot k, so the indexes of the values are the changed slots: three
    // values give {0, 1, 2}.
    QVector<int> loaded;
    for (int k = 0; k < result.values.size(); ++k)
        loaded << k;
    Loaded_Values_Refresh(loaded);
    const QString shown = shown_name.isEmpty() ? file_name : shown_name;
    labels.file->setText(QStringLiteral("Открыт файл: ") + shown);
    labels.settings->setText(QStringLiteral("Настройки загружены из файла"));
    review_file = shown;
    // This callback may be left unset, unlike enterPassword and updateSettingsTable, which are
    // called without a test.
    if (actions.settingsOpened)
        actions.settingsOpened(shown);
    return true;
}

void FilesUi::Loaded_Values_Refresh(const QVector<int> &changed)
{
    // Has to be collected before the refresh below, which can change the values; each conflict
    // keeps the value as it was loaded. Only conflicts in the changed slots are kept, so values
    // already out of range elsewhere are not blamed on this load.
    QVector<SettingsCheck::Conflict> outside;
    for (const SettingsCheck::Conflict &c : SettingsCheck::outOfRange(settings))
        if (changed.contains(c.parameters.first().slot))
            outside << c;
    actions.updateSettingsTable();
    if (outside.isEmpty())
        return;
    // A page's spin box keeps its setting within its range: such a value is
    // changed by the refresh, and the user is told to what.
    QStringList lines;
    for (const SettingsCheck::Conflict &c : outside) {
        QString line = SettingsCheck::conflictLine(c);
        const SettingsCheck::Parameter &p = c.parameters.first();
        // Read after the refresh and compared with the loaded value. If 150 was loaded for a range
        // up to 100 and the spin box made it 100, the line ends with the replacement 100; an
        // unchanged value gets no addition.
        const qint16 now = settings.image(p.slot)->value;
        if (now != p.value)
            line += QStringLiteral(", заменено на %1").arg(SettingsCheck::valueText(p.slot, now));
        lines << line;
    }
    Msg::warning(window, warningTitle(),
                 QStringLiteral("Значения вне допустимых пределов (%1):\n\n%2\n\n"
                                "Настройки с такими значениями не будут записаны в контроллер.")
                     .arg(outside.size())
                     .arg(lines.join(QLatin1Char('\n'))));
}

// Only brings the labels and review_file into line; the default values themselves are not loaded
// here.
void FilesUi::Defaults_Loaded()
{
    review_file.clear();
    labels.file->setText(QStringLiteral("Файл с настройками не открыт"));
    labels.settings->setText(QStringLiteral("Загружены заводские настройки"));
}

// Runs from the cheapest test to the full load and shows the failure itself, so the caller only
// has to stop on false. The settings are not touched; the values come back in result.
bool FilesUi::Read_Settings_File(const QString &file_name, SettingsFile::Result &result, bool remember)
{
    // A FIFO or device would block the window on open.
    const QString irregular = SettingsFile::notRegularFile(file_name);
    if (!irregular.isEmpty()) {
        Msg::warning(window, errorTitle(), SettingsFile::cannotOpenText(QDir::toNativeSeparators(file_name), irregular));
        return false;
    }
    {
        // A trial opening that fetches the system's error text. The inner block closes the file
        // again before load() opens it.
        QFile file(file_name);
        if (!file.open(QIODevice::ReadOnly)) {
            Msg::warning(window, errorTitle(),
                         SettingsFile::cannotOpenText(QDir::toNativeSeparators(file_name), file.errorString()));
            return false;
        }
    }
    // Comes after the trial opening and before the load: a file that cannot be opened is not
    // remembered, but one that opens and then proves damaged is.
    if (remember)
        SettingsFile::setRememberedPath(file_name);

    result = SettingsFile::load(file_name);
    switch (result.status) {
    case SettingsFile::Status::Ok:
        return true;
    // Bad contents get a critical box and a status bar message; the remaining failures, such as a
    // file over the size limit or a failed second pass, get a warning box only.
    case SettingsFile::Status::WrongFile:
    case SettingsFile::Status::Damaged:
        window->statusBar()->showMessage(result.message, kStatusTimeout);
        Msg::critical(window, errorTitle(), result.message);
        return false;
    default:
        Msg::warning(window, errorTitle(), result.message);
        return false;
    }
}

// With a remembered path it writes there after a confirmation; without one it asks for a name,
// much like Save_File_As().
void FilesUi::Save_File()
{
    if (!Files_Access_Gate())
        return;
    QString file_name = SettingsFile::rememberedPath();
    if (!file_name.isEmpty()) {
        const int answer = Msg::ask(window, Msg::Kind::Warning, warningTitle(),
                                    QStringLiteral("ВНИМАНИЕ! Настройки будут перезаписаны. Продолжить?"),
                                    {QStringLiteral("Да"), QStringLiteral("Нет")});
        // The answer is the index of the button, so 0 is "Да" and any other result leaves the file
        // alone.
        if (answer != 0)
            return;
    } else {
        file_name = FileDialog::getSaveFileName(window, saveTitle(), FileDialog::defaultDir(), filter());
        // Stored even when cancelled: the next Save asks for a name again.
        SettingsFile::setRememberedPath(file_name);
    }
    if (file_name.isEmpty())
        return;
    Save_Settings_File(file_name);
}

void FilesUi::Save_File_As()
{
    if (!Files_Access_Gate())
        return;
    const QString remembered = SettingsFile::rememberedPath();
    const QString file_name = FileDialog::getSaveFileName(window, saveTitle(),
                                                          remembered.isEmpty() ? FileDialog::defaultDir() : remembered,
                                                          filter());
    if (file_name.isEmpty())
        return;
    // Stored before the write, so a failed save still makes this the path Save_File() uses next. A
    // cancelled dialog has returned above and keeps the old path.
    SettingsFile::setRememberedPath(file_name);
    Save_Settings_File(file_name);
}

// Expects a non-empty path and an access check done by the caller. After a failure the labels and
// review_file still name the previous file.
void FilesUi::Save_Settings_File(const QString &file_name)
{
    const SettingsFile::Result result = SettingsFile::save(file_name, settings);
    if (!result.ok()) {
        Msg::warning(window, errorTitle(), result.message);
        return;
    }
    window->statusBar()->showMessage(QStringLiteral("Настройки сохранены"), kStatusTimeout);
    labels.file->setText(QStringLiteral("Открыт файл: ") + file_name);
    labels.settings->setText(QStringLiteral("Настройки были сохранены в файл"));
    review_file = file_name;
}
