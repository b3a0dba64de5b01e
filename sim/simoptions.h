#pragma once
// Command line of vtan-sim.
#include "sim/bootloader.h"
#include "sim/controllerstate.h"
#include "sim/requesthandler.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace Sim {

struct Options {
    QString port;              // serve this serial device
    QString ptyLink;           // or make a pty pair and leave the client end here
    bool tcp = false;          // or serve Modbus TCP, as a gateway to the controller would
    QString tcpHost = QStringLiteral("127.0.0.1");
    int tcpPort = 0;           // 0: a free port, told on the ready line
    int dropConnectionAfter = -1;   // close the TCP connection once after this many requests
    QHash<int, int> gatewayExceptions;   // request number -> gateway exception code
    int address = 10;          // Modbus server address
    Identity identity;
    int password = -1;         // -1: the installation's factory password
    QString settingsFile;
    Faults faults;
    BootOptions boot;
    int alterOnCommit = 0;
    QString logFile;
    int lineSpeed = 0;         // baud whose frame timing replies keep; 0 = at once
};

enum class ParseResult { Run, Help, Error };

// args excludes the program name. On Error, error holds a one-line message.
ParseResult parseOptions(const QStringList &args, Options *options, QString *error);
QString helpText();

} // namespace Sim
