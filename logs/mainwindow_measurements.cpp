// Measurements slots of the main window: switching the measurements view on
// and off and showing the values each status poll brings.
#include "mainwindow.h"
#include "mainwindow_form.h"

#include <QLineEdit>
#include <QPushButton>

void MainWindow::Measurements_Init()
{
    controller_link.viewMeasurements = [this] { View_Msr(); };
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
