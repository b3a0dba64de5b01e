// Memory soaks of the window against vtan-sim, offscreen. Prints the peak
// (VmHWM) and current (VmRSS) resident memory before and after.
//
//   bench_soak idle [SECONDS]    (default 3600) an unanswered identification,
//                                then the open port with noise on the line at
//                                960 bytes a second (9600 baud, full), the
//                                status poll running once a second
//   bench_soak readall [COUNT] [untraced] [blocks]
//                                (default 100) read all settings COUNT times
//                                in the window, with the settings table;
//                                "untraced" pauses the traffic record, whose
//                                ring of the last 100,000 exchanges otherwise
//                                grows by one event per request until full;
//                                "blocks" reads by blocks
#include "app/messagebox.h"
#include "link/mainwindow_link.h"
#include "tests/windowsupport.h"
#include "tests/windowdriver.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

// Field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

void report(const char *when)
{
    std::printf("%-28s peak %7ld KiB   current %7ld KiB\n", when, statusKb("VmHWM"), statusKb("VmRSS"));
    std::fflush(stdout);
}

void runFor(qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 200);
}

bool waitIdle(MainWindow &w, qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while ((w.exchangeEngine().busy() || w.exchangeState() != 0) && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return !w.exchangeEngine().busy();
}

int idle(int seconds)
{
    SimHarness sim({QStringLiteral("--stop-after"), QStringLiteral("0"), QStringLiteral("--noise"),
                    QStringLiteral("960")});
    if (!sim.isReady()) {
        std::fprintf(stderr, "bench_soak: %s\n", qPrintable(sim.errorText()));
        return 1;
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    {
        QSettings conf(QStringLiteral("vtan_manager_settings.conf"), QSettings::IniFormat);
        conf.setValue(QStringLiteral("ModbusInfo/COMPort"), sim.linkPath());
        conf.setValue(QStringLiteral("ModbusInfo/Descriptor"), QStringLiteral("(pty)"));
        conf.setValue(QStringLiteral("ModbusInfo/Address"), 10);
    }
    int boxes = 0;
    Msg::setHandler([&boxes](const Msg::Box &) {
        ++boxes;
        return 0;
    });
    MainWindow w;
    w.show();
    // The automatic connection attempt and its unanswered identification.
    QElapsedTimer t;
    t.start();
    while (boxes == 0 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (boxes == 0 || w.controllerConnected()) {
        std::fprintf(stderr, "bench_soak: the identification did not fail as expected\n");
        return 1;
    }
    // One poll a second for the whole run. The status timer stops itself when
    // its poll finds nothing connected, so a timer of the bench drives its slot.
    int polls = 0;
    const quint64 sentBefore = w.link().traffic().sinceClear().requests;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &w, [&w, &polls] {
        ++polls;
        w.VTAN_Read_Status();
    });
    poll.start(1000);
    runFor(2000);
    report("after the failed connection");
    const int step = qMax(1, seconds / 6);
    for (int done = 0; done < seconds; done += step) {
        runFor(qint64(qMin(step, seconds - done)) * 1000);
        report(qPrintable(QStringLiteral("after %1 s of noise").arg(qMin(done + step, seconds))));
    }
    std::printf("polls: %d, requests sent meanwhile: %llu\n", polls,
                static_cast<unsigned long long>(w.link().traffic().sinceClear().requests - sentBefore));
    Msg::setHandler(nullptr);
    return 0;
}

// Bytes the traffic ring holds: its slots in use and their register values
// (a QVector's block: header plus values, as malloc rounds it).
qint64 ringBytes(const TrafficRecorder &r)
{
    const QContiguousCache<TrafficEvent> &ring = r.events();
    qint64 bytes = qint64(ring.count()) * qint64(sizeof(TrafficEvent));
    for (int i = ring.firstIndex(); i <= ring.lastIndex(); ++i) {
        const qint64 block = 24 + 2 * qint64(ring.at(i).values.capacity());
        bytes += qMax<qint64>(32, (block + 8 + 15) / 16 * 16);
    }
    return bytes;
}

int readAll(int count, bool untraced, bool blocks)
{
    SimHarness sim;
    if (!sim.isReady()) {
        std::fprintf(stderr, "bench_soak: %s\n", qPrintable(sim.errorText()));
        return 1;
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    Msg::setHandler([](const Msg::Box &) { return 0; });
    MainWindow w;
    w.show();
    if (!WindowTest::attachWithTabs(w, sim)) {
        std::fprintf(stderr, "bench_soak: the window did not reach the simulator\n");
        return 1;
    }
    w.settingsTableCreated() = true;
    w.Create_Settings_Table();
    w.link().traffic().setPaused(untraced);
    w.exchangeEngine().setBlockReading(blocks);
    auto once = [&w] {
        drive(w).trigger(QStringLiteral("read_all_settings"));
        return waitIdle(w, 120000) && w.settingsStatusLabel()->text() == LinkText::settingsRead();
    };
    if (!once()) {
        std::fprintf(stderr, "bench_soak: the first read all failed\n");
        return 1;
    }
    report("after 1 read all");
    const long before = statusKb("VmRSS");
    for (int i = 2; i <= count; ++i) {
        if (!once()) {
            std::fprintf(stderr, "bench_soak: read all %d failed\n", i);
            return 1;
        }
        if (i % 10 == 0 || i == count)
            report(qPrintable(QStringLiteral("after %1 read alls").arg(i)));
    }
    if (count > 1)
        std::printf("growth per read all: %.1f KiB\n", double(statusKb("VmRSS") - before) / (count - 1));
    std::printf("traffic ring: %d events kept (%llu requests), about %.0f KiB\n", int(w.link().traffic().events().count()),
                static_cast<unsigned long long>(w.link().traffic().sinceClear().requests),
                double(ringBytes(w.link().traffic())) / 1024);
    Msg::setHandler(nullptr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int n = argc > 2 ? qMax(1, atoi(argv[2])) : 0;
    if (mode == QLatin1String("idle"))
        return idle(n > 0 ? n : 3600);
    QByteArrayList words;
    for (int i = 3; i < argc; ++i)
        words << QByteArray(argv[i]);
    if (mode == QLatin1String("readall"))
        return readAll(n > 0 ? n : 100, words.contains("untraced"), words.contains("blocks"));
    std::fprintf(stderr, "usage: bench_soak idle [SECONDS] | readall [COUNT [untraced] [blocks]]\n");
    return 2;
}
