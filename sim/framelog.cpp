/*
 * Turns frames and notes into time-stamped text lines through one private write, which drops them
 * while no file is open, so callers can log without asking first whether a log was requested.
 */
#include "sim/framelog.h"

#include "sim/requesthandler.h"

#include <QDateTime>

namespace Sim {

bool FrameLog::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    // Truncate discards whatever an earlier run left at the same path.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        *error = QStringLiteral("cannot write log file %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void FrameLog::frame(const char *direction, const QByteArray &bytes)
{
    write(QLatin1String(direction) + QLatin1Char(' ') + hexFrame(bytes));
}

void FrameLog::note(const QString &text)
{
    write(QStringLiteral("-- ") + text);
}

void FrameLog::write(const QString &line)
{
    if (!m_file.isOpen())
        return;
    // This is local wall-clock time, not the monotonic milliseconds the simulation runs on.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    m_file.write((stamp + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
    // Flushed per line so the log can be read while the simulator runs.
    m_file.flush();
}

} // namespace Sim
