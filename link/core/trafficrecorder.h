#pragma once
// The record of what went over the line: every request the exchange engine
// sent with its outcome, one event per attempt on the wire (a request Qt had
// to send again gives one event per attempt), kept in a ring of the last
// 100,000 events, and the link statistics. It only watches the engine; the
// traffic monitor window and vtan-cli's --trace show and write what it keeps.
//
// Every attempt of a request and every frame the line drops are reported by
// the program's own RTU line (RtuLine).
#include "link/core/exchangeobserver.h"
#include "link/core/rtuline.h"

#include <QContiguousCache>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

struct TrafficEvent {
    enum class Outcome : quint8 {
        Ok,
        Timeout,     // no answer within the client's time-out
        Exception,   // the controller answered with an exception code
        Crc,         // an answer with a wrong CRC, discarded by Qt
        Framing,     // an answer Qt could not use (incomplete, not matching, malformed)
        WrongSize,   // a read answered with another number of registers than asked
        LinkError,   // port or client failure (text in `error`)
        Aborted,     // the request was dropped before its answer (disconnection)
        Stray,       // a frame that answered no request (noise, a second or very late answer), dropped
    };

    qint64 time = 0;            // attempt sent, ms since the epoch
    quint8 function = 0;        // Modbus function code: 3, 4, 6 or 16
    quint8 server = 0;
    quint16 start = 0;
    quint16 count = 0;
    QVector<quint16> values;    // sent (write) or received (read); the password register zeroed
    int masked = -1;            // index in values shown as "***", -1 for none
    int reply_ms = -1;          // attempt sent to outcome; -1 when never sent
    Outcome outcome = Outcome::Ok;
    quint8 exception = 0;       // exception code for Outcome::Exception
    quint8 retry = 0;           // 0 first attempt, n Qt's n-th retry
    bool retried = false;       // Qt sends the request again after this attempt
    QString error;              // Qt's error text for the link and framing errors

    bool write() const { return function == 6 || function == 16; }
    bool isError() const { return outcome != Outcome::Ok; }
};

struct LinkStats {
    quint64 requests = 0;       // requests the engine sent (a retry is no new request)
    quint64 replies = 0;        // answers that arrived whole (normal, exception, wrong size)
    quint64 timeouts = 0;       // requests that ended without an answer
    quint64 exceptions = 0;
    quint64 retries = 0;        // attempts Qt sent again
    quint64 errors = 0;         // other failed requests (CRC, framing, link)
    quint64 strays = 0;         // frames dropped that answered no request
    qint64 reply_total_ms = 0;  // over the answers
    int reply_max_ms = 0;

    double meanReplyMs() const { return replies ? double(reply_total_ms) / double(replies) : 0.0; }
    void add(const TrafficEvent &e);
};

class TrafficRecorder : public QObject, public ExchangeObserver
{
    Q_OBJECT

public:
    static constexpr int kCapacity = 100000;

    explicit TrafficRecorder(QObject *parent = nullptr, int capacity = kCapacity);
    ~TrafficRecorder() override;

    void requestSent(const QModbusDataUnit &unit, bool write, int serverAddress, RtuReply *reply) override;
    void frameDropped(const QByteArray &frame, bool answer) override;

    // Adds one finished attempt: counted, then kept unless paused (the
    // oldest event leaves the ring once it is full).
    void record(TrafficEvent event);

    // Ring indexes grow for ever: firstIndex()..lastIndex() are kept.
    const QContiguousCache<TrafficEvent> &events() const { return ring; }
    int capacity() const { return ring.capacity(); }

    // Empties the ring and restarts the statistics since the last clear.
    void clear();
    // A new connection: restarts the statistics since connecting.
    void connectionStarted();
    // Paused: events are counted but not kept.
    void setPaused(bool on) { paused = on; }
    bool isPaused() const { return paused; }

    const LinkStats &sinceConnect() const { return connect_stats; }
    const LinkStats &sinceClear() const { return clear_stats; }

signals:
    // An event was kept in the ring.
    void recorded(const TrafficEvent &event);
    void cleared();

private:
    struct Pending {
        TrafficEvent event;
        QPointer<RtuReply> reply;
        QElapsedTimer attempt;
    };

    void finished(RtuReply *reply);
    void attemptFailed(Pending &p, TrafficEvent::Outcome outcome);
    void maskPassword(TrafficEvent &e) const;

    QContiguousCache<TrafficEvent> ring;
    QVector<Pending> pending;
    LinkStats connect_stats;
    LinkStats clear_stats;
    bool paused = false;
};

// Texts of an event: one line per event for the trace and "save as" (plain
// ASCII keywords, so a trace reads the same everywhere), CSV, and the window's
// own Russian cells.
namespace TrafficFormat {

QString timeText(qint64 msecsSinceEpoch);              // "2026-12-14 09:15:01.123", local time
QString direction(const TrafficEvent &e);              // "<" from the controller, ">" to it
QString functionName(const TrafficEvent &e);           // "03 read-holding" ...
QString valuesText(const TrafficEvent &e);             // "230 1 ***"
QString paramsText(const TrafficEvent &e);             // "2504=230.0 6241=***" for catalogue parameters
QString exceptionName(int code);                       // "illegal data address"
QString outcomeText(const TrafficEvent &e);            // "ok", "timeout, retry 1, Qt retries", "exception 2 illegal data address"
QString line(const TrafficEvent &e);
QString csvHeader();
QString csvRow(const TrafficEvent &e);

// Window texts.
QString functionNameRu(const TrafficEvent &e);         // "Чтение (03)", "Чтение вх. (04)" ...
QString exceptionNameRu(int code);
QString outcomeTextRu(const TrafficEvent &e);         // the retry number is a column of its own

enum class FileKind { Text, Csv };
// Writes the events firstIndex..lastIndex of the ring (those passing keep,
// when given) completely or not at all. False with a message otherwise.
bool save(const QString &path, FileKind kind, const QContiguousCache<TrafficEvent> &events,
          const std::function<bool(const TrafficEvent &)> &keep, QString *error);

} // namespace TrafficFormat
