// Start-up to the first shown window, one all-settings table refresh and the
// peak memory of a shown window, each beside a bare reference measured in the
// same run. Run on demand:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_startup [rounds]
// Start-up is timed from construction to the window being exposed; taking the
// window down afterwards is not part of it: the whole form is built in the
// window's constructor, so the figure is the whole form shown. Peak memory is the resident set
// high-water mark of a fresh process that builds and shows one window (this
// program started again with --peak window|bare).
// For an instruction profile of one start-up, or of one table refresh:
//   valgrind --tool=callgrind build/bench/bench_startup --once window|bare|table|fill
// and for the second of two start-ups, refreshes or fills, as the timed rounds see them:
//   valgrind --tool=callgrind --toggle-collect='*profiled*'
//       build/bench/bench_startup --once warm-window|warm-bare|table|fill
#include "bench/benchsupport.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"
#include "app/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <ctime>

namespace {
void report(const char *what, double ours, double bare, const char *unit = "ms")
{
    std::printf("%-34s %9.3f %s   bare %9.3f %s   ratio %6.2f\n", what, ours, unit, bare, unit, ours / bare);
}

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Startup {
    double wall = 0;   // median ms
    double cpu = 0;    // median ms of process CPU time: what a busy machine does not inflate
};

// Median time from construction to exposure; destruction runs outside the clock.
template <class Window>
Startup startupMs(int rounds, const std::function<void(Window &)> &prepare = nullptr)
{
    QVector<double> wall, cpu;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        const double cpu0 = cpuMs();
        timer.start();
        auto w = std::make_unique<Window>();
        if (prepare)
            prepare(*w);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            std::fprintf(stderr, "bench_startup: window not exposed\n");
        wall << timer.nsecsElapsed() / 1e6;
        cpu << cpuMs() - cpu0;
    }
    return {Bench::median(wall), Bench::median(cpu)};
}

// The program's window, or an empty one of the same size.
std::unique_ptr<QMainWindow> makeWindow(const QString &which)
{
    if (which == QLatin1String("window"))
        return std::make_unique<MainWindow>();
    auto w = std::make_unique<QMainWindow>();
    w->resize(1177, 646);
    return w;
}

// Child: one window shown and settled, then its peak resident set in KiB.
int peak(const QString &which)
{
    std::unique_ptr<QMainWindow> w = makeWindow(which);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return 1;
    QTest::qWait(200);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("%ld\n", u.ru_maxrss);
    return 0;
}

// The bare reference of a table refresh: the same cells, new each time.
Q_NEVER_INLINE void bareFill(QTableWidget &bare)
{
    for (int r = 0; r < 627; ++r)
        for (int c = 3; c < 6; ++c)
            bare.setItem(r, c, new QTableWidgetItem(QString::number(r * c)));
}

// One window built, shown and taken down.
Q_NEVER_INLINE bool showOnce(const QString &which)
{
    std::unique_ptr<QMainWindow> w = makeWindow(which);
    w->show();
    return QTest::qWaitForWindowExposed(w.get());
}

// One start-up (or one table refresh, or one bare fill) and nothing else, for a profiler.
// "warm" first builds one window unprofiled, as the timed rounds after the first
// find fonts, icons and styles already loaded: profile it with
// --toggle-collect='*profiledStartup*'.
Q_NEVER_INLINE bool profiledStartup(const QString &which) { return showOnce(which); }
// The second refresh or fill, as the timed rounds see it: --toggle-collect='*profiled*'.
Q_NEVER_INLINE void profiledRefresh(MainWindow &w) { w.Update_Settings_Table(); }
Q_NEVER_INLINE void profiledFill(QTableWidget &bare) { bareFill(bare); }

int once(const QString &which)
{
    if (which == QLatin1String("table")) {
        MainWindow w;
        w.Create_Settings_Table();
        w.Update_Settings_Table();   // the first one measures every line
        profiledRefresh(w);
        return 0;
    }
    if (which == QLatin1String("fill")) {
        QTableWidget bare(627, 7);
        bareFill(bare);
        profiledFill(bare);
        return 0;
    }
    // Under a profiler the connection attempt half a second later comes
    // before the window is exposed: its box must not wait for an answer.
    Msg::setHandler([](const Msg::Box &) { return -1; });
    if (which.startsWith(QLatin1String("warm-"))) {
        const QString what = which.mid(5);
        return showOnce(what) && profiledStartup(what) ? 0 : 1;
    }
    return showOnce(which) ? 0 : 1;
}

double peakMiB(const QString &which)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), which});
    if (!p.waitForFinished(60000))
        return 0;
    return p.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir work;   // the window reads its configuration from the working folder
    QDir::setCurrent(work.path());
    if (argc > 2 && QByteArray(argv[1]) == "--peak")
        return peak(QString::fromLatin1(argv[2]));
    if (argc > 2 && QByteArray(argv[1]) == "--once")
        return once(QString::fromLatin1(argv[2]));
    const int rounds = Bench::rounds(argc, argv, 15);

    const Startup startup = startupMs<MainWindow>(rounds);
    const Startup bareStartup = startupMs<QMainWindow>(rounds, [](QMainWindow &w) { w.resize(1177, 646); });
    report("start-up to shown window", startup.wall, bareStartup.wall);
    report("  the same, CPU time", startup.cpu, bareStartup.cpu);

    MainWindow w;
    w.Create_Settings_Table();
    const double refresh = Bench::medianMs(rounds, [&] { w.Update_Settings_Table(); });
    QTableWidget bare(627, 7);
    const double fill = Bench::medianMs(rounds, [&] { bareFill(bare); });
    report("Update_Settings_Table", refresh, fill);

    report("peak memory, shown window", peakMiB(QStringLiteral("window")), peakMiB(QStringLiteral("bare")), "MiB");
    return 0;
}
