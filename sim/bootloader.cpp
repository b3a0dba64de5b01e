/*
 * Plays a Modbus boot loader that erases, receives, verifies and starts a firmware image held in
 * memory. handle() checks the frame and address, then passes register reads to read() and writes
 * to write(), which picks command() or block() by the start register. An upload has to run as
 * erase, blocks in rising offset order, verify, start; m_erased, m_verified and m_appIntact
 * enforce that order. Refused commands and blocks leave their reason in the status register for a
 * later read. Time comes in as an argument, and acting on timedOut() and takeStartRequest() is
 * left to the caller.
 */
#include "sim/bootloader.h"

#include "update/updex/bootprotocol.h"

namespace Sim {

BootLoader::BootLoader(const BootOptions &options, int address) : m_opt(options), m_address(address)
{
}

// Drops a start request left from an earlier session but keeps the flash and its flags, so a
// half-written image is still half-written on the next entry.
void BootLoader::enter(qint64 nowMs)
{
    m_active = true;
    m_lastRequest = nowMs;
    m_startRequested = false;
}

bool BootLoader::timedOut(qint64 nowMs) const
{
    return m_active && m_appIntact && nowMs - m_lastRequest >= m_opt.timeoutMs;
}

bool BootLoader::takeStartRequest()
{
    const bool r = m_startRequested;
    m_startRequested = false;
    return r;
}

RequestHandler::Result BootLoader::handle(const QByteArray &request, qint64 nowMs)
{
    RequestHandler::Result r;
    const QString unusable = unusableFrame(request);
    if (!unusable.isEmpty()) {
        r.decoded = QStringLiteral("boot loader: ") + unusable;
        return r;
    }
    const int n = request.size();
    const auto *d = reinterpret_cast<const quint8 *>(request.constData());
    if (d[0] != m_address) {
        r.decoded = QStringLiteral("boot loader: for address %1, ignored").arg(d[0]);
        return r;
    }
    // Set after the frame and address checks, so damaged frames and traffic for other addresses do
    // not hold off the time-out.
    m_lastRequest = nowMs;

    const quint8 function = d[1];
    // Leaves out address and function in front and the two CRC bytes at the end.
    const QByteArray pdu = request.mid(2, n - 4);
    QByteArray replyPdu;
    QString text;
    Exception e = Ok;
    if (function == 0x03 && pdu.size() == 4) {
        const int start = pduWord(pdu, 0);
        const int count = pduWord(pdu, 2);
        text = QStringLiteral("boot read %1 x%2").arg(start).arg(count);
        QVector<quint16> values;
        e = read(start, count, &values);
        if (e == Ok) {
            replyPdu.append(char(2 * values.size()));
            for (quint16 v : values)
                appendWord(replyPdu, v);
        }
    } else if (function == 0x10 && pdu.size() >= 5) {
        const int start = pduWord(pdu, 0);
        const int count = pduWord(pdu, 2);
        const int bytes = quint8(pdu[4]);
        text = QStringLiteral("boot write %1 x%2").arg(start).arg(count);
        // The byte count has to agree with both the register count and the real length: 2
        // registers mean bytes 4 and a pdu of 9.
        if (count < 1 || count > 123 || bytes != 2 * count || pdu.size() != 5 + bytes) {
            e = IllegalDataValue;
        } else {
            QVector<quint16> values;
            for (int i = 0; i < count; ++i)
                values.append(quint16(pduWord(pdu, 5 + 2 * i)));
            e = write(start, values, &text);
            if (e == Ok)
                replyPdu = pdu.left(4);
        }
    } else {
        text = QStringLiteral("boot function %1").arg(function);
        // A known function gets here when its length did not fit the branches above.
        e = function == 0x03 || function == 0x10 ? IllegalDataValue : IllegalFunction;
    }
    if (e != Ok)
        text += QStringLiteral(" -> exception %1").arg(int(e));

    r.decoded = text;
    ++m_requests;
    // The request has already been carried out, so a client that repeats it sends the same block
    // twice, which block() accepts. With 3, requests 3, 6 and 9 go unanswered.
    if (m_opt.loseReplyEvery > 0 && m_requests % m_opt.loseReplyEvery == 0) {
        r.decoded += QStringLiteral("; reply lost (injected)");
        return r;
    }
    r.reply = replyFrame(m_address, function, e, replyPdu);
    return r;
}

Exception BootLoader::read(int start, int count, QVector<quint16> *out) const
{
    const int end = start + count;
    // end is exclusive. Addresses inside the range that have no case below read as 0 instead of
    // failing the whole read.
    if (count < 1 || count > 125 || start < Boot::kIdentStart || end > Boot::kStatusRegister + 1)
        return IllegalDataAddress;
    const quint32 capacity = quint32(m_opt.capacity);
    for (int a = start; a < end; ++a) {
        quint16 v = 0;
        switch (a - Boot::kIdentStart) {
        case Boot::IdMagic: v = Boot::kMagic; break;
        case Boot::IdDeviceType: v = Boot::kDeviceType; break;
        case Boot::IdMode: v = Boot::kModeBootloader; break;
        case Boot::IdBootVersion: v = quint16(m_opt.version); break;
        case Boot::IdProtocol: v = Boot::kProtocolVersion; break;
        case Boot::IdBlockBytes: v = quint16(m_opt.blockBytes); break;
        case Boot::IdCapacityHigh: v = Boot::high16(capacity); break;
        case Boot::IdCapacityLow: v = Boot::low16(capacity); break;
        default:
            if (a == Boot::kStatusRegister)
                v = quint16(qint16(m_status));
            break;
        }
        out->append(v);
    }
    return Ok;
}

Exception BootLoader::write(int start, const QVector<quint16> &values, QString *text)
{
    if (start == Boot::kCommandStart && values.size() <= Boot::kCommandMaxCount)
        return command(values, text);
    if (start == Boot::kBlockStart && values.size() >= Boot::kBlockHeader)
        return block(values, text);
    return IllegalDataAddress;
}

// The client gets the same DeviceFailure for each refusal; the code kept in m_status tells it why
// once it reads the status register.
Exception BootLoader::refuse(int code, QString *text, const QString &why)
{
    m_status = code;
    *text += QStringLiteral(": %1, status %2").arg(why).arg(code);
    return DeviceFailure;
}

Exception BootLoader::command(const QVector<quint16> &v, QString *text)
{
    const int code = v[0];
    // Registers each command takes, the command word included; 0 marks an unknown code.
    const int needed = code == Boot::CmdErase ? 3 : code == Boot::CmdVerify ? 5 : code == Boot::CmdStart ? 1 : 0;
    if (needed == 0)
        return refuse(Boot::DevInvalidCommand, text, QStringLiteral("command %1 unknown").arg(code));
    if (v.size() != needed)
        return refuse(Boot::DevRequestLength, text, QStringLiteral("command %1 with %2 registers").arg(code).arg(v.size()));

    switch (code) {
    case Boot::CmdErase: {
        const quint32 size = Boot::join32(v[1], v[2]);
        if (size == 0 || size > quint32(m_opt.capacity))
            return refuse(Boot::DevImageSize, text, QStringLiteral("erase for %1 bytes").arg(size));
        // From here the old application counts as gone, so timedOut() stays false until a verify
        // succeeds.
        m_erased = true;
        m_verified = false;
        m_appIntact = false;
        m_expected = size;
        m_lastOffset = 0;
        m_flash.clear();
        m_imageVersion = -1;
        *text += QStringLiteral(": erase for %1 bytes").arg(size);
        break;
    }
    case Boot::CmdVerify: {
        const quint32 size = Boot::join32(v[1], v[2]);
        const quint32 crc = Boot::join32(v[3], v[4]);
        if (!m_erased)
            return refuse(Boot::DevNotErased, text, QStringLiteral("verify before erase"));
        // The announced size and the bytes received both have to match, so a short upload is
        // refused before its CRC is computed.
        if (size != m_expected || quint32(m_flash.size()) != size)
            return refuse(Boot::DevImageSize, text,
                          QStringLiteral("verify of %1 bytes, %2 written").arg(size).arg(m_flash.size()));
        const auto *bytes = reinterpret_cast<const uint8_t *>(m_flash.constData());
        const quint32 actual = Boot::crc32(bytes, size_t(m_flash.size()));
        if (actual != crc)
            return refuse(Boot::DevCompare, text,
                          QStringLiteral("CRC-32 %1, image %2").arg(crc, 8, 16, QLatin1Char('0')).arg(actual, 8, 16, QLatin1Char('0')));
        m_verified = true;
        m_appIntact = true;
        m_imageVersion = Boot::headerVersion(bytes, size_t(m_flash.size()));
        *text += QStringLiteral(": image of %1 bytes verified").arg(size);
        break;
    }
    case Boot::CmdStart:
        // m_appIntact is true from construction, so m_verified is what demands an upload before
        // the first start.
        if (!m_verified || !m_appIntact)
            return refuse(Boot::DevNoApplication, text, QStringLiteral("start without a verified image"));
        m_startRequested = true;
        *text += QStringLiteral(": start the application");
        break;
    }
    m_status = Boot::DevDone;
    return Ok;
}

Exception BootLoader::block(const QVector<quint16> &v, QString *text)
{
    const quint32 offset = Boot::join32(v[0], v[1]);
    const int len = v[2];
    const quint16 crc = v[3];
    *text += QStringLiteral(": block at %1, %2 bytes").arg(offset).arg(len);
    // A verified image is closed to further blocks until the next erase.
    if (!m_erased || m_verified)
        return refuse(Boot::DevNotErased, text, QStringLiteral("not erased"));
    if (len < 1 || len > m_opt.blockBytes || v.size() != Boot::kBlockHeader + Boot::dataRegisters(len))
        return refuse(Boot::DevRequestLength, text, QStringLiteral("length does not fit"));
    const auto written = quint32(m_flash.size());
    const bool next = offset == written;
    // Lets the last block be sent again after a lost reply. After 128-byte blocks at 0 and 128,
    // written is 256: offset 256 is next, 128 is a repeat and 0 is refused.
    const bool again = offset == m_lastOffset && offset + quint32(len) == written && written > 0;
    if ((!next && !again) || offset + quint32(len) > m_expected)
        return refuse(Boot::DevWriteSector, text, QStringLiteral("out of order, %1 bytes written").arg(written));
    QByteArray data;
    for (int i = 0; i < len; ++i) {
        // Registers carry the high byte first; an odd len leaves the low byte of the last one
        // unused.
        const quint16 w = v[Boot::kBlockHeader + i / 2];
        data.append(char(i % 2 == 0 ? w >> 8 : w & 0xFF));
    }
    // Checked before the flash changes, so a damaged block can be sent again at the same offset.
    if (Boot::crc16(reinterpret_cast<const uint8_t *>(data.constData()), size_t(len)) != crc)
        return refuse(Boot::DevIntegrity, text, QStringLiteral("block CRC does not match"));
    // With failAtBlock 3 and 128-byte blocks this is offset 384. Nothing is stored, so a retry
    // there fails as well.
    if (m_opt.failAtBlock >= 0 && offset == quint32(m_opt.failAtBlock) * quint32(m_opt.blockBytes))
        return refuse(Boot::DevFlashWrite, text, QStringLiteral("flash write failed (injected)"));
    if (next)
        m_flash.append(data);
    else
        m_flash.replace(int(offset), len, data);
    m_lastOffset = offset;
    m_status = Boot::DevDone;
    return Ok;
}

} // namespace Sim
