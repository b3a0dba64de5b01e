#pragma once
// The window's side of the measurements: the fields each status poll fills
// while the view is on, and the trend of every polled sample.
#include "logs/core/trendrecorder.h"

#include <QObject>

class ControllerData;
class ControllerLink;
class ExchangeEngine;
class TrendView;
class WidgetIndex;

class MeasurementsUi : public QObject
{
public:
    // The view is on while link.msr_view_active; the fields are found through form.
    MeasurementsUi(ControllerLink &link, ExchangeEngine &engine, ControllerData &data, WidgetIndex &form)
        : link(link), engine(engine), data(data), form(form) {}

    // The status poll shows the values while the view is on; the trend goes
    // on trend_tab, once at construction.
    void Measurements_Init(QWidget *trend_tab);
    void Msr_Data_Init();          // page refresh: fields to 0
    void View_Msr();
    void Switch_View();            // the start/stop button: the view on (access needed) or off

    const TrendRecorder &recorder() const { return trend_recorder; }
    TrendView *view() const { return trend_view; }

private:
    ControllerLink &link;
    ExchangeEngine &engine;
    ControllerData &data;
    WidgetIndex &form;
    // Every poll of the measurement block adds a sample; another controller clears it.
    TrendRecorder trend_recorder;
    TrendView *trend_view = nullptr;   // the "График" page of the measurements tab
};
