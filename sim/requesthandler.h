#pragma once
// Turns one Modbus RTU request frame into the reply frame, applying the
// fault injection of vtan-sim. Pure: no I/O, no sleeping.
#include "sim/controllerstate.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace Sim {

struct Faults {
    int stopAfter = -1;        // answer this many requests, then none; -1 = always answer
    QSet<int> exceptionAt;     // requests touching one of these registers get exception 2
    int badCrcEvery = 0;       // corrupt the CRC of every N-th reply; 0 = never
    int delayMs = 0;           // wait this long before every reply
    // Requests are numbered from 1 in the order they arrive for this server
    // (a client's retry is a request of its own).
    QHash<int, int> lateReplies;   // request number -> extra wait before its reply, ms; others are served meanwhile
    QHash<int, int> repeatReplies; // request number -> its reply is sent again this many ms after it
    QHash<int, int> replyCounts;   // request number -> registers in its read reply
    int noiseRate = 0;         // random bytes a second on the idle line; 0 = none
    QSet<int> blockExceptionAt;   // reads and writes of 2 or more registers touching one get exception 2
    QSet<int> blockSilentAt;      // reads and writes of 2 or more registers touching one get no reply
};

quint16 crc16(const quint8 *data, int size);   // Modbus CRC (poly 0xA001 reflected, init 0xFFFF)
QByteArray withCrc(QByteArray frame);          // appends the CRC, low byte first
QString hexFrame(const QByteArray &frame);     // "0A 03 03 E9 00 01 D5 F2"
int pduWord(const QByteArray &b, int at);      // big-endian register at byte offset `at`
void appendWord(QByteArray &b, int v);         // big-endian register
// Why a request frame is dropped unanswered ("frame too short, ignored",
// "bad CRC, ignored"); empty when it is long enough and its CRC matches.
QString unusableFrame(const QByteArray &request);
// Reply frame with CRC: the reply PDU, or the exception reply when e != Ok.
QByteArray replyFrame(int address, quint8 function, Exception e, const QByteArray &replyPdu);

class RequestHandler
{
public:
    struct Result {
        QByteArray reply;   // empty: send nothing
        QString decoded;    // one line describing request and outcome
        int delayMs = 0;    // the server waits this long before it replies
        int lateMs = 0;     // then the reply is due this much later, while later requests are served
        int repeatMs = -1;  // the reply goes out again this long after it; -1 = once
    };

    RequestHandler(ControllerState &state, int serverAddress, const Faults &faults = Faults())
        : m_state(state), m_address(serverAddress), m_faults(faults) {}

    // request: a whole frame including its CRC.
    Result handle(const QByteArray &request, qint64 nowMs);

    int answered() const { return m_answered; }
    int received() const { return m_received; }

private:
    Exception dispatch(quint8 function, const QByteArray &pdu, QByteArray *replyPdu,
                       QString *text, qint64 nowMs, int replyCount);
    bool touchesFaultyRegister(int start, int count) const;
    static bool touches(const QSet<int> &registers, int start, int count);
    bool m_silent = false;   // the request being handled gets no reply

    ControllerState &m_state;
    int m_address;
    Faults m_faults;
    int m_answered = 0;
    int m_received = 0;
};

} // namespace Sim
