#include "link/core/exchangeengine.h"
#include "link/core/netconfig.h"
#include "model/modelsupport.h"

#include <QCoreApplication>
#include <QModbusClient>
#include <QModbusTcpClient>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {
QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

constexpr int kStatusTimeout = 5000;
const char *const kAskedCount = "vtan_asked_count";   // reply property: registers asked for

using Chain = ExchangeOutcome::Chain;
using Result = ExchangeOutcome::Result;
using Reason = ExchangeOutcome::Reason;

Reason reasonOf(QModbusDevice::Error error)
{
    switch (error) {
    case QModbusDevice::TimeoutError:
        return Reason::NoReply;
    case QModbusDevice::ProtocolError:
        return Reason::ErrorReply;
    default:
        return Reason::LinkLost;
    }
}
} // namespace

// The operation at the gate, for the whole of its call: the outermost one
// names the chain (writePage -> writeBlock -> Prepare_Settings_To_Transmit).
class AskingFor
{
public:
    AskingFor(ExchangeEngine *e, Chain chain) : engine(e), saved(e->asking)
    {
        if (engine->asking == Chain::None)
            engine->asking = chain;
    }
    ~AskingFor() { engine->asking = saved; }
    AskingFor(const AskingFor &) = delete;
    AskingFor &operator=(const AskingFor &) = delete;

private:
    ExchangeEngine *engine;
    Chain saved;
};

const char *ExchangeOutcome::name(Chain chain)
{
    switch (chain) {
    case Chain::None: return "none";
    case Chain::ReadAll: return "read all";
    case Chain::WriteAll: return "write all";
    case Chain::BlockWrite: return "block write";
    case Chain::ListWrite: return "list write";
    case Chain::WriteChanges: return "write changes";
    case Chain::Command: return "command";
    case Chain::Identification: return "identification";
    case Chain::PasswordCheck: return "password check";
    case Chain::Clock: return "clock";
    case Chain::LogRead: return "log read";
    case Chain::Counters: return "counters";
    case Chain::StatusPoll: return "status poll";
    }
    return "?";
}

const char *ExchangeOutcome::name(Result result)
{
    switch (result) {
    case Result::Done: return "done";
    case Result::Refused: return "refused";
    case Result::Failed: return "failed";
    case Result::WriteCheckFailed: return "write check failed";
    }
    return "?";
}

const char *ExchangeOutcome::name(Reason reason)
{
    switch (reason) {
    case Reason::None: return "none";
    case Reason::NotConnected: return "not connected";
    case Reason::AccessDenied: return "access denied";
    case Reason::Busy: return "busy";
    case Reason::Cancelled: return "cancelled";
    case Reason::AssignmentConflict: return "assignment conflict";
    case Reason::OldFirmware: return "old firmware";
    case Reason::WrongPassword: return "wrong password";
    case Reason::NothingChanged: return "nothing changed";
    case Reason::NoReply: return "no reply";
    case Reason::ErrorReply: return "error reply";
    case Reason::WrongSize: return "wrong size";
    case Reason::NotSent: return "not sent";
    case Reason::LinkLost: return "link lost";
    case Reason::Disturbed: return "disturbed line";
    }
    return "?";
}

namespace LinkText {
QString notConnected() { return tr("Контроллер не подключен"); }
QString accessDenied() { return tr("Отказано в доступе. Введите пароль"); }
QString accessDeniedCommand() { return tr("Отказано в доступе. Введите правильный пароль"); }
QString busy() { return tr("Идет обмен с контроллером. Повторите операцию после его завершения"); }
QString readError() { return tr("Ошибка чтения "); }
QString receiving() { return tr("Идет прием..."); }
QString transmitting() { return tr("Идет передача..."); }
QString settingsRead() { return tr("Настройки были прочитаны из контроллера"); }
QString writeOk() { return tr("Настройки успешно записаны"); }
QString writeFailed() { return tr("Ошибка записи настроек! Возврат к заводским настройкам!"); }
QString factoryLoaded() { return tr("Загружены заводские настройки"); }
QString nothingChanged() { return tr("Настройки в контроллере не отличаются от настроек программы. Записывать нечего"); }
QString partialWrite()
{
    return tr("Настройки в контроллере могли быть записаны частично. Прочитайте настройки из контроллера "
              "и запишите их снова");
}
QString titleInfo() { return tr("Справка"); }
QString titleError() { return tr("Ошибка"); }
QString titleWarning() { return tr("Предупреждение"); }
} // namespace LinkText

ExchangeEngine::ExchangeEngine(SettingsModel &m, RegisterMap &rm, ControllerData &d, QObject *parent)
    : QObject(parent)
    , model(m)
    , map(rm)
    , data(d)
    , silent_host(&m)
{
    // An invalid unit: no register type, start -1, no values.
    f.request_unit = QModbusDataUnit(QModbusDataUnit::Invalid, -1, 0);
    f.request_ring.fill(f.request_unit);
    host = &silent_host;
    quiet_timer.setSingleShot(true);
    connect(&quiet_timer, &QTimer::timeout, this, &ExchangeEngine::lineQuiet);
    connect(&line, &RtuLine::frameDropped, this, [this](const QByteArray &frame, bool answer, bool inAttempt) {
        if (observer && !inAttempt)
            observer->frameDropped(frame, answer);
        // While the line must fall silent after a retried exchange, late
        // answers to its earlier attempts are expected, and they repeat the
        // answer it took. Any other extra answer may mean that what it took
        // was a late answer to an earlier request.
        if (answer && (!quiet_timer.isActive() || (!quiet_answer.isEmpty() && frame != quiet_answer)))
            lineDisturbed();
    });
    qRegisterMetaType<ExchangeOutcome>();
}

void ExchangeEngine::setClient(QModbusClient *client)
{
    if (mb_client)
        disconnect(mb_client, nullptr, this, nullptr);
    mb_client = client;
    // The serial line frames RTU itself on the client's port; a TCP client
    // frames its requests with MBAP headers.
    const bool network = qobject_cast<QModbusTcpClient *>(client) != nullptr;
    line.setClient(network ? nullptr : client);
    tcp_line.setClient(network ? client : nullptr);
    if (!client)
        return;
    connect(client, &QModbusDevice::stateChanged, this, [this](QModbusDevice::State s) { clientStateChanged(s); });
    // The client reads the line first; this only notes that something came.
    if (QIODevice *line = client->device())
        connect(line, &QIODevice::readyRead, this, &ExchangeEngine::lineActivity);
}

void ExchangeEngine::setStateHandler(int state, StateHandler handler)
{
    if (state >= 0 && state < int(handlers.size()))
        handlers[state] = std::move(handler);
}

ExchangeOutcome::Chain ExchangeEngine::chainOf(int state)
{
    switch (state) {
    case ReadAll: return Chain::ReadAll;
    case WriteAll: return Chain::WriteAll;
    case Identification: return Chain::Identification;
    case StatusPoll: return Chain::StatusPoll;
    case PasswordCheck: return Chain::PasswordCheck;
    case Command: return Chain::Command;
    case BlockWritten:
    case BlockReadBack: return Chain::BlockWrite;
    case ListWritten:
    case ListReadBack: return Chain::ListWrite;
    case ClockWritten: return Chain::Clock;
    case CountersFirst:
    case CountersSecond: return Chain::Counters;
    case EventLog:
    case AlarmLog: return Chain::LogRead;
    default: return Chain::None;
    }
}

void ExchangeEngine::endChain(Result result, Reason reason)
{
    f.mb_sts = Idle;
    closeChain(result, reason);
}

void ExchangeEngine::closeChain(Result result, Reason reason)
{
    const Chain chain = open_chain;
    open_chain = Chain::None;
    factory_restore = false;
    chain_wrote = false;
    // Broken off while reading for "Записать изменения": the image gets the
    // values it was to write back, not the controller's.
    if (changes_reading)
        restoreWanted();
    unconfirmed.clear();
    reconfirm_list.clear();
    reconfirm_passes = 0;
    reconfirm_next = nullptr;
    readings_confirmed = false;
    disturbances_seen = disturbances;
    if (chain != Chain::None)
        emit chainFinished({chain, result, reason});
}

void ExchangeEngine::refused()
{
    if (asking != Chain::None && !gate_kept)
        emit chainFinished({asking, Result::Refused, refusal});
}

// ---- gates ----

bool ExchangeEngine::Access_Gate()
{
    if (!f.controller_connected) {
        refusal = Reason::NotConnected;
        statusMessage(LinkText::notConnected());
        host->messageBox(ExchangeHost::Box::About, LinkText::titleInfo(), LinkText::notConnected());
        return false;
    }
    if (!f.access_granted) {
        refusal = Reason::AccessDenied;
        statusMessage(LinkText::accessDenied());
        host->messageBox(ExchangeHost::Box::About, LinkText::titleInfo(), LinkText::accessDenied());
        host->enterPassword();
        return false;
    }
    return true;
}

bool ExchangeEngine::exchanging() const
{
    return f.mb_sts != Idle || requestInFlight() || pending_continuations > 0 || !deferred.isEmpty()
        || (error_timer && error_timer->isActive());
}

bool ExchangeEngine::busy() const
{
    return exchanging() || pending_op;
}

bool ExchangeEngine::Exchange_Gate(std::function<void()> again, Turn turn)
{
    gate_kept = false;
    if (Access_Gate() && admit(std::move(again), turn))
        return true;
    refused();
    return false;
}

bool ExchangeEngine::Exchange_Gate(Chain chain, std::function<void()> again, Turn turn)
{
    AskingFor asked(this, chain);
    return Exchange_Gate(std::move(again), turn);
}

// The busy part of the gate.
bool ExchangeEngine::admit(std::function<void()> again, Turn turn)
{
    gate_kept = false;
    if (!busy()) {
        user_chain = turn == Turn::Chain;
        if (asking != Chain::None)
            open_chain = asking;
        return true;
    }
    const bool failed = error_timer && error_timer->isActive();
    if (again && !user_chain && !failed && !pending_op) {
        pending_op = std::move(again);
        pending_connected = f.controller_connected;
        pending_access = f.access_granted;
        gate_kept = true;
        return false;
    }
    refusal = Reason::Busy;
    showBusy();
    return false;
}

void ExchangeEngine::dropPending()
{
    pending_op = nullptr;
}

void ExchangeEngine::showBusy()
{
    host->statusMessage(LinkText::busy(), kStatusTimeout);
    busy_shown.setRemainingTime(kStatusTimeout);
}

void ExchangeEngine::statusMessage(const QString &text)
{
    host->statusMessage(text, kStatusTimeout);
    busy_shown = QDeadlineTimer();   // replaced: nothing to keep any more
}

// Every request clears the status bar, except while the busy refusal is due to
// stay: a chain sends many requests within its five seconds.
void ExchangeEngine::clearStatus()
{
    if (busy_shown.hasExpired())
        host->clearStatusMessage();
}

// Runs whenever a reply or a continuation was handled: once nothing is left
// under way, the pending operation gets the turn, before the next poll.
void ExchangeEngine::settle()
{
    if (exchanging())
        return;
    user_chain = false;
    if (!pending_op || pending_launch)
        return;
    pending_launch = true;
    stopPolling();
    QTimer::singleShot(0, this, [this] {
        pending_launch = false;
        runPending();
    });
}

void ExchangeEngine::runPending()
{
    if (pending_op && exchanging())
        return;   // another exchange came first; settle() starts it after that one
    // Kept under a link and an access it no longer has, or overtaken by a
    // firmware update (which holds every write): it would be refused or stall.
    const bool lost = (pending_connected && !f.controller_connected) || (pending_access && !f.access_granted)
                      || f.update_in_progress;
    if (pending_op && !lost) {
        const std::function<void()> op = std::move(pending_op);
        pending_op = nullptr;
        op();   // passes its gates again
    }
    pending_op = nullptr;
    // The polling was held for the operation; it resumes if nothing started.
    if (f.controller_connected && !f.update_in_progress && !busy() && status_timer && !status_timer->isActive())
        pollRestart();
}

// ---- requests ----

void ExchangeEngine::buildRequest(QModbusDataUnit::RegisterType type, int start, int count)
{
    f.request_unit = QModbusDataUnit(type, start, QVector<quint16>(qMax(count, 0), 0));
}

void ExchangeEngine::pushRequest()
{
    f.request_ring[f.ring_write_index] = f.request_unit;
    ++f.ring_write_index;   // wraps at 256
}

void ExchangeEngine::MB_Recieve_Data()
{
    if (!mb_client || holdForQuietLine(Held::Read))
        return;
    clearStatus();
    const QModbusDataUnit unit = f.request_ring[f.ring_send_index];
    ++f.ring_send_index;
    ++sent_count;
    request_clock.start();
    RtuReply *reply = sendOnLine(unit, false);
    if (observer)   // before the engine's own connection: the outcome is seen first
        observer->requestSent(unit, false, f.mb_server_address, reply);
    if (!reply) {
        statusMessage(LinkText::readError() + mb_client->errorString());
        fail(Reason::NotSent);
        return;
    }
    if (reply->isFinished()) {   // broadcast: nothing comes back
        delete reply;
        return;
    }
    in_flight = reply;
    reply->setProperty(kAskedCount, int(unit.valueCount()));
    connect(reply, &RtuReply::finished, this, &ExchangeEngine::MB_Read_Data);
}

void ExchangeEngine::MB_Transmit_Data()
{
    if (!mb_client || f.update_in_progress || holdForQuietLine(Held::Write))
        return;   // held: the ring keeps the request unsent
    clearStatus();
    QModbusDataUnit unit = f.request_ring[f.ring_send_index];
    ++f.ring_send_index;
    unit.setValues(map.fetch(unit.startAddress(), int(unit.valueCount())));
    ++sent_count;
    if (open_chain == Chain::WriteAll || open_chain == Chain::BlockWrite || open_chain == Chain::ListWrite
        || open_chain == Chain::WriteChanges)
        chain_wrote = true;
    request_clock.start();
    RtuReply *reply = sendOnLine(unit, true);
    if (observer)
        observer->requestSent(unit, true, f.mb_server_address, reply);
    if (!reply) {
        fail(Reason::NotSent);
        return;
    }
    if (reply->isFinished()) {
        reply->deleteLater();
        return;
    }
    in_flight = reply;
    connect(reply, &RtuReply::finished, this, [this, reply] { writeReplyFinished(reply); });
}

RtuReply *ExchangeEngine::sendOnLine(const QModbusDataUnit &unit, bool write)
{
    if (overNetwork())
        return tcp_line.send(unit, write, f.mb_server_address);
    return line.send(unit, write, f.mb_server_address);
}

void ExchangeEngine::MB_Read_Data()
{
    auto *reply = qobject_cast<RtuReply *>(sender());
    if (!reply)
        return;
    if (in_flight == reply) {
        in_flight = nullptr;
        exchangeEnded(reply->answerFrame());
    }
    if (mb_client && !f.update_in_progress) {
        const QModbusDataUnit unit = reply->result();
        const QVariant asked = reply->property(kAskedCount);
        if (reply->error() != QModbusDevice::NoError) {
            // A gateway that cannot reach the controller refuses every request
            // alike: no block run is to blame.
            const bool gateway = !NetConfig::gatewayCause(reply->exceptionCode()).isEmpty();
            if (gateway || !blockRefused())
                fail(reasonOf(reply->error()));
        } else if (asked.isValid() && int(unit.valueCount()) != asked.toInt()) {
            // The answer to another request, or a broken one: nothing of it is stored.
            fail(Reason::WrongSize);
        } else {
            map.store(unit.registerType(), unit.startAddress(), unit.values());
            if (unit.registerType() == QModbusDataUnit::HoldingRegisters)
                model.Note_Controller_Values(unit.startAddress(), int(unit.valueCount()));
            unconfirmed.append({unit.registerType(), unit.startAddress(), int(unit.valueCount())});
            // The line was found disturbed: what this chain read since its
            // last clean point may be another request's answer.
            if (disturbances != disturbances_seen && f.mb_sts != Reconfirm && f.mb_sts != Idle
                && f.mb_sts != Failure)
                reconfirm([this] { MB_Dispatcher(); });
            else
                MB_Dispatcher();
        }
    }
    reply->deleteLater();
    runDeferred();
    settle();
}

void ExchangeEngine::writeReplyFinished(RtuReply *reply)
{
    const bool current = in_flight == reply;
    if (current) {
        in_flight = nullptr;
        exchangeEnded(reply->answerFrame());
    }
    const bool commandEnds = current && command_reply_due;
    if (current)
        command_reply_due = false;
    if (reply->error() != QModbusDevice::NoError) {
        const Reason why = reasonOf(reply->error());
        if (!current || !writeBlockRefused(why))
            fail(why);
    } else {
        if (commandEnds)
            closeChain(factory_restore ? Result::WriteCheckFailed : Result::Done);
        // Writes continue from the event loop. A request sent meanwhile (a
        // read-back that waited for this reply) owns the chain from then on.
        const quint64 seq = sent_count;
        schedule(kWriteContinueDelay, [this, seq] {
            if (seq == sent_count)
                MB_Dispatcher();
        });
    }
    reply->deleteLater();
    runDeferred();
    settle();
}

void ExchangeEngine::startRead(int state, QModbusDataUnit::RegisterType type, int start, int size)
{
    if (state == StatusPoll || state == Identification) {
        user_chain = false;   // the link's own exchange: a user operation may wait for it
        open_chain = chainOf(state);
    } else if (open_chain == Chain::None) {
        open_chain = chainOf(state);
    }
    f.mb_sts = state;
    f.mb_start_addr = start;
    f.mb_size = quint16(size);
    buildRequest(type, start, size);
    pushRequest();
    MB_Recieve_Data();
}

void ExchangeEngine::startWrite(int state, int start, int size)
{
    if (open_chain == Chain::None)
        open_chain = chainOf(state);
    f.mb_sts = state;
    f.mb_start_addr = start;
    f.mb_size = quint16(size);
    buildRequest(QModbusDataUnit::HoldingRegisters, start, size);
    pushRequest();
    MB_Transmit_Data();
}

void ExchangeEngine::fail(Reason reason)
{
    failure = reason;
    f.mb_sts = Failure;
    MB_Dispatcher();
}

// ---- line discipline ----

// An exchange that took longer than the client's time-out was retried: the
// controller answered late, and the retries may still be answered. The line
// must stay silent for as long as the controller took (at least one time-out,
// plus a margin for the frames themselves) before the next request goes out.
void ExchangeEngine::exchangeEnded(const QByteArray &answer)
{
    if (!mb_client || !request_clock.isValid())
        return;
    if (overNetwork()) {   // every reply names its request: no late answer can be taken for another
        request_clock.invalidate();
        return;
    }
    const qint64 timeout = qMax(mb_client->timeout(), 1);
    const qint64 took = request_clock.elapsed();
    request_clock.invalidate();
    if (took < timeout)
        return;
    // An exchange that failed after all its retries waits one time-out.
    quiet_length = took < timeout * (mb_client->numberOfRetries() + 1) ? took + timeout / 4 : timeout;
    quiet_answer = answer;
    quiet_clock.start();
    quiet_timer.start(int(quiet_length));
}

bool ExchangeEngine::holdForQuietLine(Held kind)
{
    if (!quiet_timer.isActive())
        return false;
    held = kind;
    return true;
}

// Bytes on a line that must be silent (late answers, noise): the silence
// starts again, but noise on a shared bus may not hold the chain for ever.
void ExchangeEngine::lineActivity()
{
    if (!quiet_timer.isActive())
        return;
    const qint64 limit = quiet_length * (mb_client ? mb_client->numberOfRetries() + 1 : 1);
    const qint64 left = limit - quiet_clock.elapsed();
    quiet_timer.start(int(qBound<qint64>(0, left, quiet_length)));
}

void ExchangeEngine::lineQuiet()
{
    const Held kind = held;
    held = Held::None;
    if (kind == Held::Read)
        MB_Recieve_Data();
    else if (kind == Held::Write)
        MB_Transmit_Data();
    if (kind != Held::None) {
        runDeferred();
        settle();
    }
}

// A port closed under a held request ends it as a request in flight ends:
// as a failed exchange, at once.
void ExchangeEngine::clientStateChanged(int state)
{
    if (state != QModbusDevice::UnconnectedState)
        return;
    quiet_timer.stop();
    request_clock.invalidate();
    if (held == Held::None)
        return;
    held = Held::None;
    ++f.ring_send_index;   // the held slot will never be sent
    fail(Reason::LinkLost);
    settle();
}

// ---- chain helpers ----

void ExchangeEngine::pollRestart()
{
    if (status_timer)
        status_timer->start(kPollInterval);
}

void ExchangeEngine::stopPolling()
{
    if (status_timer)
        status_timer->stop();
}

void ExchangeEngine::startProgress(bool reading, int maximum)
{
    host->progressStart(reading ? LinkText::receiving() : LinkText::transmitting(), maximum);
    f.progress_step = 1;
}

void ExchangeEngine::progressNext()
{
    host->progressStep(f.progress_step);
    ++f.progress_step;
}

void ExchangeEngine::endProgress()
{
    f.progress_step = 0;
    host->progressEnd();
}

void ExchangeEngine::schedule(int ms, std::function<void()> fn)
{
    ++pending_continuations;
    const quint64 generation = chain_generation;
    QTimer::singleShot(ms, this, [this, generation, fn = std::move(fn)] {
        --pending_continuations;
        if (generation != chain_generation)
            return;   // the chain failed meanwhile
        if (requestInFlight())
            deferred.append(fn);
        else
            fn();
        settle();
    });
}

void ExchangeEngine::runDeferred()
{
    while (!deferred.isEmpty() && !requestInFlight())
        deferred.takeFirst()();
}

// The read-backs a chain starts itself pass the access gate only: the chain
// that runs them is the operation, not a second one.
bool ExchangeEngine::gate(bool followUp, std::function<void()> again)
{
    if (!followUp)
        return Exchange_Gate(std::move(again));
    if (Access_Gate())
        return true;
    closeChain(Result::Refused, refusal);   // the chain under way stops here
    return false;
}

// ---- dispatcher ----

void ExchangeEngine::stepTo(int address, bool write)
{
    f.mb_start_addr = address;
    f.mb_size = 1;
    progressNext();
    buildRequest(QModbusDataUnit::HoldingRegisters, f.mb_start_addr, 1);
    pushRequest();
    if (write)
        MB_Transmit_Data();
    else
        MB_Recieve_Data();
}

void ExchangeEngine::writeCheck()
{
    if (command_word() == kStoreCommand) {
        command_word() = 0;
        Verify_Settings();
    }
}

void ExchangeEngine::tableRefresh()
{
    host->settingsTableRefresh();
    host->settingsLabel(LinkText::settingsRead());
}

// End of a read-back (or of a read all). mb_sts is 0 before the write check,
// so a factory-settings command the check queues keeps its own state; that
// command then restarts the polling itself.
void ExchangeEngine::finishReadBack()
{
    f.mb_sts = Idle;
    if (!readings_confirmed) {
        confirmReadings([this] { finishReadBack(); });
        return;
    }
    readings_confirmed = false;
    if (changes_reading) {
        changesRead();
        return;
    }
    if (command_word() == kStoreCommand && !rechecked && startRecheck())
        return;
    rechecked = false;
    writeCheck();
    tableRefresh();
    if (f.mb_sts == Idle) {   // not waiting for the factory-settings command
        pollRestart();
        closeChain(factory_restore ? Result::WriteCheckFailed : Result::Done);
    }
}

// Registers that differ from what was written are read once more before the
// write check decides: one disturbed reply must not send the controller back
// to its factory settings. A value the controller really changed differs again.
bool ExchangeEngine::startRecheck()
{
    recheck_list.clear();
    for (int i = 0; i < Catalogue::kSlotCount; ++i) {
        if (model.image(i)->value == model.snapshot[i])
            continue;
        const int address = Catalogue::slotTable().at(i).address;
        if (address < Catalogue::kFirstAddress || address > Catalogue::kLastAddress)
            return false;   // not a register: reading again cannot change it
        recheck_list << address;
    }
    if (recheck_list.isEmpty())
        return false;
    std::sort(recheck_list.begin(), recheck_list.end());
    recheck_list.erase(std::unique(recheck_list.begin(), recheck_list.end()), recheck_list.end());
    recheck_pos = 0;
    startRead(ReadBackRecheck, QModbusDataUnit::HoldingRegisters, recheck_list.first(), 1);
    return true;
}

void ExchangeEngine::recheckNext()
{
    if (++recheck_pos < recheck_list.size()) {
        startRead(ReadBackRecheck, QModbusDataUnit::HoldingRegisters, recheck_list.at(recheck_pos), 1);
        return;
    }
    recheck_list.clear();
    rechecked = true;
    finishReadBack();
}

void ExchangeEngine::MB_Dispatcher()
{
    switch (f.mb_sts) {
    case Idle:
        break;

    case ReadAll:
        if (block_chain) {
            readAllNext();
        } else if (f.mb_start_addr > RegisterMap::kSettingsLast - 1) {
            endProgress();
            finishReadBack();
        } else {
            stepTo(f.mb_start_addr + 1, false);
        }
        break;

    case WriteAll:
        if (block_chain) {
            writePlannedNext();
        } else if (f.mb_start_addr > RegisterMap::kSettingsLast - 1) {
            endProgress();
            f.mb_sts = Idle;
            queueCommand(kStoreCommand, false);
        } else {
            stepTo(f.mb_start_addr + 1, true);
        }
        break;

    case Command: {
        f.mb_start_addr = RegisterMap::kCommandAddress;
        f.mb_size = 1;
        buildRequest(QModbusDataUnit::HoldingRegisters, f.mb_start_addr, 1);
        pushRequest();
        const quint64 generation = chain_generation;
        MB_Transmit_Data();
        if (generation != chain_generation)
            return;   // refused at once: state 16 has ended the chain
        if (command_word() == kStoreCommand) {
            const int follow = f.apply_follow_up;
            schedule(kReadBackDelay, [this, follow] {
                if (follow == BlockWritten)
                    readBackBlock(true);
                else if (follow == ListWritten)
                    readBackList(true);
                else
                    readAll(true);
                // A read-back refused by the gate leaves nothing to check.
                if (f.mb_sts == Idle)
                    command_word() = 0;
            });
            f.apply_follow_up = 0;
            f.mb_sts = Idle;
        } else {
            // Idle and polling again at once; the outcome waits for the
            // write's reply, which may still fail the chain.
            pollRestart();
            f.mb_sts = Idle;
            command_reply_due = requestInFlight();
        }
        break;
    }

    case BlockWritten:
        f.mb_sts = Idle;
        f.apply_follow_up = BlockWritten;
        queueCommand(kStoreCommand, false);
        break;

    case ListWritten:
        if (f.reg_list_pos < f.reg_list_count - 1) {
            ++f.reg_list_pos;
            stepTo(f.reg_list[f.reg_list_pos], true);
        } else {
            f.reg_list_pos = 0;
            f.mb_sts = Idle;
            endProgress();
            f.apply_follow_up = ListWritten;
            queueCommand(kStoreCommand, false);
        }
        break;

    case BlockReadBack:
        finishReadBack();
        break;

    case ListReadBack:
        if (f.reg_list_pos < f.reg_list_count - 1) {
            ++f.reg_list_pos;
            stepTo(f.reg_list[f.reg_list_pos], false);
        } else {
            f.reg_list_pos = 0;
            f.reg_list_count = 0;
            f.list_progress_max = 0;
            endProgress();
            finishReadBack();
        }
        break;

    case ReadBackRecheck:
        recheckNext();
        break;

    case Reconfirm:
        reconfirmNext();
        break;

    case Failure:
        // A write chain that stops part way leaves the controller with a mix
        // of new and old settings; the person has to know.
        if (chain_wrote)
            host->writeMayBePartial();
        command_reply_due = false;
        f.progress_step = 0;
        host->progressEnd();
        command_word() = 0;
        recheck_list.clear();
        rechecked = false;
        // A failed chain leaves nothing behind to steer a later operation.
        f.reg_list_count = 0;
        f.reg_list_pos = 0;
        f.list_progress_max = 0;
        f.apply_follow_up = 0;
        block_chain = false;
        ++chain_generation;
        deferred.clear();
        pending_op = nullptr;   // it was meant for a link that is going down
        stopPolling();
        if (error_timer)
            error_timer->start(kErrorDelay);
        f.mb_sts = Idle;
        closeChain(Result::Failed, failure);
        emit chainFailed();
        break;

    default:
        if (f.mb_sts >= 0 && f.mb_sts < int(handlers.size()) && handlers[f.mb_sts]) {
            handlers[f.mb_sts]();
        } else if (f.mb_sts < int(handlers.size())) {
            endChain();   // nobody owns this state (yet): the chain just ends
        }
        break;   // above the engine's own states: nothing
    }
}

// ---- settings operations ----

void ExchangeEngine::Prepare_Settings_To_Receive(int sts, int start, int size)
{
    AskingFor asked(this, chainOf(sts));
    prepareReceive(sts, start, size, false);
}

void ExchangeEngine::prepareReceive(int sts, int start, int size, bool followUp)
{
    if (!gate(followUp, [=] { prepareReceive(sts, start, size, false); }))
        return;
    stopPolling();
    startRead(sts, QModbusDataUnit::HoldingRegisters, start, size);
}

void ExchangeEngine::Prepare_Settings_To_Transmit(int sts, int start, int size, Turn turn)
{
    AskingFor asked(this, chainOf(sts));
    if (!Exchange_Gate([=] { Prepare_Settings_To_Transmit(sts, start, size, turn); }, turn))
        return;
    stopPolling();
    f.readback_start = start;
    f.readback_size = quint16(size);
    startWrite(sts, start, size);
}

void ExchangeEngine::readAllSettings()
{
    AskingFor asked(this, Chain::ReadAll);
    readAll(false);
}

void ExchangeEngine::readAll(bool followUp)
{
    if (!gate(followUp, [this] { readAll(false); }))
        return;
    stopPolling();
    f.mb_sts = ReadAll;
    f.mb_size = 1;
    f.mb_start_addr = RegisterMap::kSettingsFirst;
    startProgress(true, RegisterMap::kSettingsLast - RegisterMap::kSettingsFirst);
    block_chain = block_reading;
    if (block_chain) {
        read_plan = ReadPlan::requests(usableBlocks(refused_blocks), RegisterMap::kSettingsFirst,
                                       RegisterMap::kSettingsLast);
        read_pos = 0;
        registers_read = 0;
        sendPlanned();
        return;
    }
    buildRequest(QModbusDataUnit::HoldingRegisters, f.mb_start_addr, 1);
    pushRequest();
    MB_Recieve_Data();
}

// ---- block reading ----

void ExchangeEngine::setBlockReading(bool on)
{
    block_reading = on;
    if (on && merged_blocks.isEmpty())
        merged_blocks = ReadPlan::mergeBlocks(ReadPlan::provenBlocks(model));
}

void ExchangeEngine::setBlockWriting(bool on)
{
    block_writing = on;
    if (on && merged_blocks.isEmpty())
        merged_blocks = ReadPlan::mergeBlocks(ReadPlan::provenBlocks(model));
}

QVector<ReadPlan::Request> ExchangeEngine::usableBlocks(const QSet<int> &refused) const
{
    QVector<ReadPlan::Request> blocks;
    for (const ReadPlan::Request &b : merged_blocks)
        if (!refused.contains(b.start))
            blocks.append(b);
    return blocks;
}

void ExchangeEngine::sendPlanned(bool write)
{
    const ReadPlan::Request &r = read_plan.at(read_pos);
    f.mb_start_addr = r.start;
    f.mb_size = quint16(r.size);
    buildRequest(QModbusDataUnit::HoldingRegisters, r.start, r.size);
    pushRequest();
    if (write)
        MB_Transmit_Data();
    else
        MB_Recieve_Data();
}

// The request of the plan at read_pos is replaced by its registers one by one.
void ExchangeEngine::splitPlanned()
{
    const ReadPlan::Request run = read_plan.at(read_pos);
    read_plan.remove(read_pos);
    for (int k = 0; k < run.size; ++k)
        read_plan.insert(read_pos + k, {run.start + k, 1});
}

// A reply of read all by blocks was stored: the next request, or the end. The
// progress counts registers, not requests.
void ExchangeEngine::readAllNext()
{
    registers_read += read_plan.at(read_pos).size;
    if (++read_pos >= read_plan.size()) {
        block_chain = false;
        endProgress();
        finishReadBack();
        return;
    }
    f.progress_step = registers_read;
    progressNext();
    sendPlanned();
}

// An error reply to a run of a block read: the run is read again register by
// register in this chain, and not as a run again until the next connection.
bool ExchangeEngine::blockRefused()
{
    if (f.mb_sts != ReadAll || !block_chain || read_pos >= read_plan.size() || read_plan.at(read_pos).size < 2)
        return false;
    refused_blocks.insert(read_plan.at(read_pos).start);
    splitPlanned();
    sendPlanned(false);
    return true;
}

// ---- block writing and "Записать изменения" ----

// Write all, or the registers that differ, by plan (mb_sts WriteAll): then the
// store command and the read-back of all settings, as write all one by one.
void ExchangeEngine::startPlannedWrite(const QVector<ReadPlan::Request> &plan)
{
    f.mb_sts = WriteAll;
    f.apply_follow_up = 0;
    block_chain = true;
    read_plan = plan;
    read_pos = 0;
    registers_read = 0;
    sendPlanned(true);
}

// A write of the plan was answered: the next request, or the store command.
// The progress counts registers, not requests.
void ExchangeEngine::writePlannedNext()
{
    registers_read += read_plan.at(read_pos).size;
    if (++read_pos >= read_plan.size()) {
        block_chain = false;
        endProgress();
        f.mb_sts = Idle;
        queueCommand(kStoreCommand, false);
        return;
    }
    f.progress_step = registers_read;
    progressNext();
    sendPlanned(true);
}

// A run written in one request and answered with an exception or not at all
// is written again register by register in this chain; its merged run is not
// written as one again until the next connection. The registers end with the
// values one-by-one writes give them, or a single write fails the chain.
bool ExchangeEngine::writeBlockRefused(Reason why)
{
    if ((why != Reason::NoReply && why != Reason::ErrorReply) || f.mb_sts != WriteAll || !block_chain
        || read_pos >= read_plan.size() || read_plan.at(read_pos).size < 2)
        return false;
    const ReadPlan::Request run = read_plan.at(read_pos);
    const ReadPlan::Request block = ReadPlan::blockOf(merged_blocks, run.start);
    refused_write_blocks.insert(block.size > 0 ? block.start : run.start);
    splitPlanned();
    sendPlanned(true);
    return true;
}

// What both writes of the whole set do first: the gate, the conflict question
// and the model checks. False when the chain is not to go on.
bool ExchangeEngine::beginWholeWrite(std::function<void()> again)
{
    if (!Exchange_Gate(std::move(again)))
        return false;
    // Stopped before the checks: their boxes run the event loop, and no poll
    // may start meanwhile.
    stopPolling();
    if (!host->confirmWriteAll()) {
        pollRestart();
        closeChain(Result::Refused, Reason::Cancelled);
        return false;
    }
    Verify_MPU();
    Verify_PM();
    return true;
}

void ExchangeEngine::writeChanges()
{
    AskingFor asked(this, Chain::WriteChanges);
    if (!beginWholeWrite([this] { writeChanges(); }))
        return;
    changes_wanted.clear();
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        changes_wanted << model.image(i)->value;
    changes_reading = true;
    f.apply_follow_up = 0;
    readAll(true);
}

void ExchangeEngine::restoreWanted()
{
    changes_reading = false;
    for (int i = 0; i < changes_wanted.size() && i < Catalogue::kSlotCount; ++i)
        model.image(i)->value = changes_wanted.at(i);
    changes_wanted.clear();
}

// The controller's settings are read: the image gets back the values to be
// written, and only the registers whose values differ go out.
void ExchangeEngine::changesRead()
{
    const int first = RegisterMap::kSettingsFirst;
    const int count = RegisterMap::kSettingsLast - first + 1;
    const QVector<quint16> held = map.fetch(first, count);
    restoreWanted();
    const QVector<quint16> wanted = map.fetch(first, count);
    QVector<int> differ;
    for (int k = 0; k < count; ++k)
        if (held.at(k) != wanted.at(k))
            differ << first + k;
    if (differ.isEmpty()) {
        host->messageBox(ExchangeHost::Box::About, LinkText::titleInfo(), LinkText::nothingChanged());
        pollRestart();
        closeChain(Result::Done, Reason::NothingChanged);
        return;
    }
    model.Buffering_Settings();
    startProgress(false, differ.size());
    startPlannedWrite(ReadPlan::requestsFor(block_writing ? usableBlocks(refused_write_blocks)
                                                          : QVector<ReadPlan::Request>(),
                                            differ));
}

void ExchangeEngine::writeAllSettings()
{
    AskingFor asked(this, Chain::WriteAll);
    if (!beginWholeWrite([this] { writeAllSettings(); }))
        return;
    model.Buffering_Settings();
    f.mb_size = 1;
    f.mb_sts = WriteAll;
    f.mb_start_addr = RegisterMap::kSettingsFirst;
    f.apply_follow_up = 0;
    startProgress(false, RegisterMap::kSettingsLast - RegisterMap::kSettingsFirst);
    if (block_writing) {
        startPlannedWrite(ReadPlan::requests(usableBlocks(refused_write_blocks), RegisterMap::kSettingsFirst,
                                             RegisterMap::kSettingsLast));
        return;
    }
    buildRequest(QModbusDataUnit::HoldingRegisters, f.mb_start_addr, 1);
    pushRequest();
    MB_Transmit_Data();
}

void ExchangeEngine::read_settings()
{
    AskingFor asked(this, Chain::BlockWrite);
    readBackBlock(false);
}

void ExchangeEngine::read_one_settings()
{
    AskingFor asked(this, Chain::ListWrite);
    readBackList(false);
}

void ExchangeEngine::readBackBlock(bool followUp)
{
    prepareReceive(BlockReadBack, f.readback_start, f.readback_size, followUp);
}

void ExchangeEngine::readBackList(bool followUp)
{
    // Gate before the modal progress: a refused read-back must not leave it open.
    if (!gate(followUp, [this] { readBackList(false); })) {
        if (gate_kept)
            return;   // it runs later, with its list
        f.reg_list_count = 0;
        f.reg_list_pos = 0;
        f.list_progress_max = 0;
        return;
    }
    startProgress(true, f.list_progress_max);
    prepareReceive(ListReadBack, f.readback_start, f.readback_size, followUp);
}

void ExchangeEngine::writeBlock(int start, int size)
{
    AskingFor asked(this, Chain::BlockWrite);
    if (!Exchange_Gate([=] { writeBlock(start, size); }))
        return;
    model.Buffering_Settings();
    Prepare_Settings_To_Transmit(BlockWritten, start, size);
}

void ExchangeEngine::writeList(const QVector<int> &registers)
{
    AskingFor asked(this, Chain::ListWrite);
    // Gate first: a refused or overlapping list write must not replace the list
    // of the chain that runs, nor leave a list behind.
    if (registers.isEmpty() || !Exchange_Gate([=] { writeList(registers); }))
        return;
    stopPolling();
    f.reg_list = registers;
    f.reg_list_count = registers.size();
    f.reg_list_pos = 0;
    startProgress(false, f.reg_list_count);
    f.list_progress_max = f.reg_list_count;
    model.Buffering_Settings();
    Prepare_Settings_To_Transmit(ListWritten, f.reg_list[0], 1);
}

void ExchangeEngine::writeNumParam(int start, int size)
{
    AskingFor asked(this, Chain::BlockWrite);   // one block, through the list states
    if (!Exchange_Gate([=] { writeNumParam(start, size); }))
        return;
    // The block runs through the list states with an empty list.
    f.reg_list_count = 0;
    f.reg_list_pos = 0;
    f.list_progress_max = 0;
    model.Buffering_Settings();
    Prepare_Settings_To_Transmit(ListWritten, start, size);
}

void ExchangeEngine::writeCaseParam(int start, int size)
{
    // The check comes before the write's gates: a conflicting choice is undone
    // in the settings image even when the write itself is refused (no link, no
    // password, engine busy), or it would stay there for a later write all or
    // settings file. A poll that starts while its box is open only makes the
    // write wait for the reply; the write, not the check, is what is kept.
    AskingFor asked(this, Chain::BlockWrite);
    const quint16 idx = map.findHolding(start);
    if (idx != RegisterMap::kNoEntry) {
        const RegisterMap::Entry &e = map.holdingEntry(idx);
        if (e.check == RegisterMap::Check::Verify_MPU) {
            Verify_MPU();
        } else if (e.check != RegisterMap::Check::None) {
            if (!host->writeCheck(e.check, e.param()) && Catalogue::isRelayCheck(e.check)) {
                emit chainFinished({Chain::BlockWrite, Result::Refused, Reason::AssignmentConflict});
                return;   // refused: nothing is sent
            }
        }
    }
    writeNumParam(start, size);
}

void ExchangeEngine::writePage(int index)
{
    const auto &table = PageWrites::table();
    if (index < 0 || index >= table.size())
        return;
    const PageWrite &p = table[index];
    AskingFor asked(this, p.form == PageWrite::Block ? Chain::BlockWrite : Chain::ListWrite);
    if (!Exchange_Gate([=] { writePage(index); }))
        return;
    stopPolling();
    if (p.before == PageWrite::VerifyPM)
        Verify_PM();
    else if (p.before == PageWrite::VerifyMPU)
        Verify_MPU();
    if (p.form == PageWrite::Block)
        writeBlock(p.start(), p.size);
    else
        writeList(p.registers);
}

// ---- commands ----

bool ExchangeEngine::queueCommand(int command, bool fromUser)
{
    // A command of a chain (the store command, the factory settings after a
    // failed write check) refused here ends that chain; the factory-settings
    // one is reported by the write check that queued it.
    gate_kept = false;
    const auto refuse = [this, fromUser](Reason why) {
        refusal = why;
        if (fromUser)
            refused();
        else if (!factory_restore)
            closeChain(Result::Refused, why);
        return false;
    };
    if (f.controller_connected && !f.access_granted && command != kBootCommand) {
        statusMessage(LinkText::accessDeniedCommand());
        host->messageBox(ExchangeHost::Box::About, LinkText::titleInfo(), LinkText::accessDenied());
        host->enterPassword();
        return refuse(Reason::AccessDenied);
    }
    if (!f.controller_connected && command != kBootCommand) {
        statusMessage(LinkText::notConnected());
        host->messageBox(ExchangeHost::Box::About, LinkText::titleInfo(), LinkText::notConnected());
        return refuse(Reason::NotConnected);
    }
    // The access checks above are the command's own; then the busy part of the gate.
    if (fromUser && !admit([this, command] { MB_Send_Command(command); }, Turn::Short))
        return refuse(Reason::Busy);
    stopPolling();
    f.mb_start_addr = RegisterMap::kCommandAddress;
    command_word() = qint16(command);
    f.mb_sts = Command;
    schedule(kCommandDelay, [this] { MB_Dispatcher(); });
    return true;
}

void ExchangeEngine::MB_Send_Command(int command)
{
    AskingFor asked(this, Chain::Command);
    queueCommand(command, true);
}

// ---- checks ----

void ExchangeEngine::Verify_Settings()
{
    int first = -1;
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        if (model.image(i)->value != model.snapshot[i]) {
            first = i;
            break;
        }
    if (first < 0) {
        host->messageBox(ExchangeHost::Box::About, LinkText::titleInfo(), LinkText::writeOk());
        return;
    }
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        model.image(i)->value = model.snapshot[i];
    host->messageBox(ExchangeHost::Box::Critical, LinkText::titleError(), LinkText::writeFailed());
    factory_restore = true;
    queueCommand(kFactoryCommand, false);
    model.Note_Controller_Defaults();
    host->factoryDefaultsLoad();
}

void ExchangeEngine::Verify_MPU()
{
    auto *item = model.image(ModelSupport::kMpuSlot);
    if (!f.controller_connected || !ModelSupport::mpuUnsupported(item->value, data.modelName()))
        return;
    item->value = ModelSupport::kFrequencyInput;
    host->settingCorrected(ModelSupport::kMpuSlot, 0);
    host->messageBox(ExchangeHost::Box::Critical, LinkText::titleError(), ModelSupport::mpuRefusedText());
    host->messageBox(ExchangeHost::Box::Warning, LinkText::titleWarning(), ModelSupport::mpuResetText());
}

void ExchangeEngine::Verify_PM()
{
    auto *item = model.image(ModelSupport::kPmSlot);
    if (!f.controller_connected || !ModelSupport::pmUnsupported(item->value, data.modelName()))
        return;
    item->value = ModelSupport::kPmOff;
    host->settingCorrected(ModelSupport::kPmSlot, 1);
    host->messageBox(ExchangeHost::Box::Critical, LinkText::titleError(), ModelSupport::pmRefusedText());
    host->messageBox(ExchangeHost::Box::Warning, LinkText::titleWarning(), ModelSupport::pmResetText());
}

// ---- disturbed line ----

void ExchangeEngine::lineDisturbed()
{
    ++disturbances;
}

void ExchangeEngine::confirmReadings(std::function<void()> next)
{
    auto go = [this, next = std::move(next)] {
        readings_confirmed = true;
        next();
    };
    schedule(settleMs(), [this, go] {
        if (disturbances == disturbances_seen) {
            unconfirmed.clear();
            go();
        } else {
            reconfirm(go);
        }
    });
}

// The chain's readings since its last clean point are read again, holding
// registers one at a time, input blocks (log entries, counters) as they were
// asked for; then the chain goes on from the step it was at.
void ExchangeEngine::reconfirm(std::function<void()> next)
{
    if (!reconfirm_next) {
        saved_sts = f.mb_sts;
        saved_start = f.mb_start_addr;
        saved_size = f.mb_size;
        reconfirm_next = std::move(next);
    }
    if (++reconfirm_passes > kReconfirmPasses) {
        fail(Reason::Disturbed);
        return;
    }
    reconfirm_list.clear();
    QSet<int> holding;
    for (const Reading &r : qAsConst(unconfirmed)) {
        if (r.type == QModbusDataUnit::HoldingRegisters) {
            for (int a = r.start; a < r.start + r.count; ++a)
                if (!holding.contains(a)) {
                    holding.insert(a);
                    reconfirm_list.append({r.type, a, 1});
                }
        } else {
            reconfirm_list.append(r);
        }
    }
    unconfirmed.clear();
    disturbances_seen = disturbances;
    reconfirm_pos = 0;
    if (reconfirm_list.isEmpty()) {
        reconfirmPassEnded();
        return;
    }
    const Reading &r = reconfirm_list.first();
    startRead(Reconfirm, r.type, r.start, r.count);
}

void ExchangeEngine::reconfirmNext()
{
    if (++reconfirm_pos < reconfirm_list.size()) {
        const Reading &r = reconfirm_list.at(reconfirm_pos);
        startRead(Reconfirm, r.type, r.start, r.count);
        return;
    }
    // A second answer to the last of them comes within the settle time.
    schedule(settleMs(), [this] { reconfirmPassEnded(); });
}

void ExchangeEngine::reconfirmPassEnded()
{
    if (disturbances != disturbances_seen) {
        reconfirm(nullptr);   // disturbed again: the readings of this pass once more
        return;
    }
    unconfirmed.clear();
    reconfirm_list.clear();
    reconfirm_passes = 0;
    f.mb_sts = saved_sts;
    f.mb_start_addr = saved_start;
    f.mb_size = saved_size;
    const std::function<void()> next = std::move(reconfirm_next);
    reconfirm_next = nullptr;
    next();
}
