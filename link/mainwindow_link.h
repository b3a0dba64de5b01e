#pragma once
// The window's side of the controller link: the engine's host (status bar,
// boxes, progress dialog, settings table), the connection sequence's signals,
// the port, the password dialog, the clock and factory commands, and the
// traffic record with its monitor window.
#include "link/core/modbusrtuclient.h"
#include "link/core/trafficrecorder.h"
#include "editors/core/assignchecks.h"
#include "model/globalvar.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class ControllerLink;
class ExchangeEngine;
class ExchangeHost;
class NetworkConnection;
class Password;
class QLabel;
class QMainWindow;
class QProgressDialog;
class QTimer;
class SettingsDialog;
class SettingsModel;
class TrafficMonitor;
class WidgetIndex;

class LinkUi : public QObject
{
public:
    // The window's link state, kept under the window's names there; the link
    // sets it.
    struct State {
        ModbusRtuClient *&client;      // mb_master, made by Create_MB_Master
        bool &portOpen;                // port_open
        QString &portName;             // com_port_name
        QString &portDescriptor;       // com_port_descriptor
        bool &settingsTableCreated;    // settings_table_created
    };
    // The window's widgets the link shows itself in; made after this class, in
    // the window's constructor, and handed over by Connection_Init.
    struct Widgets {
        QProgressDialog *progress;
        QTimer *statusTimer;
        QTimer *errorTimer;
        QLabel *controllerLabel;
        QLabel *settingsLabel;
        SettingsDialog *portDialog;
        Password *passwordDialog;
    };
    // What the link asks of the rest of the window.
    struct Actions {
        std::function<void()> createSettingsTable;   // Create_Settings_Table
        std::function<void()> updateSettingsTable;   // Update_Settings_Table
        std::function<void()> defaultSettingsLoad;   // Default_Settings_Load, with its box
        std::function<bool()> confirmWriteAll;       // before "Записать"
        std::function<AssignChecks::Result(Catalogue::Check, GlobalVar::s_parametr_item *)> runCheck;
        std::function<void()> unlockTabs;            // the tabs a matching password opens
    };
    // window: parent of the boxes, the dialogs' owner, its status bar the
    // link's messages; form: the page widgets a corrected setting selects in.
    LinkUi(SettingsModel &settings, ExchangeEngine &engine, ControllerLink &controller, QMainWindow *window,
           WidgetIndex &form, State state, Actions actions);
    ~LinkUi() override;

    void Create_MB_Master();   // the Modbus client, right after the form
    void Connection_Init(const Widgets &widgets);   // once at construction, after the widgets
    void Host_Init();          // the engine reports to the window from here on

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
    class Host;   // the engine's ExchangeHost, over the members below

    SettingsModel &settings;
    ExchangeEngine &engine;
    ControllerLink &controller;
    QMainWindow *const window;
    WidgetIndex &form;
    State state;
    Actions actions;
    Widgets widgets{};

    TrafficRecorder traffic_recorder;
    std::unique_ptr<ExchangeHost> link_host;
    TrafficMonitor *traffic_monitor_window = nullptr;   // made when first opened
    QLabel *connection_label = nullptr;
    std::unique_ptr<NetworkConnection> net;
    void Connect_Network();
    void showStatus(const QString &text);
};
