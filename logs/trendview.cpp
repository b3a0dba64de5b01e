/*
 * Draws the recorded samples as line series over a shared time axis and exports them. New samples,
 * a clear, the controls and showing the widget all lead to redraw(), which works out the time
 * span, fetches thinned points, lets TrendScale sort the fields into axis groups and then sets
 * ranges and formats. rebuildSeries() runs from there only when the selection or the grouping has
 * changed; otherwise the existing series just get new points. The selection, the axes and the last
 * drawn span live in Parts, and the order of the selected fields ties points, grouping and series
 * together.
 */
#include "logs/trendview.h"
#include "files/exportdialog.h"
#include "link/core/exchangehost.h"
#include "logs/core/trendrecorder.h"
#include "logs/core/trendscale.h"
#include "app/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 keeps the chart classes in a namespace of their own; Qt 6 does not.
using namespace QtCharts;
#endif

namespace {

constexpr int kMinPoints = 400;   // drawn points a series keeps at least when thinned

struct Choice {
    int seconds;
    const char *text;
};
// The seconds become the combo box's item data and are read back by windowSeconds(). Zero means no
// limit, and kDefaultWindow is an index into this array, so reordering the entries moves the
// default.
const Choice kWindows[] = {{60, "1 мин"}, {600, "10 мин"}, {3600, "1 ч"}, {0, "Все"}};
constexpr int kDefaultWindow = 1;   // 10 min

} // namespace

// Kept out of the header so that users of TrendView need no chart includes. The widget pointers do
// not own anything: Qt's parents and the chart do.
struct TrendView::Parts {
    QToolButton *fieldsButton = nullptr;
    QMenu *fieldsMenu = nullptr;
    QComboBox *windowBox = nullptr;
    QPushButton *pause = nullptr;
    QPushButton *clear = nullptr;
    QPushButton *csv = nullptr;
    QPushButton *png = nullptr;
    QLabel *count = nullptr;
    QChartView *view = nullptr;
    QChart *chart = nullptr;
    QDateTimeAxis *timeAxis = nullptr;
    QStringList selected;
    QMap<QString, QAction *> actions;

    // fields and series run in parallel: entry n of both belongs to the same selected field. The
    // pointers become invalid once rebuildSeries() empties the chart, so the list is cleared there
    // too.
    struct Axis {
        QValueAxis *axis;
        QList<int> fields;   // indexes into Measurements::fields()
        QList<QLineSeries *> series;
    };
    QList<Axis> axes;
    QVector<int> grouping;   // the axis of each selected field
    bool stale = true;       // the series are not those of the selection
    qint64 frozenEnd = 0;    // last sample shown while paused
    qint64 shownStart = 0, shownEnd = 0;   // the span drawn last
};

TrendView::TrendView(TrendRecorder &r, QWidget *parent)
    : QWidget(parent)
    , d(new Parts)
    , recorder(r)
{
    setObjectName(QStringLiteral("trend_view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    d->fieldsButton = new QToolButton(this);
    d->fieldsButton->setObjectName(QStringLiteral("trend_fields_toolButton"));
    d->fieldsButton->setText(QStringLiteral("Величины ▾"));
    // The arrow is in the text: the style's own indicator overlaps it.
    d->fieldsButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    d->fieldsButton->setPopupMode(QToolButton::InstantPopup);
    d->fieldsButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    d->fieldsMenu = new QMenu(d->fieldsButton);
    d->fieldsMenu->setObjectName(QStringLiteral("trend_fields_menu"));
    // A section title is added whenever the side changes from the previous field, so the fields of
    // one side have to stand together in Measurements::fields() or its title would repeat.
    int side = -1;
    for (const Measurements::Field &f : Measurements::fields()) {
        if (f.side != side) {
            side = f.side;
            d->fieldsMenu->addSection(QString::fromUtf8(Measurements::sides()[side].title));
        }
        QAction *a = d->fieldsMenu->addAction(Measurements::heading(f));
        a->setCheckable(true);
        const QString name = QString::fromLatin1(f.objectName);
        a->setData(name);
        d->actions.insert(name, a);
        connect(a, &QAction::toggled, this, [this, name](bool on) {
            // Removing the name before appending it puts a newly ticked field at the end, which
            // keeps the list in picking order.
            QStringList s = d->selected;
            s.removeAll(name);
            if (on)
                s << name;
            setSelectedFields(s);
        });
    }
    d->fieldsButton->setMenu(d->fieldsMenu);
    controls->addWidget(d->fieldsButton);

    auto *windowLabel = new QLabel(QStringLiteral("Окно:"), this);
    controls->addWidget(windowLabel);
    d->windowBox = new QComboBox(this);
    d->windowBox->setObjectName(QStringLiteral("trend_window_comboBox"));
    for (const Choice &c : kWindows)
        d->windowBox->addItem(QString::fromUtf8(c.text), c.seconds);
    // Set before the signal is connected: the handler calls redraw(), which needs the chart and
    // the view that are only made further down.
    d->windowBox->setCurrentIndex(kDefaultWindow);
    windowLabel->setBuddy(d->windowBox);
    connect(d->windowBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { redraw(); });
    controls->addWidget(d->windowBox);

    d->pause = new QPushButton(QStringLiteral("Пауза"), this);
    d->pause->setObjectName(QStringLiteral("trend_pause_pushButton"));
    d->pause->setCheckable(true);
    d->pause->setToolTip(QStringLiteral("Остановить график; запись измерений продолжается"));
    // The last sample's time is stored before redraw() uses it as the fixed end of the span. With
    // nothing recorded it stays 0, which redraw() treats like the live view.
    connect(d->pause, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            d->frozenEnd = recorder.isEmpty() ? 0 : recorder.time(recorder.size() - 1);
        redraw();
    });
    controls->addWidget(d->pause);

    d->clear = new QPushButton(QStringLiteral("Очистить"), this);
    d->clear->setObjectName(QStringLiteral("trend_clear_pushButton"));
    connect(d->clear, &QPushButton::clicked, this, &TrendView::clearRecording);
    controls->addWidget(d->clear);

    controls->addStretch(1);
    d->count = new QLabel(this);
    d->count->setObjectName(QStringLiteral("trend_count_label"));
    controls->addWidget(d->count);
    d->csv = new QPushButton(ExportDialog::csvButton(), this);
    d->csv->setObjectName(QStringLiteral("trend_csv_pushButton"));
    connect(d->csv, &QPushButton::clicked, this, &TrendView::exportCsv);
    controls->addWidget(d->csv);
    d->png = new QPushButton(ExportDialog::pngButton(), this);
    d->png->setObjectName(QStringLiteral("trend_png_pushButton"));
    connect(d->png, &QPushButton::clicked, this, &TrendView::exportPng);
    controls->addWidget(d->png);
    layout->addLayout(controls);

    d->chart = new QChart;
    d->chart->legend()->setAlignment(Qt::AlignBottom);
    d->chart->setMargins(QMargins(4, 4, 4, 4));
    d->chart->layout()->setContentsMargins(0, 0, 0, 0);
    d->chart->setBackgroundRoundness(0);
    d->view = new QChartView(d->chart, this);
    d->view->setObjectName(QStringLiteral("trend_chartView"));
    d->view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(d->view, 1);

    // The count and the buttons follow every sample, even when paused or hidden, but the costlier
    // redraw is left out then; showEvent() catches up for a view that is not paused.
    connect(&recorder, &TrendRecorder::sampleAdded, this, [this] {
        updateButtons();
        if (!isPaused() && isVisible())
            redraw();
    });
    connect(&recorder, &TrendRecorder::cleared, this, [this] {
        // The frozen time belongs to samples that are gone, and keeping it would leave a paused
        // chart on their old span.
        d->frozenEnd = 0;
        updateButtons();
        redraw();
    });

    // Comes last because it draws at once, and that needs the window box, the pause button, the
    // view and the chart. The selection is still empty here, so the defaults are not taken for an
    // unchanged list.
    setSelectedFields(defaultFields());
    updateButtons();
}

// Defined here, where Parts is complete, because unique_ptr cannot delete an incomplete type.
TrendView::~TrendView() = default;

QStringList TrendView::defaultFields()
{
    return {QStringLiteral("Gen_volt_LL"), QStringLiteral("Gen_freq_L1"), QStringLiteral("Gen_P")};
}

QVector<int> TrendView::windowChoices()
{
    QVector<int> out;
    for (const Choice &c : kWindows)
        out << c.seconds;
    return out;
}

QStringList TrendView::selectedFields() const { return d->selected; }

// Unknown names are dropped, and a repeated name keeps its first place. The rest of the class
// relies on this: it uses the result of Measurements::find() on the selected names without a null
// check.
void TrendView::setSelectedFields(const QStringList &objectNames)
{
    QStringList s;
    for (const QString &n : objectNames)
        if (Measurements::find(n) && !s.contains(n))
            s << n;
    if (s == d->selected)
        return;
    d->selected = s;
    for (auto it = d->actions.begin(); it != d->actions.end(); ++it) {
        // setChecked() would otherwise emit toggled, whose handler calls this method again with a
        // list of its own.
        const QSignalBlocker block(it.value());
        it.value()->setChecked(s.contains(it.key()));
    }
    // Needed even if the new selection groups like the old one. Swapping one field for another can
    // give an equal grouping, yet the series still carry the old name.
    d->stale = true;
    redraw();
}

int TrendView::windowSeconds() const { return d->windowBox->currentData().toInt(); }

// A length that is not among the offered windows is ignored. A new one redraws through the combo
// box's signal.
void TrendView::setWindowSeconds(int seconds)
{
    const int i = d->windowBox->findData(seconds);
    if (i >= 0)
        d->windowBox->setCurrentIndex(i);
}

bool TrendView::isPaused() const { return d->pause->isChecked(); }
// The button holds the paused state, and its toggled handler does the freezing and redrawing.
// Setting the state it already has does nothing.
void TrendView::setPaused(bool paused) { d->pause->setChecked(paused); }

void TrendView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Samples that came while another tab was shown.
    if (!isPaused())
        redraw();
}

void TrendView::updateButtons()
{
    const bool any = !recorder.isEmpty();
    d->csv->setEnabled(any);
    d->png->setEnabled(any);
    d->clear->setEnabled(any);
    d->count->setText(QStringLiteral("Записей: %1").arg(recorder.size()));
}

// Expects d->grouping to match d->selected, as redraw() arranges. It leaves the series empty and
// the axes without ranges, so redraw() must go on to fill both.
void TrendView::rebuildSeries()
{
    // Series go first, so no axis is still attached to one when it is removed. removeAxis() hands
    // the axis back to the caller, hence the delete.
    d->chart->removeAllSeries();
    for (QAbstractAxis *a : d->chart->axes()) {
        d->chart->removeAxis(a);
        delete a;
    }
    d->axes.clear();

    d->timeAxis = new QDateTimeAxis;
    d->timeAxis->setTitleText(QStringLiteral("Время"));
    d->timeAxis->setTickCount(7);
    d->chart->addAxis(d->timeAxis, Qt::AlignBottom);

    // One value axis per group, in the order the fields were picked.
    const QVector<Measurements::Field> &fields = Measurements::fields();
    for (int i = 0; i < d->selected.size(); ++i) {
        const Measurements::Field *f = Measurements::find(d->selected[i]);
        // The distance from the start of the vector is the field's index, which holds only because
        // find() points into that same vector.
        const int index = int(f - fields.data());
        const QString unit = QString::fromUtf8(f->unit);
        const int group = d->grouping.value(i);
        // Adds axes until the group number has one. They alternate sides: 0 left, 1 right, 2 left.
        // A field without a unit gives its name as the title.
        while (d->axes.size() <= group) {
            auto *axis = new QValueAxis;
            axis->setTitleText(unit.isEmpty() ? QString::fromUtf8(f->name) : unit);
            d->chart->addAxis(axis, d->axes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
            d->axes.append({axis, {}, {}});
        }
        Parts::Axis &a = d->axes[group];
        auto *series = new QLineSeries;
        series->setName(Measurements::heading(*f));
        // The series must be in the chart before axes can be attached to it, and the chart's theme
        // gives it its colour here, which is read below.
        d->chart->addSeries(series);
        series->attachAxis(d->timeAxis);
        series->attachAxis(a.axis);
        a.fields << index;
        a.series << series;
        // An axis of one field wears its colour, so the eye finds its scale.
        if (a.series.size() == 1) {
            a.axis->setLinePenColor(series->color());
            a.axis->setTitleBrush(series->color());
        } else {
            // From the second series on, the axis no longer belongs to one line, so the colour set
            // for the first is taken back.
            a.axis->setLinePenColor(palette().color(QPalette::WindowText));
            a.axis->setTitleBrush(palette().color(QPalette::WindowText));
        }
    }
}

void TrendView::redraw()
{
    qint64 end = 0, start = 0;
    int to = recorder.size();
    // to is one past the last sample drawn. Searching for end + 1 keeps the sample at the frozen
    // time itself and leaves out those recorded later.
    if (isPaused() && d->frozenEnd > 0) {
        end = d->frozenEnd;
        to = recorder.lowerBound(end + 1);
    } else if (!recorder.isEmpty()) {
        end = recorder.time(recorder.size() - 1);
    } else {
        end = QDateTime::currentMSecsSinceEpoch();
    }
    const int seconds = windowSeconds();
    // The window back from the last sample, but not before the first one.
    start = recorder.isEmpty() ? end - 60000 : recorder.time(0);
    // With a 600 s window and the last sample at 1,000,000 ms, the window begins at 400,000. If
    // recording began at 700,000, that later time wins and no empty stretch is drawn.
    if (seconds > 0)
        start = std::max(start, end - qint64(seconds) * 1000);
    // A single sample would give a span of zero, so the axis covers at least two seconds.
    if (end - start < 2000)
        start = end - 2000;
    const int from = recorder.lowerBound(start);
    // Two points per pixel of width: a view 900 wide asks for 1800, while one 150 wide asks for
    // kMinPoints, 400.
    const int maxPoints = std::max(kMinPoints, 2 * d->view->width());

    // The points of every field first: how far apart their magnitudes lie
    // decides which of them share an axis.
    const QVector<Measurements::Field> &fields = Measurements::fields();
    QVector<QVector<QPointF>> points;
    QVector<double> low, high, magnitudes;
    QStringList units;
    for (const QString &name : qAsConst(d->selected)) {
        const Measurements::Field *f = Measurements::find(name);
        points << recorder.points(int(f - fields.data()), from, to, maxPoints);
        // A field with no points in the span keeps 0 for both limits and so has magnitude 0, but
        // it still gets an entry in each list, as they are indexed by selected field.
        double lo = 0, hi = 0;
        for (int k = 0; k < points.last().size(); ++k) {
            const double y = points.last()[k].y();
            lo = k ? std::min(lo, y) : y;
            hi = k ? std::max(hi, y) : y;
        }
        low << lo;
        high << hi;
        magnitudes << std::max(std::abs(lo), std::abs(hi));
        units << QString::fromUtf8(f->unit);
    }
    const QVector<int> grouping = TrendScale::groups(units, magnitudes);
    // Rebuilding only on a change lets the usual new sample reuse the series and their colours.
    // The grouping can change without a new selection, when the values in the span grow or shrink.
    if (grouping != d->grouping || d->stale) {
        d->grouping = grouping;
        d->stale = false;
        rebuildSeries();
    }
    QVector<bool> any(d->axes.size(), false);
    QVector<double> axisLow(d->axes.size()), axisHigh(d->axes.size());
    QVector<int> nth(d->axes.size(), 0);
    for (int i = 0; i < points.size(); ++i) {
        const int g = grouping[i];
        // nth counts the series already used on each axis, matching the order in which
        // rebuildSeries() added them. Grouping 0, 1, 0 fills the first series of axis 0, the first
        // of axis 1, then the second of axis 0. Replacing before the empty check also wipes old
        // points from a field that has none now.
        d->axes[g].series[nth[g]++]->replace(points[i]);
        if (points[i].isEmpty())
            continue;
        axisLow[g] = any[g] ? std::min(axisLow[g], low[i]) : low[i];
        axisHigh[g] = any[g] ? std::max(axisHigh[g], high[i]) : high[i];
        any[g] = true;
    }
    for (int g = 0; g < d->axes.size(); ++g) {
        // An axis whose fields have no points in the span gets the range for 0 to 1 instead of
        // unset limits.
        const TrendScale::Range r = any[g] ? TrendScale::axisRange(axisLow[g], axisHigh[g]) : TrendScale::axisRange(0, 1);
        QValueAxis *axis = d->axes[g].axis;
        axis->setRange(r.min, r.max);
        axis->setTickCount(r.ticks);
        // Only %1 is substituted, so two decimals give the printf format %.2f.
        axis->setLabelFormat(QStringLiteral("%.%1f").arg(r.decimals));
    }
    // Remembered for exportTitle(), so the exported picture names the span that was drawn rather
    // than a newer one.
    d->shownStart = start;
    d->shownEnd = end;
    // Spans longer than an hour show the date instead of seconds; exactly one hour still shows
    // seconds.
    d->timeAxis->setFormat(end - start > 3600 * 1000 ? QStringLiteral("dd.MM hh:mm") : QStringLiteral("hh:mm:ss"));
    d->timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(start), QDateTime::fromMSecsSinceEpoch(end));
}

QImage TrendView::chartImage() const
{
    return d->view->grab().toImage();
}

void TrendView::exportCsv()
{
    const QString name = QStringLiteral("measurements-%1.csv")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    // A full day of samples takes a moment to format.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The bytes are complete before the dialog opens, so samples arriving while it is up do not
    // get into the file. The cursor is restored first, to keep the dialog from showing the wait
    // cursor.
    const QByteArray csv = recorder.csv();
    QApplication::restoreOverrideCursor();
    ExportDialog::saveCsv(this, QStringLiteral("Экспорт измерений"), name, csv);
}

QString TrendView::exportTitle() const
{
    return TrendScale::spanTitle(d->shownStart, d->shownEnd, recorder.controller());
}

QImage TrendView::exportImage() const
{
    // The chart as shown under a title that says what and when it is.
    const QImage chart = chartImage();
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    const QFontMetrics fm(font);
    const int band = fm.height() * 2;
    QImage image(chart.width(), chart.height() + band, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(chart.devicePixelRatio());
    const QBrush back = d->chart->backgroundBrush();
    // A gradient or patterned chart background has no single colour to extend behind the title, so
    // white is used.
    image.fill(back.style() == Qt::SolidPattern ? back.color() : QColor(Qt::white));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    const qreal ratio = chart.devicePixelRatio();
    // The image's width is in device pixels, but the painter works in logical ones: 1600 pixels at
    // ratio 2 make a title 800 wide.
    const QRectF title(0, 0, chart.width() / ratio, band);
    p.drawText(title, Qt::AlignCenter, fm.elidedText(exportTitle(), Qt::ElideMiddle, int(title.width()) - 8));
    p.drawImage(QPointF(0, band), chart);
    p.end();
    return image;
}

void TrendView::exportPng()
{
    const QString name = QStringLiteral("trend-%1.png")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    // Rendered before the dialog opens, so the file shows the chart as it was at the click. The
    // writer holds it by reference, so it has to run before this method returns.
    const QImage image = exportImage();
    ExportDialog::save(this, QStringLiteral("Сохранить график"), name, QStringLiteral("PNG (*.png)"),
                       QStringLiteral("png"), [&image](QIODevice &out) { return image.save(&out, "PNG"); });
}

void TrendView::clearRecording()
{
    const int answer = Msg::ask(this, Msg::Kind::Warning, LinkText::titleWarning(),
                                QStringLiteral("Удалить все записанные измерения?"),
                                {QStringLiteral("Да"), QStringLiteral("Нет")});
    // 0 is the first button listed, the yes; any other answer keeps the samples. The chart and
    // buttons then update through the recorder's cleared signal.
    if (answer == 0)
        recorder.clear();
}
