#pragma once
// Time an exchange takes on a real serial line, for --line-speed: 8N1 sends 10
// bits a character. The request goes out, the line stays silent for 3.5
// characters, then the reply comes; the reply is whole at the client only
// when its last character has arrived. The 3.5 silent characters after the
// reply are the client's own pause before its next request.
#include <QtGlobal>

namespace Sim {

constexpr int kBitsPerChar = 10;

// Microseconds from the start of a request of requestBytes to the end of a
// reply of replyBytes (0: no reply, the line is busy with the request only).
constexpr qint64 lineTimeUs(int requestBytes, int replyBytes, int baud)
{
    if (baud <= 0)
        return 0;
    // Half characters keep the 3.5 exact.
    const qint64 halfChars = 2 * qint64(requestBytes) + (replyBytes > 0 ? 7 + 2 * qint64(replyBytes) : 0);
    return (halfChars * kBitsPerChar * 1000000 / 2 + baud - 1) / baud;
}

} // namespace Sim
