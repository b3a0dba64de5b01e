#pragma once
// SimHarness: runs the controller simulator vtan-sim for an end-to-end test.
//
//   SimHarness sim;                                   // or SimHarness sim({"--stop-after", "5"});
//   QVERIFY2(sim.isReady(), qPrintable(sim.errorText()));
//   client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, sim.linkPath());
//
// It starts "<VTAN_BIN_DIR>/vtan-sim --pty <tmpdir>/link [extra args]", waits
// (up to readyTimeoutMs) for the simulator's "ready" line, and stops it with
// SIGTERM when the object is destroyed. The simulator serves address 10 at
// 9600 8N1 unless the extra arguments say otherwise. filePath("x") names a
// file in the same temporary folder, for --log or --settings files.
#include "tests/eventwait.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#ifndef VTAN_BIN_DIR
#error "VTAN_BIN_DIR must name the build folder that holds vtan-sim"
#endif

class SimHarness
{
public:
    explicit SimHarness(const QStringList &extraArgs = QStringList(), int readyTimeoutMs = 20000)
    {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder: ") + m_dir.errorString();
            return;
        }
        m_link = m_dir.filePath(QStringLiteral("link"));
        m_process.start(binary(), QStringList{QStringLiteral("--pty"), m_link} + extraArgs);
        if (!m_process.waitForStarted(readyTimeoutMs)) {
            m_error = binary() + QStringLiteral(" did not start: ") + m_process.errorString();
            return;
        }
        const QByteArray expected = "ready " + m_link.toLocal8Bit();
        QDeadlineTimer deadline(readyTimeoutMs);
        QByteArray out;
        while (!deadline.hasExpired()) {
            out += m_process.readAllStandardOutput();
            const int nl = out.indexOf('\n');
            if (nl >= 0) {
                if (out.left(nl).trimmed() == expected) {
                    m_ready = true;
                } else {
                    m_error = QStringLiteral("unexpected first line from vtan-sim: ")
                              + QString::fromLocal8Bit(out.left(nl));
                }
                return;
            }
            if (m_process.state() == QProcess::NotRunning) {
                m_error = QStringLiteral("vtan-sim ended (exit %1): %2")
                              .arg(m_process.exitCode())
                              .arg(QString::fromLocal8Bit(m_process.readAllStandardError()));
                return;
            }
            m_process.waitForReadyRead(int(qMin<qint64>(100, qMax<qint64>(1, deadline.remainingTime()))));
        }
        m_error = QStringLiteral("vtan-sim was not ready within %1 ms: %2")
                      .arg(readyTimeoutMs)
                      .arg(QString::fromLocal8Bit(m_process.readAllStandardError()));
    }

    ~SimHarness() { stop(); }

    SimHarness(const SimHarness &) = delete;
    SimHarness &operator=(const SimHarness &) = delete;

    static QString binary() { return QStringLiteral(VTAN_BIN_DIR "/vtan-sim"); }

    bool isReady() const { return m_ready; }
    QString linkPath() const { return m_link; }            // serial port name for the client
    QString errorText() const { return m_error; }          // why isReady() is false
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QProcess &process() { return m_process; }

    // SIGTERM and wait; the simulator removes its pty links on the way out.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        m_ready = false;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_link;
    QString m_error;
    bool m_ready = false;
};
