// Start-up to first shown window and one all-settings table refresh, each beside
// a bare reference measured in the same run. Run on demand:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_startup [rounds]
#include "benchsupport.h"
#include "mainwindow.h"
#include "mainwindow_form.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

namespace {
void report(const char *what, double ours, double bare)
{
    std::printf("%-34s %9.3f ms   bare %9.3f ms   ratio %6.2f\n", what, ours, bare, ours / bare);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 15);
    QTemporaryDir work;   // the window reads its configuration from the working folder
    QDir::setCurrent(work.path());

    const double startup = Bench::medianMs(rounds, [] {
        MainWindow w;
        w.show();
        QTest::qWaitForWindowExposed(&w);
    });
    const double bareStartup = Bench::medianMs(rounds, [] {
        QMainWindow w;
        w.resize(1177, 646);
        w.show();
        QTest::qWaitForWindowExposed(&w);
    });
    report("start-up to shown window", startup, bareStartup);

    MainWindow w;
    w.Create_Settings_Table();
    const double refresh = Bench::medianMs(rounds, [&] { w.Update_Settings_Table(); });
    QTableWidget bare(627, 7);
    const double bareFill = Bench::medianMs(rounds, [&] {
        for (int r = 0; r < 627; ++r)
            for (int c = 3; c < 6; ++c)
                bare.setItem(r, c, new QTableWidgetItem(QString::number(r * c)));
    });
    report("Update_Settings_Table", refresh, bareFill);
    return 0;
}
