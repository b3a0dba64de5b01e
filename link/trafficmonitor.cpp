/*
 * Shows the recorded requests in a filtered table with the link counters below it. The model keeps
 * no copies of events, just their ring indices in ascending order, and reads each event from the
 * recorder when a cell is drawn. While the window is shown, a timer calls refresh(), which brings
 * the model level with the ring, fits the columns and rewrites the counters; new requests are thus
 * taken in batches. Clearing is the exception: the recorder's signal rebuilds the model at once.
 * Filter choice and file saving share one test, passes().
 */
#include "link/trafficmonitor.h"

#include "app/messagebox.h"
#include "files/exportdialog.h"
#include "files/filedialog.h"

#include <QBrush>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The error colours are for errors that were not tried again; a retried attempt gets the retry
// background and keeps the normal text colour.
const QColor kErrorBack(255, 214, 214);
const QColor kRetryBack(255, 236, 200);
const QColor kErrorText(150, 0, 0);

} // namespace

// ---- model ----

TrafficTableModel::TrafficTableModel(TrafficRecorder *r, QObject *parent)
    : QAbstractTableModel(parent)
    , recorder(r)
{
    // A clear makes the indices held in rows worthless, so the model starts over instead of
    // waiting for the next sync().
    connect(recorder, &TrafficRecorder::cleared, this, &TrafficTableModel::rebuild);
    rebuild();
}

int TrafficTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int TrafficTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The row's index must still be in the ring. This is not checked here; data() does it before
// calling.
const TrafficEvent &TrafficTableModel::event(int row) const
{
    return recorder->events().at(rows[std::size_t(row)]);
}

QVariant TrafficTableModel::data(const QModelIndex &index, int role) const
{
    // A full ring drops events before the next sync takes their rows away.
    if (!index.isValid() || index.row() >= int(rows.size())
        || !recorder->events().containsIndex(rows[std::size_t(index.row())]))
        return QVariant();
    const TrafficEvent &e = event(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Time: return QDateTime::fromMSecsSinceEpoch(e.time).toString(QStringLiteral("HH:mm:ss.zzz"));
        case Direction: return e.write() ? QStringLiteral("→") : QStringLiteral("←");
        case Function: return TrafficFormat::functionNameRu(e);
        case Start: return e.start;
        case Count: return e.count;
        case Values: return TrafficFormat::valuesText(e);
        case Params: return TrafficFormat::paramsText(e);
        // An invalid value leaves the cell blank: a negative reply time is not shown, while 0 is
        // shown as a number. The retry column is blank for 0.
        case ReplyMs: return e.reply_ms < 0 ? QVariant() : QVariant(e.reply_ms);
        case Retry: return e.retry ? QVariant(e.retry) : QVariant();
        case Outcome: return TrafficFormat::outcomeTextRu(e);
        default: return QVariant();
        }
    case Qt::ToolTipRole:
        if (index.column() == Direction)
            return e.write() ? tr("к контроллеру") : tr("от контроллера");
        return TrafficFormat::line(e);
    case Qt::BackgroundRole:
        // Tested before isError(), because a failed attempt that was repeated can meet both
        // conditions and should get the retry colour.
        if (e.retried)
            return QBrush(kRetryBack);
        if (e.isError())
            return QBrush(kErrorBack);
        return QVariant();
    case Qt::ForegroundRole:
        if (e.isError() && !e.retried)
            return QBrush(kErrorText);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == Start || index.column() == Count || index.column() == ReplyMs || index.column() == Retry)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TrafficTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Time: return tr("Время");
    case Direction: return tr("Напр.");
    case Function: return tr("Функция");
    case Start: return tr("Адрес");
    case Count: return tr("Кол-во");
    case Values: return tr("Значения");
    case Params: return tr("Параметры");
    case ReplyMs: return tr("Ответ, мс");
    case Retry: return tr("Повтор");
    case Outcome: return tr("Результат");
    default: return QVariant();
    }
}

// Static and without model state, so the table and the saved file select by the same rule. A value
// outside the enumeration lets the event through.
bool TrafficTableModel::passes(const TrafficEvent &e, Filter filter)
{
    using O = TrafficEvent::Outcome;
    switch (filter) {
    case All: return true;
    case Errors: return e.isError();
    case Ok: return e.outcome == O::Ok;
    case Timeouts: return e.outcome == O::Timeout;
    case Exceptions: return e.outcome == O::Exception;
    case LineErrors: return e.outcome == O::Crc || e.outcome == O::Framing || e.outcome == O::WrongSize;
    // Either mark is enough: an attempt with retry number 0 still passes when it is marked as
    // retried, so it can be seen beside its repeats.
    case Retries: return e.retried || e.retry > 0;
    }
    return true;
}

void TrafficTableModel::setFilter(Filter filter)
{
    // Choosing the same filter again would walk the whole ring and reset the view for nothing.
    if (filter == current)
        return;
    current = filter;
    rebuild();
}

void TrafficTableModel::rebuild()
{
    beginResetModel();
    rows.clear();
    // With an empty ring this 0 stays, and sync() later begins at the ring's first index.
    next = 0;
    const auto &ring = recorder->events();
    if (!ring.isEmpty()) {
        for (int i = ring.firstIndex(); i <= ring.lastIndex(); ++i)
            if (passes(ring.at(i), current))
                rows.push_back(i);
        // The next index to look at, whether or not the filter let the last one through: a ring
        // from 5 to 9 gives 10.
        next = ring.lastIndex() + 1;
    }
    endResetModel();
}

// Brings rows level with the ring without a reset, so selection and scroll position survive. Lost
// events are removed first, then new ones are appended; both steps rely on rows being in ascending
// order.
void TrafficTableModel::sync()
{
    const auto &ring = recorder->events();
    std::size_t drop = 0;
    // The oldest indices stand in front, so counting stops at the first one still held. With rows
    // 98, 99, 103 and a ring starting at 100, drop becomes 2.
    while (drop < rows.size() && (ring.isEmpty() || rows[drop] < ring.firstIndex()))
        ++drop;
    if (drop) {
        // Views must hear of the removal before the rows change, and the last row is inclusive: a
        // drop of 2 removes rows 0 to 1.
        beginRemoveRows(QModelIndex(), 0, int(drop) - 1);
        rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(drop));
        endRemoveRows();
    }
    if (ring.isEmpty() || next > ring.lastIndex())
        return;
    std::vector<int> fresh;
    // If the ring has turned over since the last sync, next lies before its first index and must
    // not be read: with next at 50 and a ring starting at 80, the loop starts at 80.
    for (int i = qMax(next, ring.firstIndex()); i <= ring.lastIndex(); ++i)
        if (passes(ring.at(i), current))
            fresh.push_back(i);
    // Moved on before the empty check, so events the filter rejected are not tested again at the
    // next refresh.
    next = ring.lastIndex() + 1;
    if (fresh.empty())
        return;
    // The new indices were collected first because the insertion has to be announced with its
    // exact range: 3 added to 10 rows are rows 10 to 12.
    const int first = int(rows.size());
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    rows.insert(rows.end(), fresh.begin(), fresh.end());
    endInsertRows();
}

// ---- window ----

TrafficMonitor::TrafficMonitor(TrafficRecorder *r, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , recorder(r)
{
    setObjectName(QStringLiteral("TrafficMonitor"));
    setWindowTitle(tr("Монитор обмена"));
    resize(1280, 640);

    pause_button = new QPushButton(tr("Пауза"), this);
    pause_button->setObjectName(QStringLiteral("pause_button"));
    pause_button->setCheckable(true);
    pause_button->setToolTip(tr("Не добавлять новые запросы в список (статистика считается и дальше)"));
    clear_button = new QPushButton(tr("Очистить"), this);
    clear_button->setObjectName(QStringLiteral("clear_button"));
    auto *filterLabel = new QLabel(tr("Показывать:"), this);
    filter_box = new QComboBox(this);
    filter_box->setObjectName(QStringLiteral("filter_box"));
    // Item order follows TrafficTableModel::Filter.
    filter_box->addItems({tr("Все"), tr("Только ошибки"), tr("Успешные"), tr("Тайм-ауты"), tr("Исключения"),
                          tr("Ошибки CRC и кадра"), tr("Повторы")});
    filterLabel->setBuddy(filter_box);
    save_button = new QPushButton(tr("Сохранить как..."), this);
    save_button->setObjectName(QStringLiteral("save_button"));
    state_label = new QLabel(this);
    state_label->setObjectName(QStringLiteral("state_label"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(pause_button);
    bar->addWidget(clear_button);
    bar->addSpacing(12);
    bar->addWidget(filterLabel);
    bar->addWidget(filter_box);
    bar->addSpacing(12);
    bar->addWidget(save_button);
    bar->addStretch(1);
    bar->addWidget(state_label);

    table_model = new TrafficTableModel(recorder, this);
    table = new QTableView(this);
    table->setAccessibleName(tr("Монитор обмена"));
    table->setObjectName(QStringLiteral("traffic_table"));
    table->setModel(table_model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // One height for all rows: without word wrap a line of text and 6 pixels are enough, and no
    // row has to be measured as it arrives.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    // Fixed widths: measuring 100,000 rows for every batch would cost more than the exchange.
    const QFontMetrics fm = table->fontMetrics();
    auto width = [&fm](const QString &sample) { return fm.horizontalAdvance(sample) + 16; };
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(TrafficTableModel::Time, width(QStringLiteral("00:00:00.000")));
    header->resizeSection(TrafficTableModel::Direction, width(tr("Напр.")));
    header->resizeSection(TrafficTableModel::Function, width(tr("Чтение вх. (04)")));
    header->resizeSection(TrafficTableModel::Start, width(tr("Адрес")));
    header->resizeSection(TrafficTableModel::Count, width(tr("Кол-во")));
    header->resizeSection(TrafficTableModel::ReplyMs, width(tr("Ответ, мс")));
    header->resizeSection(TrafficTableModel::Retry, width(tr("Повтор")));
    header->resizeSection(TrafficTableModel::Outcome, width(tr("Исключение 2: неверный адрес")));
    header->resizeSection(TrafficTableModel::Values, width(QStringLiteral("65535 65535")));
    header->setStretchLastSection(true);
    // Widths of the result, values and parameters follow the rows in sight.
    table->viewport()->installEventFilter(this);

    auto *stats = new QGroupBox(tr("Статистика связи"), this);
    stats->setObjectName(QStringLiteral("stats_box"));
    auto *grid = new QGridLayout(stats);
    const QStringList heads = {tr("Запросов"), tr("Ответов"), tr("Тайм-аутов"), tr("Исключений"),
                               tr("Повторов"), tr("Прочих ошибок"), tr("Среднее время ответа, мс"),
                               tr("Макс. время ответа, мс"), tr("Лишних кадров")};
    // The order of the headings fixes the meaning of the columns: showStats() fills the cells by
    // number, 0 for requests up to 8 for stray frames.
    for (int c = 0; c < heads.size(); ++c) {
        auto *h = new QLabel(heads[c], stats);
        h->setAlignment(Qt::AlignCenter);
        h->setWordWrap(true);
        grid->addWidget(h, 0, c + 1);
        grid->setColumnStretch(c + 1, 1);
    }
    // Room for headings wrapped onto three lines in a narrow window.
    grid->setRowMinimumHeight(0, 3 * qMax(fontMetrics().height(), fontMetrics().lineSpacing()));
    const QStringList rowsText = {tr("С подключения"), tr("С очистки")};
    const char *rowNames[] = {"stats_connect", "stats_clear"};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(rowsText[r], stats), r + 1, 0);
        for (int c = 0; c < kStatColumns; ++c) {
            auto *cell = new QLabel(stats);
            // Gives names such as stats_connect_2, the timeouts since connecting.
            cell->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(rowNames[r])).arg(c));
            cell->setAlignment(Qt::AlignCenter);
            grid->addWidget(cell, r + 1, c + 1);
            stat_cells[r][c] = cell;
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(table, 1);
    layout->addWidget(stats);

    refresh_timer = new QTimer(this);
    refresh_timer->setInterval(kRefreshMs);
    connect(refresh_timer, &QTimer::timeout, this, &TrafficMonitor::refresh);

    // The pause belongs to the recorder, not to the view, so hiding the window does not end it.
    connect(pause_button, &QPushButton::toggled, this, [this](bool on) {
        recorder->setPaused(on);
        showStats();
    });
    connect(clear_button, &QPushButton::clicked, this, [this] {
        recorder->clear();
        showStats();
    });
    connect(filter_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        // The item's position is cast straight to the filter, so a new item needs its enumerator
        // at the same place.
        table_model->setFilter(TrafficTableModel::Filter(i));
        table->scrollToBottom();
    });
    connect(save_button, &QPushButton::clicked, this, &TrafficMonitor::saveAs);
    // The recorder may have been paused before this window was made. If it was not, the button
    // does not change and sends no signal, hence the separate showStats() after it.
    pause_button->setChecked(recorder->isPaused());
    showStats();
}

void TrafficMonitor::refresh()
{
    QScrollBar *sb = table->verticalScrollBar();
    // Has to be read before sync(), since added rows move the maximum. A user at the end keeps
    // following new requests; one who has scrolled up is not pulled away.
    const bool atEnd = sb->value() >= sb->maximum();
    table_model->sync();
    if (atEnd)
        table->scrollToBottom();
    // After the scrolling, because it measures the rows then in sight.
    fitColumns();
    showStats();
}

bool TrafficMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport also changes its size without a refresh, for instance when the window is
    // resized. The event is not consumed, so the table still handles it.
    if (watched == table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void TrafficMonitor::fitColumns()
{
    // "Результат", "Значения" and "Параметры" share what the fixed columns
    // leave, by what the rows in sight hold (measuring all 100,000 would cost
    // more than the exchange): the result as wide as its longest, then the
    // values, the parameters (stretched to the edge) at least their heading.
    using M = TrafficTableModel;
    QHeaderView *header = table->horizontalHeader();
    const QFontMetrics fm = table->fontMetrics();
    const int pad = 16;
    const int shared[3] = {M::Outcome, M::Values, M::Params};
    int heading[3], need[3];
    for (int i = 0; i < 3; ++i) {
        heading[i] = fm.horizontalAdvance(table_model->headerData(shared[i], Qt::Horizontal).toString()) + pad;
        need[i] = heading[i];
    }
    // The stretched last column does not shrink below the default section size.
    heading[2] = need[2] = qMax(heading[2], header->defaultSectionSize());
    // rowAt() returns -1 where there is no row: at the top this means an empty table and becomes
    // 0.
    const int first = qMax(0, table->rowAt(0));
    int last = table->rowAt(table->viewport()->height() - 1);
    // The rows end above the lower edge, so measuring goes to the last one. In an empty table this
    // gives -1, the loop does not run and the headings decide the widths.
    if (last < 0)
        last = table_model->rowCount() - 1;
    for (int r = first; r <= last && r < table_model->rowCount(); ++r)
        for (int i = 0; i < 3; ++i) {
            // Through data(): it leaves out rows a full ring dropped before the next sync.
            const QString text = table_model->data(table_model->index(r, shared[i])).toString();
            need[i] = qMax(need[i], fm.horizontalAdvance(text) + pad);
        }
    int others = 0;
    for (int c = 0; c < M::ColumnCount; ++c)
        if (c != M::Outcome && c != M::Values && c != M::Params)
            others += header->sectionSize(c);
    // What is left for values and parameters together; in a narrow window it can be negative.
    const int room = table->viewport()->width() - others - need[0];
    int params = need[2];
    // Too little room is split in proportion to need. With 600 pixels for values needing 500 and
    // parameters needing 300, the parameters get 600 * 300 / 800 = 225 and the values 375. If both
    // fit, the parameters get their need and the values the rest. The product is formed in 64 bits
    // so that it cannot overflow.
    if (need[1] + need[2] > room)
        params = qMin(need[2], qMax(heading[2], room > 0 ? int(qint64(room) * need[2] / (need[1] + need[2])) : 0));
    // The heading's width is kept even when room is negative; the columns together are then wider
    // than the viewport.
    const int values = qMax(heading[1], room - params);
    // The parameters column is not set here, as the header stretches it. Unchanged widths are
    // skipped to spare the table a new layout at every refresh.
    for (const auto &set : {std::pair<int, int>{M::Outcome, need[0]}, {M::Values, values}})
        if (header->sectionSize(set.first) != set.second)
            header->resizeSection(set.first, set.second);
}

void TrafficMonitor::showStats()
{
    // The same order as the row labels made in the constructor: since connecting, then since
    // clearing.
    const LinkStats *sets[2] = {&recorder->sinceConnect(), &recorder->sinceClear()};
    for (int r = 0; r < 2; ++r) {
        const LinkStats &s = *sets[r];
        const quint64 counts[6] = {s.requests, s.replies, s.timeouts, s.exceptions, s.retries, s.errors};
        for (int c = 0; c < 6; ++c)
            stat_cells[r][c]->setText(QString::number(counts[c]));
        // Without a timed reply there is no mean or maximum, and a dash keeps that apart from a
        // real 0.
        stat_cells[r][6]->setText(s.timed ? QString::number(s.meanReplyMs(), 'f', 1) : QStringLiteral("-"));
        stat_cells[r][7]->setText(s.timed ? QString::number(s.reply_max_ms) : QStringLiteral("-"));
        stat_cells[r][8]->setText(QString::number(s.strays));
        // Errors stand out here too. Styled only on a change: a style sheet
        // set again re-polishes the label every refresh.
        for (int c : {2, 3, 5, 8}) {
            QLabel *cell = stat_cells[r][c];
            // Column 8 lies beyond the six entries of counts, so the stray frames are read from
            // the statistics directly.
            const bool alarm = (c == 8 ? s.strays : counts[c]) != 0;
            // A label that has no such property yet reads as false, so a cell that starts at zero
            // is not styled at all.
            if (cell->property("alarm").toBool() != alarm) {
                cell->setProperty("alarm", alarm);
                cell->setStyleSheet(alarm ? QStringLiteral("color: rgb(150,0,0); font-weight: bold;") : QString());
            }
        }
    }
    state_label->setText(recorder->isPaused() ? tr("Пауза: новые запросы не записываются")
                                               : tr("Событий в списке: %1").arg(table_model->rowCount()));
}

void TrafficMonitor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer stood still while the window was hidden and would first fire after a full
    // interval, so the missed events are fetched now. The view then goes to the newest row,
    // wherever it stood before.
    refresh();
    table->scrollToBottom();
    refresh_timer->start();
}

void TrafficMonitor::hideEvent(QHideEvent *event)
{
    // Nothing is lost by stopping as long as the ring still holds the events: next keeps its
    // place, and the refresh on showing continues from there.
    refresh_timer->stop();
    QWidget::hideEvent(event);
}

void TrafficMonitor::saveAs()
{
    const QString path = FileDialog::getSaveFileName(this, tr("Сохранить журнал обмена"), ExportDialog::startDir(),
                                                     tr("Текст (*.txt);;CSV (*.csv)"));
    // A cancelled dialog gives an empty path. The place is remembered only after a successful
    // save.
    if (!path.isEmpty() && saveTo(path))
        ExportDialog::remember(path);
}

bool TrafficMonitor::saveTo(const QString &path)
{
    // The suffix of the name decides, not the type picked in the dialog: log.CSV is written as
    // CSV, log.txt or a bare log as text.
    const auto kind = QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
                          ? TrafficFormat::FileKind::Csv
                          : TrafficFormat::FileKind::Text;
    // The file gets what the filter admits, but from the ring itself, so it can include requests
    // that arrived after the last refresh.
    const TrafficTableModel::Filter f = table_model->filter();
    QString error;
    if (TrafficFormat::save(path, kind, recorder->events(),
                            [f](const TrafficEvent &e) { return TrafficTableModel::passes(e, f); }, &error))
        return true;
    Msg::critical(this, tr("Ошибка"), tr("Не удалось сохранить файл %1:\n%2").arg(QDir::toNativeSeparators(path), error));
    return false;
}
