/*
 * Runs socat as a child process that joins two pseudo-terminals and shows them as symbolic links.
 * Starting clears old links, forks, then polls until both new ones resolve; stopping ends the
 * child and unlinks them. The methods share m_pid, which is positive while a child is still to be
 * reaped and -1 otherwise, so no signal is sent to a pid already given back to the system.
 */
#include "sim/ptylink.h"

#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Sim {

namespace {

bool isSymlink(const QString &path)
{
    struct stat st;
    // lstat looks at the link itself, so one whose pty has gone is still found.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool existsAtAll(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Removes a link left behind, never a regular file or anything else.
bool clearStaleLink(const QString &path, QString *error)
{
    // A link that vanishes between the check and the unlink counts as removed.
    if (isSymlink(path))
        return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
    if (existsAtAll(path)) {
        *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool PtyLink::start(const QString &link, const std::atomic<bool> &stopFlag, QString *error)
{
    m_link = link;
    if (!clearStaleLink(clientPath(), error) || !clearStaleLink(serverPath(), error))
        return false;

    const QByteArray serverArg = "pty,raw,echo=0,link=" + QFile::encodeName(serverPath());
    const QByteArray clientArg = "pty,raw,echo=0,link=" + QFile::encodeName(clientPath());
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        *error = QStringLiteral("cannot start socat: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (pid == 0) {
        // socat must not outlive a simulator that was killed outright.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come, so the parent
        // is compared with the pid saved before the fork.
        if (::getppid() != parent)
            ::_exit(126);
        ::signal(SIGPIPE, SIG_DFL);
        ::execlp("socat", "socat", serverArg.constData(), clientArg.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    m_pid = pid;

    for (int waited = 0; waited < 10000 && !stopFlag; waited += 10) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // 127 is the status the child exits with when execlp fails.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                *error = QStringLiteral("socat not found (Debian package socat)");
            else
                *error = QStringLiteral("socat ended before the pty pair was ready");
            return false;
        }
        // exists follows links, so both the links and the ptys behind them must be there.
        if (QFileInfo::exists(clientPath()) && QFileInfo::exists(serverPath()))
            return true;
        QThread::msleep(10);
    }
    *error = stopFlag ? QStringLiteral("stopped") : QStringLiteral("socat did not make the pty links in time");
    // Ends the child and removes a link that may have been made alone.
    stop();
    return false;
}

bool PtyLink::alive()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

void PtyLink::stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool reaped = false;
        // Allows about two seconds, 200 checks 10 ms apart, before SIGKILL, after which the wait
        // may block.
        for (int waited = 0; waited < 2000 && !reaped; waited += 10) {
            reaped = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!reaped)
                QThread::msleep(10);
        }
        if (!reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    // Done even when alive has already reaped the child, since a killed socat leaves its links
    // behind.
    if (!m_link.isEmpty()) {
        for (const QString &p : {clientPath(), serverPath()})
            if (isSymlink(p))
                ::unlink(QFile::encodeName(p).constData());
    }
}

} // namespace Sim
