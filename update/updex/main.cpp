// updex: writes a firmware image to the V-TAN-100 boot loader over Modbus RTU
// and reports each step as a machine-readable line on stdout.
#include "update/updex/bootprotocol.h"
#include "update/updex/updexoutput.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <modbus.h>

using namespace Updex;

namespace {

// main refuses larger files before reading them, so readAll is bounded and each offset fits the 32
// bits of a block request. A file of exactly 16777216 bytes still passes.
constexpr qint64 kLargestImage = 16 * 1024 * 1024;   // far beyond any controller's flash

// The line is flushed at once: when stdout is a pipe the C library buffers it in full, and a
// reading program would otherwise see the progress only in late bursts.
void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Bare names as the port list shows them ("ttyUSB0", "COM12") become devices.
QString portDevice(const QString &name)
{
#ifdef Q_OS_WIN
    // Windows opens COM10 and above only through the device prefix and accepts it for the lower
    // ports too, so each name without it gets it: COM12 becomes \\.\COM12.
    if (!name.startsWith(QLatin1String("\\\\.\\")))
        return QStringLiteral("\\\\.\\") + name;
    return name;
#else
    return name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
#endif
}

// Drives one update over one connection. The steps return ExitOk or a non-zero exit code whose
// error line is already printed, so a caller only passes the code on. openDevice must come first
// because it creates m_ctx, and checkInfo must precede writeFirmware because it sets the block
// size and checks the image against the flash.
class Updater
{
public:
    explicit Updater(const Options &o) : m_opt(o) {}
    ~Updater()
    {
        if (m_ctx) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
    }
    // The object owns m_ctx; a copy would close and free the same context twice.
    Updater(const Updater &) = delete;
    Updater &operator=(const Updater &) = delete;

    int run(QByteArray image);

private:
    // NoReply also covers damaged replies and is the only failure that is tried again. Exception
    // means the device answered and refused; Failed is whatever remains, such as an error of the
    // port.
    enum class Io { Ok, NoReply, Exception, Failed };
    struct Outcome {
        Io io = Io::Ok;
        int exception = 0;
        QString why;
    };

    int fail(const char *stage, ErrorType type, int code, const QString &detail = QString())
    {
        printLine(errorLine(QLatin1String(stage), type, code, detail));
        return exitCodeFor(type);
    }
    Outcome classify();
    template <typename Request>
    Outcome retried(int attempts, Request request);
    Outcome read(int address, int count, uint16_t *dest, int attempts);
    Outcome write(int address, const QVector<uint16_t> &values, int attempts);
    int requestFailed(const char *stage, const Outcome &r, bool writing, const QString &what);

    int openDevice();
    int checkInfo();
    int writeFirmware();
    int command(const char *stage, const QVector<uint16_t> &values, const QString &what);

    Options m_opt;
    modbus_t *m_ctx = nullptr;
    QByteArray m_image;
    int m_blockBytes = 0;
    quint32 m_capacity = 0;
};

// Sorts the errno of the failed libmodbus call into an Outcome. It must run directly after that
// call, and it copies errno before the conversions, since anything in between may change it.
Updater::Outcome Updater::classify()
{
    Outcome r;
    const int err = errno;
    r.why = QString::fromLocal8Bit(modbus_strerror(err));
    // libmodbus reports an exception as MODBUS_ENOBASE plus its code: illegal data address is
    // MODBUS_ENOBASE + 2 and gives exception 2. Its own errors, EMBBADCRC first, begin at
    // MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX, so the upper bound must stay exclusive.
    if (err > MODBUS_ENOBASE && err < MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX) {
        r.io = Io::Exception;
        r.exception = err - MODBUS_ENOBASE;
    } else if (err == ETIMEDOUT || err == EMBBADCRC || err == EMBBADDATA || err == EMBBADEXC
               || err == EMBUNKEXC || err == EMBMDATA || err == EMBBADSLAVE || err == EINTR) {
        r.io = Io::NoReply;
    } else {
        r.io = Io::Failed;
    }
    return r;
}

// A request without a valid reply is sent again, up to attempts times in all;
// an exception is an answer and ends it at once.
template <typename Request>
Updater::Outcome Updater::retried(int attempts, Request request)
{
    Outcome r;
    for (int i = 0; i < attempts; ++i) {
        // Clearing errno keeps an old value from being taken for this attempt's error. If a
        // request fails without setting it, the zero is classified as Failed and the request is
        // not repeated.
        errno = 0;
        if (request())
            return Outcome();
        r = classify();
        if (r.io != Io::NoReply)
            return r;
        // Late or leftover bytes of this attempt are dropped, or the next one could take them for
        // its own reply.
        modbus_flush(m_ctx);
    }
    return r;
}

Updater::Outcome Updater::read(int address, int count, uint16_t *dest, int attempts)
{
    return retried(attempts, [&] { return modbus_read_registers(m_ctx, address, count, dest) == count; });
}

Updater::Outcome Updater::write(int address, const QVector<uint16_t> &values, int attempts)
{
    return retried(attempts, [&] {
        return modbus_write_registers(m_ctx, address, values.size(), values.constData()) == values.size();
    });
}

// A refused request: the boot loader left its reason in the status register.
int Updater::requestFailed(const char *stage, const Outcome &r, bool writing, const QString &what)
{
    if (r.io == Io::Exception) {
        uint16_t status = 0;
        // The result is kept apart from r, whose exception is still needed if this read fails too.
        // The register holds a signed 16-bit number: 0xFC17 becomes -1001. Without a negative
        // code, DevInvalidCommand is reported and the detail names the exception.
        const Outcome s = read(Boot::kStatusRegister, 1, &status, 1 + m_opt.retries);
        const int code = int(int16_t(status));
        if (s.io == Io::Ok && code < 0)
            return fail(stage, ErrorType::Device, code, what);
        return fail(stage, ErrorType::Device, Boot::DevInvalidCommand,
                    QStringLiteral("%1 answered with exception %2").arg(what).arg(r.exception));
    }
    return fail(stage, ErrorType::Interface, writing ? ErrWrite : ErrRead,
                QStringLiteral("%1 - %2").arg(what, r.why));
}

int Updater::openDevice()
{
    printLine(startLine(QLatin1String(Stage::OpenDevice)));
    const QByteArray device = QFile::encodeName(portDevice(m_opt.port));
    // This only sets up the context, with 8 data bits and 1 stop bit; modbus_connect opens the
    // port. From here on the destructor releases the context, also when a later step fails.
    m_ctx = modbus_new_rtu(device.constData(), m_opt.baudrate, m_opt.parity, 8, 1);
    if (!m_ctx)
        return fail(Stage::OpenDevice, ErrorType::Interface, ErrContext,
                    QString::fromLocal8Bit(modbus_strerror(errno)));
    if (modbus_set_slave(m_ctx, m_opt.address) != 0)
        return fail(Stage::OpenDevice, ErrorType::Interface, ErrSetAddress, QString::number(m_opt.address));
    if (modbus_connect(m_ctx) != 0)
        return fail(Stage::OpenDevice, ErrorType::Interface, ErrOpenPort,
                    QStringLiteral("%1 %2").arg(m_opt.port, QString::fromLocal8Bit(modbus_strerror(errno))));
    // libmodbus takes whole seconds and the remaining microseconds separately, the latter below
    // one million: 1500 ms becomes 1 s and 500000 us.
    modbus_set_response_timeout(m_ctx, uint32_t(m_opt.timeoutMs / 1000), uint32_t(m_opt.timeoutMs % 1000) * 1000);
    modbus_flush(m_ctx);
    return ExitOk;
}

int Updater::checkInfo()
{
    printLine(startLine(QLatin1String(Stage::CheckInfo)));
    // The boot loader may still be starting: keep calling it for con-time.
    uint16_t id[Boot::kIdentCount] = {};
    QElapsedTimer calling;
    calling.start();
    Outcome r;
    do {
        // One attempt per round lets the clock decide after each call. The first call is made even
        // with a con-time of 0, and the last may overrun it: with 2000 ms and a time-out of 1500
        // ms, a silent device is given up after some 3000 ms.
        r = read(Boot::kIdentStart, Boot::kIdentCount, id, 1);
        if (r.io != Io::NoReply)
            break;
    } while (calling.elapsed() < m_opt.conTimeMs);
    if (r.io == Io::NoReply)
        return fail(Stage::CheckInfo, ErrorType::Device, ErrDeviceNotFound,
                    QStringLiteral("no answer at address %1 within %2 ms").arg(m_opt.address).arg(m_opt.conTimeMs));
    if (r.io == Io::Exception)
        return fail(Stage::CheckInfo, ErrorType::Device, ErrDeviceNotFound,
                    QStringLiteral("address %1 answered with exception %2").arg(m_opt.address).arg(r.exception));
    if (r.io == Io::Failed)
        return fail(Stage::CheckInfo, ErrorType::Interface, ErrRead, r.why);
    if (id[Boot::IdMagic] != Boot::kMagic || id[Boot::IdDeviceType] != Boot::kDeviceType)
        return fail(Stage::CheckInfo, ErrorType::Device, ErrDeviceName,
                    QStringLiteral("identification %1 %2").arg(id[Boot::IdMagic]).arg(id[Boot::IdDeviceType]));

    printLine(startLine(QLatin1String(Stage::GetDevMode)));
    uint16_t mode = 0;
    r = read(Boot::kIdentStart + Boot::IdMode, 1, &mode, 1 + m_opt.retries);
    if (r.io != Io::Ok)
        return requestFailed(Stage::GetDevMode, r, false, QStringLiteral("mode register"));
    printLine(startLine(QLatin1String(Stage::CheckDevMode)));
    if (mode != Boot::kModeBootloader)
        return fail(Stage::CheckDevMode, ErrorType::Device, ErrNotBootMode, QStringLiteral("mode %1").arg(mode));

    printLine(startLine(QLatin1String(Stage::GetBootVer)));
    uint16_t ver[5] = {};
    r = read(Boot::kIdentStart + Boot::IdBootVersion, 5, ver, 1 + m_opt.retries);
    if (r.io != Io::Ok)
        return requestFailed(Stage::GetBootVer, r, false, QStringLiteral("version registers"));
    printLine(startLine(QLatin1String(Stage::CheckBootVer)));
    // ver starts at IdBootVersion, so the identification indices are shifted by it and ver[0] is
    // the boot version. The fields used must lie within these five registers.
    const int protocol = ver[Boot::IdProtocol - Boot::IdBootVersion];
    m_blockBytes = ver[Boot::IdBlockBytes - Boot::IdBootVersion];
    m_capacity = Boot::join32(ver[Boot::IdCapacityHigh - Boot::IdBootVersion],
                              ver[Boot::IdCapacityLow - Boot::IdBootVersion]);
    if (protocol != Boot::kProtocolVersion)
        return fail(Stage::CheckBootVer, ErrorType::Device, ErrOtherDevice,
                    QStringLiteral("boot loader %1 speaks protocol %2, updex %3")
                        .arg(ver[0]).arg(protocol).arg(Boot::kProtocolVersion));
    // Zero would keep the block loop from advancing and break the division for the block number.
    // An odd size would put a padding byte into the middle of the image, since a register carries
    // two bytes.
    if (m_blockBytes < 2 || m_blockBytes > Boot::kMaxBlockBytes || m_blockBytes % 2 != 0)
        return fail(Stage::CheckBootVer, ErrorType::Device, ErrOtherDevice,
                    QStringLiteral("block size %1 not usable").arg(m_blockBytes));
    // Only reads have been sent so far, so an image that does not fit is refused before the erase.
    if (quint64(m_image.size()) > m_capacity)
        return fail(Stage::CheckBootVer, ErrorType::Device, Boot::DevImageSize,
                    QStringLiteral("image of %1 bytes, flash of %2").arg(m_image.size()).arg(m_capacity));
    return ExitOk;
}

int Updater::command(const char *stage, const QVector<uint16_t> &values, const QString &what)
{
    const Outcome r = write(Boot::kCommandStart, values, 1 + m_opt.retries);
    return r.io == Io::Ok ? int(ExitOk) : requestFailed(stage, r, true, what);
}

int Updater::writeFirmware()
{
    const char *stage = Stage::WriteFirmware;
    printLine(startLine(QLatin1String(stage)));
    const auto size = quint32(m_image.size());
    if (int rc = command(stage, {Boot::CmdErase, Boot::high16(size), Boot::low16(size)}, QStringLiteral("erase")))
        return rc;
    printLine(progressLine(QLatin1String(stage), 0, size));
    const auto *bytes = reinterpret_cast<const uint8_t *>(m_image.constData());
    for (quint32 offset = 0; offset < size;) {
        // The last block may be shorter: with 64-byte blocks an image of 131 bytes goes out as 64,
        // 64 and 3 bytes.
        const int len = int(qMin<quint32>(quint32(m_blockBytes), size - offset));
        // Each block carries its own offset, so a repeated request names the same bytes. Length
        // and CRC cover the image bytes without the padding: a block of 3 bytes is 4 header and 2
        // data registers with length 3.
        QVector<uint16_t> regs{Boot::high16(offset), Boot::low16(offset), uint16_t(len),
                               Boot::crc16(bytes + offset, size_t(len))};
        for (int i = 0; i < len; i += 2) {
            const uint16_t hi = bytes[offset + quint32(i)];
            // The first byte is the high half: 0x12 0x34 becomes 0x1234. A single last byte 0xAB
            // becomes 0xAB00, and the test keeps the read within the image.
            const uint16_t lo = i + 1 < len ? bytes[offset + quint32(i) + 1] : 0;
            regs.append(uint16_t((hi << 8) | lo));
        }
        const Outcome r = write(Boot::kBlockStart, regs, 1 + m_opt.retries);
        if (r.io != Io::Ok)
            return requestFailed(stage, r, true,
                                 QStringLiteral("block %1 at offset %2").arg(offset / quint32(m_blockBytes)).arg(offset));
        offset += quint32(len);
        printLine(progressLine(QLatin1String(stage), offset, size));
    }

    printLine(startLine(QLatin1String(Stage::WriteSign)));
    const quint32 crc = Boot::crc32(bytes, size);
    if (int rc = command(Stage::WriteSign,
                         {Boot::CmdVerify, Boot::high16(size), Boot::low16(size), Boot::high16(crc), Boot::low16(crc)},
                         QStringLiteral("verify")))
        return rc;

    printLine(startLine(QLatin1String(Stage::StartApp)));
    // Without a reply the boot loader may still have started the image it verified.
    return command(Stage::StartApp, {Boot::CmdStart},
                   QStringLiteral("start of the verified image, which may be running all the same"));
}

int Updater::run(QByteArray image)
{
    m_image = std::move(image);
    if (int rc = openDevice())
        return rc;
    if (int rc = checkInfo())
        return rc;
    return writeFirmware();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Looked for before the first stage line, so help prints the usage text alone, whatever the
    // other arguments are.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(usageText().toLocal8Bit().constData(), stdout);
        return ExitOk;
    }

    printLine(startLine(QLatin1String(Stage::CheckParams)));
    Options opt;
    ArgumentError argError;
    if (!parseArguments(args, &opt, &argError)) {
        printLine(errorLine(QLatin1String(Stage::CheckParams), ErrorType::Utility, argError.code, argError.detail));
        std::fputs(usageText().toLocal8Bit().constData(), stderr);
        return ExitUtility;
    }
    // A FIFO would block the opening, a device could feed it without end.
    const QFileInfo info(opt.firmwarePath);
    if (info.exists() && !info.isFile()) {
        printLine(errorLine(QLatin1String(Stage::CheckParams), ErrorType::Utility, ErrFirmwareFile,
                            QStringLiteral("%1 - not a regular file").arg(opt.firmwarePath)));
        return ExitUtility;
    }
    QFile file(opt.firmwarePath);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(errorLine(QLatin1String(Stage::CheckParams), ErrorType::Utility, ErrFirmwareFile,
                            QStringLiteral("%1 - %2").arg(opt.firmwarePath, file.errorString())));
        return ExitUtility;
    }
    if (file.size() <= 0 || file.size() > kLargestImage) {
        printLine(errorLine(QLatin1String(Stage::CheckParams), ErrorType::Utility, ErrInvalidParameter,
                            QStringLiteral("firmware file of %1 bytes").arg(file.size())));
        return ExitUtility;
    }
    QByteArray image = file.readAll();
    // readAll has no error result of its own; a read that broke off shows only as a shorter array.
    // The later verify command would not reveal it, as its size and CRC are computed from the same
    // short data.
    if (image.size() != file.size()) {
        printLine(errorLine(QLatin1String(Stage::CheckParams), ErrorType::Utility, ErrFirmwareFile,
                            QStringLiteral("%1 - %2").arg(opt.firmwarePath, file.errorString())));
        return ExitUtility;
    }
    return Updater(opt).run(std::move(image));
}
