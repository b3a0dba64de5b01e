/*
 * Turns one output line of the update utility into a stage, an event and named parameters, then
 * answers questions about them. The constructors clean the line and hand it to the parser, which
 * fills the public fields once; the text, code and progress methods work from those fields on each
 * call and store nothing. Three fixed tables map the utility's words and numbers to English source
 * texts, which are translated only when asked for. A line that cannot be parsed leaves the fields
 * empty, and the methods then give their neutral answers.
 */
#include "update/core/updexoutrecord.h"

#include <QCoreApplication>
#include <QStringList>
#include <cmath>

// The table is built on the first call and shared by all records afterwards. QT_TRANSLATE_NOOP
// only marks a text for the translation tools and leaves it in English; stageText() translates it
// at lookup, so the language in force at that moment counts. The first string must equal the
// utility's stage word exactly, letter case included.
const QVector<UpdexOutRecord::StageName> &UpdexOutRecord::stageTexts()
{
    static const QVector<StageName> table = {
        {"check_params", QT_TRANSLATE_NOOP("UpdexOutRecord", "Check input parameters")},
        {"open_device", QT_TRANSLATE_NOOP("UpdexOutRecord", "Open device")},
        {"check_info", QT_TRANSLATE_NOOP("UpdexOutRecord", "Check device information")},
        {"get_devmode", QT_TRANSLATE_NOOP("UpdexOutRecord", "Get device mode")},
        {"check_devmode", QT_TRANSLATE_NOOP("UpdexOutRecord", "Check device mode")},
        {"get_bootver", QT_TRANSLATE_NOOP("UpdexOutRecord", "Get bootloader version")},
        {"get_devflags", QT_TRANSLATE_NOOP("UpdexOutRecord", "Get device state flags")},
        {"get_features", QT_TRANSLATE_NOOP("UpdexOutRecord", "Get bootloader features")},
        {"check_bootver", QT_TRANSLATE_NOOP("UpdexOutRecord", "Check bootloader version")},
        {"wr_prot_data", QT_TRANSLATE_NOOP("UpdexOutRecord", "Write protected data")},
        {"write_firmware", QT_TRANSLATE_NOOP("UpdexOutRecord", "Write firmware")},
        {"write_sign", QT_TRANSLATE_NOOP("UpdexOutRecord", "Write signature/hash")},
        {"recovery", QT_TRANSLATE_NOOP("UpdexOutRecord", "Recovery main firmware")},
        {"start_app", QT_TRANSLATE_NOOP("UpdexOutRecord", "Start application")},
    };
    return table;
}

// Reuses StageName for a different key: here the first string is the value of "err_type", not a
// stage.
const QVector<UpdexOutRecord::StageName> &UpdexOutRecord::errorTypeTexts()
{
    static const QVector<StageName> table = {
        {"utility", QT_TRANSLATE_NOOP("UpdexOutRecord", "Utility error")},
        {"device", QT_TRANSLATE_NOOP("UpdexOutRecord", "Device error")},
        {"interface", QT_TRANSLATE_NOOP("UpdexOutRecord", "Interface error")},
    };
    return table;
}

// Searched from the top by errorText(), so a code should appear once; a second row with the same
// code would never be reached. The English text is also the key of its translation, so changing
// even one letter separates it from the translated entry. The -1000 group shares its numbers with
// Boot::DeviceError, for example -1003 for a block sent before an erase, and the two must stay in
// step.
const QVector<UpdexOutRecord::CodeText> &UpdexOutRecord::errorTexts()
{
    static const QVector<CodeText> table = {
        {0, QT_TRANSLATE_NOOP("UpdexOutRecord", "Done successfully")},
        // the utility itself
        {-1, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid input parameter")},
        {-2, QT_TRANSLATE_NOOP("UpdexOutRecord", "Insufficient input arguments")},
        {-3, QT_TRANSLATE_NOOP("UpdexOutRecord", "Specified invalid interface")},
        {-4, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot open firmware file")},
        {-5, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot open signature file")},
        {-6, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot open hash file")},
        {-7, QT_TRANSLATE_NOOP("UpdexOutRecord", "Memory allocation error")},
        {-8, QT_TRANSLATE_NOOP("UpdexOutRecord", "Resource allocation error")},
        {-9, QT_TRANSLATE_NOOP("UpdexOutRecord", "Bootloader device not found")},
        {-10, QT_TRANSLATE_NOOP("UpdexOutRecord", "IO request failed")},
        {-11, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid device name")},
        {-12, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid serial number")},
        {-13, QT_TRANSLATE_NOOP("UpdexOutRecord", "Device not in bootloader mode")},
        {-14, QT_TRANSLATE_NOOP("UpdexOutRecord", "Bootloader doesn't support burn withot start application")},
        {-15, QT_TRANSLATE_NOOP("UpdexOutRecord", "Bootloader doesn't support recovery operation")},
        {-16, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid output format specified")},
        {-17, QT_TRANSLATE_NOOP("UpdexOutRecord", "Bootloader doesn't support protection data")},
        {-18, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot open file with protected data")},
        // Modbus RTU interface
        {-100, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid rs baudrate specified")},
        {-101, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid rs parity specified")},
        {-102, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid modbus address specified")},
        {-103, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot create modbus context")},
        {-104, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot set modbus address")},
        {-105, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot open modbus port")},
        {-106, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot read modbus registers")},
        {-107, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot write modbus registers")},
        // TFTP interface
        {-200, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot create socket for TFTP operations")},
        {-201, QT_TRANSLATE_NOOP("UpdexOutRecord", "Send TFTP packet error")},
        {-202, QT_TRANSLATE_NOOP("UpdexOutRecord", "Receive TFTP packet error")},
        {-203, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid format of received TFTP packet")},
        {-204, QT_TRANSLATE_NOOP("UpdexOutRecord", "TFTP packet response timeout")},
        {-205, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid TFTP host address specified")},
        {-206, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid UDP port for TFTP interface specified")},
        {-207, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid TFTP block size specified")},
        {-208, QT_TRANSLATE_NOOP("UpdexOutRecord", "Receive TFTP error packet")},
        {-209, QT_TRANSLATE_NOOP("UpdexOutRecord", "Received TFTP packets overflow")},
        {-210, QT_TRANSLATE_NOOP("UpdexOutRecord", "Receive insufficient data over TFTP")},
        {-211, QT_TRANSLATE_NOOP("UpdexOutRecord", "Received not expected TFTP packet")},
        {-212, QT_TRANSLATE_NOOP("UpdexOutRecord", "Socket system initialization error")},
        // the bootloader
        {-1000, QT_TRANSLATE_NOOP("UpdexOutRecord", "Signature check failed")},
        {-1001, QT_TRANSLATE_NOOP("UpdexOutRecord", "Cannot write unstable firmware as reserve copy")},
        {-1002, QT_TRANSLATE_NOOP("UpdexOutRecord", "Firmware file is invalid or for another device type")},
        {-1003, QT_TRANSLATE_NOOP("UpdexOutRecord", "Incorrect sign for start write firmware")},
        {-1004, QT_TRANSLATE_NOOP("UpdexOutRecord", "Write this type of firmware is disabled")},
        {-1005, QT_TRANSLATE_NOOP("UpdexOutRecord", "Flash memory write error")},
        {-1006, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid start address in firmware")},
        {-1007, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid request data length")},
        {-1008, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid command")},
        {-1009, QT_TRANSLATE_NOOP("UpdexOutRecord", "Unpack operation is not supported")},
        {-1010, QT_TRANSLATE_NOOP("UpdexOutRecord", "Unpack operation is not complete")},
        {-1011, QT_TRANSLATE_NOOP("UpdexOutRecord", "Firmware integrity check error")},
        {-1012, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid flash write sector")},
        {-1013, QT_TRANSLATE_NOOP("UpdexOutRecord", "Write firmware without signature is disabled")},
        {-1014, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid firmware hash")},
        {-1015, QT_TRANSLATE_NOOP("UpdexOutRecord", "Write development firmware is disabled")},
        {-1016, QT_TRANSLATE_NOOP("UpdexOutRecord", "Unsupported special command code")},
        {-1017, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid special command parameters")},
        {-1018, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid special command sign")},
        {-1019, QT_TRANSLATE_NOOP("UpdexOutRecord", "Reserve copy is't present")},
        {-1020, QT_TRANSLATE_NOOP("UpdexOutRecord", "Main application is't present")},
        {-1021, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid firmware size")},
        {-1022, QT_TRANSLATE_NOOP("UpdexOutRecord", "invalid protection block size")},
        {-1023, QT_TRANSLATE_NOOP("UpdexOutRecord", "Write protected block is disabled")},
        {-1024, QT_TRANSLATE_NOOP("UpdexOutRecord", "Protected block integrity check error")},
        {-1025, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid register address")},
        {-1026, QT_TRANSLATE_NOOP("UpdexOutRecord", "Operation aborted by another request")},
        {-1027, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid xz archive format")},
        {-1028, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid signature format")},
        {-1029, QT_TRANSLATE_NOOP("UpdexOutRecord", "Flash compare operation failed")},
        {-1030, QT_TRANSLATE_NOOP("UpdexOutRecord", "Flash erase error")},
        {-1031, QT_TRANSLATE_NOOP("UpdexOutRecord", "Current firmware is not selected")},
        {-1032, QT_TRANSLATE_NOOP("UpdexOutRecord", "Unsupported firmware type")},
        // signature packets
        {-10000, QT_TRANSLATE_NOOP("UpdexOutRecord", "Received not complete signature packet")},
        {-10001, QT_TRANSLATE_NOOP("UpdexOutRecord", "Invalid signature packet format")},
        {-10002, QT_TRANSLATE_NOOP("UpdexOutRecord", "Unsupported signature cryptographic algorithm")},
        {-10003, QT_TRANSLATE_NOOP("UpdexOutRecord", "Unsupported signature hash algorithm")},
    };
    return table;
}

UpdexOutRecord::UpdexOutRecord(const QByteArray &line)
{
    parse(decodeLine(line));
}

// For text that is already decoded: it is trimmed but, unlike raw bytes, not cut at a NUL.
UpdexOutRecord::UpdexOutRecord(const QString &line)
{
    parse(line.trimmed());
}

QString UpdexOutRecord::decodeLine(const QByteArray &line)
{
    // The cut is made on the bytes, before decoding, so whatever follows the NUL never reaches the
    // parser. Without a NUL indexOf() gives -1 and the whole line is used; a NUL in first place
    // gives an empty string.
    const int nul = line.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? line : line.left(nul)).trimmed();
}

// Runs once, from a constructor, while the fields are still empty. For example
// "write_firmware:progress:cpl_size=50:full_size=100" gives the stage "write_firmware", the event
// "progress" and two parameters. Empty fields are dropped before anything is counted, so "a::b"
// has the event "b".
void UpdexOutRecord::parse(const QString &line)
{
    const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // A stage without an event is no record: nothing is stored, not even the stage.
    if (parts.size() < 2)
        return;
    stage = parts.at(0).trimmed();
    event = parts.at(1).trimmed();
    for (int i = 2; i < parts.size(); ++i) {
        // An entry without '=' is skipped, while "key=" stores an empty value. Of "a=b=c" only "b"
        // is kept, and a key given twice keeps its last value.
        const QStringList kv = parts.at(i).split(QLatin1Char('='));
        if (kv.size() >= 2)
            params.insert(kv.at(0).trimmed(), kv.at(1).trimmed());
    }
}

// Compares the stage word exactly and translates the matching text in this class's context.
QString UpdexOutRecord::stageText() const
{
    for (const StageName &s : stageTexts())
        if (stage == QLatin1String(s.stage))
            return tr(s.text);
    return QString();
}

// A missing "err_type" reads as an empty string, which matches no row and so gives an empty text
// too.
QString UpdexOutRecord::errorTypeText() const
{
    const QString type = params.value(QStringLiteral("err_type"));
    for (const StageName &s : errorTypeTexts())
        if (type == QLatin1String(s.stage))
            return tr(s.text);
    return QString();
}

int UpdexOutRecord::errorCode() const
{
    // The event is tested first, so an "err_code" sent along with any other event is ignored.
    if (event != QLatin1String("error"))
        return 0;
    bool ok = false;
    // The value is read as a signed decimal number: "-1005" gives -1005, while "0x10", an empty
    // value or one too large for an int fails and ends as 0.
    const int code = params.value(QStringLiteral("err_code")).toInt(&ok, 10);
    return ok ? code : 0;
}

QString UpdexOutRecord::errorText() const
{
    const int code = errorCode();
    for (const CodeText &c : errorTexts())
        if (c.code == code)
            return tr(c.text);
    // Reached only for a code with no row in the table. The utility's own words are returned
    // untranslated, or an empty string when it sent none.
    return params.value(QStringLiteral("err_str"));
}

// With err_type=device and err_code=-1005 the English result is "Device error (-1005): Flash
// memory write error". The code is shown as received, not as errorCode() read it, so a value that
// is not a number stays visible.
QString UpdexOutRecord::errorMessage() const
{
    // One multi-argument arg(): a text holding "%2" is not substituted again.
    return QStringLiteral("%1 (%2): %3")
        .arg(errorTypeText(), params.value(QStringLiteral("err_code")), errorText());
}

// The result -1 means "leave the bar alone", so a caller must test for it before using the value
// as a position.
int UpdexOutRecord::progressValue() const
{
    if (stage != QLatin1String("write_firmware") || event != QLatin1String("progress"))
        return -1;
    // Missing or non-numeric counts read as 0.
    const double cpl = params.value(QStringLiteral("cpl_size")).toLongLong();
    // Both counts are held as double, so the division below keeps its fraction and a zero total
    // gives an infinity or NaN instead of an integer division by zero.
    const double full = params.value(QStringLiteral("full_size")).toLongLong();
    // Maps the written share onto 5..90: nothing written gives 5, 131072 of 262144 bytes gives 0.5
    // * 85 + 5 = 47.5, and the full size gives 90.
    const double value = cpl / full * 85.0 + 5.0;
    // A zero total gives no finite position; anything outside the bar's range
    // is ignored rather than converted.
    if (!std::isfinite(value) || value <= -1.0 || value >= 101.0)
        return -1;
    // Cuts towards zero, so 47.5 becomes 47. This is why the limits above are -1 and 101, both
    // excluded: what passes them can only become 0..100. A count of 112 out of 100 gives 100.2 and
    // still returns 100, while 113 gives 101.05 and is ignored.
    return int(std::trunc(value));
}
