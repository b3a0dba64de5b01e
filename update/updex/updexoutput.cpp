/*
 * Turns command-line arguments into Options and builds the output lines from stage, event and
 * key=value fields. parseArguments validates option values while it collects the arguments and
 * hands back an error code with a detail; errorLine turns such a pair, or one from the update
 * itself, into a line with the help of a shared code table. Error texts and details pass through
 * fieldText on the way, because a colon, an equals sign or a line break in them would split the
 * record. Nothing but constant tables is kept between calls.
 */
#include "update/updex/updexoutput.h"

#include "update/updex/bootprotocol.h"

#include <QHash>

namespace Updex {

QString errorTypeName(ErrorType type)
{
    switch (type) {
    case ErrorType::Utility: return QStringLiteral("utility");
    case ErrorType::Device: return QStringLiteral("device");
    case ErrorType::Interface: return QStringLiteral("interface");
    }
    return QString();
}

// The value after the switch is non-zero, so a type outside the enumeration does not end as
// success.
int exitCodeFor(ErrorType type)
{
    switch (type) {
    case ErrorType::Utility: return ExitUtility;
    case ErrorType::Device: return ExitDevice;
    case ErrorType::Interface: return ExitInterface;
    }
    return ExitUtility;
}

// One table serves both errorText and errorCodes, so an entry added here reaches the two together.
// It is built on the first call. The codes of updex and of the boot loader share the keys and must
// stay distinct: of two equal keys only one text would remain.
static const QHash<int, QString> &codeTexts()
{
    static const QHash<int, QString> texts{
        {ErrInvalidParameter, QStringLiteral("Invalid input parameter")},
        {ErrMissingArguments, QStringLiteral("Insufficient input arguments")},
        {ErrInvalidInterface, QStringLiteral("Specified invalid interface")},
        {ErrFirmwareFile, QStringLiteral("Cannot open firmware file")},
        {ErrDeviceNotFound, QStringLiteral("Bootloader device not found")},
        {ErrDeviceName, QStringLiteral("Invalid device name")},
        {ErrNotBootMode, QStringLiteral("Device not in bootloader mode")},
        {ErrOutputFormat, QStringLiteral("Invalid output format specified")},
        {ErrBaudrate, QStringLiteral("Invalid rs baudrate specified")},
        {ErrParity, QStringLiteral("Invalid rs parity specified")},
        {ErrAddress, QStringLiteral("Invalid modbus address specified")},
        {ErrContext, QStringLiteral("Cannot create modbus context")},
        {ErrSetAddress, QStringLiteral("Cannot set modbus address")},
        {ErrOpenPort, QStringLiteral("Cannot open modbus port")},
        {ErrRead, QStringLiteral("Cannot read modbus registers")},
        {ErrWrite, QStringLiteral("Cannot write modbus registers")},
        {ErrOtherDevice, QStringLiteral("Firmware file is invalid or for another device type")},
        {Boot::DevNotErased, QStringLiteral("Incorrect sign for start write firmware")},
        {Boot::DevFlashWrite, QStringLiteral("Flash memory write error")},
        {Boot::DevRequestLength, QStringLiteral("Invalid request data length")},
        {Boot::DevInvalidCommand, QStringLiteral("Invalid command")},
        {Boot::DevIntegrity, QStringLiteral("Firmware integrity check error")},
        {Boot::DevWriteSector, QStringLiteral("Invalid flash write sector")},
        {Boot::DevNoApplication, QStringLiteral("Main application is't present")},
        {Boot::DevImageSize, QStringLiteral("Invalid firmware size")},
        {Boot::DevCompare, QStringLiteral("Flash compare operation failed")},
    };
    return texts;
}

QString errorText(int code)
{
    return codeTexts().value(code);
}

// The order is that of the hash, not of the values, so callers must not depend on it.
QList<int> errorCodes()
{
    return codeTexts().keys();
}

QString fieldText(const QString &text)
{
    QString s = text;
    // Line breaks are control characters too, so the text stays on one line. "COM1: a=b" becomes
    // "COM1 a b".
    for (QChar &c : s)
        if (c == QLatin1Char(':') || c == QLatin1Char('=') || c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return s.simplified();
}

// The stage is inserted as it is, so it must not contain a colon.
QString startLine(const QString &stage)
{
    return stage + QStringLiteral(":start");
}

QString progressLine(const QString &stage, qint64 done, qint64 full)
{
    return stage + QStringLiteral(":progress:cpl_size=%1:full_size=%2").arg(done).arg(full);
}

QString errorLine(const QString &stage, ErrorType type, int code, const QString &detail)
{
    QString text = errorText(code);
    // Cleaned before the test, so a detail of nothing but separators adds no dangling dash. Code
    // -105 with the detail "COM3 busy" gives err_str=Cannot open modbus port - COM3 busy.
    const QString d = fieldText(detail);
    if (!d.isEmpty())
        text = text.isEmpty() ? d : text + QStringLiteral(" - ") + d;
    QString line = stage + QStringLiteral(":error:err_type=%1:err_code=%2").arg(errorTypeName(type)).arg(code);
    text = fieldText(text);
    // The text is appended, not passed through arg(), so a %1 inside a file name stays text.
    if (!text.isEmpty())
        line += QStringLiteral(":err_str=") + text;
    return line;
}

namespace {

// out is written only on success, so a rejected value leaves the option at its former setting. A
// number too large for an int fails like text that is no number.
bool toInt(const QString &text, int lo, int hi, int *out)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

bool fail(ArgumentError *error, int code, const QString &detail)
{
    error->code = code;
    error->detail = detail;
    return false;
}

} // namespace

// The loop checks the options and gathers the other arguments; the checks after it can then go by
// position, wherever the options stood. After a failure o may be partly filled and must not be
// used. A repeated option overrides the earlier one.
bool parseArguments(const QStringList &args, Options *o, ArgumentError *error)
{
    *error = ArgumentError();
    QStringList positional;
    bool optionsEnded = false;
    bool portGiven = false;
    for (const QString &arg : args) {
        // After "--" a file name such as --fw.bin can be given. An argument with a single dash
        // counts as positional too.
        if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // The first equals sign divides name and value, so a value may contain more of them.
        const int eq = arg.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(error, ErrInvalidParameter, QStringLiteral("option %1 without a value").arg(arg));
        const QString name = arg.left(eq);
        const QString value = arg.mid(eq + 1);
        if (name == QLatin1String("--output-fmt")) {
            o->outputFormat = value;
        } else if (name == QLatin1String("--mb-port")) {
            o->port = value;
            portGiven = true;
        } else if (name == QLatin1String("--mb-baudrate")) {
            static const QList<int> rates{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
            int rate = 0;
            if (!toInt(value, 1, 1 << 30, &rate) || !rates.contains(rate))
                return fail(error, ErrBaudrate, value);
            o->baudrate = rate;
        } else if (name == QLatin1String("--mb-parity")) {
            const QString p = value.toUpper();
            if (p != QLatin1String("N") && p != QLatin1String("E") && p != QLatin1String("O"))
                return fail(error, ErrParity, value);
            o->parity = p.at(0).toLatin1();
        } else if (name == QLatin1String("--mb-addr")) {
            // 0 is the Modbus broadcast address, which devices do not answer, while the update
            // needs a reply to each request.
            if (!toInt(value, 1, 247, &o->address))
                return fail(error, ErrAddress, value);
        } else if (name == QLatin1String("--con-time")) {
            // 0 is allowed, as the boot loader is still called once.
            if (!toInt(value, 0, 600000, &o->conTimeMs))
                return fail(error, ErrInvalidParameter, arg);
        } else if (name == QLatin1String("--mb-retry-cnt")) {
            if (!toInt(value, 0, 100, &o->retries))
                return fail(error, ErrInvalidParameter, arg);
        } else if (name == QLatin1String("--mb-tout")) {
            // libmodbus refuses a response time-out of zero; the lower bound rules that out.
            if (!toInt(value, 10, 60000, &o->timeoutMs))
                return fail(error, ErrInvalidParameter, arg);
        } else {
            return fail(error, ErrInvalidParameter, QStringLiteral("unknown option %1").arg(name));
        }
    }
    if (o->outputFormat != QLatin1String("dsv"))
        return fail(error, ErrOutputFormat, o->outputFormat);
    if (positional.isEmpty())
        return fail(error, ErrMissingArguments, QStringLiteral("no interface given"));
    // takeFirst needs a non-empty list, hence the test before each call. Whatever is left after
    // interface and file is an error.
    o->interface = positional.takeFirst();
    if (o->interface != QLatin1String("mbrtu"))
        return fail(error, ErrInvalidInterface, o->interface);
    if (positional.isEmpty())
        return fail(error, ErrMissingArguments, QStringLiteral("no firmware file given"));
    o->firmwarePath = positional.takeFirst();
    if (!positional.isEmpty())
        return fail(error, ErrInvalidParameter, QStringLiteral("unexpected argument %1").arg(positional.first()));
    if (!portGiven || o->port.isEmpty())
        return fail(error, ErrMissingArguments, QStringLiteral("no serial port given (--mb-port)"));
    if (o->firmwarePath.isEmpty())
        return fail(error, ErrFirmwareFile, QStringLiteral("empty file name"));
    return true;
}

// The defaults shown in this text repeat those of Options and must be changed together with them.
QString usageText()
{
    return QStringLiteral(
        "Usage: updex [--output-fmt=dsv] mbrtu --mb-port=PORT [--mb-baudrate=115200]\n"
        "             [--mb-parity=E] [--mb-addr=192] [--con-time=2000]\n"
        "             [--mb-retry-cnt=5] [--mb-tout=1000] FIRMWARE.bin\n"
        "\n"
        "Writes a firmware image to the V-TAN-100 boot loader over Modbus RTU.\n"
        "Send the running controller command 26 first; the boot loader then answers\n"
        "at --mb-addr. --con-time is how long (ms) the boot loader is called before\n"
        "giving up, --mb-tout the response time-out (ms) of one request, and\n"
        "--mb-retry-cnt how often a request without a valid reply is repeated.\n"
        "\n"
        "Output, one line each on stdout: STAGE:start, write_firmware:progress:\n"
        "cpl_size=N:full_size=M, and on failure STAGE:error:err_type=T:err_code=C:\n"
        "err_str=TEXT. Stages: check_params, open_device, check_info, get_devmode,\n"
        "check_devmode, get_bootver, check_bootver, write_firmware, write_sign,\n"
        "start_app.\n"
        "Exit codes: 0 done, 1 utility error (arguments, file), 2 interface error\n"
        "(port, no valid reply), 3 device error (boot loader not found, not in boot\n"
        "mode, or refusing a command or block).\n");
}

} // namespace Updex
