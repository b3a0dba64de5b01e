#pragma once
// The window's side of the measurements: the fields each status poll fills
// while the view is on, and the trend of every polled sample.
#include "logs/core/trendrecorder.h"

#include <QObject>

class MainWindow;
class TrendView;

class MeasurementsUi : public QObject
{
public:
    explicit MeasurementsUi(MainWindow &window) : w(window) {}

    void Measurements_Init();      // the status poll shows the values while the view is on
    void Msr_Data_Init();          // page refresh: fields to 0
    void View_Msr();
    void Switch_View();            // the start/stop button: the view on (access needed) or off

    const TrendRecorder &recorder() const { return trend_recorder; }
    TrendView *view() const { return trend_view; }

private:
    MainWindow &w;
    // Every poll of the measurement block adds a sample; another controller clears it.
    TrendRecorder trend_recorder;
    TrendView *trend_view = nullptr;   // the "График" page of the measurements tab
};
