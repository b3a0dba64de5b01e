// vtan-sim: a simulated V-TAN-100 controller on a serial line or a pty pair.
#include "model/settingsmodel.h"
#include "sim/bootloader.h"
#include "sim/controllerstate.h"
#include "sim/framelog.h"
#include "sim/ptylink.h"
#include "sim/requesthandler.h"
#include "sim/serialserver.h"
#include "sim/settingsload.h"
#include "sim/simoptions.h"
#include "sim/tcpserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

// Passed by reference to the server loops and to PtyLink::start. Nothing resets it, so a stop also
// holds for whatever is started afterwards.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onSignal(int)
{
    g_stop = true;
}

void installSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;   // no SA_RESTART: blocking waits return early
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A write to a peer that has gone then fails with an error instead of ending the process.
    // Ignored signals stay ignored across exec, which is why PtyLink restores the default in its
    // child.
    std::signal(SIGPIPE, SIG_IGN);
}

// Messages go to stderr, so stdout carries just the help text or the ready line.
void say(const QString &text)
{
    std::fprintf(stderr, "vtan-sim: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

int serveTcp(const Sim::Options &opt, Sim::ControllerState &state, Sim::FrameLog &log, const QElapsedTimer &clock)
{
    Sim::RequestHandler handler(state, opt.address, opt.faults);
    Sim::TcpServer server(opt.tcpHost, opt.tcpPort, handler, state, log, clock);
    server.setLineSpeed(opt.lineSpeed);
    server.setDropAfter(opt.dropConnectionAfter);
    server.setGatewayExceptions(opt.gatewayExceptions);
    QString error;
    if (!server.open(&error)) {
        say(error);
        return 1;
    }
    log.note(QStringLiteral("serving Modbus TCP on %1, controller at unit %2").arg(server.endpoint()).arg(opt.address));
    // Printed after open has succeeded, so a script can wait for this line before it connects. The
    // flush is needed because stdout is buffered when it goes to a pipe.
    std::fprintf(stdout, "ready %s\n", server.endpoint().toLocal8Bit().constData());
    std::fflush(stdout);
    server.run(g_stop);
    server.close();
    log.note(QStringLiteral("stopped"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installSignals();

    Sim::Options opt;
    QString error;
    switch (Sim::parseOptions(app.arguments().mid(1), &opt, &error)) {
    case Sim::ParseResult::Help:
        std::fputs(Sim::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case Sim::ParseResult::Error:
        say(error);
        std::fputs("Try 'vtan-sim --help'.\n", stderr);
        return 2;
    case Sim::ParseResult::Run:
        break;
    }

    // The one time base: the state is built with its elapsed milliseconds and the servers get the
    // same clock.
    QElapsedTimer clock;
    clock.start();
    // A negative value means no password was given, and the factory one is used.
    const bool passwordGiven = opt.password >= 0;
    const int password = passwordGiven ? opt.password : Installation::factoryPassword();
    Sim::ControllerState state(opt.identity, password, opt.address, clock.elapsed());
    if (!opt.settingsFile.isEmpty()) {
        QString warning;
        if (!Sim::loadSettingsFile(opt.settingsFile, state, &error, &warning)) {
            say(error);
            return 2;
        }
        if (!warning.isEmpty())
            say(warning);
        // Loading the file may have changed the password register, so a password from the command
        // line is set again and wins. Without one, the file's value stays.
        if (passwordGiven)
            state.setSetting(Sim::ControllerState::kPasswordRegister, qint16(password));
    }
    state.setAlterOnCommit(opt.alterOnCommit);

    Sim::FrameLog log;
    if (!opt.logFile.isEmpty() && !log.open(opt.logFile, &error)) {
        say(error);
        return 2;
    }

    // TCP mode leaves here, before any pty, serial port or boot loader is set up.
    if (opt.tcp)
        return serveTcp(opt, state, log, clock);

    // The destructor stops socat, so the early returns below leave neither a child nor links
    // behind.
    Sim::PtyLink pty;
    QString device = opt.port;
    if (!opt.ptyLink.isEmpty()) {
        if (!pty.start(opt.ptyLink, g_stop, &error)) {
            say(error);
            // A signal during the wait for the links is a requested stop, so it ends with 0, not
            // 1.
            return g_stop ? 0 : 1;
        }
        device = pty.serverPath();
    }

    Sim::RequestHandler handler(state, opt.address, opt.faults);
    Sim::BootLoader boot(opt.boot);
    Sim::SerialServer server(device, opt.address, handler, state, log, clock, &boot);
    server.setNoise(opt.faults.noiseRate);
    server.setLineSpeed(opt.lineSpeed);
    if (!server.open(&error)) {
        say(error);
        return 1;
    }
    // Names the end a client opens, not the one served here: with the link /tmp/v, device is
    // /tmp/v.sim but the ready line says /tmp/v.
    const QString readyPath = opt.ptyLink.isEmpty() ? opt.port : opt.ptyLink;
    log.note(QStringLiteral("serving %1 at address %2, 9600 8N1").arg(device).arg(opt.address));
    std::fprintf(stdout, "ready %s\n", readyPath.toLocal8Bit().constData());
    std::fflush(stdout);

    // A pty pair whose socat died is made again at the same link.
    auto recover = [&](QString *why) {
        // On a plain port there is no pair to remake, so recovery has nothing to do and succeeds.
        if (opt.ptyLink.isEmpty() || pty.alive())
            return true;
        log.note(QStringLiteral("socat ended; making the pty pair again"));
        pty.stop();
        if (pty.start(opt.ptyLink, g_stop, why))
            return true;
        // start also fails when a signal cuts it short. Returning true then keeps a requested stop
        // from counting as a failed recovery.
        return bool(g_stop);
    };
    const bool served = server.run(g_stop, recover);
    server.close();
    pty.stop();
    log.note(QStringLiteral("stopped"));
    return served ? 0 : 1;
}
