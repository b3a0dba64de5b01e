#pragma once
// A controller session for vtan-cli: the same exchange engine and connection
// sequence as the window (ControllerLink), shown on standard error.
#include "link/core/controllerlink.h"
#include "link/core/exchangeengine.h"
#include "link/core/exchangeobserver.h"
#include "model/settingsmodel.h"

#include "link/core/modbusrtuclient.h"
#include "link/core/networklink.h"
#include <QModbusTcpClient>
#include <QStringList>

// Host without a screen: progress as one updating line on standard error,
// boxes remembered (and the failures printed).
class CliHost : public RecordingExchangeHost
{
public:
    using RecordingExchangeHost::RecordingExchangeHost;
    void messageBox(Box kind, const QString &title, const QString &text) override;
    void progressStart(const QString &label, int maximum) override;
    void progressStep(int value) override;
    void progressEnd() override;
    void settingCorrected(int slot, int comboIndex) override;
    void clearStatusMessage() override;
    void writeMayBePartial() override;
    qint64 activity = 0;   // advanced by every request and step: the watchdog's sign of life

private:
    void printProgress();
    QString what;
    bool line_open = false;
};

// Watches the requests: the registers the controller confirmed written and
// whether it confirmed the store command 28, for the message of a command
// stopped by a signal; passes every request on to the trace.
class WriteTally : public ExchangeObserver
{
public:
    void requestSent(const QModbusDataUnit &unit, bool write, int serverAddress, RtuReply *reply) override;
    void frameDropped(const QByteArray &frame, bool answer) override;
    ExchangeObserver *trace = nullptr;
    int written = 0;      // setting registers, the command register not counted
    bool stored = false;  // command 28 answered
};

struct CliConnection {
    QString port;
    QString host;              // --host: through a Modbus TCP gateway instead of the port
    int tcpPort = 502;
    int address = 10;
    int password = -1;
};

class CliSession
{
public:
    CliSession();
    ~CliSession();

    // Parses "--port P" or "--host H[:PORT]", "--address N" and "--password N" out of args (the rest
    // stays in args). False with a usage message on a bad or missing value.
    static bool takeConnectionOptions(QStringList &args, CliConnection *c, QString *error);

    // Opens the port, reads the identification and checks the password, as the
    // window's connection sequence does. False with a message otherwise.
    bool connectController(const CliConnection &c, QString *error);
    // Opens the serial port or connects to the gateway; false with a message.
    bool openLink(const CliConnection &c, QString *error);

    // Runs one engine operation to its end; outcome holds how its chain
    // ended. False with a message unless it was done.
    bool run(const std::function<void()> &start, const QString &what, QString *error);
    // The last chain's outcome, for the exit code and the message.
    ExchangeOutcome outcome;
    // Exit code of an outcome: 0 done, 1 anything else.
    static int exitCode(const ExchangeOutcome &o);
    // The message of an outcome that was not done, for standard error.
    QString describe(const ExchangeOutcome &o, const QString &what) const;

    SettingsModel model;
    ControllerData data;
    RegisterMap map{model, data};
    ExchangeEngine engine{model, map, data};
    ControllerLink link{engine, model, data};
    ModbusRtuClient client;
    QModbusTcpClient tcpClient;
    NetworkLink network{tcpClient};
    CliHost host{&model};
    WriteTally tally;

private:
    QString interruptedText() const;
    QString portName;
    QObject traceOwner;
};
