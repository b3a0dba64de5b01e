// Measurements slots of the main window: switching the measurements view on
// and off and showing the values each status poll brings.
#include "logs/mainwindow_measurements.h"
#include "logs/core/measurements.h"
#include "app/mainwindow.h"
#include "app/mainwindow_form.h"

#include "logs/trendview.h"

#include <QDateTime>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

void MeasurementsUi::Measurements_Init()
{
    w.controller_link.viewMeasurements = [this] { w.View_Msr(); };
    // A sample from each reply that brought the block: no request of its own.
    connect(&w.controller_link, &ControllerLink::measurementsPolled, this,
            [this] { trend_recorder.add(QDateTime::currentMSecsSinceEpoch(), w.controller_data); });
    connect(&w.controller_link, &ControllerLink::identified, this, [this] {
        trend_recorder.setController(w.controller_data.modelName() + QLatin1Char('/') + w.controller_data.serialNumber());
    });
    if (auto *tab = w.findChild<QWidget *>(QStringLiteral("msr_trend_tab"))) {
        trend_view = new TrendView(trend_recorder, tab);
        tab->layout()->addWidget(trend_view);
    }
}

void MeasurementsUi::View_Msr()
{
    for (const Measurements::Field &f : Measurements::fields())
        if (auto *edit = w.form_index.find<QLineEdit *>(QLatin1String(f.objectName)))
            edit->setText(Measurements::text(f, w.controller_data));
}

void MeasurementsUi::Msr_Data_Init()
{
    for (const Measurements::Field &f : Measurements::fields())
        if (auto *edit = w.form_index.find<QLineEdit *>(QLatin1String(f.objectName)))
            edit->setText(QStringLiteral("0"));
}

void MeasurementsUi::Switch_View()
{
    auto *button = w.form_index.find<QPushButton *>(QStringLiteral("msr_start_pushButton"));
    if (w.msr_view_active) {
        if (button)
            button->setText(Measurements::startText());
        w.msr_view_active = false;
        return;
    }
    if (!w.Access_Gate())
        return;
    if (button)
        button->setText(Measurements::stopText());
    w.msr_view_active = true;
}

// ---- the window's names ----

void MainWindow::View_Msr() { measurements_ui->View_Msr(); }
void MainWindow::on_msr_start_pushButton_clicked() { measurements_ui->Switch_View(); }
