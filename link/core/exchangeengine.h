#pragma once
// The Modbus exchange engine: one request at a time through a Modbus client,
// every multi-request operation a chain run by MB_Dispatcher from the replies.
// Values never pass through the engine: reads are stored and writes fetched
// through the register map. Effects a person sees go through an ExchangeHost.
//
// Never two requests in flight: an operation a user starts while the engine is
// busy (a request waiting for its reply, a chain under way, or a failed chain
// waiting for its error report) is refused with a status-bar message
// (LinkText::busy()) and changes nothing. Use Exchange_Gate() for that.
#include "link/core/exchangehost.h"
#include "link/core/pagewrites.h"
#include "link/core/registermap.h"

#include <QModbusDataUnit>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <array>
#include <functional>

class QModbusClient;
class QModbusReply;
class QTimer;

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

    ExchangeEngine(SettingsModel &model, RegisterMap &map, ControllerData &data, QObject *parent = nullptr);

    void setClient(QModbusClient *client) { mb_client = client; }
    QModbusClient *client() const { return mb_client; }
    void setHost(ExchangeHost *h) { host = h; }
    // status_timer drives the polling, error_timer the failure report; either may be null.
    void setTimers(QTimer *status, QTimer *error) { status_timer = status; error_timer = error; }

    // Handler of a state another part owns (3, 4, 5, 11..15). It runs after the
    // reply of that state's request was stored; it either sends the next
    // request (startRead/startWrite) or ends with pollRestart() and mb_sts = 0.
    using StateHandler = std::function<void()>;
    void setStateHandler(int state, StateHandler handler);

    // ---- exchange state ----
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
    bool update_in_progress = false;   // firmware file being chosen: writes held, read replies ignored

    qint16 &command_word() { return model.command_word.value; }

    // ---- gates ----
    // Connected, then password accepted; shows the refusal and returns false.
    bool Access_Gate();
    // Access_Gate, then refuses while the engine is busy.
    bool Exchange_Gate();
    bool busy() const;
    bool requestInFlight() const { return !in_flight.isNull(); }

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
    void Prepare_Settings_To_Transmit(int sts, int start, int size);
    void readAllSettings();     // on_read_all_settings_triggered
    void writeAllSettings();    // on_write_all_settings_triggered
    void read_settings();
    void read_one_settings();
    void writeBlock(int start, int size);         // snapshot, write, 28, block read-back
    void writeList(const QVector<int> &registers); // list write, 28, list read-back
    void writeNumParam(int start, int size);
    void writeCaseParam(int start, int size);
    void writePage(int index);                    // PageWrites::table()[index]

    // ---- commands and checks ----
    void MB_Send_Command(int command);
    void Verify_Settings();
    void Verify_MPU();
    void Verify_PM();

signals:
    // State 16 ran: the chain ended without its result.
    void chainFailed();

private:
    void MB_Read_Data();
    void writeReplyFinished(QModbusReply *reply);
    void fail();
    void runDeferred();
    bool gate(bool followUp);
    void prepareReceive(int sts, int start, int size, bool followUp);
    void readAll(bool followUp);
    void readBackBlock(bool followUp);
    void readBackList(bool followUp);
    bool queueCommand(int command, bool refuseWhenBusy);
    void writeCheck();
    void tableRefresh();
    void finishReadBack();
    void stepTo(int address, bool write);   // one register, after a progress step

    SettingsModel &model;
    RegisterMap &map;
    ControllerData &data;
    QModbusClient *mb_client = nullptr;
    ExchangeHost *host = nullptr;
    QTimer *status_timer = nullptr;
    QTimer *error_timer = nullptr;
    std::array<StateHandler, Failure + 1> handlers;

    QPointer<QModbusReply> in_flight;
    quint64 chain_generation = 0;      // advanced by every failure
    quint64 sent_count = 0;
    int pending_continuations = 0;
    QList<std::function<void()>> deferred;
    RecordingExchangeHost silent_host;  // until a host is set
};
