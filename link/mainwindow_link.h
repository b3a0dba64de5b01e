#pragma once
// The window's side of the controller link: the engine's host (status bar,
// boxes, progress dialog, settings table), the connection sequence's signals,
// the port, the password dialog, the clock and factory commands, and the
// traffic record with its monitor window.
#include "link/core/trafficrecorder.h"

#include <QObject>
#include <memory>

class ExchangeHost;
class MainWindow;
class NetworkConnection;
class QLabel;
class TrafficMonitor;

class LinkUi : public QObject
{
public:
    explicit LinkUi(MainWindow &window);
    ~LinkUi() override;

    void Create_MB_Master();   // the Modbus client, right after the form
    void Host_Init();          // the engine reports to the window from here on
    void Connection_Init();    // the link's signals to the window, once at construction

    void MB_Port_Connect();
    void Connect();
    void Disconnect();
    void Port_Settings();
    void Network_Settings();
    // How the program reaches the controller, for the status bar.
    QLabel *connectionLabel() const { return connection_label; }
    NetworkConnection &network() { return *net; }
    void Link_Error();
    void Enter_Password();
    void Set_Clock();
    void Return_To_Defaults();
    void Show_Traffic_Monitor();

    // Every request and its outcome since start-up (ring of the last 100,000)
    // and the link statistics; the "Монитор обмена" window shows them.
    TrafficRecorder &traffic() { return traffic_recorder; }

private:
    MainWindow &w;
    TrafficRecorder traffic_recorder;
    std::unique_ptr<ExchangeHost> link_host;
    TrafficMonitor *traffic_monitor_window = nullptr;   // made when first opened
    QLabel *connection_label = nullptr;
    std::unique_ptr<NetworkConnection> net;
    void Connect_Network();
};
