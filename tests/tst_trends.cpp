// Trend recording of the measurements: the ring and its bound, the chart page
// (fields, units, window, pause, clearing), against vtan-sim one sample per
// poll without a request of its own, the CSV and PNG exports matching the
// page, and vtan-cli monitor with its rows and its end on a lost link.
#include "app/mainwindow.h"
#include "logs/mainwindow_measurements.h"
#include "logs/core/measurements.h"
#include "app/mainwindow_form.h"
#include "tests/clisupport.h"
#include "tests/windowdriver.h"
#include "tests/csvsupport.h"
#include "tests/linksupport.h"
#include "tests/simharness.h"
#include "tests/testsupport.h"
#include "tests/windowsupport.h"
#include "logs/core/trendrecorder.h"
#include "logs/core/trendscale.h"
#include "logs/trendview.h"

#include <QDateTime>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <memory>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
using namespace QtCharts;
#endif

namespace {

// Register r of input 101..160 holds r + offset.
ControllerData block(int offset)
{
    // Gives each register a value that tells where it came from: with offset 0, register 114 holds
    // 114. A field decoded from the wrong register therefore shows a wrong number in the checks
    // below.
    LinkTest::StoredInputs stored;
    QVector<quint16> regs;
    for (int r = 101; r <= 160; ++r)
        regs << quint16(r + offset);
    stored.store(101, regs);
    return stored.data;
}

int fieldIndex(const char *name)
{
    // The subtraction holds only while find() returns an element of the same array that fields()
    // exposes. The index it gives is the one TrendRecorder takes in text(), value() and points().
    return int(Measurements::find(QLatin1String(name)) - Measurements::fields().data());
}

// Points the chart draws for a field's series, found by its legend name.
QVector<QPointF> shown(TrendView &v, const char *field)
{
    // Matching goes by the heading, so a field that is not selected finds no series and gives an
    // empty list, which looks the same as a series with no points.
    auto *view = v.findChild<QChartView *>();
    const QString name = Measurements::heading(*Measurements::find(QLatin1String(field)));
    for (QAbstractSeries *s : view->chart()->series())
        if (s->name() == name) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            // In Qt 5 points() returns a QList, a different type from the QVector needed here;
            // from Qt 6 on the two are one type.
            return static_cast<QLineSeries *>(s)->pointsVector();
#else
            return static_cast<QLineSeries *>(s)->points();
#endif
        }
    return {};
}

// Values of every "read input 101 x60" reply in the simulator log.
QList<QVector<quint16>> measurementReplies(const QString &log)
{
    QList<QVector<quint16>> out;
    for (const QString &line : LinkTest::simLogMatching(log, QStringLiteral("read input 101 x60"))) {
        QVector<quint16> v;
        // Takes what follows the first ": " and cuts it at the first ";". A line ending in "x60: 5
        // 6 7; more" gives "5 6 7", and the loop below turns that into three numbers.
        const QString values = line.section(QStringLiteral(": "), 1).section(QLatin1Char(';'), 0, 0);
        for (const QString &x : values.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            v << quint16(x.toUInt());
        out << v;
    }
    return out;
}

// The page's texts of every field for a reply.
QStringList pageTexts(const QVector<quint16> &reply)
{
    // The expected texts pass through the same store() and text() as the application, so comparing
    // with them checks which reply was used and not the formatting. The formatting is held to
    // literal values in sampleInDisplayUnits. The list follows the order of fields(), so its index
    // is also the recorder's field index.
    LinkTest::StoredInputs stored;
    stored.store(101, reply);
    QStringList out;
    for (const Measurements::Field &f : Measurements::fields())
        out << Measurements::text(f, stored.data);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. The ring, scale and page tests build their own
// recorder; the tests that call plant() work on one window whose recording keeps growing from test
// to test.
class TestTrends : public QObject
{
    Q_OBJECT
    WorkFolder work;

    // One window measuring a running simulated plant, shared by the tests
    // that need the link (started by the first of them).
    WindowTest::SimWindow shared;
    // These three are references into shared, so shared has to be declared before them: members
    // are initialised in declaration order.
    std::unique_ptr<SimHarness> &sim = shared.sim;
    std::unique_ptr<MessageRecorder> &boxes = shared.boxes;
    std::unique_ptr<MainWindow> &w = shared.w;
    QString simLog;
    int pollsBefore = 0;     // measurement polls logged when the view went on

    // The first caller pays for the start-up; later ones find w set and return at once. True means
    // the window is measuring and at least four measurement polls have come in, so the tests can
    // count on recorded samples.
    bool plant()
    {
        if (w)
            return true;
        simLog = work.filePath(QStringLiteral("plant.log"));
        if (!shared.start({QStringLiteral("--log"), simLog}, true))
            return false;
        drive(*w).tabs()->setCurrentWidget(drive(*w).tab(QStringLiteral("measurements_tab")));
        w->findChild<QTabWidget *>(QStringLiteral("msr_tabWidget"))->setCurrentIndex(1);   // the chart drawn too
        w->MB_Send_Command(1);   // the genset starts: live values
        // Waits for two things: the simulator has logged the write, and the engine is idle again.
        // Measuring is then switched on after the command's exchange and not in the middle of it.
        if (!VtanTest::waitFor([this] {
                return !LinkTest::simLogMatching(simLog, "write holding 1: 1 (").isEmpty() && !w->exchangeEngine().busy();
            }, 10000))
            return false;
        w->findChild<QPushButton *>(QStringLiteral("msr_start_pushButton"))->click();
        w->statusTimer()->start(ExchangeEngine::kPollInterval);
        // The spy counts from here on. Each wait has its own 5 s, so the start fails when a single
        // poll is late, not when the four together take longer than that.
        QSignalSpy polled(&w->controllerLink(), &ControllerLink::measurementsPolled);
        while (polled.count() < 4)
            if (!polled.wait(5000))
                return false;
        return true;
    }

private slots:
    void initTestCase() { QVERIFY(work.enter()); }
    void cleanupTestCase()
    {
        // The window and the simulator go first, because the simulator's log lies in the work
        // folder that is left next.
        shared.reset();
        work.leave();
    }

    // ---- the ring ----

    void ringKeepsItsBound_data()
    {
        // The rows sit on both sides of the bound: 10 samples just fill a ring of 10, the 11th
        // must push out the oldest, and 57 go round it several times.
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("added");
        QTest::newRow("part full") << 10 << 4;
        QTest::newRow("just full") << 10 << 10;
        QTest::newRow("one over") << 10 << 11;
        QTest::newRow("many rounds") << 10 << 57;
        QTest::newRow("a day and a bit at one a second") << TrendRecorder::kDefaultCapacity
                                                         << 24 * 3600 + 25;
    }
    void ringKeepsItsBound()
    {
        QFETCH(int, capacity);
        QFETCH(int, added);
        TrendRecorder r(capacity);
        // capacity() may report more than was asked for, but the samples kept and the storage are
        // both held to the number requested. A buffer grown by doubling to 16 for a ring of 10
        // would fail the allocated() check.
        QVERIFY(r.capacity() >= capacity);
        const ControllerData d = block(0);
        for (int i = 0; i < added; ++i)
            r.add(1000 * qint64(i), d);
        // With capacity 10 and 57 added, 10 are kept: the samples numbered 47 to 56, so time(0) is
        // 47000 and time(9) is 56000.
        const int kept = std::min(added, capacity);
        QCOMPARE(r.size(), kept);
        QVERIFY(r.allocated() <= capacity);
        // The newest samples, oldest first.
        QCOMPARE(r.time(0), 1000 * qint64(added - kept));
        QCOMPARE(r.time(kept - 1), 1000 * qint64(added - 1));
        // lowerBound() gives an index counted from the oldest kept sample, not a place in the
        // storage. In the 57-sample case time 55000 is at index 8, wherever the ring has wrapped.
        QCOMPARE(r.lowerBound(1000 * qint64(added - 2)), kept - 2);
    }

    void defaultRingHoldsADay()
    {
        QVERIFY(TrendRecorder().capacity() >= 24 * 3600);
    }

    void sampleInDisplayUnits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The expected numbers name their registers. Register 114 counted in tenths shows 11.4,
        // and 133 shows 13.3. The energy joins two registers, the high word first: 134 * 65536 +
        // 135 = 8781959.
        QTest::newRow("integer") << "Gen_volt_L1N" << "101" << 101.0;
        QTest::newRow("tenths") << "Gen_freq_L1" << "11.4" << 11.4;
        QTest::newRow("32-bit energy") << "Gen_E" << "8781959" << 8781959.0;
        QTest::newRow("power factor") << "Gen_PF" << "13.3" << 13.3;
        QTest::newRow("mains frequency") << "Main_freq_L1" << "14.8" << 14.8;
    }
    void sampleInDisplayUnits()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(double, value);
        TrendRecorder r(4);
        r.add(0, block(0));
        const int f = fieldIndex(qPrintable(field));
        QCOMPARE(r.text(0, f), text);
        // QCOMPARE compares doubles with a small relative tolerance, so a value scaled from tenths
        // need not match the literal to the last bit.
        QCOMPARE(r.value(0, f), value);
    }

    void thinningKeepsPeaks()
    {
        TrendRecorder r(5000);
        ControllerData d = block(0);
        for (int i = 0; i < 5000; ++i) {
            // One peak of 900 and one dip of 2, each a single sample wide in a flat line of 100.
            // Cutting 5000 samples to 200 points by taking every 25th would miss both, since
            // neither 1234 nor 3333 is a multiple of 25.
            d.Gen_P = i == 3333 ? 900 : i == 1234 ? 2 : 100;
            r.add(qint64(i) * 1000, d);
        }
        // The last argument is an upper limit on the points returned. The check for at least 100
        // keeps the thinning from throwing away more than half of what the limit allows.
        const QVector<QPointF> pts = r.points(fieldIndex("Gen_P"), 0, r.size(), 200);
        QVERIFY(pts.size() <= 200);
        QVERIFY(pts.size() >= 100);
        double lo = 1e9, hi = -1e9;
        for (int i = 0; i < pts.size(); ++i) {
            lo = std::min(lo, pts[i].y());
            hi = std::max(hi, pts[i].y());
            // Time must rise strictly. A low and a high taken from the same stretch have to come
            // out in the order they happened, and one sample must not appear twice.
            if (i > 0)
                QVERIFY(pts[i].x() > pts[i - 1].x());
        }
        QCOMPARE(lo, 2.0);
        QCOMPARE(hi, 900.0);
    }

    void anotherControllerClears_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("same controller again") << "V-TAN-100/SIM-1" << false;
        QTest::newRow("other serial number") << "V-TAN-100/SIM-2" << true;
    }
    void anotherControllerClears()
    {
        QFETCH(QString, next);
        QFETCH(bool, cleared);
        TrendRecorder r(10);
        // setController() returns whether it dropped the recording. The first name given to an
        // empty recorder drops nothing, so the answer is false.
        QVERIFY(!r.setController(QStringLiteral("V-TAN-100/SIM-1")));
        r.add(0, block(0));
        r.add(1000, block(1));
        QCOMPARE(r.setController(next), cleared);
        QCOMPARE(r.size(), cleared ? 0 : 2);
    }

    // ---- scales ----

    void axisRange_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::newRow("frequency while starting") << 0.0 << 50.0;
        // A narrow range far from zero. The data spans about 0.2, and since it must fill at least
        // half the axis, the axis may be about 0.4 wide at most and cannot start at zero.
        QTest::newRow("frequency at 50 Гц") << 49.9 << 50.1;
        QTest::newRow("voltage rising") << 0.0 << 400.0;
        QTest::newRow("voltage at 400 В") << 396.0 << 404.0;
        QTest::newRow("battery") << 26.8 << 27.4;
        // With equal ends there is no span to scale by, so the half-axis check is skipped; the
        // axis must still leave room above and below 27.
        QTest::newRow("constant") << 27.0 << 27.0;
        QTest::newRow("all zero") << 0.0 << 0.0;
        QTest::newRow("power back and forth") << -20.0 << 80.0;
        QTest::newRow("all negative") << -5.0 << -1.0;
    }
    void axisRange()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        const TrendScale::Range r = TrendScale::axisRange(lo, hi);
        const QString got = QStringLiteral("%1 .. %2, %3 ticks").arg(r.min).arg(r.max).arg(r.ticks);
        QVERIFY2(r.min <= lo && r.max >= hi, qPrintable(got));
        // Below zero only where the data goes, above only where it goes.
        if (lo >= 0)
            QVERIFY2(r.min >= 0, qPrintable(got));
        // For data from -5 to -1 this and the margin check together put the top of the axis above
        // -1 but no higher than 0.
        if (hi <= 0 && lo < 0)
            QVERIFY2(r.max <= 0, qPrintable(got));
        // A margin on both sides, unless the axis stops at zero.
        QVERIFY2(r.min < lo || (lo == 0 && r.min == 0), qPrintable(got));
        QVERIFY2(r.max > hi || (hi == 0 && r.max == 0), qPrintable(got));
        // Scaled to the data: it spans at least half the axis.
        if (hi > lo)
            QVERIFY2((hi - lo) / (r.max - r.min) >= 0.5, qPrintable(got));
        QVERIFY2(r.ticks >= 2 && r.ticks <= 7, qPrintable(got));
        // Every tick label shows its value exactly.
        const double step = (r.max - r.min) / (r.ticks - 1);
        // The ticks include both ends, so an axis from 0 to 60 with 4 ticks has a step of 20. The
        // step is printed with the decimals the range asks for and read back: a step of 0.02 with
        // one decimal would print as 0.0 and fail.
        const double shown = QString::number(step, 'f', r.decimals).toDouble();
        QVERIFY2(qAbs(shown - step) < 1e-9, qPrintable(got + QStringLiteral(", step %1 shown %2").arg(step).arg(shown)));
    }

    void axisGroups_data()
    {
        QTest::addColumn<QStringList>("units");
        QTest::addColumn<QVector<double>>("magnitudes");
        QTest::addColumn<QVector<int>>("groups");
        // The result holds an axis number per field, counted up in order of first use. 400 is
        // about 15 times 27, so the battery gets axis 1, while 400 and 230 share axis 0.
        QTest::newRow("generator voltage and battery") << QStringList{"В", "В"} << QVector<double>{400, 27}
                                                       << QVector<int>{0, 1};
        QTest::newRow("generator and mains voltage") << QStringList{"В", "В"} << QVector<double>{400, 230}
                                                     << QVector<int>{0, 0};
        // Exactly ten times apart is still within the limit, so this row fixes which side the
        // boundary belongs to.
        QTest::newRow("ten times apart still share") << QStringList{"В", "В"} << QVector<double>{400, 40}
                                                     << QVector<int>{0, 0};
        // The third field goes back to the axis of the first, although another axis was opened in
        // between.
        QTest::newRow("battery between two voltages") << QStringList{"В", "В", "В"} << QVector<double>{400, 27, 390}
                                                      << QVector<int>{0, 1, 0};
        // A magnitude of zero gives no ratio to judge by, so fields of one unit stay together
        // until there are readings.
        QTest::newRow("no voltage yet: nothing to go by") << QStringList{"В", "В"} << QVector<double>{0, 27}
                                                          << QVector<int>{0, 0};
        QTest::newRow("units never share") << QStringList{"В", "Гц"} << QVector<double>{50, 50} << QVector<int>{0, 1};
        // An empty unit does not count as a common unit: equal magnitudes still get separate axes.
        QTest::newRow("without a unit, alone") << QStringList{"", ""} << QVector<double>{1, 1} << QVector<int>{0, 1};
    }
    void axisGroups()
    {
        QFETCH(QStringList, units);
        QFETCH(QVector<double>, magnitudes);
        QFETCH(QVector<int>, groups);
        QCOMPARE(TrendScale::groups(units, magnitudes), groups);
    }

    void spanTitle_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("title");
        const QDate day(2026, 12, 14);
        QTest::newRow("one day") << QDateTime(day, QTime(9, 15, 1)) << QDateTime(day, QTime(9, 25, 1))
                                 << "V-TAN-100/SIM-000001"
                                 << "Измерения V-TAN-100/SIM-000001, 14.12.2026 09:15:01 – 09:25:01";
        // The second date is written out only when the span ends on another day; the row above has
        // one date for both times.
        QTest::newRow("over midnight") << QDateTime(day, QTime(23, 55)) << QDateTime(day.addDays(1), QTime(0, 5))
                                       << "V-TAN-100/SIM-000001"
                                       << "Измерения V-TAN-100/SIM-000001, 14.12.2026 23:55:00 – 15.12.2026 00:05:00";
        // Without a source the name and the space before it both disappear, so the comma follows
        // the first word directly.
        QTest::newRow("no controller known") << QDateTime(day, QTime(9, 0)) << QDateTime(day, QTime(10, 0)) << ""
                                             << "Измерения, 14.12.2026 09:00:00 – 10:00:00";
    }
    void spanTitle()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, source);
        QFETCH(QString, title);
        // The times are built as local time and passed on as milliseconds since the epoch, so the
        // title has to turn them back into local time to show the same clock figures.
        QCOMPARE(TrendScale::spanTitle(from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(), source), title);
    }

    // The chart as drawn: the battery has an axis of its own beside the
    // generator voltage, the frequency's axis starts at zero, each axis holds
    // its data with room to spare.
    void chartAxesFollowTheirData()
    {
        MessageRecorder boxes;
        TrendRecorder r;
        TrendView v(r);
        v.resize(900, 500);
        v.setSelectedFields({QStringLiteral("Gen_volt_LL"), QStringLiteral("Gen_Battery"), QStringLiteral("Gen_freq_L1")});
        for (int i = 0; i < 60; ++i) {
            ControllerData d;
            // The voltage climbs from 0 to 360 in steps of 40, then moves between 398 and 402.
            // That is more than ten times the battery's 27.3, which is what separates the two volt
            // axes.
            d.Gen_volt_LL = quint32(i < 10 ? i * 40 : 398 + i % 5);
            d.Gen_Battery = quint32(268 + i % 6);     // tenths: 26.8 .. 27.3 В
            d.Gen_freq_L1 = quint32(qMin(500, i * 50));   // tenths: 0 .. 50 Гц
            r.add(1000 * qint64(i), d);
        }
        v.show();
        const QString shots = qEnvironmentVariable("VTAN_SHOT_DIR");
        // The picture is written only when the environment names a folder; no check below depends
        // on it.
        if (!shots.isEmpty()) {
            QTest::qWait(300);   // the chart lays itself out on later turns of the loop
            v.exportImage().save(shots + QStringLiteral("/trend_axes.png"));
        }
        QChart *chart = v.findChild<QChartView *>()->chart();
        QStringList titles;
        for (QAbstractAxis *a : chart->axes(Qt::Vertical))
            titles << a->titleText();
        QCOMPARE(titles, (QStringList{"В", "В", "Гц"}));
        // lo and hi are the ends of the recorded data in display units, not the ends expected of
        // the axis. The axis may go beyond them, but to no more than twice their span.
        struct Expect {
            const char *field;
            double lo, hi;
        };
        for (const Expect &e : {Expect{"Gen_volt_LL", 0, 402}, Expect{"Gen_Battery", 26.8, 27.3}, Expect{"Gen_freq_L1", 0, 50}}) {
            const QString name = Measurements::heading(*Measurements::find(QLatin1String(e.field)));
            QValueAxis *axis = nullptr;
            // The vertical axis is taken as the second one attached to the series. value() gives
            // null for a list that is too short, so a series without that axis fails the check
            // below by name instead of crashing.
            for (QAbstractSeries *s : chart->series())
                if (s->name() == name)
                    axis = qobject_cast<QValueAxis *>(s->attachedAxes().value(1));
            QVERIFY2(axis, e.field);
            const QString got = QStringLiteral("%1: %2 .. %3").arg(QLatin1String(e.field)).arg(axis->min()).arg(axis->max());
            // The small allowance is for rounding when tenths are turned into display values.
            QVERIFY2(axis->min() <= e.lo + 1e-9 && axis->max() >= e.hi - 1e-9, qPrintable(got));
            QVERIFY2(axis->min() >= 0, qPrintable(got));
            QVERIFY2((e.hi - e.lo) / (axis->max() - axis->min()) >= 0.5, qPrintable(got));
        }
    }

    // "Сохранить PNG..." writes the chart under a title with the controller
    // and the date and time span shown.
    void pngCarriesTheSpanInItsTitle()
    {
        MessageRecorder boxes;
        TrendRecorder r;
        r.setController(QStringLiteral("V-TAN-100/SIM-000001"));
        TrendView v(r);
        v.resize(800, 400);
        // Zero stands for the whole recording, so the title must cover the first sample to the
        // last.
        v.setWindowSeconds(0);
        const qint64 first = QDateTime(QDate(2026, 12, 14), QTime(9, 15, 1)).toMSecsSinceEpoch();
        // 600 samples a second apart cover 599 seconds, so a start at 09:15:01 ends at 09:25:00
        // and not at 09:25:01.
        for (int i = 0; i < 600; ++i)
            r.add(first + 1000 * qint64(i), block(i % 50));
        v.show();
        QCOMPARE(v.exportTitle(), QStringLiteral("Измерения V-TAN-100/SIM-000001, 14.12.2026 09:15:01 – 09:25:00"));

        QTemporaryDir dir;
        // Supplies the path that the save dialog would have asked for, so it has to be in place
        // before the button is clicked.
        CsvTest::SaveAnswer save;
        save.paths << dir.filePath(QStringLiteral("trend.png"));
        v.findChild<QPushButton *>(QStringLiteral("trend_png_pushButton"))->click();
        const QImage png(dir.filePath(QStringLiteral("trend.png")), "PNG");
        const QImage chart = v.chartImage();
        QVERIFY(!png.isNull());
        QCOMPARE(png.width(), chart.width());
        // The exported picture is the chart with a title band on top, so the difference in height
        // is the height of the band.
        const int band = png.height() - chart.height();
        QVERIFY2(band > 10, qPrintable(QString::number(band)));
        // The band holds the title's letters: dark pixels on the chart's background.
        int ink = 0;
        for (int y = 0; y < band; ++y)
            for (int x = 0; x < png.width(); ++x)
                ink += qGray(png.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
        // Below the band the file must match the chart pixel for pixel. The chart is converted
        // first because an image read from a PNG may use another pixel format, and nothing is
        // recorded between the two pictures that could change the chart.
        QVERIFY(png.copy(0, band, chart.width(), chart.height()) == chart.convertToFormat(png.format()));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // ---- the chart page ----

    void oneAxisPerUnit_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("axisTitles");
        // The recorder stays empty in these rows, so magnitudes cannot split a unit and the axes
        // follow from the units alone. With readings a unit may take two axes, as
        // chartAxesFollowTheirData shows.
        QTest::newRow("defaults") << TrendView::defaultFields() << QStringList{"В", "Гц", "кВт"};
        QTest::newRow("generator and mains voltage share one")
            << QStringList{"Gen_volt_LL", "Main_volt_LL", "Main_freq_L1"} << QStringList{"В", "Гц"};
        QTest::newRow("no unit: the name") << QStringList{"Gen_PF"} << QStringList{"Коэффициент мощности PF"};
    }
    void oneAxisPerUnit()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, axisTitles);
        MessageRecorder boxes;
        TrendRecorder r;
        TrendView v(r);
        v.setSelectedFields(fields);
        QCOMPARE(v.selectedFields(), fields);
        QChart *chart = v.findChild<QChartView *>()->chart();
        QStringList titles;
        for (QAbstractAxis *a : chart->axes(Qt::Vertical))
            titles << a->titleText();
        QCOMPARE(titles, axisTitles);
        // The series must follow the order of the selection and carry the headings; shown() relies
        // on those names to find a series.
        QStringList legend;
        for (QAbstractSeries *s : chart->series())
            legend << s->name();
        QStringList headings;
        for (const QString &f : fields)
            headings << Measurements::heading(*Measurements::find(f));
        QCOMPARE(legend, headings);
    }

    void windowLimitsTheChart_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("expected");   // samples at one a second out of 2 hours
        // Both ends of the window count. The last sample is at 7199 s, so one minute reaches back
        // to 7139 s and holds 61 samples, not 60.
        QTest::newRow("1 min") << 60 << 61;
        QTest::newRow("10 min") << 600 << 601;
        QTest::newRow("1 h") << 3600 << 3601;
        QTest::newRow("all") << 0 << 7200;
    }
    void windowLimitsTheChart()
    {
        QFETCH(int, seconds);
        QFETCH(int, expected);
        TrendRecorder r;
        TrendView v(r);
        v.resize(4000, 400);   // wide enough that nothing is thinned
        v.setSelectedFields({QStringLiteral("Gen_volt_L1N")});
        QVERIFY(TrendView::windowChoices().contains(seconds));
        v.setWindowSeconds(seconds);
        for (int i = 0; i < 7200; ++i)
            r.add(1000 * qint64(i), block(i % 50));
        v.show();   // draws what was recorded while hidden
        const QVector<QPointF> pts = shown(v, "Gen_volt_L1N");
        QCOMPARE(pts.size(), expected);
        QCOMPARE(pts.last().x(), 7199000.0);
    }

    void pauseKeepsRecording()
    {
        TrendRecorder r;
        TrendView v(r);
        v.show();
        for (int i = 0; i < 5; ++i)
            r.add(1000 * qint64(i), block(i));
        // No turn of the event loop lies between add() and this check, so a visible page has to
        // fill its series within add() itself. A redraw put off to a timer would fail here.
        QCOMPARE(shown(v, "Gen_P").size(), 5);
        v.setPaused(true);
        for (int i = 5; i < 9; ++i)
            r.add(1000 * qint64(i), block(i));
        // The pause belongs to the view: the recorder goes on to 9 samples while the chart stays
        // at 5.
        QCOMPARE(r.size(), 9);
        QCOMPARE(shown(v, "Gen_P").size(), 5);
        // Another window while paused still ends at the moment of the pause.
        v.setWindowSeconds(0);
        QCOMPARE(shown(v, "Gen_P").size(), 5);
        v.setPaused(false);
        // Resuming brings in the four samples taken during the pause.
        QCOMPARE(shown(v, "Gen_P").size(), 9);
    }

    void clearAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("kept");
        // The answer is the number of the button to press in the question box: 0 agrees, 1
        // refuses.
        QTest::newRow("yes") << 0 << 0;
        QTest::newRow("no") << 1 << 3;
    }
    void clearAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, kept);
        MessageRecorder boxes;
        boxes.answers << answer;
        TrendRecorder r;
        TrendView v(r);
        for (int i = 0; i < 3; ++i)
            r.add(1000 * qint64(i), block(i));
        v.findChild<QPushButton *>(QStringLiteral("trend_clear_pushButton"))->click();
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Предупреждение"));
        QCOMPARE(r.size(), kept);
        // The CSV button follows the recording: it is disabled once there is nothing left to
        // export.
        QCOMPARE(v.findChild<QPushButton *>(QStringLiteral("trend_csv_pushButton"))->isEnabled(), kept > 0);
    }

    // ---- against vtan-sim ----

    void pollAddsOneSampleAndNoRequest()
    {
        QVERIFY2(plant(), sim ? qPrintable(sim->errorText()) : "no simulator");
        QSignalSpy polled(&w->controllerLink(), &ControllerLink::statusPolled);
        // Another tab in front: the recording goes on.
        drive(*w).tabs()->setCurrentIndex(0);
        // Both counts are taken with no event loop turn between them, so the growth in samples can
        // be compared with the growth in requests.
        const int samples = w->measurements().recorder().size();
        const int requests = LinkTest::simLog(simLog).size();
        // Three polls pass with another tab in front and a fourth with the measurements shown, so
        // the check on requests covers both.
        QVERIFY(polled.wait(5000));
        QVERIFY(polled.wait(5000));
        QVERIFY(polled.wait(5000));
        drive(*w).tabs()->setCurrentWidget(drive(*w).tab(QStringLiteral("measurements_tab")));
        QVERIFY(polled.wait(5000));
        const QStringList since = LinkTest::simLog(simLog).mid(requests);
        QVERIFY(!since.isEmpty());
        for (const QString &line : since)
            QVERIFY2(line.startsWith(QLatin1String("read input 101 x60")), qPrintable(line));
        // One sample for each logged reply: a reply that was dropped or recorded twice would make
        // the two numbers differ.
        QCOMPARE(w->measurements().recorder().size() - samples, since.size());
        // Every sample so far is one reply, in order.
        const QList<QVector<quint16>> replies = measurementReplies(simLog);
        // This compares the whole recording with the whole log, so it holds only while no earlier
        // test clears the shared recorder or reads this block by another route.
        QCOMPARE(w->measurements().recorder().size(), replies.size());
        const QStringList last = pageTexts(replies.last());
        for (int f = 0; f < last.size(); ++f)
            QCOMPARE(w->measurements().recorder().text(w->measurements().recorder().size() - 1, f), last[f]);
        // value(0) gives an empty entry when there are no boxes, so the message can be built even
        // when the check passes; indexing an empty list could not.
        QVERIFY2(boxes->boxes.isEmpty(), qPrintable(boxes->boxes.value(0).text));
    }

    void csvExportMatchesThePage_data()
    {
        QTest::addColumn<QString>("field");
        for (const Measurements::Field &f : Measurements::fields())
            QTest::newRow(f.objectName) << QString::fromLatin1(f.objectName);
    }
    void csvExportMatchesThePage()
    {
        QFETCH(QString, field);
        QVERIFY2(plant(), sim ? qPrintable(sim->errorText()) : "no simulator");
        // Polling stops and the running exchange is allowed to finish before the export. A poll
        // arriving later would move the page, the recorder and the simulator log past the last row
        // of the file.
        w->statusTimer()->stop();
        QTRY_VERIFY(!w->exchangeEngine().busy());
        CsvTest::SaveAnswer save;
        const QString path = work.freshFile(QStringLiteral(".csv"));
        save.paths << path;
        w->findChild<QPushButton *>(QStringLiteral("trend_csv_pushButton"))->click();
        const CsvTest::File csv = CsvTest::read(path);
        QVERIFY(csv.bom);
        QVERIFY(csv.crlf);
        // One heading row and then one row per sample kept in the ring.
        QCOMPARE(csv.rows.size(), w->measurements().recorder().size() + 1);
        // Column 0 holds the time, so a field's column is its index plus one; pageTexts() has no
        // time column, hence the minus one further down.
        const int column = fieldIndex(qPrintable(field)) + 1;
        const Measurements::Field *f = Measurements::find(field);
        QCOMPARE(csv.rows[0][0], QStringLiteral("Время"));
        QVERIFY(csv.rows[0][column].startsWith(QString::fromUtf8(f->name)));
        QVERIFY(csv.rows[0][column].contains(QString::fromUtf8(f->unit)));
        // The last row is what the page shows now, and what the controller sent last.
        QCOMPARE(csv.rows.last()[column], WindowTest::fieldText(*w, field));
        QCOMPARE(csv.rows.last()[column], pageTexts(measurementReplies(simLog).last())[column - 1]);
        const QDateTime t = QDateTime::fromString(csv.rows.last()[0], Qt::ISODateWithMs);
        QVERIFY2(t.isValid(), qPrintable(csv.rows.last()[0]));
        // The time in the file must keep its milliseconds, so that reading it back gives exactly
        // the recorder's value.
        QCOMPARE(t.toMSecsSinceEpoch(), w->measurements().recorder().time(w->measurements().recorder().size() - 1));
        // Leaves the shared window polling again, as plant() set it up, for the next row or test.
        w->statusTimer()->start(ExchangeEngine::kPollInterval);
    }

    void chartExportsAsPng()
    {
        QVERIFY2(plant(), sim ? qPrintable(sim->errorText()) : "no simulator");
        CsvTest::SaveAnswer save;
        const QString path = work.freshFile(QStringLiteral(".png"));
        save.paths << path;
        w->findChild<QPushButton *>(QStringLiteral("trend_png_pushButton"))->click();
        QCOMPARE(save.requests.size(), 1);
        QVERIFY(save.requests[0].filter.contains(QLatin1String("*.png")));
        const QImage image(path, "PNG");
        // Sizes are compared here and not pixels, because this window is still polling and its
        // chart can change. pngCarriesTheSpanInItsTitle compares the pixels on fixed samples.
        QVERIFY(!image.isNull());
        // The chart under its title band.
        QCOMPARE(image.size(), w->measurements().view()->exportImage().size());
        QVERIFY(image.height() > w->measurements().view()->chartImage().height());
        QVERIFY(boxes->boxes.isEmpty());
    }

    // ---- vtan-cli monitor ----

    void monitorPrintsARowPerPoll()
    {
        // A simulator with a log of its own, so the replies found in it are those the command line
        // tool asked for.
        const QString log = work.freshFile(QStringLiteral(".log"));
        SimHarness s({QStringLiteral("--log"), log});
        QVERIFY2(s.isReady(), qPrintable(s.errorText()));
        const Run r = cli({"monitor", "--port", s.linkPath(), "--password", "1234", "--interval", "0.2",
                           "--count", "3"});
        QCOMPARE(r.exitCode, 0);
        const QList<QStringList> rows = CsvTest::parse(r.out);
        // Three rows of samples under one heading row. The log must show three replies as well, so
        // a row costs one read and nothing is read that is not printed.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].mid(0, 3), (QStringList{"Время", "Генератор U L1-N (В)", "Генератор U L2-N (В)"}));
        QCOMPARE(rows[0].size(), Measurements::fields().size() + 1);
        QVERIFY(rows[0].contains(QStringLiteral("Сеть частота (Гц)")));
        const QList<QVector<quint16>> replies = measurementReplies(log);
        QCOMPARE(replies.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(QDateTime::fromString(rows[i + 1][0], Qt::ISODateWithMs).isValid());
            // The time is left out of the comparison, since the simulator log gives no expected
            // value for it; the line above only checks that it parses.
            QCOMPARE(rows[i + 1].mid(1), pageTexts(replies[i]));
        }
    }

    void monitorEndsOnLostLink()
    {
        // Identification and password, two polls, then silence.
        SimHarness s({QStringLiteral("--stop-after"), QStringLiteral("4")});
        QVERIFY2(s.isReady(), qPrintable(s.errorText()));
        // No --count is given, so the run has no end of its own and must stop when the simulator
        // falls silent. Of its four answers two go to the start, which leaves two rows under the
        // heading.
        const Run r = cli({"monitor", "--port", s.linkPath(), "--password", "1234", "--interval", "0.2"});
        // Exit code 1 stands for a lost link, apart from the 0 of a finished run and the 2 of a
        // wrong command line. The rows already printed stay in the output.
        QCOMPARE(r.exitCode, 1);
        const QList<QStringList> rows = CsvTest::parse(r.out);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][0], QStringLiteral("Время"));
        QVERIFY2(r.err.contains(QStringLiteral("link lost after 2 rows")), qPrintable(r.err));
    }

    void monitorUsage_data()
    {
        QTest::addColumn<QStringList>("options");
        // Each row adds one bad option to a command line that otherwise has its port and password,
        // so the complaint can be traced to that option.
        QTest::newRow("interval zero") << QStringList{"--interval", "0"};
        QTest::newRow("interval not a number") << QStringList{"--interval", "fast"};
        QTest::newRow("count zero") << QStringList{"--count", "0"};
        QTest::newRow("unknown option") << QStringList{"--every", "2"};
    }
    void monitorUsage()
    {
        QFETCH(QStringList, options);
        const Run r = cli(QStringList{"monitor", "--port", "/nonexistent", "--password", "1"} + options);
        QCOMPARE(r.exitCode, 2);
        // Errors go to the error stream and standard output stays empty, so a file that collects
        // the CSV gets no stray text.
        QVERIFY(r.out.isEmpty());
        QVERIFY(r.err.contains(QLatin1String("monitor")));
    }
};

// Supplies main() with the application object that the widgets need. The generated moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTrends)
#include "tst_trends.moc"
