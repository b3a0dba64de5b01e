/*
 * Runs one command per call: main takes out the global options, looks up the next word among the
 * registered commands and passes the remaining arguments to that command's function. Commands
 * enter the list through the CliCommand constructor, which for file-level objects runs before
 * main. cliOut and cliOutFlush note the first failed write to standard output in stdoutErrno.
 * After the command, finish turns such a failure, a trace failure or a stop by signal into the
 * exit code.
 */
#include "cli/cliarchive.h"
#include "cli/clicommand.h"
#include "cli/clisignals.h"
#include "cli/clitrace.h"
#include "files/core/filewrite.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
// The list is created on the first call. Commands are file-level objects in several source files,
// whose order of construction the language leaves open; a plain global list might not exist yet
// when the first one registers.
QList<const CliCommand *> &registry()
{
    static QList<const CliCommand *> list;
    return list;
}

// The stream is a parameter because requested help is a result and goes to standard output, while
// a missing command is an error and goes to standard error.
void usage(FILE *to)
{
    QString text = QStringLiteral("Usage: vtan-cli COMMAND [OPTIONS]\n\n"
                                  "Service tool for the V-TAN-100 controller and its settings files.\n\n"
                                  "Commands:\n");
    // The commands appear in the order they registered, and section() cuts each help text to its
    // first line.
    for (const CliCommand *c : registry())
        text += QStringLiteral("  %1\n      %2\n").arg(QString::fromUtf8(c->synopsis), QString::fromUtf8(c->help).section('\n', 0, 0));
    text += QStringLiteral("\nGlobal options:\n"
                           "  --trace FILE\n"
                           "      write every request sent to the controller and its outcome to FILE,\n"
                           "      one line each (\"-\": standard error); the password value shows as ***.\n"
                           "      A device or FIFO is refused; a trace that cannot be written fails the\n"
                           "      command (exit 1) once its controller operation has ended\n"
                           "  --archive FILE\n"
                           "      the settings archive database to use instead of the program's own\n"
                           "      (read and write store snapshots in it; see \"vtan-cli archive --help\")\n");
    text += QStringLiteral("\n\"vtan-cli COMMAND --help\" shows the details of one command.\n"
                           "Exit codes: 0 done, 1 failed or refused, 2 usage error; 129, 130, 143 stopped\n"
                           "by SIGHUP, SIGINT, SIGTERM (the request on the line is answered first, and a\n"
                           "message says what was written to the controller).\n");
    std::fputs(text.toUtf8().constData(), to);
}
} // namespace

// The texts are kept as pointers and the list stores the object's address, so both must stay valid
// as long as commands are looked up. String literals and file-level objects do.
CliCommand::CliCommand(const char *n, const char *s, const char *h, std::function<int(const QStringList &)> r)
    : name(n), synopsis(s), help(h), run(std::move(r))
{
    registry().append(this);
}

const QList<const CliCommand *> &cliCommands() { return registry(); }

void cliError(const QString &message)
{
    // Adds the program name and the newline, so callers pass neither.
    std::fputs(("vtan-cli: " + message + "\n").toUtf8().constData(), stderr);
    std::fflush(stderr);
}

namespace {
int stdoutErrno = 0;   // the first failed write to standard output

// Keeps the first cause, which later failures would hide. When the stream is marked as failed but
// errno is 0, EIO is stored, because 0 here means no failure.
void noteStdoutFailure()
{
    if (stdoutErrno == 0)
        stdoutErrno = errno != 0 ? errno : EIO;
}

// What the command printed must have arrived: standard output redirected to a
// full disk fails the command instead of leaving a cut file behind exit 0. So
// does a trace that could not be written. A command stopped by a signal fails
// with 128 + the signal.
int finish(int code)
{
    // Cleared so that an old error left by the command is not taken for the cause of a failed
    // flush.
    errno = 0;
    // Buffered text may meet a full disk only at this flush; ferror also catches earlier printf or
    // fputs calls whose results nobody looked at.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        noteStdoutFailure();
    bool failed = false;
    if (stdoutErrno != 0) {
        cliError(QStringLiteral("standard output could not be written (%1); what it holds is incomplete")
                     .arg(QString::fromLocal8Bit(std::strerror(stdoutErrno))));
        failed = true;
    }
    const QString trace = CliTrace::failure();
    if (!trace.isEmpty()) {
        cliError(trace);
        failed = true;
    }
    // A stop replaces CliFailed and nothing else: a command that still finished with 0 keeps 0.
    // For SIGINT, signal 2, the code is 130.
    if (CliSignals::stopped() && code == CliFailed)
        return CliSignals::exitCode();
    // A lost output or trace turns 0 into 1 but does not hide a code that already tells of an
    // error, such as 2.
    return failed && code == CliOk ? CliFailed : code;
}
} // namespace

void cliOut(const QString &text)
{
    errno = 0;
    // Success here means the text was accepted into the buffer, not that it arrived; that shows at
    // a flush.
    if (std::fputs(text.toUtf8().constData(), stdout) < 0)
        noteStdoutFailure();
}

bool cliOutFlush()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        noteStdoutFailure();
    // Stays false once a write has failed, even if this flush went well, because stdoutErrno is
    // not reset.
    return stdoutErrno == 0;
}

int main(int argc, char **argv)
{
    // Over the file-size limit a write fails and says so, instead of SIGXFSZ
    // ending a write all between two registers.
    FileWrite::ignoreFileSizeSignal();
    // The report lays out text for its PDF, which needs Qt's GUI side; it
    // never shows anything, so it runs off screen unless told otherwise.
    std::unique_ptr<QCoreApplication> app;
    // Looks at the raw argv because arguments() needs the application object that is being chosen
    // here.
    if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The platform variable has to be set before this constructor, which is where Qt picks its
        // platform plugin.
        app.reset(new QGuiApplication(argc, argv));
    } else {
        app.reset(new QCoreApplication(argc, argv));
    }
    QStringList args = app->arguments().mid(1);
    QString traceError;
    // Both calls take their option out of args, so the commands do not see it. The second is
    // skipped when the first fails, so traceError holds the message of the one that failed.
    if (!CliTrace::takeOption(args, &traceError) || !CliArchive::takeOption(args, &traceError)) {
        cliError(traceError);
        return CliUsage;
    }
    if (args.isEmpty()) {
        usage(stderr);
        return CliUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        // "help show" and "--help show" print that command's details; an unknown name falls
        // through to the general text.
        if (!args.isEmpty()) {
            for (const CliCommand *c : registry())
                if (args.first() == QLatin1String(c->name)) {
                    std::printf("Usage: vtan-cli %s\n\n%s\n", c->synopsis, c->help);
                    return CliOk;
                }
        }
        usage(stdout);
        return CliOk;
    }
    for (const CliCommand *c : registry()) {
        if (name != QLatin1String(c->name))
            continue;
        // Answered before the trace is opened, so asking for help does not touch the trace file.
        if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
            std::printf("Usage: vtan-cli %s\n\n%s\n", c->synopsis, c->help);
            return CliOk;
        }
        // A trace that cannot be opened stops the command before it runs, so no operation goes
        // ahead without the record that was asked for.
        if (!CliTrace::open(&traceError)) {
            cliError(traceError);
            return CliFailed;
        }
        return finish(c->run(args));
    }
    cliError(QStringLiteral("unknown command \"%1\"; see \"vtan-cli --help\"").arg(name));
    return CliUsage;
}
