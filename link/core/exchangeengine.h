#pragma once
// The Modbus exchange engine: one request at a time through a Modbus client,
// every multi-request operation a chain run by MB_Dispatcher from the replies.
// Values never pass through the engine: reads are stored and writes fetched
// through the register map. Effects a person sees go through an ExchangeHost.
//
// Never two requests in flight. An operation a user starts while only a short
// exchange is under way (a status poll, the identification, the password read,
// a command, the clock) waits for it: it is kept as the one pending operation
// and started again, gate and all, as soon as the engine is idle. While a chain
// a user started runs (settings reads and writes, logs, counters), while the
// pending place is taken, or while a failed chain waits for its error report,
// the operation is refused with a status-bar message (LinkText::busy()) and
// changes nothing. A pending operation is dropped when a chain fails, on
// disconnection, when access is lost and when a firmware update has begun.
// Use Exchange_Gate() for all that.
//
// Modbus RTU replies carry no request number. A reply that comes after the
// client's time-out answers the retry instead, and the retry's own reply would
// then answer the next request. So after an exchange that needed a retry the
// next request is held until the line has stayed silent for as long as the
// controller took (at least one time-out); whatever arrives meanwhile finds no
// request and is dropped. A read answered with another register count than
// asked for is a failed exchange, and a write check that finds differences
// reads those registers once more before it decides.
#include "link/core/exchangehost.h"
#include "link/core/exchangeobserver.h"
#include "link/core/exchangeoutcome.h"
#include "link/core/pagewrites.h"
#include "link/core/readplan.h"
#include "link/core/registermap.h"
#include "link/core/rtuline.h"
#include "link/core/tcpline.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QModbusDataUnit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QSet>
#include <QVector>
#include <array>
#include <functional>

class QModbusClient;

class ExchangeEngine : public QObject
{
    Q_OBJECT

public:
    // Dispatcher states; each belongs to one operation.
    enum State {
        Idle = 0,
        ReadAll = 1,
        WriteAll = 2,
        Identification = 3,   // connection sequence: plugged in by the window
        StatusPoll = 4,       // plugged in
        PasswordCheck = 5,    // plugged in
        Command = 6,
        BlockWritten = 7,
        ListWritten = 8,
        BlockReadBack = 9,
        ListReadBack = 10,
        ClockWritten = 11,    // plugged in
        CountersFirst = 12,   // plugged in
        CountersSecond = 13,  // plugged in
        EventLog = 14,        // plugged in
        AlarmLog = 15,        // plugged in
        Failure = 16,
        // Differing registers read once more before the write check decides.
        ReadBackRecheck = 17,
        // Readings taken while the line was disturbed, read again.
        Reconfirm = 18,
    };
    static constexpr int kRingSize = 256;
    static constexpr int kPollInterval = 1000;
    static constexpr int kErrorDelay = 1000;
    static constexpr int kWriteContinueDelay = 10;
    static constexpr int kCommandDelay = 100;
    static constexpr int kReadBackDelay = 100;
    static constexpr int kStoreCommand = 28;
    static constexpr int kFactoryCommand = 24;
    static constexpr int kBootCommand = 26;
    // After the last reading of a chain the line must stay silent this long
    // (longer than a controller takes to answer): a second answer to the last
    // request would come within it.
    static constexpr int kSettleMs = 50;
    // Passes of reading again that may find the line disturbed before the chain fails.
    static constexpr int kReconfirmPasses = 3;

    ExchangeEngine(SettingsModel &model, RegisterMap &map, ControllerData &data, QObject *parent = nullptr);

    void setClient(QModbusClient *client);
    QModbusClient *client() const { return mb_client; }
    void setHost(ExchangeHost *h) { host = h; }
    // status_timer drives the polling, error_timer the failure report; either may be null.
    void setTimers(QTimer *status, QTimer *error) { status_timer = status; error_timer = error; }
    // Sees every request and its reply (traffic monitor, trace); null for none.
    void setObserver(ExchangeObserver *o) { observer = o; }
    ExchangeObserver *exchangeObserver() const { return observer; }

    // Handler of a state another part owns (3, 4, 5, 11..15). It runs after the
    // reply of that state's request was stored; it either sends the next
    // request (startRead/startWrite) or ends the chain with endChain(), after
    // pollRestart() when the polling goes on.
    using StateHandler = std::function<void()>;
    void setStateHandler(int state, StateHandler handler);
    // The running chain ends: mb_sts back to 0, chainFinished() with its outcome.
    void endChain(ExchangeOutcome::Result result = ExchangeOutcome::Result::Done,
                  ExchangeOutcome::Reason reason = ExchangeOutcome::Reason::None);
    // The chain a state belongs to (1..15).
    static ExchangeOutcome::Chain chainOf(int state);

    // ---- exchange state ----
    // Readable under the system's names; changed only by the engine (the
    // setters below and the operations). Handlers of plugged-in states use
    // startRead/startWrite/endChain.
private:
    struct Fields {
        int mb_sts = 0;
        int mb_start_addr = 0;
        quint16 mb_size = 0;
        QModbusDataUnit request_unit;
        std::array<QModbusDataUnit, kRingSize> request_ring;
        quint8 ring_write_index = 0;
        quint8 ring_send_index = 0;
        int readback_start = 0;
        quint16 readback_size = 0;
        QVector<int> reg_list;
        int reg_list_count = 0;
        int reg_list_pos = 0;
        int list_progress_max = 0;
        int apply_follow_up = 0;
        int progress_step = 0;
        int mb_server_address = 0;
        bool controller_connected = false;
        bool access_granted = false;
        bool update_in_progress = false;
    } f;

public:
    const int &mb_sts = f.mb_sts;
    const int &mb_start_addr = f.mb_start_addr;
    const quint16 &mb_size = f.mb_size;
    const QModbusDataUnit &request_unit = f.request_unit;
    const std::array<QModbusDataUnit, kRingSize> &request_ring = f.request_ring;
    const quint8 &ring_write_index = f.ring_write_index;
    const quint8 &ring_send_index = f.ring_send_index;
    const int &readback_start = f.readback_start;
    const quint16 &readback_size = f.readback_size;
    const QVector<int> &reg_list = f.reg_list;
    const int &reg_list_count = f.reg_list_count;
    const int &reg_list_pos = f.reg_list_pos;
    const int &list_progress_max = f.list_progress_max;
    const int &apply_follow_up = f.apply_follow_up;
    const int &progress_step = f.progress_step;
    const int &mb_server_address = f.mb_server_address;
    const bool &controller_connected = f.controller_connected;
    const bool &access_granted = f.access_granted;
    const bool &update_in_progress = f.update_in_progress;   // firmware file being chosen: writes held, read replies ignored

    void setServerAddress(int address) { f.mb_server_address = address; }
    // Identification succeeded (or the link went down).
    void setControllerConnected(bool on) { f.controller_connected = on; }
    // Password accepted (or access withdrawn).
    void setAccessGranted(bool on) { f.access_granted = on; }
    void setUpdateInProgress(bool on) { f.update_in_progress = on; }

    qint16 &command_word() { return model.command_word.value; }

    // ---- gates ----
    // What an operation a user starts is, for the one that comes after it.
    enum class Turn {
        Chain,   // a chain of its own: whatever comes meanwhile is refused
        Short,   // one short exchange (a command, the clock): the next one waits for it
    };
    // Connected, then password accepted; shows the refusal and returns false.
    bool Access_Gate();
    // Access_Gate, then true when the engine is free. While a short exchange is
    // under way, again (the operation itself, which passes this gate once more)
    // becomes the pending operation and false is returned without a message;
    // otherwise a busy engine refuses with the status-bar message.
    bool Exchange_Gate(std::function<void()> again, Turn turn = Turn::Chain);
    // For a caller that cannot be started again: refuses whenever busy.
    bool Exchange_Gate() { return Exchange_Gate(nullptr); }
    // The gate of an operation that runs the chain named: a refusal ends it
    // with chainFinished() (not the operation kept pending for later).
    bool Exchange_Gate(ExchangeOutcome::Chain chain, std::function<void()> again, Turn turn = Turn::Chain);
    // Exchanging, or an operation pending.
    bool busy() const;
    bool exchanging() const;
    // A request sent and not yet answered, or one held for a quiet line.
    bool requestInFlight() const { return !in_flight.isNull() || held != Held::None; }
    // The next request waits for the line to fall silent after a retried exchange.
    bool lineSettling() const { return quiet_timer.isActive(); }
    bool hasPending() const { return bool(pending_op); }
    // The pending operation will never run (disconnection, access lost).
    void dropPending();
    // The busy refusal; it stays in the status bar for its whole time even
    // while a chain keeps sending.
    void showBusy();

    // ---- requests ----
    void buildRequest(QModbusDataUnit::RegisterType type, int start, int count);
    void pushRequest();
    void MB_Recieve_Data();
    void MB_Transmit_Data();
    // Whole step for another part: mb_sts, mb_start_addr, mb_size, build, push, send.
    void startRead(int state, QModbusDataUnit::RegisterType type, int start, int size);
    void startWrite(int state, int start, int size);
    void MB_Dispatcher();

    // ---- chain helpers ----
    void pollRestart();
    void stopPolling();
    void startProgress(bool reading, int maximum);
    void progressNext();
    void endProgress();
    // Runs fn after ms on the event loop, unless the chain failed meanwhile; a
    // continuation due while a request is in flight waits for its reply.
    void schedule(int ms, std::function<void()> fn);

    // ---- settings operations ----
    void Prepare_Settings_To_Receive(int sts, int start, int size);
    void Prepare_Settings_To_Transmit(int sts, int start, int size, Turn turn = Turn::Chain);
    void readAllSettings();     // on_read_all_settings_triggered
    void writeAllSettings();    // on_write_all_settings_triggered
    void read_settings();
    void read_one_settings();
    void writeBlock(int start, int size);         // snapshot, write, 28, block read-back
    void writeList(const QVector<int> &registers); // list write, 28, list read-back
    void writeNumParam(int start, int size);
    void writeCaseParam(int start, int size);
    void writePage(int index);                    // PageWrites::table()[index]

    // ---- block reading (off unless asked for) ----
    // Read all (and the read-back of write all) then reads each trusted run of
    // registers in one request (ReadPlan). A run answered with an error is read
    // again one register at a time in the same chain and stays off until
    // forgetRefusedBlocks() (a new connection). Off: one register per request.
    void setBlockReading(bool on);
    bool blockReading() const { return block_reading; }
    void forgetRefusedBlocks()
    {
        refused_blocks.clear();
        refused_write_blocks.clear();
    }
    QSet<int> refusedBlocks() const { return refused_blocks; }   // by first register

    // ---- block writing (off unless asked for) ----
    // Write all then writes each run block reading reads (the same merged
    // runs) in one request and every other register on its own, in address
    // order; the store command and the read-back follow as before. A run
    // answered with an exception or not at all is written again one register
    // at a time in the same chain and stays off until forgetRefusedBlocks().
    void setBlockWriting(bool on);
    bool blockWriting() const { return block_writing; }
    QSet<int> refusedWriteBlocks() const { return refused_write_blocks; }   // by first register of the merged run

    // "Записать изменения": reads all settings, then writes only the registers
    // whose values differ from what it read (by blocks when block writing is
    // on, joined only across differing registers), then the store command and
    // the read-back with the write check, as write all. Nothing differs: says
    // so and ends (Reason::NothingChanged) without a write or a store command.
    void writeChanges();

    // ---- disturbed line ----
    // Runs next once the readings of the chain are known to be clean: after a
    // silent settle time, and when the line was disturbed since they were
    // taken, after reading them again one by one. A chain that cannot get a
    // clean pass fails (Reason::Disturbed). For the ends of reading chains.
    void confirmReadings(std::function<void()> next);
    // Extra answers the line has dropped so far.
    quint64 lineDisturbances() const { return disturbances; }
    const RtuLine &rtuLine() const { return line; }
    RtuLine &rtuLine() { return line; }   // a benchmark's bare loop on the same port
    // Requests go through a Modbus TCP client (a gateway): no line discipline.
    TcpLine &tcpLine() { return tcp_line; }
    bool overNetwork() const { return tcp_line.attached(); }

    // ---- commands and checks ----
    void MB_Send_Command(int command);
    void Verify_Settings();
    void Verify_MPU();
    void Verify_PM();

signals:
    // State 16 ran: the chain ended without its result.
    void chainFailed();
    // Every chain an operation started ends with exactly one outcome: done,
    // refused before anything was sent, failed, or write check failed. A
    // chain kept pending by the gate reports when it has run.
    void chainFinished(const ExchangeOutcome &outcome);

private:
    void MB_Read_Data();
    void writeReplyFinished(RtuReply *reply);
    void fail(ExchangeOutcome::Reason reason);
    void closeChain(ExchangeOutcome::Result result, ExchangeOutcome::Reason reason = ExchangeOutcome::Reason::None);
    // The refusal just shown by a gate, for the operation that asked.
    void refused();
    friend class AskingFor;
    void runDeferred();
    void settle();
    void runPending();
    void clearStatus();
    void statusMessage(const QString &text);
    bool gate(bool followUp, std::function<void()> again);
    bool admit(std::function<void()> again, Turn turn);
    void prepareReceive(int sts, int start, int size, bool followUp);
    void readAll(bool followUp);
    void readBackBlock(bool followUp);
    void readBackList(bool followUp);
    bool queueCommand(int command, bool fromUser);
    void writeCheck();
    void tableRefresh();
    void finishReadBack();
    void stepTo(int address, bool write);   // one register, after a progress step
    // Line discipline after late replies.
    enum class Held { None, Read, Write };
    bool holdForQuietLine(Held kind);
    void exchangeEnded(const QByteArray &answer);
    void lineActivity();
    void lineQuiet();
    void clientStateChanged(int state);
    void lineDisturbed();
    void reconfirm(std::function<void()> next);
    void reconfirmNext();
    void reconfirmPassEnded();
    bool startRecheck();
    void recheckNext();
    void readAllNext();
    void sendPlanned(bool write = false);
    void splitPlanned();
    bool blockRefused();
    QVector<ReadPlan::Request> usableBlocks(const QSet<int> &refused) const;
    void startPlannedWrite(const QVector<ReadPlan::Request> &plan);
    void writePlannedNext();
    bool writeBlockRefused(ExchangeOutcome::Reason why);
    void changesRead();
    void restoreWanted();
    bool beginWholeWrite(std::function<void()> again);

    SettingsModel &model;
    RegisterMap &map;
    ControllerData &data;
    QModbusClient *mb_client = nullptr;
    ExchangeHost *host = nullptr;
    ExchangeObserver *observer = nullptr;
    QTimer *status_timer = nullptr;
    QTimer *error_timer = nullptr;
    std::array<StateHandler, Failure + 1> handlers;

    RtuLine line;                        // the RTU framing on the client's port
    TcpLine tcp_line;                    // or the MBAP framing of a TCP client
    RtuReply *sendOnLine(const QModbusDataUnit &unit, bool write);
    int settleMs() const { return overNetwork() ? 0 : kSettleMs; }
    QPointer<RtuReply> in_flight;
    QElapsedTimer request_clock;         // since the request in flight was sent
    Held held = Held::None;              // a request waiting for the quiet line
    QTimer quiet_timer;                  // runs while the line must stay silent
    qint64 quiet_length = 0;             // silence wanted, ms
    QElapsedTimer quiet_clock;           // since the quiet wait began
    QByteArray quiet_answer;             // the answer the retried exchange took (none when it failed)
    QVector<int> recheck_list;           // registers the write check reads again
    int recheck_pos = 0;
    bool rechecked = false;              // the differences were read twice
    quint64 chain_generation = 0;      // advanced by every failure
    quint64 sent_count = 0;
    int pending_continuations = 0;
    QList<std::function<void()>> deferred;
    bool user_chain = false;             // what runs now was started by a user as a chain
    std::function<void()> pending_op;    // the one operation waiting for the engine
    bool pending_connected = false;      // link and access when it was kept
    bool pending_access = false;
    bool pending_launch = false;         // its start is already on the event loop
    bool gate_kept = false;              // the last refusal kept the operation pending
    QDeadlineTimer busy_shown;           // the busy refusal is on screen until then
    RecordingExchangeHost silent_host;  // until a host is set

    ExchangeOutcome::Chain open_chain = ExchangeOutcome::Chain::None;   // the chain under way
    ExchangeOutcome::Chain asking = ExchangeOutcome::Chain::None;       // the operation at the gate
    ExchangeOutcome::Reason refusal = ExchangeOutcome::Reason::None;    // why the last gate refused
    ExchangeOutcome::Reason failure = ExchangeOutcome::Reason::None;    // why the chain failed
    bool factory_restore = false;   // the write check failed: the chain ends after command 24
    bool command_reply_due = false; // the command's write reply ends its chain

    quint64 disturbances = 0;            // extra answers the line dropped
    quint64 disturbances_seen = 0;       // of them, those the readings were confirmed after
    struct Reading {
        QModbusDataUnit::RegisterType type;
        int start;
        int count;
    };
    QVector<Reading> unconfirmed;        // readings of the chain since the last clean point
    QVector<Reading> reconfirm_list;
    int reconfirm_pos = 0;
    int reconfirm_passes = 0;
    std::function<void()> reconfirm_next;
    int saved_sts = 0;                   // the chain's step while its readings are read again
    int saved_start = 0;
    quint16 saved_size = 0;
    bool chain_wrote = false;            // a write of the running chain went out
    bool readings_confirmed = false;     // the end of a reading chain passed confirmReadings
    bool block_reading = false;
    QVector<ReadPlan::Request> merged_blocks;   // the trusted runs, joined
    QSet<int> refused_blocks;                   // runs answered with an error
    bool block_chain = false;                   // the running read all or write all goes by read_plan
    bool block_writing = false;
    QSet<int> refused_write_blocks;             // merged runs a block write of was refused
    bool changes_reading = false;               // "Записать изменения" reads the controller's values
    QVector<qint16> changes_wanted;             // meanwhile, the image it is to write
    QVector<ReadPlan::Request> read_plan;       // requests of the running read all or write all
    int read_pos = 0;
    int registers_read = 0;
};
