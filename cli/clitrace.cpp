/*
 * Writes one line per recorded request event to a file or standard error, using state shared by
 * the whole process. The calls have an order: takeOption() stores the name, open() creates the
 * file, observer() then hands a session its recorder, and failure() is asked after the work. The
 * first write error is kept and silences the lines after it.
 */
#include "cli/clitrace.h"

#include "files/core/filewrite.h"
#include "files/core/settingsfile.h"
#include "link/core/trafficrecorder.h"

#include <QFile>
#include <cerrno>
#include <cstdio>

namespace {
QString tracePath;
QFile *traceFile = nullptr;
QString traceFailure;

void writeLine(const TrafficEvent &e)
{
    if (!traceFailure.isEmpty())
        return;   // a trace with a hole would mislead: it stops at the first failure
    const QByteArray bytes = TrafficFormat::line(e).toUtf8() + '\n';
    // Cleared first, so that an EFBIG left by an earlier call is not taken for the reason of this
    // write.
    errno = 0;
    // Flushed per line: a trace must survive a killed run.
    if (traceFile->write(bytes) == bytes.size() && traceFile->flush())
        return;
    traceFailure = errno == EFBIG ? SettingsFile::fileSizeLimitText() : traceFile->errorString();
    if (traceFailure.isEmpty())
        traceFailure = QStringLiteral("write failed");
}
} // namespace

namespace CliTrace {

bool takeOption(QStringList &args, QString *error)
{
    const int at = args.indexOf(QStringLiteral("--trace"));
    if (at < 0)
        return true;
    if (at + 1 >= args.size() || args[at + 1].isEmpty()) {
        *error = QStringLiteral("--trace needs a file name (\"-\" for standard error)");
        return false;
    }
    tracePath = args[at + 1];
    // Removes the option and its value together; finding the option once more afterwards means it
    // was given twice.
    args.erase(args.begin() + at, args.begin() + at + 2);
    if (args.contains(QStringLiteral("--trace"))) {
        *error = QStringLiteral("--trace given twice");
        return false;
    }
    return true;
}

bool open(QString *error)
{
    if (tracePath.isEmpty())
        return true;
    const bool toStderr = tracePath == QLatin1String("-");
    // Checked before opening, because opening with Truncate would already empty an existing file.
    // Standard error is exempt.
    const QString refused = toStderr ? QString() : FileWrite::refusedTarget(tracePath);
    if (!refused.isEmpty()) {
        *error = QStringLiteral("cannot write the trace file %1: %2").arg(tracePath, refused);
        return false;
    }
    traceFile = new QFile(tracePath);
    const bool ok = toStderr ? traceFile->open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)
                             : traceFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (!ok)
        *error = QStringLiteral("cannot write the trace file %1: %2").arg(tracePath, traceFile->errorString());
    return ok;
}

ExchangeObserver *observer(QObject *parent)
{
    // Without an open trace the caller gets null and has to test for it.
    if (!traceFile || !traceFile->isOpen())
        return nullptr;
    // Only the line of each event is needed, not the ring.
    auto *recorder = new TrafficRecorder(parent, 1);
    QObject::connect(recorder, &TrafficRecorder::recorded, recorder, &writeLine);
    return recorder;
}

QString failure()
{
    return traceFailure.isEmpty()
               ? QString()
               : QStringLiteral("the trace file %1 could not be written (%2); the trace is incomplete")
                     .arg(tracePath, traceFailure);
}

} // namespace CliTrace
