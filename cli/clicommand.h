#pragma once
// Subcommands of vtan-cli register themselves with a static CliCommand object.
#include <QStringList>
#include <functional>

enum CliExit { CliOk = 0, CliFailed = 1, CliUsage = 2 };

struct CliCommand {
    // run() receives the arguments after the subcommand name and returns a CliExit.
    CliCommand(const char *name, const char *synopsis, const char *help,
               std::function<int(const QStringList &)> run);
    const char *name;
    const char *synopsis;   // one line for the command list
    const char *help;       // full text for "vtan-cli help NAME" / "NAME --help"
    std::function<int(const QStringList &)> run;
};

const QList<const CliCommand *> &cliCommands();

// Small helpers shared by the subcommands.
void cliError(const QString &message);          // "vtan-cli: message" on stderr
void cliOut(const QString &text);               // UTF-8 on stdout, no newline added
bool cliOutFlush();                             // flushes stdout; false once any write to it failed
