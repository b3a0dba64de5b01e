/*
 * Keeps two separate facts: a signal was caught, set by the handler, and a command was cut short
 * by it, set by the session. Only the second changes the exit code.
 */
#include "cli/clisignals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t caughtSignal = 0;
bool stoppedBySignal = false;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onSignal(int sig)
{
    if (caughtSignal != 0) {
        // Asked twice: the default action, now.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    caughtSignal = sig;
}
} // namespace

namespace CliSignals {

void install()
{
    for (int sig : kSignals)
        std::signal(sig, onSignal);
}

int caught() { return caughtSignal; }

QString name(int signal)
{
    switch (signal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

// A command that finished despite a caught signal is not marked. With SIGTERM, 15, the exit code
// is 128 + 15 = 143.
void markStopped() { stoppedBySignal = caughtSignal != 0; }
bool stopped() { return stoppedBySignal; }
int exitCode() { return 128 + caughtSignal; }

} // namespace CliSignals
