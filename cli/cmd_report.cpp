// "vtan-cli report FILE --out REPORT.pdf|.html": the settings report of a file.
#include "cli/clicommand.h"
#include "cli/settingscsv.h"
#include "files/core/settingsreview.h"
#include "model/settingsmodel.h"
#include "report/reportwriter.h"

#include <QFileInfo>

#ifndef VTAN_PROGRAM_VERSION
#error "VTAN_PROGRAM_VERSION must give the program version"
#endif

namespace {

// Works in stages: parse the arguments, load the settings, build the report, write it. A bad
// command line returns CliUsage before the settings file is opened; a failed load or write returns
// CliFailed.
int runReport(const QStringList &args)
{
    QStringList files;
    QString out;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--out")) {
            // Tested before args[++i] would read past the list: with the arguments "a.vdat --out",
            // i is 1 and the size 2, so this is a usage error.
            if (i + 1 >= args.size()) {
                cliError(QStringLiteral("report: --out needs a file name; see \"vtan-cli report --help\""));
                return CliUsage;
            }
            // The increment also keeps the loop from taking the report's name for a second
            // settings file. A repeated --out replaces the earlier name.
            out = args[++i];
        } else if (a.startsWith(QLatin1Char('-'))) {
            cliError(QStringLiteral("report: unknown option \"%1\"; see \"vtan-cli report --help\"").arg(a));
            return CliUsage;
        } else {
            files << a;
        }
    }
    // An empty name covers both a missing --out and one given as an empty string.
    if (files.size() != 1 || out.isEmpty()) {
        cliError(QStringLiteral("report takes one settings file and --out REPORT.pdf|.html; "
                                "see \"vtan-cli report --help\""));
        return CliUsage;
    }
    // The text after the last dot, in lower case: "R.PDF" passes, "r.pdf.txt" gives "txt" and is
    // refused.
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("html") && suffix != QLatin1String("htm")) {
        cliError(QStringLiteral("report: \"%1\" must end in .pdf, .html or .htm").arg(out));
        return CliUsage;
    }

    SettingsFile::Result loaded;
    if (!SettingsCsv::loadFile(files[0], &loaded))
        return CliFailed;   // nothing is written for a refused file

    // The order matters: the file's values go over the defaults, not the other way round.
    SettingsModel model;
    model.Default_Settings_Init();
    SettingsFile::apply(loaded, model);
    SettingsReview::ReportInfo info;
    info.programVersion = QStringLiteral(VTAN_PROGRAM_VERSION);
    info.when = QDateTime::currentDateTime();
    info.source = SettingsReview::fileSource(files[0]);
    QString error;
    // The same HTML is handed over for both formats; the path, whose ending was checked above, is
    // what tells them apart.
    if (!ReportWriter::write(out, SettingsReview::reportHtml(model, info), &error)) {
        cliError(QStringLiteral("%1: %2").arg(out, error));
        return CliFailed;
    }
    return CliOk;
}

// The constructor puts this object into the command list, so nothing else has to refer to it. main
// also compares argv[1] with "report" to choose the application class, so a new name here needs
// the same change there.
const CliCommand reportCommand(
    "report", "report FILE.vdat --out REPORT.pdf|REPORT.html",
    "Write the settings report of a settings file as PDF or HTML.\n"
    "The same report as the window's \"Отчет о настройках...\": program version, date and time, the file's\n"
    "name, then every parameter grouped by submenu with number, name, value,\n"
    "unit and limits, values that differ from the factory defaults marked, and\n"
    "how many differ. The output's ending chooses the format: .pdf (A4, page\n"
    "numbers) or .html / .htm (one self-contained page).\n"
    "Exit codes: 0 written, 1 the file cannot be used or the report cannot be\n"
    "written (message on standard error; no report is left behind), 2 usage error.",
    runReport);

} // namespace
