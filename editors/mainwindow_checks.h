#pragma once
// The window's side of the relay and input assignment checks: the relay
// tables, the checks run on a setting with their message, and the page boxes
// a refused choice is put back in.
#include "editors/core/assignchecks.h"
#include "model/catalogue.h"
#include "model/globalvar.h"

#include <QObject>

class QWidget;
class SettingsModel;
class WidgetIndex;

class AssignChecksUi : public QObject
{
public:
    // The setting the next check runs on, and the last relay check's
    // conflict: the window's state, which these checks set.
    struct State {
        GlobalVar::s_parametr_item *&checkItem;
        int &relayCheckResult;
    };
    // window: parent of the message boxes; the relay and input boxes are
    // found through form. The relay tables are built here, from settings.
    AssignChecksUi(SettingsModel &settings, QWidget *window, WidgetIndex &form, State state);

    // Runs the check a row names on record (made checkItem first), shows its
    // message and refreshes the boxes; a relay check sets relayCheckResult.
    AssignChecks::Result Run_Check(Catalogue::Check check, GlobalVar::s_parametr_item *record);
    void Verify_Relay(signed short *p_func_relay, int mode);
    void Verify_Bin_Inputs(int num_input, GlobalVar::s_parametr_item *bin_input);
    void Update_Relay_Outs();
    void Update_Bin_Inputs();

    // The relay tables every protection record carries.
    signed short **relayOutsTable() { return tables.p_Relay_outs_info; }
    signed short **relayDriverTable() { return tables.p_Relay_Driver_Info; }
    signed short **relayAlarmTable() { return tables.p_Relay_Alarm_Info; }
    const GlobalVar::s_relay_outs_info &relayOutsInfo() const { return relay_outs_info; }

private:
    SettingsModel &settings;
    QWidget *const window;
    WidgetIndex &form;
    State state;
    AssignChecks::RelayTables tables;
    GlobalVar::s_relay_outs_info relay_outs_info;
};
