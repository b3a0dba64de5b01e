// "vtan-cli check FILE [--model NAME]": the conflicts of a settings file.
#include "cli/clicommand.h"
#include "cli/settingscsv.h"
#include "editors/core/settingscheck.h"
#include "model/settingsmodel.h"

#include <optional>

namespace {

// Loads one settings file into a SettingsModel and prints what the checks find in it, one line per
// finding. The option and its value are cut out of a copy of the arguments first, so that exactly
// the file name must remain. The list of findings also decides the exit code: empty gives CliOk,
// otherwise CliFailed, which a file that does not load returns too.
int runCheck(const QStringList &arguments)
{
    QStringList args = arguments;
    // Stays unset without --model, which checkImage can tell apart from a name that was given but
    // is empty.
    std::optional<QString> modelName;
    // Only the first --model is looked up. A second one stays in the list and ends in the usage
    // error below.
    const int at = args.indexOf(QStringLiteral("--model"));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            cliError(QStringLiteral("check: --model needs a model name; see \"vtan-cli check --help\""));
            return CliUsage;
        }
        modelName = args.at(at + 1);
        // Removes the option and its value: in "FILE --model X" at is 1, so elements 1 and 2 go
        // and FILE remains. The bounds test above guarantees that both exist.
        args.erase(args.begin() + at, args.begin() + at + 2);
    }
    // A leading dash is taken for an unknown option, so a file named that way has to be given with
    // a path, such as ./-a.vdat.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        cliError(QStringLiteral("check takes one settings file; see \"vtan-cli check --help\""));
        return CliUsage;
    }
    SettingsFile::Result file;
    if (!SettingsCsv::loadFile(args.first(), &file))
        return CliFailed;
    SettingsModel model;
    // Both checks read the model and not the file result, so the values must be applied before
    // they run.
    SettingsFile::apply(file, model);
    // Values the controller would not take are listed after the conflicts.
    const QVector<SettingsCheck::Conflict> conflicts =
        SettingsCheck::checkImage(model, modelName) + SettingsCheck::outOfRange(model);
    QString out;
    for (const SettingsCheck::Conflict &c : conflicts)
        out += SettingsCheck::conflictLine(c) + QLatin1Char('\n');
    cliOut(out);
    return conflicts.isEmpty() ? CliOk : CliFailed;
}

const CliCommand checkCommand(
    "check", "check FILE [--model NAME]",
    "Check a settings file (.vdat) for conflicts before it goes to a controller.\n\n"
    "The relay and input assignment checks of the program's editors run over the\n"
    "whole set: a relay claimed by an engine function and by an executive device\n"
    "or a protection output, two executive devices on one relay, one engine\n"
    "function on two relays, one input function on two inputs (analog inputs 6..10\n"
    "only while in contact mode). Protection outputs may share a relay.\n"
    "With --model the model checks run too: MPU feedback (2592) and power\n"
    "management (8001) need the model V-TAN-100.\n"
    "Every value outside its parameter's limits is listed as well, after the\n"
    "conflicts; such a set is never written (see \"vtan-cli write\").\n"
    "One line per conflict on standard output: the parameter numbers involved, the\n"
    "refused one first, then the message the program shows, for example\n"
    "  2622, 2612: Реле занято управлением исполнительным устройством\n"
    "  3001: Значение 200.0 % вне допустимых пределов 100.0 … 150.0 %\n"
    "Exit codes: 0 no conflict, 1 conflicts or values out of range found or the\n"
    "file refused (damaged or foreign; message on standard error), 2 usage error.",
    runCheck);

} // namespace
