#pragma once
// "Монитор обмена": a window over the traffic recorder. The list follows the
// ring in batches (twice a second, only while shown), so watching costs
// the exchange next to nothing; the recorder itself records whether or not
// the window is open.
#include "link/core/trafficrecorder.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <deque>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

class TrafficTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The outcome before the values: a long read must not push it out of sight.
    enum Column { Time, Direction, Function, Start, Count, ReplyMs, Retry, Outcome, Values, Params, ColumnCount };
    enum Filter { All, Errors, Ok, Timeouts, Exceptions, LineErrors, Retries };

    explicit TrafficTableModel(TrafficRecorder *recorder, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static bool passes(const TrafficEvent &e, Filter filter);
    void setFilter(Filter filter);
    Filter filter() const { return current; }
    // Takes in what the ring gained and drops what it lost since the last call.
    void sync();
    const TrafficEvent &event(int row) const;

private:
    void rebuild();

    TrafficRecorder *recorder;
    std::deque<int> rows;   // ring indexes shown, in order
    int next = 0;           // first ring index not looked at yet
    Filter current = All;
};

class TrafficMonitor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 500;   // twice a second: live to the eye, a few paints to the exchange

    explicit TrafficMonitor(TrafficRecorder *recorder, QWidget *parent = nullptr);

    TrafficTableModel *model() const { return table_model; }
    // Brings the list and the statistics up to date now.
    void refresh();
    // Writes the events the filter shows; the file kind follows the name
    // (".csv", anything else plain text). Failures go to a message box.
    bool saveTo(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void saveAs();
    void showStats();
    void fitColumns();

    TrafficRecorder *recorder;
    TrafficTableModel *table_model = nullptr;
    QTableView *table = nullptr;
    QPushButton *pause_button = nullptr;
    QPushButton *clear_button = nullptr;
    QComboBox *filter_box = nullptr;
    QPushButton *save_button = nullptr;
    QLabel *state_label = nullptr;
    // Requests, replies, time-outs, exceptions, retries, other errors, mean and
    // maximum reply time, frames dropped that answered no request.
    static constexpr int kStatColumns = 9;
    QLabel *stat_cells[2][kStatColumns] = {};
    QTimer *refresh_timer = nullptr;
};
