#include "link/core/trafficrecorder.h"

#include "files/core/filewrite.h"
#include "model/catalogue.h"
#include "model/valueformat.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QLoggingCategory>
#include <QModbusReply>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstring>

namespace {

// True for an exception reply, with its code. The reply is taken as the library
// streams it: QModbusPdu's inline accessors load the function code with the
// exception bit set as a value outside its enum, which is undefined behaviour.
bool exceptionOf(const QModbusPdu &pdu, quint8 *code)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << pdu;
    if (bytes.size() != 2 || !(quint8(bytes.at(0)) & QModbusPdu::ExceptionByte))
        return false;
    *code = quint8(bytes.at(1));
    return true;
}

} // namespace

namespace {

QString tr(const char *text) { return QCoreApplication::translate("TrafficMonitor", text); }

int passwordAddress()
{
    return Catalogue::slotTable()[Catalogue::kPasswordSlot].address;
}

int functionOf(const QModbusDataUnit &unit, bool write)
{
    if (write)   // Qt writes one holding register with 06, more with 16
        return unit.valueCount() == 1 ? 6 : 16;
    return unit.registerType() == QModbusDataUnit::InputRegisters ? 4 : 3;
}

// "0x03" + start: how the client's log begins the request's PDU.
QString pduPrefix(int function, int start)
{
    return QStringLiteral("0x%1%2").arg(function, 2, 16, QLatin1Char('0')).arg(start, 4, 16, QLatin1Char('0'));
}

// ---- the client's log ----
// The RTU client tells of its re-sends and of the answers it drops only in its
// "qt.modbus" log (Qt 6's intermediate errors leave out time-outs). While a
// recorder exists the category is on and its messages reach the recorders;
// they are printed only when the rules had it on.

QMutex tapLock;
QList<TrafficRecorder *> tapRecorders;
bool tapInstalled = false;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;
std::atomic<bool> userDebug{false};
std::atomic<bool> userWarning{true};
const char *const kModbusCategory = "qt.modbus";

void tapFilter(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    if (std::strcmp(category->categoryName(), kModbusCategory) == 0) {
        userDebug = category->isDebugEnabled();
        userWarning = category->isWarningEnabled();
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtWarningMsg, true);
    }
}

void tapHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && std::strcmp(context.category, kModbusCategory) == 0) {
        {
            QMutexLocker lock(&tapLock);
            for (TrafficRecorder *r : qAsConst(tapRecorders))
                if (r->thread() == QThread::currentThread())
                    r->modbusLog(message);
        }
        const bool wanted = type == QtDebugMsg ? userDebug.load() : type == QtWarningMsg ? userWarning.load() : true;
        if (!wanted)
            return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

void tapAttach(TrafficRecorder *r)
{
    QMutexLocker lock(&tapLock);
    tapRecorders.append(r);
    if (tapInstalled)
        return;
    tapInstalled = true;   // for the rest of the process: later handlers may chain to it
    previousHandler = qInstallMessageHandler(tapHandler);
    lock.unlock();
    previousFilter = QLoggingCategory::installFilter(tapFilter);
}

void tapDetach(TrafficRecorder *r)
{
    QMutexLocker lock(&tapLock);
    tapRecorders.removeAll(r);
}

} // namespace

// ---- statistics ----

void LinkStats::add(const TrafficEvent &e)
{
    if (e.retried) {
        ++retries;
        return;
    }
    ++requests;
    switch (e.outcome) {
    case TrafficEvent::Outcome::Ok:
    case TrafficEvent::Outcome::WrongSize:
        ++replies;
        break;
    case TrafficEvent::Outcome::Exception:
        ++replies;
        ++exceptions;
        break;
    case TrafficEvent::Outcome::Timeout:
        ++timeouts;
        return;
    default:
        ++errors;
        return;
    }
    reply_total_ms += qMax(e.reply_ms, 0);
    reply_max_ms = qMax(reply_max_ms, e.reply_ms);
}

// ---- recorder ----

TrafficRecorder::TrafficRecorder(QObject *parent, int capacity)
    : QObject(parent)
    , ring(qMax(capacity, 1))
{
    tapAttach(this);
}

TrafficRecorder::~TrafficRecorder()
{
    tapDetach(this);
}

void TrafficRecorder::requestSent(const QModbusDataUnit &unit, bool write, int serverAddress, QModbusReply *reply)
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
    p.attempt.start();
    if (!reply) {
        e.outcome = TrafficEvent::Outcome::LinkError;
        e.error = tr("запрос не отправлен");
        record(e);
        return;
    }
    if (reply->isFinished())
        return;   // a broadcast: nothing comes back
    p.reply = reply;
    p.pdu = pduPrefix(e.function, e.start);
    connect(reply, &QModbusReply::finished, this, [this, reply] { finished(reply); });
    pending.append(std::move(p));
}

// One attempt ended without a usable answer and Qt sends the request again.
void TrafficRecorder::attemptFailed(Pending &p, TrafficEvent::Outcome outcome)
{
    TrafficEvent e = p.event;
    e.reply_ms = int(p.attempt.restart());
    e.outcome = outcome;
    e.retried = true;
    record(e);
    p.event.time = QDateTime::currentMSecsSinceEpoch();
    ++p.event.retry;
    p.trouble = TrafficEvent::Outcome::Timeout;
}

void TrafficRecorder::modbusLog(const QString &message)
{
    if (pending.isEmpty())
        return;
    static const QString sent = QStringLiteral("Sent Serial PDU: ");
    static const QString timeout = QStringLiteral("Receive timeout: ");
    int at = message.indexOf(sent);
    const bool isSend = at >= 0;
    if (!isSend)
        at = message.indexOf(timeout);
    if (at >= 0) {
        const QString pdu = message.mid(at + (isSend ? sent : timeout).size()).trimmed();
        for (Pending &p : pending) {
            if (!p.reply || !pdu.startsWith(p.pdu, Qt::CaseInsensitive))
                continue;
            if (!isSend) {
                p.over = true;   // the last attempt's time-out ends the reply instead
            } else if (p.over) {
                p.over = false;
                attemptFailed(p, p.trouble);
            } else if (p.sends == 0) {
                p.attempt.restart();   // the first time on the wire
                p.event.time = QDateTime::currentMSecsSinceEpoch();
            }
            ++p.sends;
            return;
        }
        return;
    }
    // Answers the client drops; the attempt then ends with its time-out.
    Pending &p = pending.last();
    if (message.contains(QLatin1String("wrong CRC")))
        p.trouble = TrafficEvent::Outcome::Crc;
    else if (p.trouble != TrafficEvent::Outcome::Crc
             && (message.contains(QLatin1String("Incomplete ADU")) || message.contains(QLatin1String("Cannot match response"))
                 || message.contains(QLatin1String("Cannot calculate PDU size"))))
        p.trouble = TrafficEvent::Outcome::Framing;
}

void TrafficRecorder::finished(QModbusReply *reply)
{
    int at = -1;
    for (int i = 0; i < pending.size(); ++i)
        if (pending[i].reply == reply)
            at = i;
    if (at < 0)
        return;
    Pending p = pending.takeAt(at);
    // Replies of requests dropped meanwhile (already deleted) go too.
    for (int i = pending.size() - 1; i >= 0; --i)
        if (!pending[i].reply)
            pending.removeAt(i);

    TrafficEvent &e = p.event;
    e.reply_ms = int(p.attempt.elapsed());
    switch (reply->error()) {
    case QModbusDevice::NoError:
        e.outcome = TrafficEvent::Outcome::Ok;
        if (!e.write()) {
            e.values = reply->result().values();
            if (e.values.size() != e.count)
                e.outcome = TrafficEvent::Outcome::WrongSize;
        }
        break;
    case QModbusDevice::ProtocolError: {
        quint8 code = 0;
        if (exceptionOf(reply->rawResult(), &code)) {
            e.outcome = TrafficEvent::Outcome::Exception;
            e.exception = code;
        } else {
            e.outcome = TrafficEvent::Outcome::Framing;
            e.error = reply->errorString();
        }
        break;
    }
    case QModbusDevice::TimeoutError:
        // The last attempt ended like the others: no usable answer in time.
        e.outcome = p.trouble;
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
    if (e.function == 4)
        return;   // input registers: another address space
    // A reply with more registers than asked for (a wrong-size answer) can
    // carry the password beyond the count: it is masked there too.
    const int offset = passwordAddress() - e.start;
    if (offset < 0 || offset >= qMax(int(e.count), e.values.size()))
        return;
    e.masked = offset;
    if (offset < e.values.size())
        e.values[offset] = 0;
}

void TrafficRecorder::record(TrafficEvent event)
{
    maskPassword(event);
    connect_stats.add(event);
    clear_stats.add(event);
    if (paused)
        return;
    ring.append(event);
    if (!ring.areIndexesValid())
        ring.normalizeIndexes();
    emit recorded(ring.last());
}

void TrafficRecorder::clear()
{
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
    default: return QStringLiteral("%1 function").arg(e.function, 2, 10, QLatin1Char('0'));
    }
}

QString valuesText(const TrafficEvent &e)
{
    QString t;
    t.reserve(e.values.size() * 6);
    for (int i = 0; i < e.values.size(); ++i) {
        if (i)
            t += QLatin1Char(' ');
        t += i == e.masked ? QStringLiteral("***") : QString::number(e.values[i]);
    }
    return t;
}

QString paramsText(const TrafficEvent &e)
{
    if (e.function == 4)
        return QString();
    QString t;
    const auto &rows = Catalogue::rowTable();
    for (int i = 0; i < e.values.size(); ++i) {
        const int row = Catalogue::rowOfSlot(Catalogue::slotOfAddress(e.start + i));
        if (row < 0)
            continue;
        if (!t.isEmpty())
            t += QLatin1Char(' ');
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
    return QStringLiteral("%1 %2 %3 %4 %5 [%6]%7 %8 %9")
        .arg(timeText(e.time), direction(e), functionName(e))
        .arg(e.start)
        .arg(e.count)
        .arg(valuesText(e), params.isEmpty() ? QString() : QStringLiteral(" {%1}").arg(params),
             e.reply_ms < 0 ? QStringLiteral("-") : QStringLiteral("%1ms").arg(e.reply_ms), outcomeText(e));
}

QString csvHeader()
{
    return QStringLiteral("time,direction,function,start,count,values,parameters,reply_ms,outcome");
}

static QString csvField(const QString &field)
{
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n')))
        return field;
    QString q = field;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString csvRow(const TrafficEvent &e)
{
    return QStringList{timeText(e.time), direction(e), functionName(e), QString::number(e.start),
                       QString::number(e.count), csvField(valuesText(e)), csvField(paramsText(e)),
                       e.reply_ms < 0 ? QString() : QString::number(e.reply_ms), csvField(outcomeText(e))}
        .join(QLatin1Char(','));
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
    }
    if (!e.error.isEmpty() && e.outcome != TrafficEvent::Outcome::Aborted)
        t += QStringLiteral(" (%1)").arg(e.error);
    if (e.retried)
        t += tr(", будет повтор");
    return t;
}

bool save(const QString &path, FileKind kind, const QContiguousCache<TrafficEvent> &events,
          const std::function<bool(const TrafficEvent &)> &keep, QString *error)
{
    const FileWrite::Result r = FileWrite::write(path, [&](QIODevice &file) {
        QByteArray chunk;
        bool ok = true;
        auto put = [&](const QString &text) {
            chunk += text.toUtf8();
            chunk += '\n';
            if (chunk.size() > (1 << 16)) {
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
        return ok && file.write(chunk) == chunk.size();
    }, QIODevice::WriteOnly | QIODevice::Text);
    if (!r.ok())
        *error = r.reason;
    return r.ok();
}

} // namespace TrafficFormat
