// Measurements slots of the main window: switching the measurements view on
// and off and showing the values each status poll brings.
#include "mainwindow.h"
#include "mainwindow_form.h"

#include "logs/trendview.h"

#include <QDateTime>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

void MainWindow::Measurements_Init()
{
    controller_link.viewMeasurements = [this] { View_Msr(); };
    // A sample from each reply that brought the block: no request of its own.
    connect(&controller_link, &ControllerLink::measurementsPolled, this,
            [this] { trend_recorder.add(QDateTime::currentMSecsSinceEpoch(), controller_data); });
    connect(&controller_link, &ControllerLink::identified, this, [this] {
        trend_recorder.setController(controller_data.modelName() + QLatin1Char('/') + controller_data.serialNumber());
    });
    if (auto *tab = findChild<QWidget *>(QStringLiteral("msr_trend_tab"))) {
        trend_view = new TrendView(trend_recorder, tab);
        tab->layout()->addWidget(trend_view);
    }
}

void MainWindow::View_Msr()
{
    for (const Measurements::Field &f : Measurements::fields())
        if (auto *edit = form_index.find<QLineEdit *>(QLatin1String(f.objectName)))
            edit->setText(Measurements::text(f, controller_data));
}

void MainWindow::Msr_Data_Init()
{
    for (const Measurements::Field &f : Measurements::fields())
        if (auto *edit = form_index.find<QLineEdit *>(QLatin1String(f.objectName)))
            edit->setText(QStringLiteral("0"));
}

void MainWindow::on_msr_start_pushButton_clicked()
{
    auto *button = form_index.find<QPushButton *>(QStringLiteral("msr_start_pushButton"));
    if (msr_view_active) {
        if (button)
            button->setText(Measurements::startText());
        msr_view_active = false;
        return;
    }
    if (!Access_Gate())
        return;
    if (button)
        button->setText(Measurements::stopText());
    msr_view_active = true;
}
