/*
 * Turns the command line into an Options structure and supplies the help text. parseOptions() lets
 * QCommandLineParser split the arguments, then checks each option in turn and writes it to its
 * field, stopping at the first bad one with a message. Numbers go through toInt(), which leaves
 * its target alone on failure, so a field whose option is absent keeps the initial value from
 * Options. The fault settings filled in here are the ones RequestHandler and the serving loop act
 * on.
 */
#include "sim/simoptions.h"

#include <QCommandLineParser>

namespace Sim {

// Written by hand and not generated from the option list, so a new option or a changed limit must
// be entered both here and in parseOptions().
QString helpText()
{
    return QStringLiteral(
        "Usage: vtan-sim (--port PATH | --pty LINK) [OPTIONS]\n"
        "\n"
        "Simulated V-TAN-100 controller: a Modbus RTU server at 9600 baud, 8N1, for\n"
        "learning V-TAN Manager, preparing settings and testing without hardware.\n"
        "\n"
        "Line:\n"
        "  --port PATH            serve this serial device (for example /dev/ttyUSB0)\n"
        "  --pty LINK             start socat with a linked pseudo-terminal pair, serve\n"
        "                         LINK.sim and leave LINK for the client; both links are\n"
        "                         removed on exit. The path must not contain , : ! ' \" \\\n"
        "  --address N            server address 1..247 (default 10)\n"
        "  Once serving, one line \"ready PATH\" (LINK or the port) is printed on stdout.\n"
        "\n"
        "Controller:\n"
        "  --model TEXT           model name, at most 32 bytes (default V-TAN-100)\n"
        "  --serial TEXT          serial number, at most 32 bytes (default SIM-000001)\n"
        "  --firmware N           firmware version x 1000, -32768..65535 (default 3005)\n"
        "  --password N           controller password 0..9999, holding 1596; default the\n"
        "                         factory password of the installation file\n"
        "                         vtan_manager_install.ini beside this program\n"
        "                         ([Controller] FactoryPassword, 1234 when absent)\n"
        "  --settings FILE.vdat   start from the settings of a settings file (values are\n"
        "                         clamped to their limits; --password still wins)\n"
        "\n"
        "Fault injection:\n"
        "  --stop-after N         answer N requests, then never again\n"
        "  --exception-at ADDR    answer every request touching register ADDR with\n"
        "                         exception 2 (illegal data address); may be repeated\n"
        "  --block-exception-at ADDR\n"
        "                         answer every read or write of two or more registers\n"
        "                         touching ADDR with exception 2; single registers are\n"
        "                         served; may be repeated\n"
        "  --block-silent-at ADDR leave every read or write of two or more registers\n"
        "                         touching ADDR unanswered (nothing written); may be\n"
        "                         repeated\n"
        "  --bad-crc-every N      corrupt the CRC of every N-th reply\n"
        "  --delay MS             wait MS milliseconds (0..60000) before every reply\n"
        "  --late-reply N[:MS]    the reply to the N-th request (counting from 1 every\n"
        "                         request for this address, retries included) waits MS\n"
        "                         more milliseconds (default 1100, up to 60000); later\n"
        "                         requests are answered meanwhile; may be repeated\n"
        "  --repeat-reply N:MS    the reply to the N-th request goes out once more MS\n"
        "                         milliseconds (0..60000) after it (an echo, a gateway\n"
        "                         that sends again); may be repeated\n"
        "  --reply-count N:COUNT  a read that is the N-th request is answered with COUNT\n"
        "                         registers (0..125) instead of the number asked for;\n"
        "                         may be repeated\n"
        "  --noise RATE           put random bytes on the line at RATE bytes a second\n"
        "                         (1..2000) whenever no request is being served\n"
        "  --line-speed BAUD      hold every reply until a real 8N1 line at BAUD\n"
        "                         (300..1000000) would have carried the request, a\n"
        "                         3.5-character silence and the reply (10 bits a\n"
        "                         character); --delay comes on top. Off by default\n"
        "  --alter-on-commit ADDR on command 28 store the value written to holding ADDR\n"
        "                         (1001..1777) changed by one, so a write check fails\n"
        "  --boot-fail-at BLOCK   the boot loader refuses firmware block BLOCK (0 = the\n"
        "                         first) with a flash write error (-1005)\n"
        "  --boot-lose-reply-every N\n"
        "                         the boot loader carries out every N-th request but\n"
        "                         sends no reply\n"
        "  --boot-timeout MS      the boot loader returns to the application after MS\n"
        "                         milliseconds (100..600000, default 20000) without a\n"
        "                         request, unless it has erased the application and no\n"
        "                         new image was verified since\n"
        "  --log FILE             record every request and reply with a time stamp as hex\n"
        "                         frames plus one decoded line\n"
        "\n"
        "  -h, --help             show this text\n"
        "\n"
        "Registers (Modbus addresses as sent on the line):\n"
        "  holding 1              command word: 1 start, 2 stop, 3/4 generator breaker\n"
        "                         on/off, 5/6 mains breaker on/off, 7..22 relay outputs\n"
        "                         3, 24, 25, 26, 27, 29, 43 (odd on, even off) and 45\n"
        "                         (22 on, 21 off), 23 LED test, 24 built-in settings,\n"
        "                         25 erase counters (absolute hours kept), 26 boot loader\n"
        "                         (see below), 27 set the clock from holding 1588..1593,\n"
        "                         28 take the written settings\n"
        "  holding 1001..1777     settings; writes stay pending until command 28, which\n"
        "                         clamps them to their limits; reads return the settings\n"
        "                         in force; addresses without a setting read 0;\n"
        "                         1588..1593 read back the clock values last set;\n"
        "                         a new address setting (1525) applies only when the\n"
        "                         simulator is started again\n"
        "  input 1..16, 17..32    model name and serial number, two characters a\n"
        "                         register, first in the high byte\n"
        "  input 33               plant state bits: 0 running, 1 generator breaker,\n"
        "                         2 mains breaker, 3 LED test, 4 mains present,\n"
        "                         8..15 relays 3, 24, 25, 26, 27, 29, 43, 45\n"
        "  input 34               firmware version x 1000\n"
        "  input 101..177         measurements and counters; running hours include the\n"
        "                         offsets 1544 (x1) and 1545 (x1000), the switch counts\n"
        "                         of 176 and 177 the offsets 1546 and 1547\n"
        "  input 1001..1777       minimum, input 3001..3777 maximum of each setting\n"
        "  input 10001..10200     alarm log, input 12001..12200 event log (50 entries\n"
        "                         of 4 registers, entry 0 the newest)\n"
        "\n"
        "Boot loader (after command 26): only address 192 is answered, at 115200 8E1,\n"
        "with the protocol of updex (identification holding 100..107, status 110,\n"
        "commands 120.., firmware blocks of up to 128 bytes at 200..; 256 KiB flash).\n"
        "An image verified and started becomes the application again; one that starts\n"
        "with \"VTFW\" and a 16-bit version x 1000 (high byte first) changes input 34.\n"
        "\n"
        "Stop with Ctrl+C or SIGTERM. Exit codes: 0 stopped, 1 failed, 2 bad options.\n");
}

namespace {

// Accepts a decimal number within lo..hi, both ends included, with blanks around it allowed. Empty
// text, trailing letters, a 0x prefix and values too large for int fail, and *out is then not
// written.
bool toInt(const QString &text, int lo, int hi, int *out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

} // namespace

// args must not contain the program name. On Error the message is in *error and *o may be partly
// filled, so it should be used only after Run.
ParseResult parseOptions(const QStringList &args, Options *o, QString *error)
{
    QCommandLineParser p;
    // Makes -port mean --port; by default Qt would read it as the separate short options p, o, r
    // and t.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Has no value name and is therefore a plain flag. The options below name a value, which makes
    // the parser demand one. Their descriptions stay empty because Qt's own help output is not
    // used.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption pty(QStringLiteral("pty"), QString(), QStringLiteral("LINK"));
    const QCommandLineOption address(QStringLiteral("address"), QString(), QStringLiteral("N"));
    const QCommandLineOption model(QStringLiteral("model"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption serial(QStringLiteral("serial"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QString(), QStringLiteral("N"));
    const QCommandLineOption password(QStringLiteral("password"), QString(), QStringLiteral("N"));
    const QCommandLineOption settings(QStringLiteral("settings"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption stopAfter(QStringLiteral("stop-after"), QString(), QStringLiteral("N"));
    const QCommandLineOption exceptionAt(QStringLiteral("exception-at"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption blockException(QStringLiteral("block-exception-at"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption blockSilent(QStringLiteral("block-silent-at"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption badCrc(QStringLiteral("bad-crc-every"), QString(), QStringLiteral("N"));
    const QCommandLineOption delay(QStringLiteral("delay"), QString(), QStringLiteral("MS"));
    const QCommandLineOption alter(QStringLiteral("alter-on-commit"), QString(), QStringLiteral("ADDR"));
    const QCommandLineOption log(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption lineSpeed(QStringLiteral("line-speed"), QString(), QStringLiteral("BAUD"));
    const QCommandLineOption bootFailAt(QStringLiteral("boot-fail-at"), QString(), QStringLiteral("BLOCK"));
    const QCommandLineOption bootTimeout(QStringLiteral("boot-timeout"), QString(), QStringLiteral("MS"));
    const QCommandLineOption bootLose(QStringLiteral("boot-lose-reply-every"), QString(), QStringLiteral("N"));
    const QCommandLineOption lateReply(QStringLiteral("late-reply"), QString(), QStringLiteral("N[:MS]"));
    const QCommandLineOption repeatReply(QStringLiteral("repeat-reply"), QString(), QStringLiteral("N:MS"));
    const QCommandLineOption replyCount(QStringLiteral("reply-count"), QString(), QStringLiteral("N:COUNT"));
    const QCommandLineOption noise(QStringLiteral("noise"), QString(), QStringLiteral("RATE"));
    // An option missing from this list is unknown to the parser and would be rejected as an error,
    // even though it is defined above and checked below.
    p.addOptions({help, port, pty, address, model, serial, firmware, password, settings, stopAfter,
                  exceptionAt, badCrc, delay, alter, log, bootFailAt, bootTimeout, bootLose, lateReply, repeatReply,
                  replyCount, noise, lineSpeed, blockException, blockSilent});

    QStringList argv = args;
    // QCommandLineParser::parse() skips the first entry as the program name; without this the
    // first real argument would be lost.
    argv.prepend(QStringLiteral("vtan-sim"));
    // Unlike process(), parse() only reports an unknown option or a missing value and does not end
    // the program, so the caller chooses the exit code.
    if (!p.parse(argv)) {
        *error = p.errorText();
        return ParseResult::Error;
    }
    // Comes before the value checks, so --help works beside a missing port or a bad number. An
    // unknown option has already failed above.
    if (p.isSet(help))
        return ParseResult::Help;
    // Catches a device path given without --port, for example, instead of silently ignoring it.
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument '%1'").arg(p.positionalArguments().first());
        return ParseResult::Error;
    }

    // Fills in the message and returns Error, so a check can end with a single return. Address 300
    // gives "--address: '300' is not an address 1..247". The three texts go into one arg() call,
    // which keeps a %3 typed by the user from being taken as a placeholder.
    auto bad = [&](const QString &name, const QString &value, const QString &expected) {
        *error = QStringLiteral("--%1: '%2' is not %3").arg(name, value, expected);
        return ParseResult::Error;
    };

    o->port = p.value(port);
    o->ptyLink = p.value(pty);
    // The two are equal when both are given and when neither is, so one test covers both mistakes.
    if (p.isSet(port) == p.isSet(pty)) {
        *error = QStringLiteral("give exactly one of --port PATH and --pty LINK");
        return ParseResult::Error;
    }
    // An option can be present with an empty value, as in --port=, so isSet() alone does not prove
    // there is a path.
    if (p.isSet(port) && o->port.isEmpty())
        return bad(QStringLiteral("port"), o->port, QStringLiteral("a device path"));
    if (p.isSet(pty)) {
        // The link path is meant for socat, whose address syntax gives these characters a meaning
        // of their own.
        static const QString forbidden = QStringLiteral(",:!'\"\\");
        bool usable = !o->ptyLink.isEmpty();
        for (QChar c : o->ptyLink)
            usable = usable && !forbidden.contains(c);
        if (!usable)
            return bad(QStringLiteral("pty"), o->ptyLink,
                       QStringLiteral("a usable link path (none of , : ! ' \" \\)"));
    }
    // This pattern repeats below: isSet() guards toInt(), so an absent option is neither parsed
    // nor reported. 0 is excluded because RequestHandler treats it as broadcast and would never
    // reply.
    if (p.isSet(address) && !toInt(p.value(address), 1, 247, &o->address))
        return bad(QStringLiteral("address"), p.value(address), QStringLiteral("an address 1..247"));
    if (p.isSet(model)) {
        o->identity.model = p.value(model);
        // Counts UTF-8 bytes, not characters, because the text fills 16 registers of two bytes.
        // Seventeen two-byte letters make 34 bytes and are refused.
        if (o->identity.model.toUtf8().size() > 32)
            return bad(QStringLiteral("model"), o->identity.model, QStringLiteral("at most 32 bytes"));
    }
    if (p.isSet(serial)) {
        o->identity.serial = p.value(serial);
        // The same 16-register limit as for the model name.
        if (o->identity.serial.toUtf8().size() > 32)
            return bad(QStringLiteral("serial"), o->identity.serial, QStringLiteral("at most 32 bytes"));
    }
    // The range spans both the signed and the unsigned reading of a 16-bit register.
    if (p.isSet(firmware) && !toInt(p.value(firmware), -32768, 65535, &o->identity.firmware))
        return bad(QStringLiteral("firmware"), p.value(firmware), QStringLiteral("a number -32768..65535"));
    // 0 is a valid password, so it cannot serve as a sign that none was given.
    if (p.isSet(password) && !toInt(p.value(password), 0, 9999, &o->password))
        return bad(QStringLiteral("password"), p.value(password), QStringLiteral("a number 0..9999"));
    if (p.isSet(settings)) {
        o->settingsFile = p.value(settings);
        // Only an empty name is refused here; whether the file can be read shows when it is
        // loaded.
        if (o->settingsFile.isEmpty())
            return bad(QStringLiteral("settings"), o->settingsFile, QStringLiteral("a file name"));
    }
    // 0 is meaningful: the handler then answers nothing from the first request on. The upper limit
    // of 1073741824 stays within int.
    if (p.isSet(stopAfter) && !toInt(p.value(stopAfter), 0, 1 << 30, &o->faults.stopAfter))
        return bad(QStringLiteral("stop-after"), p.value(stopAfter), QStringLiteral("a count of 0 or more"));
    // values() returns every occurrence of a repeated option, where value() gives only the last.
    // The target is a set, so naming an address twice has no further effect.
    for (const QString &v : p.values(exceptionAt)) {
        int a = 0;
        // The whole 16-bit range is allowed, as the handler compares addresses without regard to
        // the table: 1001 hits holding and input reads alike.
        if (!toInt(v, 0, 65535, &a))
            return bad(QStringLiteral("exception-at"), v, QStringLiteral("a register address 0..65535"));
        o->faults.exceptionAt.insert(a);
    }
    // Both block options share one loop. The pairs hold pointers so that insert() reaches the sets
    // inside *o and not copies.
    for (const auto &[option, target] : {std::make_pair(&blockException, &o->faults.blockExceptionAt),
                                         std::make_pair(&blockSilent, &o->faults.blockSilentAt)})
        for (const QString &v : p.values(*option)) {
            int a = 0;
            // The name in the message comes from the option itself, since this code serves two of
            // them.
            if (!toInt(v, 0, 65535, &a))
                return bad(option->names().first(), v, QStringLiteral("a register address 0..65535"));
            target->insert(a);
        }
    // Starts at 1 because the handler takes 0 as "never corrupt"; leaving the option out is the
    // way to get that.
    if (p.isSet(badCrc) && !toInt(p.value(badCrc), 1, 1 << 30, &o->faults.badCrcEvery))
        return bad(QStringLiteral("bad-crc-every"), p.value(badCrc), QStringLiteral("a count of 1 or more"));
    // This wait holds up the serving loop, so requests behind it wait as well; --late-reply is the
    // one that lets them pass.
    if (p.isSet(delay) && !toInt(p.value(delay), 0, 60000, &o->faults.delayMs))
        return bad(QStringLiteral("delay"), p.value(delay), QStringLiteral("milliseconds 0..60000"));
    for (const QString &v : p.values(lateReply)) {
        const QStringList parts = v.split(QLatin1Char(':'));
        // 1100 stands when no MS part is given: "3" delays the third reply by 1100 ms, "3:500" by
        // 500 ms.
        int n = 0, ms = 1100;
        // The size is tested before parts[1] is touched, and split() yields at least one part even
        // for empty text. "3:" has an empty second part and fails, as does "3:1:2".
        if (parts.size() > 2 || !toInt(parts[0], 1, 1 << 30, &n)
            || (parts.size() == 2 && !toInt(parts[1], 0, 60000, &ms)))
            return bad(QStringLiteral("late-reply"), v, QStringLiteral("N[:MS] with N 1 or more, MS 0..60000"));
        // Giving the same N again replaces the earlier wait, so the last one on the command line
        // counts.
        o->faults.lateReplies.insert(n, ms);
    }
    for (const QString &v : p.values(repeatReply)) {
        const QStringList parts = v.split(QLatin1Char(':'));
        int n = 0, ms = 0;
        // Both parts are required here. An MS of 0 is accepted and means a second copy right after
        // the first, since the handler uses -1 for no repeat.
        if (parts.size() != 2 || !toInt(parts[0], 1, 1 << 30, &n) || !toInt(parts[1], 0, 60000, &ms))
            return bad(QStringLiteral("repeat-reply"), v, QStringLiteral("N:MS with N 1 or more, MS 0..60000"));
        o->faults.repeatReplies.insert(n, ms);
    }
    for (const QString &v : p.values(replyCount)) {
        const QStringList parts = v.split(QLatin1Char(':'));
        int n = 0, count = 0;
        // 125 registers make 250 data bytes, which still fit the one-byte length in a read reply.
        // A COUNT of 0 produces a read reply without registers.
        if (parts.size() != 2 || !toInt(parts[0], 1, 1 << 30, &n) || !toInt(parts[1], 0, 125, &count))
            return bad(QStringLiteral("reply-count"), v, QStringLiteral("N:COUNT with N 1 or more, COUNT 0..125"));
        // The number counts all requests to this address, not just reads; if the N-th one is a
        // write, the entry has no effect.
        o->faults.replyCounts.insert(n, count);
    }
    // 0 is refused because it would mean no noise at all, which is what leaving the option out
    // gives.
    if (p.isSet(noise) && !toInt(p.value(noise), 1, 2000, &o->faults.noiseRate))
        return bad(QStringLiteral("noise"), p.value(noise), QStringLiteral("a rate 1..2000"));
    // Affects only how long replies are held back; the port itself is still opened at 9600 baud,
    // or at the boot loader's rate.
    if (p.isSet(lineSpeed) && !toInt(p.value(lineSpeed), 300, 1000000, &o->lineSpeed))
        return bad(QStringLiteral("line-speed"), p.value(lineSpeed), QStringLiteral("a baud rate 300..1000000"));
    // The limits come from ControllerState, but the message and the help text spell out
    // 1001..1777, so they must be changed along with the constants.
    if (p.isSet(alter) && !toInt(p.value(alter), ControllerState::kFirstSetting,
                                 ControllerState::kLastSetting, &o->alterOnCommit))
        return bad(QStringLiteral("alter-on-commit"), p.value(alter), QStringLiteral("a holding address 1001..1777"));
    // Blocks count from 0, so 0 selects the first one and does not switch the fault off.
    if (p.isSet(bootFailAt) && !toInt(p.value(bootFailAt), 0, 1 << 30, &o->boot.failAtBlock))
        return bad(QStringLiteral("boot-fail-at"), p.value(bootFailAt), QStringLiteral("a block number of 0 or more"));
    if (p.isSet(bootLose) && !toInt(p.value(bootLose), 1, 1 << 30, &o->boot.loseReplyEvery))
        return bad(QStringLiteral("boot-lose-reply-every"), p.value(bootLose), QStringLiteral("a count of 1 or more"));
    // The serving loop looks at this time once per turn, and an idle turn can wait up to 200 ms,
    // so short values are kept only roughly.
    if (p.isSet(bootTimeout) && !toInt(p.value(bootTimeout), 100, 600000, &o->boot.timeoutMs))
        return bad(QStringLiteral("boot-timeout"), p.value(bootTimeout), QStringLiteral("milliseconds 100..600000"));
    if (p.isSet(log)) {
        o->logFile = p.value(log);
        // The log file is not opened here, so a path that cannot be written is not noticed at this
        // point.
        if (o->logFile.isEmpty())
            return bad(QStringLiteral("log"), o->logFile, QStringLiteral("a file name"));
    }
    // Reached only when every given option has passed its check, so *o is complete.
    return ParseResult::Run;
}

} // namespace Sim
