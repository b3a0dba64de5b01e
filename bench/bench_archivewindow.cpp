// Opening the archive window: an empty archive against one of 10,000
// snapshots of 100 controllers (goal: under 10 times the empty one). The
// window opens with the first controller chosen, as a user sees it.
//
//   bench_archivewindow [ROUNDS]      (default 5)
#include "archive/archivewindow.h"
#include "archive/core/settingsarchive.h"
#include "bench/benchsupport.h"
#include "files/core/settingsfile.h"
#include "model/settingsmodel.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The program opens its archive once (with its quick check) at the first
// store or window; that open is timed apart from the window's.
double openMs(const QString &path, double *archiveOpenMs)
{
    QElapsedTimer t;
    t.start();
    SettingsArchive archive(path);
    archive.open();
    *archiveOpenMs = t.nsecsElapsed() / 1e6;
    t.restart();
    ArchiveWindow window(archive);
    window.show();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// The window's two queries alone, on an archive of their own: what is left of
// the window's open is filling and showing its tables.
void queryMs(const QString &path, double *controllersMs, double *snapshotsMs)
{
    SettingsArchive archive(path);
    archive.open();
    QElapsedTimer t;
    t.start();
    const QVector<SettingsArchive::Controller> list = archive.controllers(QString());
    *controllersMs = t.nsecsElapsed() / 1e6;
    t.restart();
    if (!list.isEmpty())
        archive.snapshots(list.first().serial);
    *snapshotsMs = t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 5);
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.sqlite"));
    const QString full = dir.filePath(QStringLiteral("full.sqlite"));
    {
        SettingsArchive e(empty);
        e.open();
        SettingsArchive archive(full);
        SettingsModel model;
        QVector<qint16> values = SettingsFile::imageValues(model);
        QElapsedTimer fill;
        fill.start();
        for (int n = 0; n < 10000; ++n) {
            SettingsArchive::Origin o;
            o.serial = QStringLiteral("VT-%1").arg(n % 100, 6, 10, QLatin1Char('0'));
            o.model = QStringLiteral("V-TAN-100");
            o.firmware = 3005;
            values[n % 700] = qint16(values[n % 700] + 1);
            if (archive.store(o, SettingsFile::encode(values)) != SettingsArchive::Stored::New) {
                std::fprintf(stderr, "bench_archivewindow: store failed: %s\n", qPrintable(archive.lastError()));
                return 1;
            }
        }
        std::printf("10,000 snapshots stored in %.1f s (%.2f ms each, one transaction each)\n",
                    fill.nsecsElapsed() / 1e9, fill.nsecsElapsed() / 1e6 / 10000);
    }
    double ignored = 0;
    openMs(empty, &ignored);   // warm-up
    QVector<double> e, f, eo, fo;
    for (int r = 0; r < rounds; ++r) {
        double o1 = 0, o2 = 0;
        e << openMs(empty, &o1);
        f << openMs(full, &o2);
        eo << o1;
        fo << o2;
        double qc = 0, qs = 0;
        queryMs(full, &qc, &qs);
        std::printf("round %d: window empty %.1f ms | 10,000 snapshots %.1f ms; archive open %.1f | %.1f ms;"
                    " queries: controllers %.1f ms, snapshots %.1f ms\n",
                    r + 1, e.last(), f.last(), o1, o2, qc, qs);
    }
    const double me = Bench::median(e), mf = Bench::median(f);
    std::printf("archive window open, median of %d rounds: empty %.1f ms, 10,000 snapshots %.1f ms, ratio %.2f\n",
                rounds, me, mf, mf / me);
    std::printf("archive file open with its check, median: empty %.1f ms, 10,000 snapshots %.1f ms\n",
                Bench::median(eo), Bench::median(fo));
    return 0;
}
