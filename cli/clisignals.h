#pragma once
// SIGINT, SIGTERM and SIGHUP for the commands that talk to a controller: the
// first one is only noted, so the request on the line is answered and nothing
// more is sent before the command stops (a write all cut between two
// registers would leave the controller with a mixed set); a second one ends
// the process at once.
#include <QString>

namespace CliSignals {

void install();
// The signal caught, 0 while none was.
int caught();
// "SIGINT", "SIGTERM", "SIGHUP".
QString name(int signal);
// A command was stopped by the signal caught: its exit code is 128 + signal.
void markStopped();
bool stopped();
int exitCode();

} // namespace CliSignals
