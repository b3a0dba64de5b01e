// "vtan-cli info": the controller's model, firmware version and serial number,
// read by the same connection sequence the window runs.
#include "cli/clicommand.h"
#include "cli/clisession.h"

namespace {

// Prints the model, firmware version and serial number of a controller. It runs the full
// connection sequence but does not treat its failure as final: once the engine reports the
// controller as connected, the three fields are printed. Only after that do refused firmware or a
// password that was never read turn the result into CliFailed. A failure that comes after the
// password was read is accepted.
int runInfo(const QStringList &arguments)
{
    QStringList args = arguments;
    // The password is read from the controller but not checked here.
    if (!args.contains(QStringLiteral("--password")))
        args << QStringLiteral("--password") << QStringLiteral("0");
    CliConnection c;
    QString error;
    if (!CliSession::takeConnectionOptions(args, &c, &error)) {
        cliError(error + QStringLiteral("; see \"vtan-cli info --help\""));
        return CliUsage;
    }
    if (!args.isEmpty()) {
        cliError(QStringLiteral("unexpected argument \"%1\"; see \"vtan-cli info --help\"").arg(args.first()));
        return CliUsage;
    }

    CliSession s;
    bool passwordRead = false;
    // Connected before connectController, because the signal comes during that call.
    QObject::connect(&s.link, &ControllerLink::passwordChecked, [&passwordRead] { passwordRead = true; });
    // The result is only kept for now, since the sequence can fail at the password after the
    // identity has been read.
    const bool connected = s.connectController(c, &error);
    if (!s.engine.controller_connected) {
        cliError(error);
        return CliFailed;
    }
    cliOut(QStringLiteral("Model: %1\nFirmware: %2\nSerial number: %3\n")
               .arg(s.data.modelName(), ControllerLink::versionText(s.data.firmware_version),
                    s.data.serialNumber()));
    // Stands after the output on purpose: with firmware 3.002 the user still sees the three
    // fields, then the refusal and CliFailed.
    if (!ControllerLink::firmwareAccepted(s.data.firmware_version)) {
        cliError(QStringLiteral("firmware %1 is refused: %2")
                     .arg(ControllerLink::versionText(s.data.firmware_version), LinkText::oldFirmware()));
        return CliFailed;
    }
    // With the added password 0 connected is usually false, and passwordRead tells the harmless
    // case from a real one: false and true ends in CliOk, false and false reports the error.
    if (!connected && !passwordRead) {
        cliError(error);
        return CliFailed;
    }
    return CliOk;
}

const CliCommand infoCommand(
    "info", "info (--port P | --host H[:PORT]) [--address N]",
    "Print the controller's model, firmware version and serial number.\n"
    "--port names the serial port (COM5, ttyUSB0 or a device path such as a\n"
    "pseudo-terminal), --host H[:PORT] a Modbus TCP gateway to the controller\n"
    "(port 502 by default); --address is the Modbus address, 1 to 247 (default 10).\n"
    "The line runs at 9600 baud, 8N1, with a 1000 ms response time-out and 3 retries.\n"
    "Output, one field a line:\n"
    "  Model: V-TAN-100\n"
    "  Firmware: 3.005\n"
    "  Serial number: ...\n"
    "Exit code 1 when the port cannot be opened, the controller does not answer,\n"
    "or its firmware is 3.002 or older (the fields are printed all the same).",
    runInfo);

} // namespace
