/*
 * Turns requests and dropped frames into traffic events, counts them and keeps the newest in a
 * ring of fixed capacity. requestSent() opens a pending entry, the reply's signals update it, and
 * finished() closes it. All events pass through record(), which masks the password register before
 * anything is counted, stored or emitted. One set of statistics restarts with the connection, the
 * other with clear(). The TrafficFormat functions render an event as a log line, a CSV row or
 * Russian text, and save() writes a filtered selection to disk.
 */
#include "link/core/trafficrecorder.h"

#include "files/core/csvwriter.h"
#include "files/core/filewrite.h"
#include "model/catalogue.h"
#include "model/valueformat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("TrafficMonitor", text); }

int passwordAddress()
{
    // Taken from the catalogue's slot table, so the mask follows the register if its address
    // changes there.
    return Catalogue::slotTable()[Catalogue::kPasswordSlot].address;
}

TrafficEvent::Outcome outcomeOf(RtuReply::Trouble t)
{
    // None maps to a time-out as well, since nothing more specific was seen.
    switch (t) {
    case RtuReply::Trouble::Crc: return TrafficEvent::Outcome::Crc;
    case RtuReply::Trouble::Framing: return TrafficEvent::Outcome::Framing;
    default: return TrafficEvent::Outcome::Timeout;
    }
}

int functionOf(const QModbusDataUnit &unit, bool write)
{
    if (write)   // Qt writes one holding register with 06, more with 16
        return unit.valueCount() == 1 ? 6 : 16;
    return unit.registerType() == QModbusDataUnit::InputRegisters ? 4 : 3;
}

} // namespace

// ---- statistics ----

void LinkStats::add(const TrafficEvent &e)
{
    if (e.outcome == TrafficEvent::Outcome::Stray) {
        ++strays;   // no request of ours
        return;
    }
    // Only the closing event of a request counts as a request. One that fails twice and then
    // succeeds adds 2 to retries and 1 to requests.
    if (e.retried)
        ++retries;
    else
        ++requests;
    switch (e.outcome) {
    case TrafficEvent::Outcome::Ok: ++replies; break;
    case TrafficEvent::Outcome::Timeout: ++timeouts; break;
    case TrafficEvent::Outcome::Exception: ++exceptions; break;
    // CRC, framing, wrong-size, link and aborted outcomes share this one counter.
    default: ++errors; break;
    }
    // A negative time means that no answer came. Such events stay out of timed, so the total and
    // timed together give a true average.
    if (e.reply_ms < 0)
        return;
    ++timed;
    reply_total_ms += e.reply_ms;
    reply_max_ms = qMax(reply_max_ms, e.reply_ms);
}

// ---- recorder ----

TrafficRecorder::TrafficRecorder(QObject *parent, int capacity)
    : QObject(parent)
    , ring(qMax(capacity, 1))
{
}

TrafficRecorder::~TrafficRecorder() = default;

void TrafficRecorder::requestSent(const QModbusDataUnit &unit, bool write, int serverAddress, RtuReply *reply)
{
    Pending p;
    TrafficEvent &e = p.event;
    e.time = QDateTime::currentMSecsSinceEpoch();
    e.function = quint8(functionOf(unit, write));
    e.server = quint8(serverAddress);
    e.start = quint16(unit.startAddress());
    e.count = quint16(unit.valueCount());
    if (write)
        e.values = unit.values();
    // A provisional start; attemptSent restarts it when the frame really goes out.
    p.attempt.start();
    // The line refused the request, so no signal will follow and the failure is recorded at once.
    if (!reply) {
        e.outcome = TrafficEvent::Outcome::LinkError;
        e.error = tr("запрос не отправлен");
        record(e);
        return;
    }
    // A finished reply has no further signals to follow, so no pending entry is opened for it.
    if (reply->isFinished())
        return;
    p.reply = reply;
    // The entry is looked up by its reply on each signal, because positions in pending shift as
    // other requests are removed.
    connect(reply, &RtuReply::attemptSent, this, [this, reply] {
        for (Pending &q : pending)
            if (q.reply == reply) {
                q.attempt.restart();   // the time on the wire, not the wait for a silent line
                q.event.time = QDateTime::currentMSecsSinceEpoch();
            }
    });
    connect(reply, &RtuReply::attemptFailed, this, [this, reply](RtuReply::Trouble trouble, int) {
        for (Pending &q : pending)
            if (q.reply == reply)
                attemptFailed(q, outcomeOf(trouble));
    });
    connect(reply, &RtuReply::finished, this, [this, reply] { finished(reply); });
    pending.append(std::move(p));
}

// One attempt ended without a usable answer and the line sends the request again.
void TrafficRecorder::attemptFailed(Pending &p, TrafficEvent::Outcome outcome)
{
    // The failed attempt is recorded as a copy, while the pending entry lives on for the next one.
    // After one failure the log holds an event with retry 0 marked as retried, then the closing
    // event with retry 1.
    TrafficEvent e = p.event;
    p.attempt.restart();
    e.reply_ms = -1;   // what ended the attempt was its time-out, not an answer
    e.outcome = outcome;
    e.retried = true;
    record(e);
    p.event.time = QDateTime::currentMSecsSinceEpoch();
    ++p.event.retry;
}

// A frame that answered nothing: noise, a broken frame, or a second or
// unasked-for answer on a disturbed line.
void TrafficRecorder::frameDropped(const QByteArray &frame, bool answer)
{
    TrafficEvent e;
    e.time = QDateTime::currentMSecsSinceEpoch();
    e.outcome = TrafficEvent::Outcome::Stray;
    // Server and function are read only from a frame with a valid CRC; in noise those bytes would
    // mean nothing.
    if (answer && frame.size() >= 2) {
        e.server = quint8(frame.at(0));
        e.function = quint8(frame.at(1));
    }
    // The first 16 bytes are shown as spaced hex, and longer frames are marked as cut.
    e.error = QString::fromLatin1(frame.left(16).toHex(' '));
    if (frame.size() > 16)
        e.error += QStringLiteral(" ...");
    if (!answer)
        e.error = tr("помеха: ") + e.error;
    record(e);
}

void TrafficRecorder::finished(RtuReply *reply)
{
    int at = -1;
    for (int i = 0; i < pending.size(); ++i)
        if (pending[i].reply == reply)
            at = i;
    // Nothing is pending for this reply, so there is no event to close.
    if (at < 0)
        return;
    Pending p = pending.takeAt(at);
    // Replies of requests dropped meanwhile (already deleted) go too.
    for (int i = pending.size() - 1; i >= 0; --i)
        if (!pending[i].reply)
            pending.removeAt(i);

    TrafficEvent &e = p.event;
    // Only an answer has a reply time; the rest ended by a time-out or the link.
    const int elapsed = int(p.attempt.elapsed());
    e.reply_ms = -1;
    // The reply's own count of attempts replaces the one kept from the signals.
    e.retry = quint8(reply->attempt());
    switch (reply->error()) {
    case QModbusDevice::NoError:
        e.reply_ms = elapsed;
        e.outcome = TrafficEvent::Outcome::Ok;
        if (!e.write()) {
            e.values = reply->result().values();
            // An answer can be valid on the line and still hold the wrong number of registers,
            // such as 8 for 10 asked. Its values are kept, and the outcome tells of the mismatch.
            if (e.values.size() != e.count)
                e.outcome = TrafficEvent::Outcome::WrongSize;
        }
        break;
    case QModbusDevice::ProtocolError:
        // An exception is still an answer from the other side, so it has a reply time.
        e.reply_ms = elapsed;
        e.outcome = TrafficEvent::Outcome::Exception;
        e.exception = quint8(reply->exceptionCode());
        break;
    case QModbusDevice::TimeoutError:
        // The last attempt ended like the others: no usable answer in time.
        e.outcome = outcomeOf(reply->trouble());
        // Only a framing failure carries the error text along; for the other outcomes the name
        // says enough.
        if (e.outcome == TrafficEvent::Outcome::Framing)
            e.error = reply->errorString();
        break;
    case QModbusDevice::ReplyAbortedError:
        e.outcome = TrafficEvent::Outcome::Aborted;
        e.error = reply->errorString();
        break;
    default:
        e.outcome = TrafficEvent::Outcome::LinkError;
        e.error = reply->errorString();
        break;
    }
    record(std::move(e));
}

void TrafficRecorder::maskPassword(TrafficEvent &e) const
{
    // The offset is the password's place within the event: were its address 120, a read of 10
    // registers from 115 would give 5.
    if (e.function == 4)
        return;   // input registers: another address space
    // A reply with more registers than asked for (a wrong-size answer) can
    // carry the password beyond the count: it is masked there too.
    const int offset = passwordAddress() - e.start;
    if (offset < 0 || offset >= qMax(int(e.count), e.values.size()))
        return;
    // The position is marked even when the event has no values, as with a failed read; the value
    // is overwritten only if it is there.
    e.masked = offset;
    if (offset < e.values.size())
        e.values[offset] = 0;
}

void TrafficRecorder::record(TrafficEvent event)
{
    // Masking works on this function's own copy and must come first, because everything below
    // passes the event on.
    maskPassword(event);
    connect_stats.add(event);
    clear_stats.add(event);
    // Pausing stops the ring and the signal but not the statistics, which were updated above.
    if (paused)
        return;
    ring.append(event);
    // Cache indexes grow with every append and would overflow in the end. Normalizing moves them
    // back to the start of the range, so an index remembered from before may no longer fit.
    if (!ring.areIndexesValid())
        ring.normalizeIndexes();
    emit recorded(ring.last());
}

void TrafficRecorder::clear()
{
    // The statistics of the connection are left alone; only those counted since the last clear
    // restart.
    ring.clear();
    clear_stats = LinkStats();
    emit cleared();
}

void TrafficRecorder::connectionStarted()
{
    connect_stats = LinkStats();
}

// ---- texts ----

namespace TrafficFormat {

QString timeText(qint64 msecsSinceEpoch)
{
    // Local time with milliseconds, in an order that also sorts as text.
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString direction(const TrafficEvent &e)
{
    return e.write() ? QStringLiteral(">") : QStringLiteral("<");
}

QString functionName(const TrafficEvent &e)
{
    switch (e.function) {
    case 3: return QStringLiteral("03 read-holding");
    case 4: return QStringLiteral("04 read-input");
    case 6: return QStringLiteral("06 write");
    case 16: return QStringLiteral("16 write");
    // Other codes are padded to two digits, so 5 reads "05 function".
    default: return QStringLiteral("%1 function").arg(e.function, 2, 10, QLatin1Char('0'));
    }
}

QString valuesText(const TrafficEvent &e)
{
    QString t;
    // Six characters per value: up to five digits and a space.
    t.reserve(e.values.size() * 6);
    for (int i = 0; i < e.values.size(); ++i) {
        if (i)
            t += QLatin1Char(' ');
        // The masked position prints stars, so the zero stored there is not taken for a real
        // value.
        t += i == e.masked ? QStringLiteral("***") : QString::number(e.values[i]);
    }
    return t;
}

QString paramsText(const TrafficEvent &e)
{
    // Input registers have their own address space; looking them up among the settings would name
    // the wrong parameters.
    if (e.function == 4)
        return QString();
    QString t;
    const auto &rows = Catalogue::rowTable();
    for (int i = 0; i < e.values.size(); ++i) {
        // Goes from address to slot to catalogue row; registers without a row are left out, so
        // this list can be shorter than the values.
        const int row = Catalogue::rowOfSlot(Catalogue::slotOfAddress(e.start + i));
        if (row < 0)
            continue;
        if (!t.isEmpty())
            t += QLatin1Char(' ');
        // The raw word is read as signed before formatting: 65535 becomes -1.
        t += rows[row].number + QLatin1Char('=')
             + (i == e.masked ? QStringLiteral("***") : ValueFormat::formatRaw(qint16(e.values[i]), rows[row].type));
    }
    return t;
}

QString exceptionName(int code)
{
    switch (code) {
    case 1: return QStringLiteral("illegal function");
    case 2: return QStringLiteral("illegal data address");
    case 3: return QStringLiteral("illegal data value");
    case 4: return QStringLiteral("server device failure");
    case 5: return QStringLiteral("acknowledge");
    case 6: return QStringLiteral("server device busy");
    case 8: return QStringLiteral("memory parity error");
    case 10: return QStringLiteral("gateway path unavailable");
    case 11: return QStringLiteral("gateway target device failed to respond");
    default: return QStringLiteral("unknown exception");
    }
}

QString outcomeText(const TrafficEvent &e)
{
    QString t;
    // The outcome comes first, then the error detail in brackets, then the retry notes, so one
    // text can read "timeout, retry 1".
    switch (e.outcome) {
    case TrafficEvent::Outcome::Ok: t = QStringLiteral("ok"); break;
    case TrafficEvent::Outcome::Timeout: t = QStringLiteral("timeout"); break;
    case TrafficEvent::Outcome::Exception:
        t = QStringLiteral("exception %1 %2").arg(e.exception).arg(exceptionName(e.exception));
        break;
    case TrafficEvent::Outcome::Crc: t = QStringLiteral("crc error"); break;
    case TrafficEvent::Outcome::Framing: t = QStringLiteral("framing error"); break;
    case TrafficEvent::Outcome::WrongSize:
        t = QStringLiteral("wrong size %1 of %2").arg(e.values.size()).arg(e.count);
        break;
    case TrafficEvent::Outcome::LinkError: t = QStringLiteral("link error"); break;
    case TrafficEvent::Outcome::Aborted: t = QStringLiteral("aborted"); break;
    case TrafficEvent::Outcome::Stray: t = QStringLiteral("stray frame dropped"); break;
    }
    if (!e.error.isEmpty())
        t += QStringLiteral(" (%1)").arg(e.error);
    if (e.retry)
        t += QStringLiteral(", retry %1").arg(e.retry);
    if (e.retried)
        t += QStringLiteral(", Qt retries");
    return t;
}

QString line(const TrafficEvent &e)
{
    const QString params = paramsText(e);
    // Each single arg() fills the lowest marker left. The last four strings go in together, so a
    // percent sign in an error text is not mistaken for a marker.
    return QStringLiteral("%1 %2 %3 %4 %5 [%6]%7 %8 %9")
        .arg(timeText(e.time), direction(e), functionName(e))
        .arg(e.start)
        .arg(e.count)
        .arg(valuesText(e), params.isEmpty() ? QString() : QStringLiteral(" {%1}").arg(params),
             e.reply_ms < 0 ? QStringLiteral("-") : QStringLiteral("%1ms").arg(e.reply_ms), outcomeText(e));
}

QString csvHeader()
{
    // The column order must match csvRow().
    return QStringLiteral("time,direction,function,start,count,values,parameters,reply_ms,outcome");
}

QString csvRow(const TrafficEvent &e)
{
    // A missing reply time is an empty field here, not the dash of the log line, so the column
    // holds only numbers.
    return CsvWriter::line({timeText(e.time), direction(e), functionName(e), QString::number(e.start),
                            QString::number(e.count), valuesText(e), paramsText(e),
                            e.reply_ms < 0 ? QString() : QString::number(e.reply_ms), outcomeText(e)},
                           CsvWriter::kPlain);
}

QString functionNameRu(const TrafficEvent &e)
{
    switch (e.function) {
    case 3: return tr("Чтение (03)");
    case 4: return tr("Чтение вх. (04)");
    case 6: return tr("Запись (06)");
    case 16: return tr("Запись (16)");
    default: return tr("Функция %1").arg(e.function);
    }
}

QString exceptionNameRu(int code)
{
    // Short: the monitor's result column shows them whole.
    switch (code) {
    case 1: return tr("неверная функция");
    case 2: return tr("неверный адрес");
    case 3: return tr("неверное значение");
    case 4: return tr("отказ устройства");
    case 5: return tr("принято, выполняется");
    case 6: return tr("устройство занято");
    case 8: return tr("ошибка памяти");
    case 10: return tr("шлюз недоступен");
    case 11: return tr("нет ответа за шлюзом");
    default: return tr("неизвестное");
    }
}

QString outcomeTextRu(const TrafficEvent &e)
{
    QString t;
    switch (e.outcome) {
    case TrafficEvent::Outcome::Ok: t = tr("OK"); break;
    case TrafficEvent::Outcome::Timeout: t = tr("Тайм-аут"); break;
    case TrafficEvent::Outcome::Exception:
        t = tr("Исключение %1: %2").arg(e.exception).arg(exceptionNameRu(e.exception));
        break;
    case TrafficEvent::Outcome::Crc: t = tr("Ошибка CRC"); break;
    case TrafficEvent::Outcome::Framing: t = tr("Ошибка кадра"); break;
    case TrafficEvent::Outcome::WrongSize:
        t = tr("Неверный размер: %1 из %2").arg(e.values.size()).arg(e.count);
        break;
    case TrafficEvent::Outcome::LinkError: t = tr("Ошибка связи"); break;
    case TrafficEvent::Outcome::Aborted: t = tr("Прерван"); break;
    case TrafficEvent::Outcome::Stray: t = tr("Лишний кадр отброшен"); break;
    }
    // An aborted request shows the outcome alone; its error text is left to the log line and the
    // CSV.
    if (!e.error.isEmpty() && e.outcome != TrafficEvent::Outcome::Aborted)
        t += QStringLiteral(" (%1)").arg(e.error);
    if (e.retried)
        t += tr(", будет повтор");
    return t;
}

bool save(const QString &path, FileKind kind, const QContiguousCache<TrafficEvent> &events,
          const std::function<bool(const TrafficEvent &)> &keep, QString *error)
{
    // The events are rendered straight into the file. A null keep saves them all, and error must
    // point to a string, since it is written on failure.
    const FileWrite::Result r = FileWrite::write(path, [&](QIODevice &file) {
        QByteArray chunk;
        bool ok = true;
        auto put = [&](const QString &text) {
            chunk += text.toUtf8();
            chunk += '\n';
            // Text is gathered and written in pieces of just over 64 KiB, which spares a write for
            // each event.
            if (chunk.size() > (1 << 16)) {
                // Once a write falls short, ok stays false: the loop below stops and the remaining
                // text is not written.
                ok = ok && file.write(chunk) == chunk.size();
                chunk.clear();
            }
        };
        if (kind == FileKind::Csv)
            put(csvHeader());
        if (!events.isEmpty())
            for (int i = events.firstIndex(); ok && i <= events.lastIndex(); ++i) {
                const TrafficEvent &e = events.at(i);
                if (!keep || keep(e))
                    put(kind == FileKind::Csv ? csvRow(e) : line(e));
            }
        // Writes the rest that never reached the limit; with nothing left, 0 bytes written equals
        // size 0 and still counts as success.
        return ok && file.write(chunk) == chunk.size();
    }, QIODevice::WriteOnly | QIODevice::Text);
    if (!r.ok())
        *error = r.reason;
    return r.ok();
}

} // namespace TrafficFormat
