#pragma once
// --pty LINK: a linked pseudo-terminal pair made by socat. The simulator serves
// LINK.sim; the client opens LINK. Both links go away when the pair is stopped.
#include <QString>
#include <atomic>
#include <sys/types.h>

namespace Sim {

class PtyLink
{
public:
    PtyLink() = default;
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;
    ~PtyLink() { stop(); }

    // Starts socat and waits until both links exist; gives up early when stop is set.
    bool start(const QString &link, const std::atomic<bool> &stop, QString *error);
    bool alive();            // socat still running
    void stop();             // ends socat and removes the links it left

    QString clientPath() const { return m_link; }
    QString serverPath() const { return m_link + QStringLiteral(".sim"); }

private:
    QString m_link;
    pid_t m_pid = -1;
};

} // namespace Sim
