// updex: its output lines and command line, the simulator's boot loader on
// its own, and whole updates of vtan-sim over a pty.
// The simulator is an executable, not a library: its pure parts compile in here.
#include "sim/bootloader.cpp"
#include "sim/controllerstate.cpp"
#include "sim/requesthandler.cpp"
#include "update/updex/updexoutput.cpp"

#include "tests/clisupport.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "update/core/updexoutrecord.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Updex;

namespace {

// Checks updex at three levels: its output and argument functions called directly, the simulator's
// boot loader fed with frames, and the built executable run against a simulator on a pty. For a
// whole update a test starts the simulator, writes an image into the shared temporary folder,
// sends command 26 so that the boot loader runs, and then starts updex with the line from
// programArguments(). updex() reduces the process to an exit code and its lines, which are
// compared with the expected stages. The frame tests chain blockRegs(), writeFrame() and outcome()
// instead, with the time passed in as a number.
struct UpdexRun {
    int exitCode = -1;     // -2 crashed, -1 timed out
    QStringList lines;     // stdout, one entry a line
};

// Blocks until the program ends, for at most 60 seconds. After a time-out the result keeps its
// defaults, so the exit code is -1 and the list is empty even if something was printed.
UpdexRun updex(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(VTAN_BIN_DIR "/updex"), args);
    UpdexRun r;
    // waitForFinished() also returns false for a program that could not be started, so -1 covers
    // that case too.
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed child to end, since a QProcess must not be destroyed while its
        // process still runs.
        p.waitForFinished();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash gets a value of its own.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    // Skipping empty parts removes the entry after the final line end. It also means that a blank
    // line in the output would not be noticed by the comparisons.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

// The command line the program hands the update dialog, with the dialog's
// "--output-fmt=dsv" in front.
QStringList programArguments(const QString &port, const QString &file)
{
    // The order matters to the tests, which replace entries by index: 0 is the output format, 1
    // the interface, 2 the port, 3 the baud rate, 4 the parity, 5 the address, 6 the connection
    // time, 7 the retries, 8 the time-out and 9 the file.
    return {"--output-fmt=dsv", "mbrtu", "--mb-port=" + port, "--mb-baudrate=115200", "--mb-parity=E",
            "--mb-addr=192", "--con-time=2000", "--mb-retry-cnt=5", "--mb-tout=1000", file};
}

// An image of size bytes; with a version it starts with the "VTFW" header.
QByteArray image(int size, int version = -1)
{
    // The version follows the four letters high byte first: 3010 is 0x0BC2 and becomes 0B C2.
    // Without a version the pattern starts at byte 0.
    QByteArray b;
    if (version >= 0)
        b = QByteArray("VTFW") + char(version >> 8) + char(version & 0xFF);
    // The pattern depends on the position, so a block stored at the wrong offset shows up:
    // image(10) is 11, 48, 85, 122, 159, 196, 233, 14, 51, 88. It repeats only after 256 bytes, so
    // neighbouring 128-byte blocks differ.
    for (int i = b.size(); i < size; ++i)
        b.append(char((i * 37 + 11) & 0xFF));
    // Matters only when size is smaller than the six header bytes, which are then cut to fit.
    return b.left(size);
}

// Replaces an existing file, which lets data rows write the same names again. False means that the
// file could not be opened or took fewer bytes. The file is closed on return, before a caller
// starts updex.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Boot loader frames built by hand, big-endian as on the line.
QByteArray writeFrame(int start, const QVector<quint16> &regs, int address = 192)
{
    // Function 0x10 writes several registers: address, function, start, register count, byte
    // count, data, CRC. Command 3 at register 120 gives C0 10 00 78 00 01 02 00 03 before the CRC.
    // The byte count is a single byte, so regs may hold at most 127 entries.
    QByteArray f;
    f.append(char(address)).append(char(0x10));
    f.append(char(start >> 8)).append(char(start & 0xFF));
    f.append(char(0)).append(char(regs.size())).append(char(2 * regs.size()));
    for (quint16 v : regs)
        f.append(char(v >> 8)).append(char(v & 0xFF));
    return Sim::withCrc(f);
}

// Four registers describe the block (offset high, offset low, length in bytes, CRC-16) and the
// data follows, two bytes to a register. A crcDelta other than 0 makes the checksum disagree with
// the data, as if the block had been damaged on the way.
QVector<quint16> blockRegs(quint32 offset, const QByteArray &data, int crcDelta = 0)
{
    // The length is the real number of bytes, not the padded one, and the CRC covers the data
    // alone, without offset or length.
    QVector<quint16> r{quint16(offset >> 16), quint16(offset & 0xFFFF), quint16(data.size()),
                       quint16(Boot::crc16(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size())) + crcDelta)};
    // The first byte goes into the high half: 0B 30 55 7A becomes 0x0B30, 0x557A. An odd last byte
    // is padded with a zero low half.
    for (int i = 0; i < data.size(); i += 2)
        r.append(quint16((quint8(data[i]) << 8) | (i + 1 < data.size() ? quint8(data[i + 1]) : 0)));
    return r;
}

// 0 for a normal reply, the exception code for an exception, -1 for none.
int outcome(const Sim::RequestHandler::Result &r)
{
    // Anything shorter than three bytes has no room for an exception code and counts as no reply;
    // a frame for another address ends here with an empty reply.
    if (r.reply.size() < 3)
        return -1;
    // An exception repeats the function code with the top bit set, so a refused write comes back
    // as 0x90 with the code in the next byte.
    return (quint8(r.reply[1]) & 0x80) ? quint8(r.reply[2]) : 0;
}

// Looks the code up in the dialog's own table, not in updex's, so that the two can be held against
// each other.
bool knownToDialog(int code)
{
    for (const UpdexOutRecord::CodeText &c : UpdexOutRecord::errorTexts())
        if (c.code == code)
            return true;
    return false;
}

// The boot loader's codes (-1000 and below) are device errors, the line's
// (-100 to -999) interface errors; the general ones (-1 to -99) go with any type.
bool typeFitsCode(const QString &type, int code)
{
    // The device range has to be tested first: -1005 is also below -100 and would otherwise pass
    // for an interface code.
    if (code <= -1000)
        return type == QLatin1String("device");
    if (code <= -100)
        return type == QLatin1String("interface");
    return !type.isEmpty();
}

} // namespace

class TestUpdex : public QObject
{
    Q_OBJECT

private slots:
    // The line column is already formatted while the table is built; lineFormat() itself only
    // compares two strings.
    void lineFormat_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("start") << startLine("check_params") << "check_params:start";
        QTest::newRow("progress") << progressLine("write_firmware", 400, 800)
                                  << "write_firmware:progress:cpl_size=400:full_size=800";
        QTest::newRow("progress of nothing") << progressLine("write_firmware", 0, 1000)
                                             << "write_firmware:progress:cpl_size=0:full_size=1000";
        QTest::newRow("utility error") << errorLine("check_params", ErrorType::Utility, -2)
                                       << "check_params:error:err_type=utility:err_code=-2:err_str=Insufficient input arguments";
        QTest::newRow("interface error with detail")
            << errorLine("open_device", ErrorType::Interface, -105, "COM3 busy")
            << "open_device:error:err_type=interface:err_code=-105:err_str=Cannot open modbus port - COM3 busy";
        QTest::newRow("device error")
            << errorLine("write_firmware", ErrorType::Device, -1005, "block 1 at offset 128")
            << "write_firmware:error:err_type=device:err_code=-1005:err_str=Flash memory write error - block 1 at offset 128";
        // A ":" or "=" would cut the value short for the reader; a line end would split the line.
        QTest::newRow("detail cleaned")
            << errorLine("check_params", ErrorType::Utility, -4, "C:\\fw\\a=b.bin\n  gone\t")
            << "check_params:error:err_type=utility:err_code=-4:err_str=Cannot open firmware file - C \\fw\\a b.bin gone";
        QTest::newRow("device code found by updex") << errorLine("check_bootver", ErrorType::Device, -1002)
            << "check_bootver:error:err_type=device:err_code=-1002:err_str=Firmware file is invalid or for another device type";
        // With no text for the code the detail stands alone, without the " - " that otherwise
        // joins the two.
        QTest::newRow("unknown code, detail only") << errorLine("start_app", ErrorType::Device, -4242, "odd")
                                                   << "start_app:error:err_type=device:err_code=-4242:err_str=odd";
        // With neither text nor detail the err_str field is left out altogether instead of being
        // printed empty.
        QTest::newRow("unknown code, no text") << errorLine("start_app", ErrorType::Device, -4242)
                                               << "start_app:error:err_type=device:err_code=-4242";
    }
    void lineFormat()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(line, expected);
    }

    // Most rows break one thing in an otherwise valid line, so the code returned can only come
    // from that argument.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");   // 0: accepted
        const QStringList full = programArguments("COM3", "C:\\fw\\a b.bin");
        QStringList noPort = full;
        noPort.removeAt(2);
        // Works on a copy, so full stays intact for the rows that follow.
        auto with = [&](int at, const QString &arg) {
            QStringList l = full;
            l[at] = arg;
            return l;
        };
        QTest::newRow("program's line") << full << 0;
        QTest::newRow("without output format") << QStringList(full.mid(1)) << 0;
        // Also shows that the interface, a file and a port are enough; the other options may be
        // left out.
        QTest::newRow("options after the file") << (QStringList{"mbrtu", "fw.bin", "--mb-port=COM3"}) << 0;
        QTest::newRow("nothing") << QStringList() << int(ErrMissingArguments);
        // mid(0, 9) keeps entries 0 to 8 and so drops the file at index 9.
        QTest::newRow("no file") << QStringList(full.mid(0, 9)) << int(ErrMissingArguments);
        QTest::newRow("empty port left out") << noPort << int(ErrMissingArguments);
        // An option with an empty value is treated like a missing one, not as an invalid
        // parameter.
        QTest::newRow("empty port") << with(2, "--mb-port=") << int(ErrMissingArguments);
        QTest::newRow("other interface") << with(1, "tftp") << int(ErrInvalidInterface);
        QTest::newRow("output format") << with(0, "--output-fmt=json") << int(ErrOutputFormat);
        QTest::newRow("baud rate") << with(3, "--mb-baudrate=12345") << int(ErrBaudrate);
        QTest::newRow("parity") << with(4, "--mb-parity=X") << int(ErrParity);
        QTest::newRow("address 0") << with(5, "--mb-addr=0") << int(ErrAddress);
        // Modbus device addresses run from 1 to 247, so 0 and 248 are the nearest values outside
        // on either side.
        QTest::newRow("address 248") << with(5, "--mb-addr=248") << int(ErrAddress);
        // Digits followed by a letter must not be read as 1.
        QTest::newRow("time-out not a number") << with(8, "--mb-tout=1s") << int(ErrInvalidParameter);
        QTest::newRow("retries negative") << with(7, "--mb-retry-cnt=-1") << int(ErrInvalidParameter);
        QTest::newRow("unknown option") << with(6, "--speed=2000") << int(ErrInvalidParameter);
        QTest::newRow("option without value") << with(6, "--con-time") << int(ErrInvalidParameter);
        QTest::newRow("second file") << (full + QStringList{"b.bin"}) << int(ErrInvalidParameter);
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Options o;
        ArgumentError e;
        // The return value and the code must agree: an accepted line also has to leave e.code at
        // 0.
        QCOMPARE(parseArguments(args, &o, &e), code == 0);
        QCOMPARE(e.code, code);
    }

    void argumentValues()
    {
        Options o;
        ArgumentError e;
        // The options changed below differ from the usual line, and the numbers differ from each
        // other, so a value that is not read or lands in the wrong field is caught.
        QStringList args = programArguments("COM3", "C:\\fw\\a b.bin");
        args[3] = "--mb-baudrate=9600";
        // A lower-case letter is accepted and stored in upper case.
        args[4] = "--mb-parity=o";
        args[5] = "--mb-addr=17";
        // Zero is a valid connection time, unlike the negative retry count refused above.
        args[6] = "--con-time=0";
        args[7] = "--mb-retry-cnt=2";
        args[8] = "--mb-tout=250";
        QVERIFY(parseArguments(args, &o, &e));
        QCOMPARE(o.interface, QStringLiteral("mbrtu"));
        QCOMPARE(o.port, QStringLiteral("COM3"));
        QCOMPARE(o.baudrate, 9600);
        QCOMPARE(o.parity, 'O');
        QCOMPARE(o.address, 17);
        QCOMPARE(o.conTimeMs, 0);
        QCOMPARE(o.retries, 2);
        QCOMPARE(o.timeoutMs, 250);
        QCOMPARE(o.firmwarePath, QStringLiteral("C:\\fw\\a b.bin"));
    }

    // The boot loader's rules for blocks and commands, frame by frame.
    void bootLoaderRefusals()
    {
        // Small limits keep the frames short: the 10-byte image travels as blocks of 4, 4 and 2
        // bytes, and a size of 65 is already too large.
        Sim::BootOptions opt;
        opt.blockBytes = 4;
        opt.capacity = 64;
        opt.timeoutMs = 1000;
        Sim::BootLoader boot(opt);
        // The clock is whatever number is passed in, starting here at 0, so the time-out can be
        // tested without waiting.
        boot.enter(0);
        const QByteArray img = image(10);
        const quint32 crc = Boot::crc32(reinterpret_cast<const uint8_t *>(img.constData()), size_t(img.size()));
        // Gives the exception code or 0. Code 4 says only that the device failed; the reason is
        // read from boot.status() straight after, before another request can change it.
        auto send = [&](int start, const QVector<quint16> &regs, qint64 now = 0) {
            return outcome(boot.handle(writeFrame(start, regs), now));
        };

        // Nothing has been erased yet, so even a sound first block is refused.
        QCOMPARE(send(200, blockRegs(0, img.left(4))), 4);
        QCOMPARE(boot.status(), int(Boot::DevNotErased));
        QCOMPARE(send(120, {1, 0, 65}), 4);                       // beyond the flash
        QCOMPARE(boot.status(), int(Boot::DevImageSize));
        // A command number that the boot loader does not have.
        QCOMPARE(send(120, {9}), 4);
        QCOMPARE(boot.status(), int(Boot::DevInvalidCommand));
        // The size takes two registers, high half first, so 0, 10 announces 10 bytes. A command
        // that succeeds also clears the status left by the refusals before it.
        QCOMPARE(send(120, {1, 0, 10}), 0);                       // erase
        QCOMPARE(boot.status(), 0);
        QCOMPARE(send(200, blockRegs(4, img.mid(4, 4))), 4);      // a gap
        QCOMPARE(boot.status(), int(Boot::DevWriteSector));
        QCOMPARE(send(200, blockRegs(0, img.left(4), 1)), 4);     // damaged
        QCOMPARE(boot.status(), int(Boot::DevIntegrity));
        // Six bytes against a block size of 4. The checksum is correct here, so the length alone
        // causes the refusal.
        QCOMPARE(send(200, blockRegs(0, img.left(6))), 4);        // longer than a block
        QCOMPARE(boot.status(), int(Boot::DevRequestLength));
        QCOMPARE(send(200, blockRegs(0, img.left(4))), 0);
        QCOMPARE(send(200, blockRegs(0, img.left(4))), 0);        // the same block again: a lost reply
        QCOMPARE(send(200, blockRegs(4, img.mid(4, 4))), 0);
        QCOMPARE(send(120, {3}), 4);                              // start before verify
        QCOMPARE(boot.status(), int(Boot::DevNoApplication));
        QCOMPARE(send(120, {2, 0, 10, quint16(crc >> 16), quint16(crc)}), 4);   // 8 of 10 bytes
        QCOMPARE(boot.status(), int(Boot::DevImageSize));
        // Half an image in the flash: the boot loader does not give up on it.
        QVERIFY(!boot.timedOut(5000));
        // The last block may be shorter than the others: offset 8 plus 2 bytes completes the 10.
        // The refusals in between have not disturbed the 8 bytes already stored.
        QCOMPARE(send(200, blockRegs(8, img.mid(8, 2)), 5000), 0);
        QCOMPARE(boot.flash(), img);
        // One flipped bit in the CRC-32 must fail the comparison. The flash stays as it was, so
        // the correct value is accepted on the next try.
        QCOMPARE(send(120, {2, 0, 10, quint16(crc >> 16), quint16(crc ^ 1)}, 5000), 4);
        QCOMPARE(boot.status(), int(Boot::DevCompare));
        QCOMPARE(send(120, {2, 0, 10, quint16(crc >> 16), quint16(crc)}, 5000), 0);
        // A successful verify alone does not ask for the application; that takes command 3.
        QVERIFY(!boot.takeStartRequest());
        QCOMPARE(send(120, {3}, 5000), 0);
        QVERIFY(boot.takeStartRequest());
        // The last request came at 5000 and the time-out is 1000, so 5999 is still inside and
        // 6000, exactly 1000 later, is already outside. With the image complete, the time-out
        // applies again.
        QVERIFY(!boot.timedOut(5999));
        QVERIFY(boot.timedOut(6000));
    }

    void bootLoaderAnswersOnlyItsAddress()
    {
        Sim::BootLoader boot;
        boot.enter(0);
        // Reads 8 registers from register 100 (0x0064) at address 0xC0, which is 192.
        const QByteArray identify = Sim::withCrc(QByteArray::fromHex("C00300640008"));
        const Sim::RequestHandler::Result r = boot.handle(identify, 0);
        // Three bytes of header plus 16 of data make 19; left() removes the CRC from the
        // comparison.
        QCOMPARE(Sim::hexFrame(r.reply.left(19)), QStringLiteral("C0 03 10 56 54 00 64 00 01 03 E8 00 01 00 80 00 04 00 00"));
        // The same request for address 10 must get no answer at all, not even an exception,
        // because on a shared line the reply would collide with that of the device addressed.
        QVERIFY(boot.handle(Sim::withCrc(QByteArray::fromHex("0A0300640008")), 0).reply.isEmpty());
        // Register 1001 (0x03E9) is not available in boot mode and gives exception 2, illegal data
        // address.
        QCOMPARE(outcome(boot.handle(Sim::withCrc(QByteArray::fromHex("C00303E90001")), 0)), 2);   // a setting
        // Function 4 is not supported and gives exception 1, illegal function.
        QCOMPARE(outcome(boot.handle(Sim::withCrc(QByteArray::fromHex("C00400640001")), 0)), 1);
    }

    void goodUpdate()
    {
        // Starts with version 3.005, so the 3.010 checked at the end can only come from the new
        // image.
        SimHarness sim({"--log", m_dir.filePath("good.log"), "--firmware", "3005"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        // The blank in the name checks that the path reaches updex as one argument.
        const QString file = m_dir.filePath("new firmware.bin");
        QVERIFY(writeFile(file, image(300, 3010)));
        // Has to come before updex, which does not switch the device over itself: without it the
        // run ends at check_info.
        QCOMPARE(cli({"command", "26", "--port", sim.linkPath()}).exitCode, 0);

        const UpdexRun r = updex(programArguments(sim.linkPath(), file));
        // The 300 bytes go out as 128, 128 and 44, which gives the totals 128, 256 and 300 after
        // the opening 0.
        const QStringList expected{
            "check_params:start", "open_device:start", "check_info:start", "get_devmode:start",
            "check_devmode:start", "get_bootver:start", "check_bootver:start", "write_firmware:start",
            "write_firmware:progress:cpl_size=0:full_size=300",
            "write_firmware:progress:cpl_size=128:full_size=300",
            "write_firmware:progress:cpl_size=256:full_size=300",
            "write_firmware:progress:cpl_size=300:full_size=300",
            "write_sign:start", "start_app:start"};
        QCOMPARE(r.lines, expected);
        QCOMPARE(r.exitCode, 0);

        // The controller runs again, with the version of the new image.
        const Run info = cli({"info", "--port", sim.linkPath()});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.out.contains("Firmware: 3.010"), qPrintable(info.out));
        // The boot loader must have been left exactly once, and by the start command, not by its
        // time-out.
        QCOMPARE(LinkTest::simLogMatching(m_dir.filePath("good.log"), "boot loader left (application started)").size(), 1);
    }

    void failedUpdate_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("bootCommand");
        QTest::addColumn<QString>("file");        // in the test's folder; "" = a 300-byte image
        QTest::addColumn<QString>("port");        // "" = the simulator's link
        // Stops before err_str because the text may carry a detail such as a path.
        QTest::addColumn<QString>("errorLine");   // the last line, up to err_str
        QTest::addColumn<QString>("lineBefore");  // the line before it
        // Follows the error type in these rows: 1 for utility, 2 for interface, 3 for device.
        QTest::addColumn<int>("exitCode");

        QTest::newRow("missing file")
            << QStringList() << true << "missing.bin" << ""
            << "check_params:error:err_type=utility:err_code=-4:" << "check_params:start" << 1;
        QTest::newRow("fifo")   // opening it would block
            << QStringList() << true << "fifo.bin" << ""
            << "check_params:error:err_type=utility:err_code=-4:" << "check_params:start" << 1;
        QTest::newRow("empty file")
            << QStringList() << true << "empty.bin" << ""
            << "check_params:error:err_type=utility:err_code=-1:" << "check_params:start" << 1;
        // The size is refused only at check_bootver, once the port is open and the boot loader has
        // answered, so this row needs a working simulator although the fault lies in the file.
        QTest::newRow("image beyond the flash")
            << QStringList() << true << "big.bin" << ""
            << "check_bootver:error:err_type=device:err_code=-1021:" << "check_bootver:start" << 3;
        QTest::newRow("port missing")
            << QStringList() << true << "" << "/nonexistent/ttyNone"
            << "open_device:error:err_type=interface:err_code=-105:" << "open_device:start" << 2;
        // The application is still running, so the boot loader's address stays silent. The code is
        // a general one, here with type device.
        QTest::newRow("no command 26")
            << QStringList() << false << "" << ""
            << "check_info:error:err_type=device:err_code=-9:" << "check_info:start" << 3;
        // Blocks count from 0: with block 1 refused, the first 128 bytes are in and reported,
        // while the next row stops at 0.
        QTest::newRow("block refused")
            << QStringList{"--boot-fail-at", "1"} << true << "" << ""
            << "write_firmware:error:err_type=device:err_code=-1005:"
            << "write_firmware:progress:cpl_size=128:full_size=300" << 3;
        QTest::newRow("first block refused")
            << QStringList{"--boot-fail-at", "0"} << true << "" << ""
            << "write_firmware:error:err_type=device:err_code=-1005:"
            << "write_firmware:progress:cpl_size=0:full_size=300" << 3;
        // The 9th request is the start: carried out, but updex cannot know.
        QTest::newRow("start unanswered")
            << QStringList{"--boot-lose-reply-every", "9"} << true << "" << ""
            << "start_app:error:err_type=interface:err_code=-107:" << "start_app:start" << 2;
    }
    void failedUpdate()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, bootCommand);
        QFETCH(QString, file);
        QFETCH(QString, port);
        QFETCH(QString, errorLine);
        QFETCH(QString, lineBefore);
        QFETCH(int, exitCode);

        // Each row gets a fresh simulator, so boot mode and request counts do not carry over.
        SimHarness sim(simArgs);
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        QVERIFY(writeFile(m_dir.filePath("fw.bin"), image(300)));
        QVERIFY(writeFile(m_dir.filePath("empty.bin"), QByteArray()));
        // The folder outlives the row, and mkfifo() fails on a name that exists, so the pipe is
        // made once. No file is ever written as missing.bin, which is what that row relies on.
        if (!QFileInfo::exists(m_dir.filePath("fifo.bin")))
            QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("fifo.bin")).constData(), 0600), 0);
        // 262146 bytes, two more than 256 KiB.
        QVERIFY(writeFile(m_dir.filePath("big.bin"), image(256 * 1024 + 2)));
        if (bootCommand)
            QCOMPARE(cli({"command", "26", "--port", sim.linkPath()}).exitCode, 0);

        const UpdexRun r = updex(programArguments(port.isEmpty() ? sim.linkPath() : port,
                                                  m_dir.filePath(file.isEmpty() ? "fw.bin" : file)));
        // Guards last() and the index size() - 2 below, and prints what did arrive.
        QVERIFY2(r.lines.size() >= 2, qPrintable(r.lines.join('\n')));
        QVERIFY2(r.lines.last().startsWith(errorLine + "err_str="), qPrintable(r.lines.last()));
        QCOMPARE(r.lines[r.lines.size() - 2], lineBefore);
        QCOMPARE(r.exitCode, exitCode);
        // The update dialog shows it in its own words.
        const UpdexOutRecord shown(r.lines.last());
        QVERIFY(!shown.errorTypeText().isEmpty());
        QVERIFY2(knownToDialog(shown.errorCode()), qPrintable(r.lines.last()));
        QVERIFY2(typeFitsCode(shown.params.value("err_type"), shown.errorCode()), qPrintable(r.lines.last()));
    }

    // Every code updex can print is in the dialog's table with the same text,
    // so none reaches the user as its own English err_str.
    void dialogKnowsEveryCode()
    {
        const QList<int> codes = errorCodes();
        // An empty list would let the loop pass without having checked anything.
        QVERIFY(!codes.isEmpty());
        for (int code : codes) {
            QVERIFY2(knownToDialog(code), qPrintable(QString::number(code)));
            // The line carries a detail, yet the dialog's text must come out without it, which
            // shows that it was taken from the table by code and not from err_str.
            const QString line = errorLine("check_bootver", ErrorType::Device, code, "detail");
            QCOMPARE(UpdexOutRecord(line).errorText(), errorText(code));
        }
    }

    // A request whose reply is lost is sent again. With every 4th reply lost
    // that is the erase and the last of three blocks, which the boot loader
    // takes a second time.
    void lostRepliesAreRepeated()
    {
        const QString log = m_dir.filePath("lost.log");
        // Replies 4 and 8 are lost. Request 4 is the erase, 5 its repeat, 6 to 8 are the three
        // blocks and 9 repeats the last; verify and start then end the run before a 12th request.
        SimHarness sim({"--log", log, "--boot-lose-reply-every", "4"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString file = m_dir.filePath("lost.bin");
        QVERIFY(writeFile(file, image(300, 3011)));
        QCOMPARE(cli({"command", "26", "--port", sim.linkPath()}).exitCode, 0);

        const UpdexRun r = updex(programArguments(sim.linkPath(), file));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.lines.contains("write_firmware:progress:cpl_size=300:full_size=300"), qPrintable(r.lines.join('\n')));
        QCOMPARE(r.lines.last(), QStringLiteral("start_app:start"));
        // Blocks are written at register 200 and commands at 120, so the two log searches separate
        // them. The erase appears twice: once with its reply lost and once repeated.
        QCOMPARE(LinkTest::simLogMatching(log, "boot write 200 x").filter("reply lost").size(), 1);
        QCOMPARE(LinkTest::simLogMatching(log, "boot write 120 x3: erase").size(), 2);
        const Run info = cli({"info", "--port", sim.linkPath()});
        QVERIFY2(info.out.contains("Firmware: 3.011"), qPrintable(info.out));
    }

    // Each line reaches the reader when it is printed, not when updex ends.
    void linesAreFlushed()
    {
        SimHarness sim;   // no command 26: updex keeps calling the boot loader
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        const QString file = m_dir.filePath("flush.bin");
        QVERIFY(writeFile(file, image(10)));
        QStringList args = programArguments(sim.linkPath(), file);
        // Index 6 is the connection time; a minute keeps updex in check_info far longer than the
        // test needs.
        args[6] = "--con-time=60000";
        QProcess p;
        p.start(QStringLiteral(VTAN_BIN_DIR "/updex"), args);
        QByteArray out;
        // Output may arrive in pieces, so it is collected until the third line is complete. The
        // loop also ends when 20 seconds bring nothing new or the program exits, and the
        // comparison then fails.
        while (!out.contains("check_info:start\n") && p.waitForReadyRead(20000))
            out += p.readAllStandardOutput();
        QCOMPARE(out, QByteArray("check_params:start\nopen_device:start\ncheck_info:start\n"));
        // Still running proves that the lines did not come from the flush at program end: stdout
        // to a pipe is normally buffered in full.
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished();
    }

    // After command 26 the normal registers are silent until the boot loader,
    // left alone, gives way to the application again.
    void bootModeTimesOut()
    {
        const QString log = m_dir.filePath("timeout.log");
        // Eight seconds leave room for the info call below to fail while the boot loader is still
        // in charge.
        SimHarness sim({"--log", log, "--boot-timeout", "8000"});
        QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
        QCOMPARE(cli({"command", "26", "--port", sim.linkPath()}).exitCode, 0);
        QCOMPARE(cli({"info", "--port", sim.linkPath()}).exitCode, 1);
        // The limit of 15 seconds is well above the 8 of the boot loader. The last info call must
        // wait for this log line, or it could still meet silence.
        QTRY_COMPARE_WITH_TIMEOUT(LinkTest::simLogMatching(log, "boot loader left (no request").size(), 1, 15000);
        QCOMPARE(cli({"info", "--port", sim.linkPath()}).exitCode, 0);
        QVERIFY(LinkTest::simLogMatching(log, "boot loader running at address 192").size() == 1);
    }

private:
    // Shared by the tests and deleted with its contents at the end, so each test uses log and
    // image names of its own.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestUpdex)
#include "tst_updex.moc"
