#pragma once
// vtan-cli's global option "--trace FILE": every request a command sends to the
// controller and its outcome, one line each, in the traffic monitor's line
// format; "-" is standard error.
#include <QString>
#include <QStringList>

class ExchangeEngine;

namespace CliTrace {

// Takes "--trace FILE" out of args, wherever it stands. False with a message
// when FILE is missing or the option is given twice.
bool takeOption(QStringList &args, QString *error);
// Opens the trace the option named (replacing an existing file). True when
// there is none. False with a message when it cannot be written.
bool open(QString *error);
// Traces the engine's requests when a trace is open.
void attach(ExchangeEngine &engine);

} // namespace CliTrace
