#pragma once
// The program's own Modbus RTU master on the serial port a Qt RTU client has
// opened. The toolkit's client matches a reply to whatever request it holds
// (Qt 5.15 even to one queued but not yet sent), so a repeated or very late
// reply answers the wrong request. The client stays in charge of the line
// parameters, opening, closing and port errors; once it is connected the line
// takes the port's input over and does the framing itself:
//   - a frame ends when the line has been silent for 3.5 characters;
//   - nothing is sent until the line has been silent that long after the last byte;
//   - a reply is taken only when it is a whole frame with the right CRC, server
//     address and function, a byte count that fits its length for a read (the
//     engine refuses another register count than asked), and, for a write,
//     the echo of the request's address and count (and value for function 6);
//   - every other frame (noise, a frame while no request is on the line, a
//     second answer) is dropped and counted; a whole frame of our server among
//     them marks the line as disturbed.
// Time-out and retries are the client's (timeout(), numberOfRetries()).
#include <QElapsedTimer>
#include <QModbusDataUnit>
#include <QModbusDevice>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QModbusClient;
class QSerialPort;

// One request on the line and, once finished(), its outcome.
class RtuReply : public QObject
{
    Q_OBJECT

public:
    // Why an attempt got no usable answer.
    enum class Trouble { None, Timeout, Crc, Framing };

    RtuReply(const QModbusDataUnit &request, bool write, int server, QObject *parent = nullptr)
        : QObject(parent), asked(request), writing(write), server_address(server) {}

    bool isFinished() const { return done; }
    QModbusDevice::Error error() const { return err; }
    QString errorString() const { return err_text; }
    // Read: the registers answered (start, count as answered). Write: the echo.
    QModbusDataUnit result() const { return unit; }
    const QModbusDataUnit &request() const { return asked; }
    bool isWrite() const { return writing; }
    int serverAddress() const { return server_address; }
    int exceptionCode() const { return exception; }   // 0 unless a Modbus exception
    Trouble trouble() const { return last_trouble; }  // of the last attempt, when it timed out
    int attempt() const { return attempts; }          // 0 for the first
    // The frame taken as the answer (empty when none was).
    const QByteArray &answerFrame() const { return answer; }

signals:
    // An attempt ended without a usable answer and the request goes out again.
    void attemptFailed(RtuReply::Trouble trouble, int ms);
    // Sent to the wire (the first time and every retry).
    void attemptSent();
    void finished();

private:
    friend class RtuLine;
    friend class TcpLine;
    QModbusDataUnit asked;
    bool writing = false;
    int server_address = 0;
    bool done = false;
    QModbusDevice::Error err = QModbusDevice::NoError;
    QString err_text;
    QModbusDataUnit unit;
    int exception = 0;
    Trouble last_trouble = Trouble::None;
    int attempts = 0;
    QByteArray adu;
    QByteArray answer;
    QElapsedTimer clock;
};

class RtuLine : public QObject
{
    Q_OBJECT

public:
    explicit RtuLine(QObject *parent = nullptr);
    ~RtuLine() override;

    // The client whose port the line uses; it takes the port over whenever
    // the client connects. Null detaches.
    void setClient(QModbusClient *client);

    // Sends one request: reads with function 3 or 4, writes of one holding
    // register with 6, of more with 16. Null when the port is not open. The
    // reply is the caller's (deleteLater() once finished).
    RtuReply *send(const QModbusDataUnit &unit, bool write, int server);
    bool busy() const { return !current.isNull(); }

    // Frames dropped since the line was attached, and how many of them were
    // whole frames of a server (extra or foreign answers).
    quint64 droppedFrames() const { return dropped; }
    quint64 strayAnswers() const { return strays; }
    // Inter-frame silence in ms for the client's baud rate.
    int interFrameMs() const;

    static quint16 crc(const QByteArray &bytes);

signals:
    // A frame was dropped; answer: it was a whole frame with a valid CRC
    // (an extra answer), not noise or a broken frame. inAttempt: a broken
    // frame while a request waited, which that attempt's outcome tells of.
    void frameDropped(const QByteArray &frame, bool answer, bool inAttempt);

private:
    void clientState(int state);
    void attach();
    void detach();
    void readyRead();
    void silence();
    void transmit();
    void responseTimeout();
    bool take(const QByteArray &frame);
    void drop(const QByteArray &frame, RtuReply::Trouble why);
    void finish(QModbusDevice::Error error, const QString &text);
    bool lineSilent() const;

    QPointer<QModbusClient> client;
    QPointer<QSerialPort> port;
    QPointer<RtuReply> current;
    bool on_wire = false;            // the current attempt was sent and waits for its answer
    QByteArray buffer;               // bytes of the frame being received
    QElapsedTimer last_byte;         // since the last byte came
    QTimer silence_timer;            // a frame ends
    QTimer response_timer;
    quint64 dropped = 0;
    quint64 strays = 0;
};
