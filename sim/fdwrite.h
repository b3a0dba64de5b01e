#pragma once
// Writes a whole frame to a non-blocking descriptor, waiting up to a second
// whenever it is full; false when it fails or stays full.
#include <QByteArray>

namespace Sim {
// socket: send() without SIGPIPE, so a client that went away fails the write
// instead of ending the simulator.
bool writeFully(int fd, const QByteArray &frame, bool socket);
} // namespace Sim
