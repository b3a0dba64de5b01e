#include "logs/trendview.h"
#include "files/exportdialog.h"
#include "link/core/exchangehost.h"
#include "logs/core/trendrecorder.h"
#include "app/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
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
const Choice kWindows[] = {{60, "1 мин"}, {600, "10 мин"}, {3600, "1 ч"}, {0, "Все"}};
constexpr int kDefaultWindow = 1;   // 10 min

// Decimals the axis labels need for the tick spacing.
int decimalsFor(double step)
{
    if (step >= 1.0 || step <= 0.0)
        return 0;
    return std::min(3, int(std::ceil(-std::log10(step) - 1e-9)));
}

} // namespace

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

    struct Axis {
        QValueAxis *axis;
        QList<int> fields;   // indexes into Measurements::fields()
        QList<QLineSeries *> series;
    };
    QList<Axis> axes;
    qint64 frozenEnd = 0;   // last sample shown while paused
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
    d->windowBox->setCurrentIndex(kDefaultWindow);
    windowLabel->setBuddy(d->windowBox);
    connect(d->windowBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { redraw(); });
    controls->addWidget(d->windowBox);

    d->pause = new QPushButton(QStringLiteral("Пауза"), this);
    d->pause->setObjectName(QStringLiteral("trend_pause_pushButton"));
    d->pause->setCheckable(true);
    d->pause->setToolTip(QStringLiteral("Остановить график; запись измерений продолжается"));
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

    connect(&recorder, &TrendRecorder::sampleAdded, this, [this] {
        updateButtons();
        if (!isPaused() && isVisible())
            redraw();
    });
    connect(&recorder, &TrendRecorder::cleared, this, [this] {
        d->frozenEnd = 0;
        updateButtons();
        redraw();
    });

    setSelectedFields(defaultFields());
    updateButtons();
}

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
        const QSignalBlocker block(it.value());
        it.value()->setChecked(s.contains(it.key()));
    }
    rebuildSeries();
    redraw();
}

int TrendView::windowSeconds() const { return d->windowBox->currentData().toInt(); }

void TrendView::setWindowSeconds(int seconds)
{
    const int i = d->windowBox->findData(seconds);
    if (i >= 0)
        d->windowBox->setCurrentIndex(i);
}

bool TrendView::isPaused() const { return d->pause->isChecked(); }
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

void TrendView::rebuildSeries()
{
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

    // One value axis per unit, in the order the fields were picked.
    const QVector<Measurements::Field> &fields = Measurements::fields();
    for (const QString &name : d->selected) {
        const Measurements::Field *f = Measurements::find(name);
        const int index = int(f - fields.data());
        const QString unit = QString::fromUtf8(f->unit);
        auto it = std::find_if(d->axes.begin(), d->axes.end(), [&](const Parts::Axis &a) {
            return !unit.isEmpty() && QString::fromUtf8(fields[a.fields.first()].unit) == unit;
        });
        if (it == d->axes.end()) {
            auto *axis = new QValueAxis;
            axis->setTitleText(unit.isEmpty() ? QString::fromUtf8(f->name) : unit);
            d->chart->addAxis(axis, d->axes.size() % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
            d->axes.append({axis, {}, {}});
            it = d->axes.end() - 1;
        }
        auto *series = new QLineSeries;
        series->setName(Measurements::heading(*f));
        d->chart->addSeries(series);
        series->attachAxis(d->timeAxis);
        series->attachAxis(it->axis);
        it->fields << index;
        it->series << series;
        // An axis of one field wears its colour, so the eye finds its scale.
        if (it->series.size() == 1) {
            it->axis->setLinePenColor(series->color());
            it->axis->setTitleBrush(series->color());
        } else {
            it->axis->setLinePenColor(palette().color(QPalette::WindowText));
            it->axis->setTitleBrush(palette().color(QPalette::WindowText));
        }
    }
}

void TrendView::redraw()
{
    qint64 end = 0, start = 0;
    int to = recorder.size();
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
    if (seconds > 0)
        start = std::max(start, end - qint64(seconds) * 1000);
    if (end - start < 2000)
        start = end - 2000;
    const int from = recorder.lowerBound(start);
    const int maxPoints = std::max(kMinPoints, 2 * d->view->width());

    for (Parts::Axis &a : d->axes) {
        double lo = 0, hi = 0;
        bool any = false;
        for (int i = 0; i < a.fields.size(); ++i) {
            const QVector<QPointF> pts = recorder.points(a.fields[i], from, to, maxPoints);
            for (const QPointF &p : pts) {
                lo = any ? std::min(lo, p.y()) : p.y();
                hi = any ? std::max(hi, p.y()) : p.y();
                any = true;
            }
            a.series[i]->replace(pts);
        }
        if (!any) {
            lo = 0;
            hi = 1;
        }
        const double margin = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(hi) * 0.02);
        a.axis->setRange(lo - margin, hi + margin);
        a.axis->applyNiceNumbers();
        const double step = (a.axis->max() - a.axis->min()) / std::max(1, a.axis->tickCount() - 1);
        a.axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimalsFor(step)));
    }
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
    const QByteArray csv = recorder.csv();
    QApplication::restoreOverrideCursor();
    ExportDialog::saveCsv(this, QStringLiteral("Экспорт измерений"), name, csv);
}

void TrendView::exportPng()
{
    const QString name = QStringLiteral("trend-%1.png")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    const QImage image = chartImage();
    ExportDialog::save(this, QStringLiteral("Сохранить график"), name, QStringLiteral("PNG (*.png)"),
                       QStringLiteral("png"), [&image](QIODevice &out) { return image.save(&out, "PNG"); });
}

void TrendView::clearRecording()
{
    const int answer = Msg::ask(this, Msg::Kind::Warning, LinkText::titleWarning(),
                                QStringLiteral("Удалить все записанные измерения?"),
                                {QStringLiteral("Да"), QStringLiteral("Нет")});
    if (answer == 0)
        recorder.clear();
}
