#pragma once
// Runs the built vtan-cli and collects what it printed and its exit code.
#include "tests/eventwait.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef VTAN_BIN_DIR
#error "VTAN_BIN_DIR must name the build folder that holds vtan-cli"
#endif

struct Run {
    int exitCode = -1;   // -2 when it crashed, -1 when it timed out
    QString out;
    QString err;
};

// Runs any program; its standard output goes to outFile when one is given.
inline Run runProgram(const QString &program, const QStringList &args, int timeoutMs = 120000,
                      const QString &outFile = QString())
{
    QProcess p;
    if (!outFile.isEmpty())
        p.setStandardOutputFile(outFile);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline Run cli(const QStringList &args, int timeoutMs = 120000)
{
    return runProgram(QStringLiteral(VTAN_BIN_DIR "/vtan-cli"), args, timeoutMs);
}

// vtan-cli run in the folder `folder`, where relative file names point.
inline Run cliIn(const QString &folder, const QStringList &args)
{
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(folder);
    const Run r = cli(args);
    QDir::setCurrent(oldCwd);
    return r;
}
