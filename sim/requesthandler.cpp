/*
 * Checks a Modbus RTU frame, carries it out on the controller state and builds the reply, bending
 * the outcome where a fault is configured. handle() drops unusable and foreign frames, counts the
 * request, lets dispatch() run the function code, then wraps the result with replyFrame() and
 * applies the CRC, delay and repeat faults. dispatch() passes back an exception code, reply data,
 * log text and, through m_silent, a wish for no reply. The counters m_received and m_answered
 * carry over between requests and decide which faults fire, so they must change exactly where they
 * do now.
 */
#include "sim/requesthandler.h"
#include "update/updex/bootprotocol.h"

#include <QStringList>

namespace Sim {

namespace {

QString exceptionText(Exception e)
{
    switch (e) {
    case IllegalFunction: return QStringLiteral("illegal function");
    case IllegalDataAddress: return QStringLiteral("illegal data address");
    case IllegalDataValue: return QStringLiteral("illegal data value");
    case DeviceFailure: return QStringLiteral("server device failure");
    default: return QString();
    }
}

QString valueList(const QVector<quint16> &values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (quint16 v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// A negative size is raised to 0 first, because converting it to size_t would give a huge length.
quint16 crc16(const quint8 *data, int size)
{
    // The boot loader's block check is the same Modbus CRC.
    return Boot::crc16(data, size_t(qMax(size, 0)));
}

QByteArray withCrc(QByteArray frame)
{
    const quint16 crc = crc16(reinterpret_cast<const quint8 *>(frame.constData()), frame.size());
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QString hexFrame(const QByteArray &frame)
{
    return QString::fromLatin1(frame.toHex(' ').toUpper());
}

// The caller must make sure that at + 1 is inside the array. The quint8 casts stop bytes from 0x80
// up being sign-extended: 03 E9 gives 1001, and the result stays within 0..65535.
int pduWord(const QByteArray &b, int at)
{
    return (quint8(b[at]) << 8) | quint8(b[at + 1]);
}

void appendWord(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

QString unusableFrame(const QByteArray &request)
{
    const int n = request.size();
    // Address, function and two CRC bytes are the minimum; this check also keeps the n - 2 index
    // below from going negative.
    if (n < 4)
        return QStringLiteral("frame too short, ignored");
    const auto *d = reinterpret_cast<const quint8 *>(request.constData());
    if (crc16(d, n - 2) != quint16(d[n - 2] | (d[n - 1] << 8)))
        return QStringLiteral("bad CRC, ignored");
    return QString();
}

QByteArray replyFrame(int address, quint8 function, Exception e, const QByteArray &replyPdu)
{
    QByteArray frame;
    frame.append(char(address));
    if (e == Ok) {
        frame.append(char(function));
        frame.append(replyPdu);
    } else {
        // The top bit marks an exception: a failed function 0x03 is answered as 0x83 followed by
        // the one-byte code.
        frame.append(char(function | 0x80));
        frame.append(char(e));
    }
    return withCrc(frame);
}

// Tests the half-open range from start to start + count, so a count of 0 touches nothing. The sum
// is an int and does not wrap at 65536.
bool RequestHandler::touches(const QSet<int> &registers, int start, int count)
{
    for (int a : registers)
        if (a >= start && a < start + count)
            return true;
    return false;
}

bool RequestHandler::touchesFaultyRegister(int start, int count) const
{
    return touches(m_faults.exceptionAt, start, count);
}

RequestHandler::Result RequestHandler::handle(const QByteArray &request, qint64 nowMs)
{
    Result r;
    // The text doubles as the verdict: empty means the frame is usable.
    r.decoded = unusableFrame(request);
    if (!r.decoded.isEmpty())
        return r;
    const int n = request.size();
    const auto *d = reinterpret_cast<const quint8 *>(request.constData());
    const int slave = d[0];
    // Address 0 is the Modbus broadcast: it is carried out but not answered, and it moves neither
    // counter.
    const bool broadcast = slave == 0;
    if (slave != m_address && !broadcast) {
        r.decoded = QStringLiteral("for address %1, ignored").arg(slave);
        return r;
    }
    // Counted before the stop check, so requests left unanswered still take a number; the
    // per-request faults below look themselves up by it.
    if (!broadcast)
        ++m_received;
    // Compares replies built so far, not requests received. With stopAfter 3, three replies go out
    // and the next request ends here before dispatch(), so a write in it changes nothing.
    if (!broadcast && m_faults.stopAfter >= 0 && m_answered >= m_faults.stopAfter) {
        r.decoded = QStringLiteral("no reply: stopped after %1 requests").arg(m_faults.stopAfter);
        return r;
    }

    const quint8 function = d[1];
    QByteArray replyPdu;
    QString text;
    const int replyCount = broadcast ? -1 : m_faults.replyCounts.value(m_received, -1);
    // Cleared for each request, otherwise one silenced request would mute the following ones.
    m_silent = false;
    // Strips address, function and CRC: an 8-byte read request leaves 4 bytes, start and count.
    const Exception e = dispatch(function, request.mid(2, n - 4), &replyPdu, &text, nowMs, replyCount);
    if (m_silent) {
        r.decoded = text + QStringLiteral(", no reply (injected)");
        return r;
    }
    if (e != Ok)
        text += QStringLiteral(" -> exception %1 (%2)").arg(int(e)).arg(exceptionText(e));
    if (broadcast) {
        r.decoded = QStringLiteral("broadcast ") + text + QStringLiteral(", no reply");
        return r;
    }

    QByteArray frame = replyFrame(m_address, function, e, replyPdu);
    ++m_answered;
    // Tested after the increment, so with 3 the third, sixth and ninth replies are hit. Both masks
    // are non-zero, so both CRC bytes differ from the right ones.
    if (m_faults.badCrcEvery > 0 && m_answered % m_faults.badCrcEvery == 0) {
        frame[frame.size() - 1] = char(frame[frame.size() - 1] ^ 0x5A);
        frame[frame.size() - 2] = char(frame[frame.size() - 2] ^ 0xA5);
        text += QStringLiteral("; reply CRC corrupted");
    }
    // The two waits stay separate because the serving loop blocks for delayMs but only schedules a
    // frame for lateMs.
    r.delayMs = m_faults.delayMs;
    r.lateMs = m_faults.lateReplies.value(m_received, 0);
    if (r.delayMs + r.lateMs > 0)
        text += QStringLiteral("; reply delayed %1 ms").arg(r.delayMs + r.lateMs);
    // 0 is a valid distance, so "not repeated" has to be -1.
    r.repeatMs = m_faults.repeatReplies.value(m_received, -1);
    if (r.repeatMs >= 0)
        text += QStringLiteral("; reply repeated %1 ms later").arg(r.repeatMs);
    r.reply = frame;
    r.decoded = text;
    return r;
}

Exception RequestHandler::dispatch(quint8 function, const QByteArray &pdu, QByteArray *replyPdu,
                                   QString *text, qint64 nowMs, int replyCount)
{
    switch (function) {
    case 0x03:
    case 0x04: {
        const QString kind = function == 0x03 ? QStringLiteral("holding") : QStringLiteral("input");
        if (pdu.size() != 4) {
            *text = QStringLiteral("read %1, malformed").arg(kind);
            return IllegalDataValue;
        }
        const int start = pduWord(pdu, 0);
        const int count = pduWord(pdu, 2);
        *text = QStringLiteral("read %1 %2 x%3").arg(kind).arg(start).arg(count);
        // The block faults need a count above 1, which lets a client fall back to single registers
        // and succeed. The exception is tested before silence and wins when both apply.
        if (touchesFaultyRegister(start, count) || (count > 1 && touches(m_faults.blockExceptionAt, start, count))) {
            *text += QStringLiteral(" (injected)");
            return IllegalDataAddress;
        }
        if (count > 1 && touches(m_faults.blockSilentAt, start, count)) {
            m_silent = true;
            return Ok;
        }
        QVector<quint16> values;
        const Exception e = function == 0x03 ? m_state.readHolding(start, count, &values, nowMs)
                                             : m_state.readInput(start, count, &values, nowMs);
        if (e != Ok)
            return e;
        if (replyCount >= 0) {
            // Injected: as many registers as asked for by the fault, the
            // settings in force where they exist and zeros beyond.
            QVector<quint16> more;
            // Asked for 2 and told to send 5, this reads 3 further registers; the result code is
            // dropped, so the extra read cannot turn the reply into an exception.
            if (replyCount > count)
                (function == 0x03 ? m_state.readHolding(start + count, replyCount - count, &more, nowMs)
                                  : m_state.readInput(start + count, replyCount - count, &more, nowMs));
            more.resize(qMax(0, replyCount - count));
            // Also shortens: asked for 4 and told to send 2, nothing is added and the first 2
            // values remain.
            values = (values + more).mid(0, replyCount);
            *text += QStringLiteral(" (injected: %1 registers)").arg(replyCount);
        }
        // The count goes into one byte; the option parser caps injected counts at 125 registers,
        // which is 250 bytes.
        replyPdu->append(char(2 * values.size()));
        for (quint16 v : values)
            appendWord(*replyPdu, v);
        *text += QStringLiteral(": ") + valueList(values);
        return Ok;
    }
    case 0x06: {
        if (pdu.size() != 4) {
            *text = QStringLiteral("write holding, malformed");
            return IllegalDataValue;
        }
        const int address = pduWord(pdu, 0);
        const quint16 value = quint16(pduWord(pdu, 2));
        *text = QStringLiteral("write holding %1: %2").arg(address).arg(value);
        // A single-register write answers to exceptionAt only; the block faults do not concern it.
        if (touchesFaultyRegister(address, 1)) {
            *text += QStringLiteral(" (injected)");
            return IllegalDataAddress;
        }
        QString note;
        const Exception e = m_state.writeHolding(address, {value}, nowMs, &note);
        if (!note.isEmpty())
            *text += QStringLiteral(" (") + note + QLatin1Char(')');
        if (e != Ok)
            return e;
        *replyPdu = pdu;
        return Ok;
    }
    case 0x10: {
        // Start, count and the byte count take 5 bytes, which must exist before pdu[4] is read.
        if (pdu.size() < 5) {
            *text = QStringLiteral("write holding, malformed");
            return IllegalDataValue;
        }
        const int start = pduWord(pdu, 0);
        const int count = pduWord(pdu, 2);
        const int bytes = quint8(pdu[4]);
        *text = QStringLiteral("write holding %1 x%2").arg(start).arg(count);
        // All lengths must agree before any data is read: 2 registers need a byte count of 4 and 9
        // bytes in total. This bounds the offsets in the loop below.
        if (count < 1 || count > 123 || bytes != 2 * count || pdu.size() != 5 + bytes)
            return IllegalDataValue;
        if (touchesFaultyRegister(start, count) || (count > 1 && touches(m_faults.blockExceptionAt, start, count))) {
            *text += QStringLiteral(" (injected)");
            return IllegalDataAddress;
        }
        if (count > 1 && touches(m_faults.blockSilentAt, start, count)) {
            m_silent = true;   // and nothing written
            return Ok;
        }
        QVector<quint16> values;
        for (int i = 0; i < count; ++i)
            values.append(quint16(pduWord(pdu, 5 + 2 * i)));
        *text += QStringLiteral(": ") + valueList(values);
        QString note;
        const Exception e = m_state.writeHolding(start, values, nowMs, &note);
        if (!note.isEmpty())
            *text += QStringLiteral(" (") + note + QLatin1Char(')');
        if (e != Ok)
            return e;
        *replyPdu = pdu.left(4);
        return Ok;
    }
    default:
        *text = QStringLiteral("function %1").arg(function);
        return IllegalFunction;
    }
}

} // namespace Sim
