// "vtan-cli command CODE": one operator command, written to holding register 1
// through the exchange engine after the window's connection sequence.
#include "cli/clicommand.h"
#include "cli/clisession.h"

namespace {

// Sends one operator command to the controller, after the whole command line has been checked. The
// code is taken off the argument list first, then the connection options, and whatever is left
// over is a usage error. Ordinary codes go through connectController, which must succeed before
// MB_Send_Command is run. The boot loader command only opens the link and sets the controller
// address itself. Both ways meet again in the same run call and the same error handling.
constexpr int kFirstCode = 1;
constexpr int kLastCode = 27;   // 28 belongs to the settings writes

int runCommand(const QStringList &arguments)
{
    QStringList args = arguments;
    // The code has to be the first word, so "command --port P 1" is refused here, as is a negative
    // number such as -1.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        cliError(QStringLiteral("command needs a command code; see \"vtan-cli command --help\""));
        return CliUsage;
    }
    bool ok = false;
    // Base 10 is fixed: "010" reads as 10, and "0x1" fails the conversion. takeFirst leaves only
    // the connection options in the list.
    const int code = args.takeFirst().toInt(&ok, 10);
    if (!ok || code < kFirstCode || code > kLastCode) {
        cliError(QStringLiteral("the command code must be %1 to %2; 28 is sent only after a settings write")
                     .arg(kFirstCode)
                     .arg(kLastCode));
        return CliUsage;
    }
    // Decides three things below: the default password, the refusal of a gateway and the way the
    // link is opened. The default is added only when --password is absent, so a password that was
    // typed in is kept.
    const bool boot = code == ExchangeEngine::kBootCommand;
    // The boot loader command goes without password, as in the window.
    if (boot && !args.contains(QStringLiteral("--password")))
        args << QStringLiteral("--password") << QStringLiteral("0");
    CliConnection c;
    QString error;
    if (!CliSession::takeConnectionOptions(args, &c, &error)) {
        cliError(error + QStringLiteral("; see \"vtan-cli command --help\""));
        return CliUsage;
    }
    if (!args.isEmpty()) {
        cliError(QStringLiteral("unexpected argument \"%1\"; see \"vtan-cli command --help\"").arg(args.first()));
        return CliUsage;
    }

    // The host is known only after the options are parsed, and the test must stay ahead of opening
    // the link for "nothing was sent" to be true.
    if (boot && !c.host.isEmpty()) {
        cliError(QStringLiteral("command 26 needs the serial line: the boot loader cannot be reached through a "
                                "gateway; nothing was sent"));
        return CliUsage;
    }
    CliSession s;
    if (boot) {
        // A controller too old to be identified still takes the boot loader command.
        if (!s.openLink(c, &error)) {
            cliError(error);
            return CliFailed;
        }
        // This path skips connectController, so the engine gets the address here, before the
        // command is run.
        s.engine.setServerAddress(c.address);
    } else if (!s.connectController(c, &error)) {
        cliError(error);
        return CliFailed;
    }

    if (!s.run([&] { s.engine.MB_Send_Command(code); }, QStringLiteral("command %1").arg(code), &error)) {
        cliError(error);
        // A failed exchange takes its exit code from the session's outcome, while a failed
        // connection returns CliFailed directly.
        return CliSession::exitCode(s.outcome);
    }
    cliOut(QStringLiteral("Command %1 sent\n").arg(code));
    return CliOk;
}

const CliCommand commandCommand(
    "command", "command CODE (--port P | --host H[:PORT]) [--address N] --password N",
    "Send one operator command to the controller (written to holding register 1).\n"
    "The connection sequence runs first: identification (firmware 3.003 or newer)\n"
    "and the password check, as in the program's window.\n"
    "Codes: 1 start, 2 stop, 3/4 generator breaker on/off, 5/6 mains breaker on/off,\n"
    "7/8 relay 3 on/off, 9/10 relay 24, 11/12 relay 25, 13/14 relay 26,\n"
    "15/16 relay 27, 17/18 relay 29, 19/20 relay 43, 22/21 relay 45 on/off,\n"
    "23 LED test, 24 return to factory settings, 25 erase counters,\n"
    "26 go to the boot loader (no identification, no password needed),\n"
    "27 set the clock from holding registers 1588..1593.\n"
    "--port names the serial port, --host H[:PORT] a Modbus TCP gateway to the\n"
    "controller (port 502 by default); --address is 1 to 247 (default 10);\n"
    "--password is the controller password, 0 to 9999.\n"
    "Exit code 1 when the controller does not answer, its firmware is too old,\n"
    "the password is wrong or the command write fails.",
    runCommand);

} // namespace
