// The controller through an Ethernet gateway (Modbus TCP) against
// vtan-sim --tcp: the same settings as over the pty, the write check, a
// gateway that closes the connection or answers for a controller it cannot
// reach, a refused connection, the serial line when the network group is
// absent, the firmware update refused, the dialog, and the same through
// vtan-cli --host.
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "files/core/settingsfile.h"
#include "link/core/netconfig.h"
#include "link/mainwindow_link.h"
#include "link/networkconnection.h"
#include "link/networkdialog.h"
#include "link/settingsdialog.h"
#include "tests/clisupport.h"
#include "tests/windowdriver.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QtTest>

namespace {
// kLinkError and kWritten are looked for as message box texts, while kRead appears in the settings
// status label. They are compared whole, so a changed wording in the program must be changed here
// too.
const QString kLinkError = QStringLiteral("Ошибка связи с контроллером");
const QString kWritten = QStringLiteral("Настройки успешно записаны");
const QString kRead = QStringLiteral("Настройки были прочитаны из контроллера");
// Put into every slot before a read all. A slot that still holds it afterwards was not filled by
// the read.
constexpr qint16 kSentinel = -31111;

// vtan-sim serving Modbus TCP on a free loopback port, told on its ready line.
class TcpSim
{
public:
    explicit TcpSim(const QStringList &extra = {})
    {
        process.start(SimHarness::binary(), QStringList{QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:0")} + extra);
        if (!process.waitForStarted(10000)) {
            error = process.errorString();
            return;
        }
        QByteArray out;
        QDeadlineTimer deadline(20000);
        // The line may arrive in pieces, so output is collected in steps of at most 100 ms. The
        // loop also ends when the process exits, so a simulator that stops at once does not cost
        // the full 20 seconds.
        while (!deadline.hasExpired() && !out.contains('\n') && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("ready ")) {
            error = QStringLiteral("vtan-sim: ") + QString::fromLocal8Bit(line + process.readAllStandardError());
            return;
        }
        // Skips the six characters of "ready " and keeps the rest as the endpoint; the part after
        // its last colon is the port.
        endpoint = QString::fromLatin1(line.mid(6));
        port = endpoint.section(QLatin1Char(':'), -1).toInt();
    }
    ~TcpSim()
    {
        // Asks the process to end first and kills it only after 5 seconds. The last wait collects
        // it before the QProcess member is destroyed.
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }
    bool ready() const { return port > 0; }
    QProcess process;
    QString endpoint;   // 127.0.0.1:PORT
    int port = 0;
    QString error;
};

// A loopback port nobody listens on (taken from the system, then let go).
int closedPort()
{
    QTcpServer s;
    // Returns 0 when no port could be had, which the callers check before going on.
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = s.serverPort();
    s.close();
    return port;
}

void writeNetworkConfig(const QString &host, int port, bool enabled = true)
{
    // The serial configuration is written first, with an empty port name, and the network group is
    // then added to the same file. A window that gets a connection from it must therefore have
    // used the gateway.
    LinkTest::writeConfig(QString());   // no serial port at all
    QSettings conf(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
    conf.setValue(QStringLiteral("NetworkInfo/Enabled"), enabled);
    conf.setValue(QStringLiteral("NetworkInfo/Host"), host);
    conf.setValue(QStringLiteral("NetworkInfo/Port"), port);
    // Puts the values on disk now, because the window created next reads the file for its
    // automatic connection. The file name is relative, so the work folder has to be entered before
    // this runs.
    conf.sync();
}

int countText(const QList<Msg::Box> &boxes, const QString &text)
{
    int n = 0;
    // Adds 1 for each box whose whole text equals the given one; a box that merely contains it
    // does not count.
    for (const Msg::Box &b : boxes)
        n += b.text == text;
    return n;
}

// Copies the values in slot order, so the results of two reads can be compared with a single
// QCOMPARE.
QVector<qint16> image(const MainWindow &w)
{
    QVector<qint16> v;
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        v << w.model().image(i)->value;
    return v;
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing two files is
// therefore paired with a check that one of them is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool logHas(const QString &log, const QString &prefix) { return !LinkTest::simLogMatching(log, prefix).isEmpty(); }
} // namespace

// A window test writes the configuration before it creates MainWindow, which connects by itself on
// start-up; the vtan-cli tests pass the endpoint as an argument. Besides messages and exit codes,
// many tests look in the simulator's log to see which requests did or did not reach the
// controller.
class TestNetwork : public QObject
{
    Q_OBJECT
    WorkFolder work;   // a fresh one for every test

    QString log(const QString &name = QStringLiteral("sim.log")) const { return work.filePath(name); }

    // Every slot marked, then read all: what the controller sent, as stored and as saved.
    void readAll(MainWindow &w, MessageRecorder &rec, QVector<qint16> *values, const QString &file)
    {
        // The window connects by itself, and reading starts once access is granted. A failed check
        // in this helper leaves just the helper, so callers must test currentTestFailed()
        // afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
        for (int i = 0; i < Catalogue::kSlotCount; ++i)
            w.model().image(i)->value = kSentinel;
        drive(w).trigger(QStringLiteral("read_all_settings"));
        QTRY_COMPARE_WITH_TIMEOUT(w.settingsStatusLabel()->text(), kRead, 60000);
        // The condition inside the message keeps first() from being called on an empty list.
        QVERIFY2(rec.boxes.isEmpty(), rec.boxes.isEmpty() ? "" : qPrintable(rec.boxes.first().text));
        *values = image(w);
        // The values are also saved to a file, so two reads can be compared byte for byte.
        QVERIFY(SettingsFile::save(file, w.model()).ok());
    }

private slots:
    // init and cleanup run around every test function and data row, so no configuration, log or
    // output file carries over to the next one.
    void init() { QVERIFY(work.enter()); }
    void cleanup() { work.leave(); }

    void readAllGivesWhatThePtyGives()
    {
        QVector<qint16> overPty, overTcp;
        {
            // Each route has its own block, so the window and simulator of the first are gone
            // before the second configuration is written and a new window reads it.
            SimHarness sim({"--password", "0"});
            QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
            LinkTest::writeConfig(sim.linkPath());
            MessageRecorder rec;
            MainWindow w;
            readAll(w, rec, &overPty, work.filePath("pty.vdat"));
            // Stops here when readAll failed, since its QVERIFY returned from the helper and not
            // from this test.
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(w.link().connectionLabel()->text(), QStringLiteral("Порт: ") + sim.linkPath());
        }
        {
            TcpSim sim({"--password", "0", "--log", log()});
            QVERIFY2(sim.ready(), qPrintable(sim.error));
            writeNetworkConfig(QStringLiteral("127.0.0.1"), sim.port);
            MessageRecorder rec;
            MainWindow w;
            readAll(w, rec, &overTcp, work.filePath("tcp.vdat"));
            if (QTest::currentTestFailed())
                return;
            // The label and the engine's flag prove that this read really went through the
            // gateway; otherwise two serial reads could be compared and pass.
            QCOMPARE(w.link().connectionLabel()->text(), QStringLiteral("Шлюз: ") + sim.endpoint);
            QVERIFY(w.exchangeEngine().overNetwork());
        }
        // Slots that the read does not fill may keep the sentinel, but then equally many of them
        // on both routes.
        QVERIFY(!overTcp.contains(kSentinel) || overTcp.count(kSentinel) == overPty.count(kSentinel));
        // Without this, two reads that filled almost nothing would still compare equal.
        QVERIFY(overTcp.count(kSentinel) < Catalogue::kSlotCount / 2);
        QCOMPARE(overTcp, overPty);
        QCOMPARE(fileBytes(work.filePath("tcp.vdat")), fileBytes(work.filePath("pty.vdat")));
        // Two missing files would also compare equal, so the content must not be empty.
        QVERIFY(!fileBytes(work.filePath("tcp.vdat")).isEmpty());
    }

    void writeAllPassesItsCheck()
    {
        TcpSim sim({"--password", "0", "--log", log()});
        QVERIFY2(sim.ready(), qPrintable(sim.error));
        // Given as a name instead of an address, so the host name lookup is covered as well.
        writeNetworkConfig(QStringLiteral("localhost"), sim.port);
        MessageRecorder rec;
        MainWindow w;
        QVector<qint16> values;
        readAll(w, rec, &values, work.filePath("before.vdat"));
        if (QTest::currentTestFailed())
            return;
        const int slot = Catalogue::slotOfAddress(1600);
        auto *item = w.model().image(slot);
        // Changes the value by one step within its limits: at the maximum it goes to the minimum,
        // otherwise up by one. The value to be written then differs from the one just read, as
        // long as the limits differ.
        item->value = item->value == item->max ? item->min : qint16(item->value + 1);
        const qint16 wanted = item->value;

        drive(w).trigger(QStringLiteral("write_all_settings"));
        // Waits for either outcome, so a link error ends the wait at once and the next line
        // reports it, instead of running out the 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(countText(rec.boxes, kWritten) == 1 || countText(rec.boxes, kLinkError) > 0, 60000);
        QCOMPARE(countText(rec.boxes, kWritten), 1);
        // The log is matched against the unsigned register value, so a wanted value of -5 would be
        // looked for as 65531.
        QVERIFY(logHas(log(), QStringLiteral("write holding 1600: %1").arg(quint16(wanted))));
        // A finished write all must have written 28 to holding register 1, and 24 must not appear
        // there.
        QVERIFY(logHas(log(), QStringLiteral("write holding 1: 28")));
        QVERIFY(!logHas(log(), QStringLiteral("write holding 1: 24")));
    }

    void gatewayClosingTheConnection_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("read all") << false;
        QTest::newRow("write all") << true;
    }
    void gatewayClosingTheConnection()
    {
        // 300 requests fall inside the read all. 900 lie past the roughly 780 of connecting and
        // reading, so in the second row the connection closes during the write that follows.
        QFETCH(bool, writing);
        // The connection sequence and a read all take about 780 requests.
        TcpSim sim({"--password", "0", "--log", log(), "--drop-connection-after", writing ? "900" : "300"});
        QVERIFY2(sim.ready(), qPrintable(sim.error));
        writeNetworkConfig(QStringLiteral("127.0.0.1"), sim.port);
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
        // The write row reads everything first, so the values sent are the controller's own and
        // the request count reaches the write.
        if (writing) {
            QVector<qint16> values;
            readAll(w, rec, &values, work.filePath("before.vdat"));
            if (QTest::currentTestFailed())
                return;
            drive(w).trigger(QStringLiteral("write_all_settings"));
        } else {
            drive(w).trigger(QStringLiteral("read_all_settings"));
        }
        // Waits for one link error box; how the connection was lost appears in the status text
        // checked next.
        QTRY_COMPARE_WITH_TIMEOUT(countText(rec.boxes, kLinkError), 1, 30000);
        QCOMPARE(drive(w).status(), QStringLiteral("Шлюз закрыл соединение"));
        // After the loss the window has to be usable again: not connected, the engine idle and the
        // progress dialog closed, with no success reported for the broken operation.
        QVERIFY(!w.controllerConnected());
        QVERIFY(!w.exchangeEngine().busy());
        QVERIFY(!w.progressDialog()->isVisible());
        QCOMPARE(countText(rec.boxes, kWritten), 0);
        if (!writing)
            QVERIFY(w.settingsStatusLabel()->text() != kRead);
        QVERIFY(!logHas(log(), QStringLiteral("write holding 1: 24")));
        QVERIFY(logHas(log(), QStringLiteral("connection closed after")));

        // "Подключить" connects afresh.
        drive(w).trigger(QStringLiteral("connect"));
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
        // Still the one box from before: connecting again raised no further link error.
        QCOMPARE(countText(rec.boxes, kLinkError), 1);
    }

    void connectionNotMade_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("cause");
        QTest::newRow("refused") << QStringLiteral("127.0.0.1") << QStringLiteral("Шлюз отказал в соединении");
        // The top-level domain .invalid is reserved and does not resolve, so the lookup fails
        // whatever network the test runs on.
        QTest::newRow("host not found") << QStringLiteral("no-such-gateway.invalid")
                                        << QStringLiteral("Адрес шлюза не найден");
    }
    void connectionNotMade()
    {
        QFETCH(QString, host);
        QFETCH(QString, cause);
        const int port = closedPort();
        QVERIFY(port > 0);
        writeNetworkConfig(host, port);
        MessageRecorder rec;
        MainWindow w;
        // Attached before the event loop runs again, so the failure of the automatic connection is
        // counted.
        QSignalSpy failed(&w.link().network().link(), &NetworkLink::failed);
        // At once: a silent line would take four time-outs (4 s) and the report 1 s more.
        QTRY_COMPARE_WITH_TIMEOUT(countText(rec.boxes, kLinkError), 1, 3000);
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(rec.boxes[0].title, QStringLiteral("Ошибка"));
        // One failure signal and one box: the failed attempt is neither repeated nor reported
        // twice.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(drive(w).status(), cause);
        QVERIFY(!w.controllerConnected());
        QVERIFY(!w.portOpen());
        QCOMPARE(w.link().traffic().events().count(), 0);   // nothing was sent

        // The next "Подключить" tries again, and reaches a gateway that is there now.
        TcpSim sim({"--password", "0"});
        QVERIFY2(sim.ready(), qPrintable(sim.error));
        // The configuration is rewritten while the window is open, so "connect" has to read the
        // file again; the old host and port would fail once more.
        writeNetworkConfig(QStringLiteral("127.0.0.1"), sim.port);
        drive(w).trigger(QStringLiteral("connect"));
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
        // Still the first box alone, so the second attempt succeeded without a message.
        QCOMPARE(rec.boxes.size(), 1);
    }

    void gatewayException_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("10 path unavailable") << QStringLiteral("10");
        QTest::newRow("11 no response") << QStringLiteral("11");
    }
    void gatewayException()
    {
        // The code is appended to "3:", so the third request, the first poll, is answered with
        // that exception.
        QFETCH(QString, code);
        // Identification and password, then the first poll.
        TcpSim sim({"--password", "0", "--gateway-exception", "3:" + code});
        QVERIFY2(sim.ready(), qPrintable(sim.error));
        writeNetworkConfig(QStringLiteral("127.0.0.1"), sim.port);
        MessageRecorder rec;
        MainWindow w;
        QTRY_COMPARE_WITH_TIMEOUT(countText(rec.boxes, kLinkError), 1, 10000);
        // The status text must include the exception number, so an unavailable path can be told
        // from a controller that does not answer.
        QVERIFY2(drive(w).status().contains(QStringLiteral("исключение Modbus ") + code),
                 qPrintable(drive(w).status()));
        QVERIFY(!w.controllerConnected());
        // The window recovers without a restart: connecting again reaches the same gateway and
        // gets access.
        drive(w).trigger(QStringLiteral("connect"));
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
    }

    void withoutTheNetworkGroupTheSerialLineIsUsed()
    {
        SimHarness sim({"--password", "0", "--log", log()});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        LinkTest::writeConfig(sim.linkPath());
        // Confirms the precondition: the group is absent altogether, which is a different case
        // from one with Enabled set to false.
        QVERIFY(!QSettings(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat)
                     .childGroups()
                     .contains(QStringLiteral("NetworkInfo")));
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
        QVERIFY(!w.exchangeEngine().overNetwork());
        // QCOMPARE wants both sides of one type, hence the cast of the serial client to its base
        // class.
        QCOMPARE(w.exchangeEngine().client(), static_cast<QModbusClient *>(w.modbusClient()));
        QVERIFY(logHas(log(), QStringLiteral("read input 1 x34")));
    }

    void firmwareUpdateOverTheNetworkSendsNothing()
    {
        TcpSim sim({"--password", "0", "--log", log()});
        QVERIFY2(sim.ready(), qPrintable(sim.error));
        writeNetworkConfig(QStringLiteral("127.0.0.1"), sim.port);
        MessageRecorder rec;
        MainWindow w;
        QTRY_VERIFY_WITH_TIMEOUT(w.accessGranted(), 10000);
        // The refusal comes as an information box, not an error. No box was cleared beforehand, so
        // the count of 1 also shows that connecting raised none.
        drive(w).trigger(QStringLiteral("update_firmware"));
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Information);
        QCOMPARE(rec.boxes[0].title, QStringLiteral("Справка"));
        QCOMPARE(rec.boxes[0].text, NetworkConnection::updateRefused());
        QVERIFY(!w.updateInProgress());
        QTest::qWait(1500);   // the boot command would follow after a second
        QVERIFY(!logHas(log(), QStringLiteral("write holding 1: 26")));
        QVERIFY(w.controllerConnected());
    }

    void dialogKeepsItsOwnGroup()
    {
        // A recognisable port name and address: the name must survive the network dialog, and the
        // address must appear in it.
        LinkTest::writeConfig(QStringLiteral("ttyS7"), QStringLiteral("(pty)"), 12);
        MessageRecorder rec;
        MainWindow w;
        QTest::qWait(700);   // the automatic connection attempt passes
        rec.boxes.clear();

        // "Файл": right after "Настройки".
        const QList<QAction *> file = drive(w).menu(QStringLiteral("file_menu"))->actions();
        const int at = file.indexOf(drive(w).action(QStringLiteral("settings")));
        // indexOf gives -1 when the action is missing. Both bounds are checked before at + 1 is
        // used as an index.
        QVERIFY(at >= 0 && at + 1 < file.size());
        QCOMPARE(file.at(at + 1), drive(w).action(QStringLiteral("network_connection")));
        QCOMPARE(drive(w).action(QStringLiteral("network_connection"))->text(), QStringLiteral("Сетевое подключение..."));

        NetworkDialog *d = w.link().network().dialog();
        bool cancel = true;
        bool seen = false;
        // Triggering the action does not return until the dialog is closed, so the answers come
        // from a timer that fires inside the dialog's own event loop. It is started beforehand,
        // and its ticks do nothing while the dialog is not visible.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (!d->isVisible())
                return;
            seen = true;
            QCOMPARE(d->net_mb_adr->value(), 12);   // the port settings' address
            // First round: a host is typed and then cancelled, so there is something that could be
            // saved wrongly.
            if (cancel) {
                d->net_host->setText(QStringLiteral("10.9.8.7"));
                d->cancelButton->click();
                return;
            }
            d->net_enabled->setChecked(true);
            // The spaces around the name must be gone from the saved host.
            d->net_host->setText(QStringLiteral(" gw.example "));
            d->net_port->setValue(1502);
            d->net_mb_adr->setValue(33);
            d->okButton->click();
        });
        answer.start(10);

        drive(w).trigger(QStringLiteral("network_connection"));
        // Without this flag the checks below could pass for a dialog that never appeared.
        QVERIFY(seen);
        QVERIFY(!NetConfig::Read_Config().enabled);
        // Cancelling must not create the group either, since a configuration without it means the
        // serial line.
        QVERIFY(!QSettings(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat)
                     .childGroups()
                     .contains(QStringLiteral("NetworkInfo")));

        cancel = false;
        seen = false;
        drive(w).trigger(QStringLiteral("network_connection"));
        QVERIFY(seen);
        answer.stop();
        const NetConfig::s_net_settings s = NetConfig::Read_Config();
        QVERIFY(s.enabled);
        QCOMPARE(s.host, QStringLiteral("gw.example"));
        QCOMPARE(s.port, 1502);
        // The controller's address belongs to the port settings and serves both routes. The dialog
        // therefore updates it there, in the window and in the port settings dialog, while the
        // serial port name stays as it was.
        QCOMPARE(PortConfig::Read_Config(0).mb_address, 33);
        QCOMPARE(PortConfig::Read_Config(0).port, QStringLiteral("ttyS7"));
        QCOMPARE(w.serverAddress(), 33);
        QCOMPARE(w.settingsDialog()->mb_adr->value(), 33);
        QCOMPARE(w.link().connectionLabel()->text(), QStringLiteral("Шлюз: gw.example:1502"));
        QVERIFY(rec.boxes.isEmpty());
    }

    void dialogWantsAHost()
    {
        MessageRecorder rec;
        NetworkDialog d;
        d.setValues({}, 10);
        d.net_enabled->setChecked(true);
        // exec() blocks, so both steps are queued beforehand. OK is pressed first with the network
        // enabled and no host, which must leave the dialog open; 50 ms later it is rejected. Had
        // OK been accepted, exec() would return Accepted.
        QTimer::singleShot(0, &d, [&d] { d.okButton->click(); });
        QTimer::singleShot(50, &d, [&d] { d.reject(); });
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Укажите адрес шлюза"));
    }

    void endpointParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("portOnly");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        auto row = [](const char *tag, const char *text, bool portOnly, bool ok, const char *host, int port) {
            QTest::newRow(tag) << QString::fromLatin1(text) << portOnly << ok << QString::fromLatin1(host) << port;
        };
        // Without a port in the text, the default passed by the test, 502, is used.
        row("host", "gw", false, true, "gw", 502);
        row("host:port", "10.0.0.5:1502", false, true, "10.0.0.5", 1502);
        // The brackets separate the colons of the address from the one before the port, and are
        // not part of the host.
        row("ipv6", "[::1]:503", false, true, "::1", 503);
        // For a gateway to connect to, the port must be 1..65535; the rows take the values just
        // outside, 0 and 65536.
        row("port 0", "gw:0", false, false, "", 0);
        row("port too big", "gw:65536", false, false, "", 0);
        row("empty port", "gw:", false, false, "", 0);
        row("no host", ":502", false, false, "", 0);
        // With portOnly a bare number is a port with an empty host, and port 0 is accepted too.
        // Without it, the same kind of text would be a host name, as in the first row.
        row("bare port", "1502", true, true, "", 1502);
        row("free port", "127.0.0.1:0", true, true, "127.0.0.1", 0);
    }
    void endpointParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, portOnly);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(int, port);
        // Starting values that no row expects as a result, so a failed parse can be seen to leave
        // both outputs untouched.
        QString h = QStringLiteral("unchanged");
        int p = -1;
        QCOMPARE(NetConfig::parseEndpoint(text, 502, &h, &p, portOnly), ok);
        QCOMPARE(h, ok ? host : QStringLiteral("unchanged"));
        QCOMPARE(p, ok ? port : -1);
    }

    // ---- vtan-cli --host ----

    void cliReadGivesThePtyFile()
    {
        SimHarness pty;
        QVERIFY2(pty.isReady(), qPrintable(pty.errorText()));
        TcpSim tcp;
        QVERIFY2(tcp.ready(), qPrintable(tcp.error));
        const QString a = work.filePath("pty.vdat");
        const QString b = work.filePath("tcp.vdat");
        // The serial read gives the reference file. A second simulator serves the network read,
        // and both must produce the same bytes.
        const Run r1 = cli({"read", "--port", pty.linkPath(), "--password", "1234", "--out", a});
        QVERIFY2(r1.exitCode == 0, qPrintable(r1.err));
        const Run r2 = cli({"read", "--host", tcp.endpoint, "--password", "1234", "--out", b});
        QVERIFY2(r2.exitCode == 0, qPrintable(r2.err));
        QVERIFY(!fileBytes(b).isEmpty());
        QCOMPARE(fileBytes(b), fileBytes(a));

        const Run info = cli({"info", "--host", tcp.endpoint});
        QCOMPARE(info.exitCode, 0);
        // The whole output is compared, so an added line or a changed order fails as well.
        QCOMPARE(info.out, QStringLiteral("Model: V-TAN-100\nFirmware: 3.005\nSerial number: SIM-000001\n"));
    }

    void cliWriteChecksOverTheNetwork()
    {
        SimHarness pty;
        QVERIFY2(pty.isReady(), qPrintable(pty.errorText()));
        const QString file = work.filePath("settings.vdat");
        // The file to write comes from a read over the pty, so it is a complete set of settings in
        // the program's own format.
        QCOMPARE(cli({"read", "--port", pty.linkPath(), "--password", "1234", "--out", file}).exitCode, 0);
        TcpSim tcp({"--log", log()});
        QVERIFY2(tcp.ready(), qPrintable(tcp.error));
        const Run r = cli({"write", file, "--host", tcp.endpoint, "--password", "1234"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // Exit code 0 is not enough: the log must also show the 28 written to holding register 1
        // and a read of the settings from 1001.
        QVERIFY(logHas(log(), QStringLiteral("write holding 1: 28")));
        QVERIFY(logHas(log(), QStringLiteral("read holding 1001")));
    }

    void cliGatewayClosing_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void cliGatewayClosing()
    {
        QFETCH(bool, writing);
        SimHarness pty;
        QVERIFY2(pty.isReady(), qPrintable(pty.errorText()));
        const QString file = work.filePath("settings.vdat");
        QCOMPARE(cli({"read", "--port", pty.linkPath(), "--password", "1234", "--out", file}).exitCode, 0);
        // 200 requests are too few for either operation to finish, so both rows end with exit code
        // 1.
        TcpSim tcp({"--log", log(), "--drop-connection-after", "200"});
        QVERIFY2(tcp.ready(), qPrintable(tcp.error));
        const QString out = work.filePath("out.vdat");
        const Run r = writing ? cli({"write", file, "--host", tcp.endpoint, "--password", "1234"})
                              : cli({"read", "--host", tcp.endpoint, "--password", "1234", "--out", out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(tcp.endpoint), qPrintable(r.err));
        // A broken read must not leave a partial file behind. In the write row nothing uses this
        // name, so the check matters for the read row.
        QVERIFY(!QFile::exists(out));
        QVERIFY(!logHas(log(), QStringLiteral("write holding 1: 24")));
        // 28 follows a write that went through, as the test above shows, so it must be missing
        // after one that was cut off.
        QVERIFY(!logHas(log(), QStringLiteral("write holding 1: 28")));
    }

    // The serial line behind the gateway misbehaves: a late answer is waited
    // for (the client's retry has the same transaction number), a wrong
    // register count and a broken frame (exception 11) fail the read.
    void cliFaultsBehindTheGateway_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<int>("exitCode");
        // The one fault the client recovers from; the two rows below must end with exit code 1.
        QTest::newRow("late reply") << QStringList{"--late-reply", "50:1100"} << 0;
        QTest::newRow("wrong register count") << QStringList{"--reply-count", "60:3"} << 1;
        QTest::newRow("broken CRC") << QStringList{"--bad-crc-every", "100"} << 1;
    }
    void cliFaultsBehindTheGateway()
    {
        QFETCH(QStringList, faults);
        QFETCH(int, exitCode);
        TcpSim tcp(QStringList{"--log", log()} + faults);
        QVERIFY2(tcp.ready(), qPrintable(tcp.error));
        const QString out = work.filePath("out.vdat");
        const Run r = cli({"read", "--host", tcp.endpoint, "--password", "1234", "--out", out});
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        // The output file exists exactly when the read succeeded.
        QCOMPARE(QFile::exists(out), exitCode == 0);
        // A recovered read must also be correct: if the late answer were taken for that of another
        // request, values would shift and the bytes would differ from the serial read.
        if (exitCode == 0) {
            SimHarness pty;
            QVERIFY2(pty.isReady(), qPrintable(pty.errorText()));
            const QString ref = work.filePath("pty.vdat");
            QCOMPARE(cli({"read", "--port", pty.linkPath(), "--password", "1234", "--out", ref}).exitCode, 0);
            QCOMPARE(fileBytes(out), fileBytes(ref));
        }
    }

    void cliRefusedFailsAtOnce()
    {
        const int port = closedPort();
        QVERIFY(port > 0);
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
        const Run r = cli({"read", "--host", endpoint, "--password", "0", "--out", work.filePath("x.vdat")}, 3000);
        QCOMPARE(r.exitCode, 1);
        // The message must give both the endpoint and the reason, so that a refused connection is
        // not mistaken for a silent controller.
        QVERIFY2(r.err.contains(QStringLiteral("cannot connect to ") + endpoint), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("refused")), qPrintable(r.err));
    }

    void cliUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        // Each row is wrong in itself: two routes at once, a port above 65535, and command 26, the
        // boot command, sent through a gateway.
        QTest::newRow("both") << QStringList{"info", "--port", "x", "--host", "gw"};
        QTest::newRow("bad port") << QStringList{"info", "--host", "gw:70000"};
        QTest::newRow("boot loader") << QStringList{"command", "26", "--host", "gw"};
    }
    void cliUsage()
    {
        QFETCH(QStringList, args);
        const Run r = cli(args, 10000);
        // Exit code 2 marks wrong arguments, while a failed connection gives 1. No simulator runs
        // here, so a command that got as far as connecting would not end with 2.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
    }
};

// The window and dialog tests need a QApplication, so the variant without a GUI used by the model
// tests would not do.
QTEST_MAIN(TestNetwork)
#include "tst_network.moc"
