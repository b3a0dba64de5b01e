/*
 * Offers the unsent rest of the frame to the descriptor again and again until all of it is taken.
 */
#include "sim/fdwrite.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Sim {

bool writeFully(int fd, const QByteArray &frame, bool socket)
{
    if (fd < 0)
        return false;
    int done = 0;
    while (done < frame.size()) {
        // After a short write, say 5 of 8 bytes, the next pass sends the last 3.
        const char *from = frame.constData() + done;
        const size_t left = size_t(frame.size() - done);
        const ssize_t n = socket ? ::send(fd, from, left, MSG_NOSIGNAL) : ::write(fd, from, left);
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            // The second starts afresh on each wait, so it limits a stall, not the whole frame.
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace Sim
