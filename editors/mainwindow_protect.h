#pragma once
// The window's side of the protection dialog and the analog input dialog: the
// records they are opened with, kept here while a dialog is open. The settings
// pages' buttons open them through this class.
#include "editors/ainsetuprmi.h"
#include "model/globalvar.h"

#include <QObject>
#include <QString>
#include <functional>

class ProtectSetup;
class SettingsModel;

class ProtectionUi : public QObject
{
public:
    // The two dialogs (made after this class, in the window's constructor) and
    // the window's signals that hand them their record.
    struct Dialogs {
        ProtectSetup *&protect;
        AinSetupRMI *&ain;
        std::function<void(const GlobalVar::s_protect_info_item &)> sendProtect;
        std::function<void(const AinSetupRMI::s_AIN_settings &)> sendAin;
    };
    // The relay check tables every protection record carries.
    struct RelayTables {
        const GlobalVar::s_relay_outs_info &outs;
        signed short **relayOuts;
        signed short **driver;
        signed short **alarm;
    };
    ProtectionUi(SettingsModel &settings, Dialogs dialogs, RelayTables relays);

    // Opens the protection dialog (non-blocking, modal) for the protection
    // group whose first parameter number is firstNumber: a button named
    // s_NNNN_... opens the group starting at NNNN + 1 ("1001" for
    // s_1000_lv1_pushButton, "2041" for s_2040_pushButton, "3061" for
    // s_3060_pushButton). The button's object name itself is taken too.
    // Returns false, opening nothing, for anything else.
    bool Open_Protection(const QString &firstNumber);
    // The record Open_Protection sends for that group; false when unknown.
    bool Protect_Info_Of(const QString &firstNumber, GlobalVar::s_protect_info_item &info);
    // Opens the analog input dialog (non-blocking, modal) for input 6..10, the
    // "Настройка" button of that input; false, opening nothing, outside 6..10.
    bool Open_Ain_Setup(int input);
    // The record Open_Ain_Setup sends for that input; false outside 6..10.
    bool Ain_Info_Of(int input, AinSetupRMI::s_AIN_settings &info);
    // Stores the record, sends it to the dialog and shows the dialog.
    void Prepare_Protect_Info(const GlobalVar::s_protect_info_item &info);
    void Prepare_AIN_Info(const AinSetupRMI::s_AIN_settings &info);

    // The records last sent to the dialogs.
    const GlobalVar::s_protect_info_item &protectInfo() const { return protect_info_item; }
    const AinSetupRMI::s_AIN_settings &ainInfo() const { return ain_rmi_settings; }
    // Stands in for the fields a protection does not have; in no register block.
    GlobalVar::s_parametr_item &spareItem() { return prot_spare_item; }

private:
    SettingsModel &settings;
    Dialogs dialogs;
    RelayTables relays;
    GlobalVar::s_protect_info_item protect_info_item;
    AinSetupRMI::s_AIN_settings ain_rmi_settings;
    GlobalVar::s_parametr_item prot_spare_item;
};
