#pragma once
// vtan-cli's global option "--trace FILE": every request a command sends to the
// controller and its outcome, one line each, in the traffic monitor's line
// format; "-" is standard error. The file is written as the requests go, so a
// trace survives a killed run; a write that fails stops the trace and fails
// the command once its controller operation has finished.
#include <QString>
#include <QStringList>

class ExchangeObserver;
class QObject;

namespace CliTrace {

// Takes "--trace FILE" out of args, wherever it stands. False with a message
// when FILE is missing or the option is given twice.
bool takeOption(QStringList &args, QString *error);
// Opens the trace the option named (replacing an existing file). True when
// there is none. False with a message when it cannot be written or is not a
// regular file (a FIFO would block, a device would be replaced).
bool open(QString *error);
// The watcher that writes the trace, owned by parent; null when there is no trace.
ExchangeObserver *observer(QObject *parent);
// Why the trace is incomplete; empty while every line was written.
QString failure();

} // namespace CliTrace
