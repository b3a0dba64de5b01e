// One poll's work on the trend page with a full day in the ring: a sample
// added and the chart redrawn (three fields, window "Все" and 1 h), next to
// the one-second poll period it has to stay well under. Also the ring's
// memory when full and the CSV export of all of it. Offscreen is fine:
//
//   QT_QPA_PLATFORM=offscreen bench_trend [ROUNDS]      (default 50)
#include "bench/benchsupport.h"
#include "logs/core/trendrecorder.h"
#include "logs/trendview.h"
#include "tests/linksupport.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 50);

    LinkTest::StoredInputs stored;
    QVector<quint16> regs;
    for (int r = 101; r <= 160; ++r)
        regs << quint16(r);
    stored.store(101, regs);

    TrendRecorder recorder;
    const qint64 t0 = 1700000000000;
    qint64 t = t0;
    QElapsedTimer fill;
    fill.start();
    for (int i = 0; i < recorder.capacity(); ++i) {
        stored.data.Gen_P = quint32(100 + i % 37);
        recorder.add(t += 1000, stored.data);
    }
    const double fillMs = fill.nsecsElapsed() / 1e6;

    TrendView view(recorder);
    view.resize(1300, 520);   // the chart page at the window's default size
    view.show();
    QApplication::processEvents();

    std::printf("ring: %d samples (%.1f h at 1/s), %.1f MiB allocated, filled in %.0f ms\n", recorder.size(),
                recorder.size() / 3600.0,
                recorder.allocated() * (sizeof(qint64) + Measurements::fields().size() * sizeof(double)) / 1048576.0,
                fillMs);
    for (int seconds : {0, 3600, 60}) {
        view.setWindowSeconds(seconds);
        const double ms = Bench::medianMs(rounds, [&] {
            stored.data.Gen_P = quint32(t / 1000 % 50);
            recorder.add(t += 1000, stored.data);   // redraws the shown chart
            QApplication::processEvents();          // and paints it
        });
        std::printf("sample + redraw, window %s, 3 fields: median %.2f ms (poll period 1000 ms)\n",
                    seconds ? qPrintable(QString::number(seconds) + QStringLiteral(" s")) : "all", ms);
    }
    const double csvMs = Bench::medianMs(std::max(1, rounds / 25), [&] { (void)recorder.csv(); });
    std::printf("CSV of the whole ring: %.0f ms, %.1f MiB\n", csvMs, recorder.csv().size() / 1048576.0);
    return 0;
}
