#pragma once
// EngineRig: the exchange engine of the core, with a recording host, talking
// to vtan-sim over a pty pair through a real Modbus RTU client. The simulator
// logs every frame; simRequests() reads that log back as the requests the
// simulator received, decoded here byte by byte.
#include "link/core/exchangeengine.h"
#include "tests/simharness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include "link/core/modbusrtuclient.h"
#include <QSerialPort>
#include <QTemporaryDir>
#include <QVariant>
#include <QTest>
#include <QTimer>

// Host that also remembers the image as it was when the factory defaults were
// loaded, so a test can see what the write check restored first.
class RigHost : public RecordingExchangeHost
{
public:
    using RecordingExchangeHost::RecordingExchangeHost;
    void factoryDefaultsLoad() override
    {
        image_before_defaults.clear();
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            image_before_defaults << model->image(s)->value;
        RecordingExchangeHost::factoryDefaultsLoad();
    }
    void progressStep(int value) override
    {
        RecordingExchangeHost::progressStep(value);
        QCoreApplication::processEvents();
    }
    QVector<qint16> image_before_defaults;
};

// One request as the simulator received it, with the values of its reply.
struct SimRequest {
    int function = 0;          // 3, 4, 6 or 16
    int start = 0;
    int count = 0;
    QVector<quint16> values;   // written values (6, 16)
    QVector<quint16> reply;    // read values (3, 4)
    bool exception = false;
};

class EngineRig
{
public:
    explicit EngineRig(const QStringList &simArgs = QStringList(), int timeoutMs = 1000, int retries = 3)
        : sim(simArgs + QStringList{QStringLiteral("--log"), logDir.filePath(QStringLiteral("sim.log"))})
    {
        engine.setHost(&host);
        engine.setTimers(&status_timer, &error_timer);
        engine.setClient(&client);
        map.MB_Mas_Init();
        if (!sim.isReady())
            return;
        client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, sim.linkPath());
        client.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud9600);
        client.setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
        client.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::NoParity);
        client.setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
        client.setTimeout(timeoutMs);
        client.setNumberOfRetries(retries);
        connected = client.connectDevice() && client.state() == QModbusDevice::ConnectedState;
        engine.setServerAddress(10);
        engine.setControllerConnected(connected);
        engine.setAccessGranted(connected);
        QObject::connect(&engine, &ExchangeEngine::chainFailed, [this] { ++failures; });
    }

    bool ready() const { return sim.isReady() && connected; }
    QString why() const { return sim.isReady() ? client.errorString() : sim.errorText(); }

    // Runs the event loop until the engine is idle again (or a chain failed).
    // Sleeps between events, so it adds no CPU time of its own.
    bool waitIdle(int timeoutMs = 120000)
    {
        const int failedBefore = failures;
        return waitFor([&] { return failures != failedBefore || !engine.busy(); }, timeoutMs);
    }

    bool waitFor(const std::function<bool()> &condition, int timeoutMs)
    {
        bool expired = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&expired] { expired = true; });
        guard.start(timeoutMs);
        while (!condition() && !expired)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return condition();
    }

    // Reads the identification block through the engine, as the connection does.
    bool identify()
    {
        bool done = false;
        engine.setStateHandler(ExchangeEngine::Identification, [this, &done] {
            engine.endChain();
            done = true;
        });
        engine.startRead(ExchangeEngine::Identification, QModbusDataUnit::InputRegisters, 1, 34);
        waitIdle(10000);
        engine.setStateHandler(ExchangeEngine::Identification, nullptr);
        return done;
    }

    // Every request in the simulator's log so far.
    QList<SimRequest> simRequests() const
    {
        QList<SimRequest> out;
        QFile f(logDir.filePath(QStringLiteral("sim.log")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
            if (parts.size() < 4 || (parts[2] != "RX" && parts[2] != "TX"))
                continue;
            QByteArray b;
            for (int i = 3; i < parts.size(); ++i)
                b.append(char(parts[i].toInt(nullptr, 16)));
            auto word = [&b](int i) { return quint16((quint8(b[i]) << 8) | quint8(b[i + 1])); };
            if (parts[2] == "RX" && b.size() >= 8) {
                SimRequest r;
                r.function = quint8(b[1]);
                r.start = word(2);
                if (r.function == 6) {
                    r.count = 1;
                    r.values << word(4);
                } else {
                    r.count = word(4);
                }
                if (r.function == 16)
                    for (int i = 0; i < r.count && 7 + 2 * i + 1 < b.size(); ++i)
                        r.values << word(7 + 2 * i);
                out << r;
            } else if (parts[2] == "TX" && !out.isEmpty() && b.size() >= 5) {
                SimRequest &r = out.last();
                if (quint8(b[1]) & 0x80) {
                    r.exception = true;
                } else if (r.function == 3 || r.function == 4) {
                    const int n = quint8(b[2]) / 2;
                    for (int i = 0; i < n; ++i)
                        r.reply << word(3 + 2 * i);
                }
            }
        }
        return out;
    }

    QTemporaryDir logDir;
    SimHarness sim;
    ModbusRtuClient client;
    SettingsModel model{1234};
    ControllerData data;
    RegisterMap map{model, data};
    ExchangeEngine engine{model, map, data};
    RigHost host{&model};
    QTimer status_timer;
    QTimer error_timer;
    bool connected = false;
    int failures = 0;
};

// The registers a list of requests covers, in order (one that overlaps shows twice).
inline QVector<int> covered(const QList<SimRequest> &reqs)
{
    QVector<int> out;
    for (const SimRequest &r : reqs)
        for (int a = r.start; a < r.start + r.count; ++a)
            out << a;
    return out;
}

// Every settings register, in order.
inline QVector<int> allSettings()
{
    QVector<int> v;
    for (int a = RegisterMap::kSettingsFirst; a <= RegisterMap::kSettingsLast; ++a)
        v << a;
    return v;
}

// The block faults of the simulator a block read or write must fall back from:
// columns fault (its options), runStart and runSize (the run it refuses).
inline void refusedRunRows()
{
    QTest::addColumn<QStringList>("fault");
    QTest::addColumn<int>("runStart");
    QTest::addColumn<int>("runSize");
    QTest::newRow("exception") << QStringList{"--block-exception-at", "1150"} << 1138 << 32;
    QTest::newRow("time-out") << QStringList{"--block-silent-at", "1300"} << 1299 << 26;
}

// Takes a run refused as a block out of reqs: the block request, the client's
// own repeats of it (counted in *retries), after which the run must follow
// register by register. False when the block is missing or not so followed.
inline bool takeRefusedRun(QList<SimRequest> &reqs, int runStart, int runSize, int *retries = nullptr)
{
    auto isBlock = [&](int i) { return i < reqs.size() && reqs[i].start == runStart && reqs[i].count == runSize; };
    int at = 0;
    while (at < reqs.size() && !isBlock(at))
        ++at;
    if (at == reqs.size())
        return false;
    int repeats = 0;
    for (; isBlock(at + 1); ++repeats)
        reqs.removeAt(at + 1);
    if (retries)
        *retries = repeats;
    for (int k = 0; k < runSize; ++k)
        if (at + 1 + k >= reqs.size() || reqs[at + 1 + k].start != runStart + k || reqs[at + 1 + k].count != 1)
            return false;
    reqs.removeAt(at);
    return true;
}
