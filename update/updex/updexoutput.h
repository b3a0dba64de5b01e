#pragma once
// updex without the serial line: its command line, its error codes and the
// output lines it prints ("stage:event:key=value:..."), so that tests and the
// simulator can use them without Modbus.
#include <QList>
#include <QString>
#include <QStringList>

namespace Updex {

enum class ErrorType { Utility, Device, Interface };

// Exit codes: 0 success, otherwise the kind of the error that ended the run.
enum ExitCode { ExitOk = 0, ExitUtility = 1, ExitInterface = 2, ExitDevice = 3 };

// Error codes reported by updex itself; the boot loader's own codes are in
// update/updex/bootprotocol.h (Boot::DeviceError).
enum ErrorCode {
    ErrInvalidParameter = -1,
    ErrMissingArguments = -2,
    ErrInvalidInterface = -3,
    ErrFirmwareFile = -4,
    ErrDeviceNotFound = -9,
    ErrDeviceName = -11,
    ErrNotBootMode = -13,
    ErrOutputFormat = -16,
    ErrBaudrate = -100,
    ErrParity = -101,
    ErrAddress = -102,
    ErrContext = -103,
    ErrSetAddress = -104,
    ErrOpenPort = -105,
    ErrRead = -106,
    ErrWrite = -107,
    // A boot loader updex cannot drive (protocol, block size): a device error,
    // though updex finds it, not the boot loader.
    ErrOtherDevice = -1002,
};

// Stage names, in the order a run goes through them.
namespace Stage {
inline const char *const CheckParams = "check_params";
inline const char *const OpenDevice = "open_device";
inline const char *const CheckInfo = "check_info";
inline const char *const GetDevMode = "get_devmode";
inline const char *const CheckDevMode = "check_devmode";
inline const char *const GetBootVer = "get_bootver";
inline const char *const CheckBootVer = "check_bootver";
inline const char *const WriteFirmware = "write_firmware";
inline const char *const WriteSign = "write_sign";
inline const char *const StartApp = "start_app";
} // namespace Stage

QString errorTypeName(ErrorType type);   // "utility", "device", "interface"
int exitCodeFor(ErrorType type);
// English text of a code updex or the boot loader reports; empty when unknown.
QString errorText(int code);
// Every code updex prints; the update dialog knows each of them. Codes of
// -1000 and below go with the device type, -100 to -999 with the interface type.
QList<int> errorCodes();

// A value as it may stand in a line: ":" and "=" (which would end it) and
// control characters become blanks, runs of blanks one blank, ends trimmed.
QString fieldText(const QString &text);

QString startLine(const QString &stage);
QString progressLine(const QString &stage, qint64 done, qint64 full);
// err_str is the code's text, followed by " - detail" when a detail is given.
QString errorLine(const QString &stage, ErrorType type, int code, const QString &detail = QString());

struct Options {
    QString outputFormat = QStringLiteral("dsv");
    QString interface;          // "mbrtu"
    QString port;
    int baudrate = 115200;
    char parity = 'E';          // 'N', 'E' or 'O'
    int address = 192;
    int conTimeMs = 2000;       // how long to keep calling the boot loader before giving up
    int retries = 5;            // repeats of a request that got no or a damaged reply
    int timeoutMs = 1000;       // response time-out of one request
    QString firmwarePath;
};

struct ArgumentError {
    int code = 0;               // ErrorCode; 0 = none
    QString detail;
};

// args without the program name:
//   [--output-fmt=dsv] mbrtu [--mb-port=P] [--mb-baudrate=N] [--mb-parity=N|E|O]
//   [--mb-addr=N] [--con-time=MS] [--mb-retry-cnt=N] [--mb-tout=MS] FILE
// Options may stand anywhere; "--" ends them. The port is required.
bool parseArguments(const QStringList &args, Options *options, ArgumentError *error);

QString usageText();

} // namespace Updex
