#include "cli/clitrace.h"

#include "link/core/exchangeengine.h"
#include "link/core/trafficrecorder.h"

#include <QFile>
#include <cstdio>

namespace {
QString tracePath;
QFile *traceFile = nullptr;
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
    traceFile = new QFile(tracePath);
    const bool ok = tracePath == QLatin1String("-")
                        ? traceFile->open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)
                        : traceFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    if (!ok)
        *error = QStringLiteral("cannot write the trace file %1: %2").arg(tracePath, traceFile->errorString());
    return ok;
}

void attach(ExchangeEngine &engine)
{
    if (!traceFile || !traceFile->isOpen())
        return;
    // Only the line of each event is needed, not the ring.
    auto *recorder = new TrafficRecorder(&engine, 1);
    QObject::connect(recorder, &TrafficRecorder::recorded, recorder, [](const TrafficEvent &e) {
        traceFile->write(TrafficFormat::line(e).toUtf8() + '\n');
        traceFile->flush();   // a trace must survive a killed run
    });
    engine.setObserver(recorder);
}

} // namespace CliTrace
