// "Монитор обмена" (Сервис menu): the traffic monitor window.
#include "link/mainwindow_link.h"
#include "app/windowplace.h"
#include "link/trafficmonitor.h"

#include <QMainWindow>

void LinkUi::Show_Traffic_Monitor()
{
    // Not modal: it stays open beside the window while the user works.
    if (!traffic_monitor_window)
        traffic_monitor_window = new TrafficMonitor(&traffic_recorder, window);
    if (!traffic_monitor_window->isVisible())
        WindowPlace::onScreenOf(traffic_monitor_window, window);
    traffic_monitor_window->show();
    traffic_monitor_window->raise();
    traffic_monitor_window->activateWindow();
}
