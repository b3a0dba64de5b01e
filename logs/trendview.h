#pragma once
// The "График" page of the measurements tab: a trend chart of the recorded
// measurements. The user picks the fields (several at once; one value axis
// per unit, and one per magnitude where a unit's fields lie more than ten
// times apart), the time window and may pause the view while recording goes on.
// The chart follows every new sample while it is shown and not paused.
// Also the exports of the recording: every sample as CSV, the chart as PNG.
#include <QStringList>
#include <QWidget>
#include <memory>

class TrendRecorder;

class TrendView : public QWidget
{
    Q_OBJECT

public:
    explicit TrendView(TrendRecorder &recorder, QWidget *parent = nullptr);
    ~TrendView() override;

    // Fields on the chart, by object name, in the order they were picked.
    QStringList selectedFields() const;
    void setSelectedFields(const QStringList &objectNames);
    static QStringList defaultFields();   // generator voltage, frequency, active power

    // Time windows offered, in seconds; 0 shows everything recorded.
    static QVector<int> windowChoices();
    int windowSeconds() const;
    void setWindowSeconds(int seconds);

    bool isPaused() const;
    void setPaused(bool paused);

    // Rebuilds the series from the recording (what every new sample runs).
    void redraw();
    // The chart as it is drawn now.
    QImage chartImage() const;
    // What "Сохранить PNG..." writes: the chart under exportTitle().
    QImage exportImage() const;
    // The controller and the date and time span shown.
    QString exportTitle() const;

    void exportCsv();
    void exportPng();
    void clearRecording();   // asks first

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildSeries();
    void updateButtons();

    struct Parts;
    std::unique_ptr<Parts> d;
    TrendRecorder &recorder;
};
