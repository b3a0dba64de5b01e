// "Монитор обмена" (Сервис menu): the traffic monitor window.
#include "mainwindow.h"
#include "link/trafficmonitor.h"

void MainWindow::on_traffic_monitor_triggered()
{
    // Not modal: it stays open beside the window while the user works.
    if (!traffic_monitor_window)
        traffic_monitor_window = new TrafficMonitor(&traffic_recorder, this);
    traffic_monitor_window->show();
    traffic_monitor_window->raise();
    traffic_monitor_window->activateWindow();
}
