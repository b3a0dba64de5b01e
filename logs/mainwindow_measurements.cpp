// Measurements slots of the main window: switching the measurements view on
// and off and showing the values each status poll brings.
#include "logs/mainwindow_measurements.h"
#include "logs/core/measurements.h"
#include "app/formconnect.h"
#include "link/core/controllerlink.h"
#include "link/core/exchangeengine.h"

#include "logs/trendview.h"

#include <QDateTime>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

// Recording does not depend on the view being switched on: each measurementsPolled signal adds a
// sample, while the link's viewMeasurements hook only refreshes the text fields.
void MeasurementsUi::Measurements_Init(QWidget *trend_tab)
{
    link.viewMeasurements = [this] { View_Msr(); };
    // A sample from each reply that brought the block: no request of its own.
    connect(&link, &ControllerLink::measurementsPolled, this,
            [this] { trend_recorder.add(QDateTime::currentMSecsSinceEpoch(), data); });
    connect(&link, &ControllerLink::identified, this, [this] {
        // Model and serial number together identify the recording's controller, so two units of
        // the same model still count as different ones.
        trend_recorder.setController(data.modelName() + QLatin1Char('/') + data.serialNumber());
    });
    // Without a tab the samples are still recorded, just not charted. A given tab must already
    // have a layout, since the chart is added to it.
    if (trend_tab) {
        trend_view = new TrendView(trend_recorder, trend_tab);
        trend_tab->layout()->addWidget(trend_view);
    }
}

void MeasurementsUi::View_Msr()
{
    for (const Measurements::Field &f : Measurements::fields())
        if (auto *edit = form.find<QLineEdit *>(QLatin1String(f.objectName)))
            edit->setText(Measurements::text(f, data));
}

void MeasurementsUi::Msr_Data_Init()
{
    for (const Measurements::Field &f : Measurements::fields())
        if (auto *edit = form.find<QLineEdit *>(QLatin1String(f.objectName)))
            edit->setText(QStringLiteral("0"));
}

// Switching off returns before the access check, so it works without access. A refused gate leaves
// both the flag and the button text as they were, and a missing button does not stop the flag from
// changing.
void MeasurementsUi::Switch_View()
{
    auto *button = form.find<QPushButton *>(QStringLiteral("msr_start_pushButton"));
    if (link.msr_view_active) {
        if (button)
            button->setText(Measurements::startText());
        link.msr_view_active = false;
        return;
    }
    if (!engine.Access_Gate())
        return;
    if (button)
        button->setText(Measurements::stopText());
    link.msr_view_active = true;
}
