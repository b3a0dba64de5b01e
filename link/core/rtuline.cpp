/*
 * Runs one Modbus RTU request at a time over the serial port of a connected Qt client. send()
 * builds the frame and transmit() writes it once the line is quiet; readyRead() collects bytes
 * until silence() treats them as one frame, which take() matches to the request or drop() counts.
 * A request ends in finish(), whether by an answer, a write error, the last time-out or detach().
 * While current is set and on_wire is false, the request is still waiting for a silent line.
 */
#include "link/core/rtuline.h"

#include <QModbusClient>
#include <QSerialPort>
#include <QVariant>

#include <cmath>

namespace {
constexpr int kMaxAdu = 256;   // longer runs of bytes are noise; the rest is not kept

// Registers travel high byte first: 0x01 0xF4 gives 500. The quint8 casts stop a byte above 0x7F
// from being sign-extended; the caller makes sure that at + 1 lies inside the array.
quint16 word(const QByteArray &b, int at)
{
    return quint16((quint8(b.at(at)) << 8) | quint8(b.at(at + 1)));
}

void appendWord(QByteArray &b, int v)
{
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
}

int functionOf(const QModbusDataUnit &unit, bool write)
{
    if (write)
        return unit.valueCount() == 1 ? 6 : 16;
    return unit.registerType() == QModbusDataUnit::InputRegisters ? 4 : 3;
}
} // namespace

RtuLine::RtuLine(QObject *parent) : QObject(parent)
{
    // Precise timers matter here because the inter-frame gap is only a few milliseconds long.
    for (QTimer *t : {&silence_timer, &response_timer}) {
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
    }
    connect(&silence_timer, &QTimer::timeout, this, &RtuLine::silence);
    connect(&response_timer, &QTimer::timeout, this, &RtuLine::responseTimeout);
}

RtuLine::~RtuLine() = default;

quint16 RtuLine::crc(const QByteArray &bytes)
{
    // Bits are shifted out low end first, hence the right shift with the reflected polynomial
    // 0xA001.
    quint16 c = 0xFFFF;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? quint16((c >> 1) ^ 0xA001) : quint16(c >> 1);
    }
    return c;
}

void RtuLine::setClient(QModbusClient *c)
{
    if (client)
        disconnect(client, nullptr, this, nullptr);
    // Runs while client still names the old one, so a pending request is aborted before the
    // switch.
    detach();
    client = c;
    if (!c)
        return;
    connect(c, &QModbusDevice::stateChanged, this, [this](QModbusDevice::State s) { clientState(s); });
    // A client that is already connected will not announce it again, so the port is taken over at
    // once.
    if (c->state() == QModbusDevice::ConnectedState)
        attach();
}

void RtuLine::clientState(int state)
{
    if (state == QModbusDevice::ConnectedState)
        attach();
    else if (state == QModbusDevice::UnconnectedState || state == QModbusDevice::ClosingState)
        detach();
}

// The client opened the port: its input is read here from now on. The client's
// own reader would take the bytes first and match them to no request of its own.
void RtuLine::attach()
{
    auto *p = client ? qobject_cast<QSerialPort *>(client->device()) : nullptr;
    if (!p || p == port)
        return;
    detach();
    port = p;
    QObject::disconnect(p, &QIODevice::readyRead, client, nullptr);
    connect(p, &QIODevice::readyRead, this, &RtuLine::readyRead);
    buffer.clear();
    last_byte.invalidate();
}

void RtuLine::detach()
{
    // The port is cleared before finish(), so a slot on finished() that calls send() gets null
    // instead of writing to a closing port.
    silence_timer.stop();
    response_timer.stop();
    buffer.clear();
    if (port)
        disconnect(port, nullptr, this, nullptr);
    port = nullptr;
    if (current)
        finish(QModbusDevice::ReplyAbortedError, tr("Reply aborted due to connection closure."));
}

int RtuLine::interFrameMs() const
{
    int baud = client ? client->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt() : 0;
    if (baud <= 0)
        baud = 9600;
    if (baud > 19200)
        return 2;   // 1.75 ms, fixed above 19200 baud
    // 3.5 characters of 11 bits, rounded up: 4.01 ms at 9600 baud becomes 5, 2.005 ms at 19200
    // becomes 3.
    return int(std::ceil(3.5 * 11 * 1000.0 / baud));
}

bool RtuLine::lineSilent() const
{
    // The timer runs from the last byte received, so both conditions hold only after silence() has
    // taken the frame away.
    return buffer.isEmpty() && !silence_timer.isActive();
}

RtuReply *RtuLine::send(const QModbusDataUnit &unit, bool write, int server)
{
    // Only one request may be open; a second one is refused with null, not queued.
    if (!client || !port || !port->isOpen() || client->state() != QModbusDevice::ConnectedState || current)
        return nullptr;
    auto *r = new RtuReply(unit, write, server);
    const int function = functionOf(unit, write);
    QByteArray adu;
    adu.append(char(server));
    adu.append(char(function));
    appendWord(adu, unit.startAddress());
    // Function 6 carries the value where the others carry the register count. Function 16 adds a
    // byte count, so three registers announce 6 bytes.
    if (function == 6) {
        appendWord(adu, unit.value(0));
    } else {
        appendWord(adu, int(unit.valueCount()));
        if (function == 16) {
            adu.append(char(int(unit.valueCount()) * 2));
            for (int i = 0; i < int(unit.valueCount()); ++i)
                appendWord(adu, unit.value(i));
        }
    }
    const quint16 c = crc(adu);
    // The CRC goes low byte first, unlike the register words.
    adu.append(char(c & 0xFF));
    adu.append(char(c >> 8));
    r->adu = adu;
    current = r;
    on_wire = false;
    // A failed write finishes the request inside this call, so the caller may receive a reply that
    // is already finished.
    transmit();
    return r;
}

void RtuLine::transmit()
{
    if (!current || on_wire || !port)
        return;
    if (!lineSilent())
        return;   // silence() sends once the frame on the line has ended
    on_wire = true;
    current->clock.restart();
    // Cleared for each attempt, so the trouble reported belongs to this attempt alone.
    current->last_trouble = RtuReply::Trouble::None;
    if (port->write(current->adu) != current->adu.size()) {
        finish(QModbusDevice::WriteError, port->errorString());
        return;
    }
    response_timer.start(client ? qMax(client->timeout(), 1) : 1000);
    emit current->attemptSent();
}

void RtuLine::readyRead()
{
    if (!port)
        return;
    const QByteArray bytes = port->readAll();
    if (bytes.isEmpty())
        return;
    // At most 257 bytes are kept, one past the limit: with 250 held, 7 of 20 new bytes are added.
    if (buffer.size() < kMaxAdu)
        buffer.append(bytes.left(kMaxAdu + 1 - buffer.size()));
    last_byte.restart();
    // Each new chunk restarts the wait, so the frame ends only after a full gap without bytes.
    silence_timer.start(interFrameMs());
}

// The line has been silent for the inter-frame time: what came is one frame.
void RtuLine::silence()
{
    // Emptied before the frame is handled, so a slot on finished() that sends the next request
    // finds the line silent.
    const QByteArray frame = buffer;
    buffer.clear();
    if (!frame.isEmpty()) {
        if (!(current && on_wire && take(frame)))
            drop(frame, RtuReply::Trouble::Framing);
    }
    if (current && !on_wire)
        transmit();
}

// The frame answers the request on the line, or it is not taken.
bool RtuLine::take(const QByteArray &f)
{
    // A refusal leaves the response timer running, so the right answer can still arrive within the
    // same attempt.
    RtuReply *r = current;
    const int n = f.size();
    if (n < 4 || (quint8(f.at(n - 2)) | (quint8(f.at(n - 1)) << 8)) != crc(f.left(n - 2)))
        return false;
    if (quint8(f.at(0)) != r->server_address)
        return false;
    const int function = functionOf(r->asked, r->writing);
    const int got = quint8(f.at(1));
    QModbusDataUnit unit(r->asked.registerType(), r->asked.startAddress(), 0);
    if (got == (function | 0x80)) {
        // An exception reply sets the top bit of the function (3 becomes 0x83) and has five bytes:
        // server, function, code and two of CRC.
        if (n != 5)
            return false;
        r->exception = quint8(f.at(2));
        r->unit = unit;
        r->answer = f;
        response_timer.stop();
        finish(QModbusDevice::ProtocolError, tr("Modbus exception %1").arg(r->exception));
        return true;
    }
    if (got != function)
        return false;
    if (function == 3 || function == 4) {
        const int bytes = quint8(f.at(2));
        // Two registers make 4 data bytes and a frame of 9. A register count other than the one
        // asked for is still accepted here and shows in the result.
        if (n != 5 + bytes || bytes % 2 != 0)
            return false;
        QVector<quint16> values;
        for (int i = 0; i < bytes / 2; ++i)
            values << word(f, 3 + 2 * i);
        unit.setValues(values);
        unit.setValueCount(uint(values.size()));
    } else {
        if (n != 8 || word(f, 2) != r->asked.startAddress())
            return false;
        const quint16 last = word(f, 4);
        if (function == 6 && last != r->asked.value(0))
            return false;
        if (function == 16 && int(last) != int(r->asked.valueCount()))
            return false;
        unit = r->asked;
    }
    r->unit = unit;
    r->answer = f;
    response_timer.stop();
    finish(QModbusDevice::NoError, QString());
    return true;
}

void RtuLine::drop(const QByteArray &frame, RtuReply::Trouble why)
{
    ++dropped;
    const int n = frame.size();
    const bool whole = n >= 4 && (quint8(frame.at(n - 2)) | (quint8(frame.at(n - 1)) << 8)) == crc(frame.left(n - 2));
    if (whole)
        ++strays;
    const bool inAttempt = current && on_wire;
    // A CRC error, once noted, is kept for the attempt. Fragments under 4 bytes cannot hold a CRC
    // and count under the reason passed in.
    if (inAttempt && current->last_trouble != RtuReply::Trouble::Crc)
        current->last_trouble = whole || n < 4 ? why : RtuReply::Trouble::Crc;
    emit frameDropped(frame, whole, inAttempt && !whole);
}

void RtuLine::responseTimeout()
{
    RtuReply *r = current;
    if (!r || !on_wire)
        return;
    on_wire = false;
    const RtuReply::Trouble trouble
        = r->last_trouble == RtuReply::Trouble::None ? RtuReply::Trouble::Timeout : r->last_trouble;
    r->last_trouble = trouble;
    // attempts starts at 0, so 3 retries allow four transmissions in all.
    if (client && r->attempts < client->numberOfRetries()) {
        const int ms = int(r->clock.elapsed());
        ++r->attempts;
        emit r->attemptFailed(trouble, ms);
        // A slot on attemptFailed() may have ended this request or started another; only the same
        // one is sent again.
        if (current == r)
            transmit();
        return;
    }
    finish(QModbusDevice::TimeoutError, tr("Request timeout."));
}

void RtuLine::finish(QModbusDevice::Error error, const QString &text)
{
    RtuReply *r = current;
    // Cleared before finished() is emitted, so a slot may call send() straight away. The outcome
    // fields are filled in first for the same reason.
    current = nullptr;
    on_wire = false;
    response_timer.stop();
    if (!r)
        return;
    r->err = error;
    r->err_text = text;
    r->done = true;
    emit r->finished();
}
