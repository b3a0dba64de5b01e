#include "logs/measurementspage.h"
#include "logs/core/measurements.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace MeasurementsPage {
namespace {

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

constexpr int kFieldWidth = 70;

// Where each inner group sits in its side's grid and how many fields go in
// one row inside it.
struct Placement {
    int row, column, rowSpan, columnSpan, perRow;
};
const Placement kPlacement[] = {
    {0, 0, 2, 1, 4},   // generator voltages
    {0, 1, 1, 1, 3},   // generator currents
    {0, 2, 1, 1, 2},   // generator frequency and speed
    {1, 1, 1, 1, 3},   // power
    {1, 2, 1, 1, 2},   // energy and power factor
    {2, 0, 1, 3, 5},   // sensors
    {0, 0, 1, 1, 8},   // mains voltages, one row: the page keeps its height with the tab bar
    {0, 1, 1, 1, 1},   // mains frequency
};

QGroupBox *fieldBox(const Measurements::Field &f, QWidget *parent)
{
    auto *box = new QGroupBox(tr(f.title), parent);
    box->setObjectName(QString::fromLatin1(f.objectName) + QStringLiteral("_groupBox"));
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(4, 0, 4, 3);
    auto *edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(f.objectName));
    // Every value is the controller's; the window's read-only list misses Main_freq_L1.
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMinimumWidth(kFieldWidth);
    edit->setText(QStringLiteral("0"));
    l->addWidget(edit);
    return box;
}

QGroupBox *innerGroup(int index, QWidget *parent)
{
    const Measurements::Group &g = Measurements::groups()[index];
    auto *box = new QGroupBox(*g.title ? tr(g.title) : QString(), parent);
    box->setObjectName(QString::fromLatin1(g.objectName));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    const int perRow = kPlacement[index].perRow;
    int n = 0;
    for (const Measurements::Field &f : Measurements::fields()) {
        if (f.group != index)
            continue;
        grid->addWidget(fieldBox(f, box), n / perRow, n % perRow);
        ++n;
    }
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c, 1);
    return box;
}

QGroupBox *sideGroup(int side, QWidget *parent)
{
    const Measurements::Group &s = Measurements::sides()[side];
    auto *box = new QGroupBox(tr(s.title), parent);
    box->setObjectName(QString::fromLatin1(s.objectName));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setSpacing(6);
    QVector<bool> placed(Measurements::groups().size(), false);
    for (const Measurements::Field &f : Measurements::fields()) {
        if (f.side != side || placed[f.group])
            continue;
        placed[f.group] = true;
        const Placement &p = kPlacement[f.group];
        grid->addWidget(innerGroup(f.group, box), p.row, p.column, p.rowSpan, p.columnSpan, Qt::AlignTop);
    }
    return box;
}

} // namespace

void Build_Measurements_Page(QWidget *measurements_tab)
{
    auto *outer = new QVBoxLayout(measurements_tab);
    outer->setContentsMargins(4, 2, 4, 4);
    outer->setSpacing(0);

    // The values and the trend chart of the same recording, one page each;
    // the start button rides in the tab bar so it is at hand on both.
    auto *tabs = new QTabWidget(measurements_tab);
    tabs->setObjectName(QStringLiteral("msr_tabWidget"));
    tabs->setDocumentMode(true);
    outer->addWidget(tabs);

    auto *values = new QWidget(tabs);
    values->setObjectName(QStringLiteral("msr_values_tab"));
    tabs->addTab(values, tr("Значения"));
    auto *page = new QVBoxLayout(values);
    page->setContentsMargins(6, 6, 6, 2);
    page->setSpacing(6);
    page->addWidget(sideGroup(0, values));
    page->addWidget(sideGroup(1, values));
    page->addStretch(1);

    // Filled by the window with the chart of its recording.
    auto *trend = new QWidget(tabs);
    trend->setObjectName(QStringLiteral("msr_trend_tab"));
    tabs->addTab(trend, tr("График"));
    auto *trendLayout = new QVBoxLayout(trend);
    trendLayout->setContentsMargins(0, 0, 0, 0);

    auto *corner = new QWidget(tabs);
    auto *cornerLayout = new QHBoxLayout(corner);
    cornerLayout->setContentsMargins(0, 0, 2, 2);
    auto *start = new QPushButton(Measurements::startText(), corner);
    start->setObjectName(QStringLiteral("msr_start_pushButton"));
    // Wide enough for either text, so the corner never cuts one off.
    const QFontMetrics fm = start->fontMetrics();
    start->setMinimumWidth(std::max({140, fm.horizontalAdvance(Measurements::startText()) + 24,
                                     fm.horizontalAdvance(Measurements::stopText()) + 24}));
    cornerLayout->addWidget(start);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);
    tabs->setCurrentIndex(0);
}

} // namespace MeasurementsPage
