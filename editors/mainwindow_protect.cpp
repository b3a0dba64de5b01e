// The protection dialog and the analog input dialog, window side: the records
// they are opened with and the connections made at construction.
#include "editors/mainwindow_protect.h"
#include "model/settingsmodel.h"

#include "editors/core/protectinfo.h"
#include "editors/protectsetup.h"

// Dialogs holds references to the window's dialog pointers, so they may still be unset here and
// must be set before anything is opened. relays refers to tables owned elsewhere, which must
// outlive this object.
ProtectionUi::ProtectionUi(SettingsModel &settings, Dialogs dialogs, RelayTables relays)
    : settings(settings), dialogs(std::move(dialogs)), relays(relays)
{
}

namespace {
void setRelayTables(GlobalVar::s_protect_info_item &info, const ProtectionUi::RelayTables &relays)
{
    info.relay_outs_info = relays.outs;
    info.p_Relay_outs_info = relays.relayOuts;
    info.p_Relay_Driver_Info = relays.driver;
    info.p_Relay_Alarm_Info = relays.alarm;
}
} // namespace

bool ProtectionUi::Protect_Info_Of(const QString &firstNumber, GlobalVar::s_protect_info_item &info)
{
    bool isNumber = false;
    int number = firstNumber.toInt(&isNumber);
    // "2041" is used as it is; "s_2040_pushButton" is not a number, so the group's first number,
    // 2041, is derived from the name.
    if (!isNumber)
        number = ProtectInfo::firstNumberOfButton(firstNumber);
    // Built aside and copied out only on success, so a false result leaves the caller's record
    // untouched.
    GlobalVar::s_protect_info_item built;
    if (!ProtectInfo::protectionOf(settings, number, &prot_spare_item, built))
        return false;
    setRelayTables(built, relays);
    info = built;
    return true;
}

bool ProtectionUi::Open_Protection(const QString &firstNumber)
{
    GlobalVar::s_protect_info_item info;
    if (!Protect_Info_Of(firstNumber, info))
        return false;
    Prepare_Protect_Info(info);
    return true;
}

void ProtectionUi::Prepare_Protect_Info(const GlobalVar::s_protect_info_item &info)
{
    // The dialog is sent the member, not the caller's record: show() returns at once, and the
    // local record in Open_Protection is gone while the dialog is still open.
    protect_info_item = info;
    dialogs.sendProtect(protect_info_item);
    // Modality has to be set before show(), as Qt does not apply it to a window already visible.
    dialogs.protect->setModal(true);
    dialogs.protect->show();
}

bool ProtectionUi::Ain_Info_Of(int input, AinSetupRMI::s_AIN_settings &info)
{
    using namespace ProtectInfo;
    if (!isAin(input))
        return false;
    GlobalVar::s_parametr_item *block[kAinBlockSize];
    // One missing setting refuses the whole input, so a record handed out has no null pointer
    // among its block entries.
    for (int i = 0; i < kAinBlockSize; ++i)
        if (!(block[i] = settings.itemByAddress(ainBlockAddress(input, i))))
            return false;
    const GlobalVar::s_parametr_item *kind = settings.itemByAddress(ainKindAddress(input));
    if (!kind)
        return false;

    AinSetupRMI::s_AIN_settings built;
    // Indexed by which, so the order must match the constants from AinLevel1 to AinConnection; the
    // connection protection goes into prot_lv3.
    GlobalVar::s_protect_info_item *levels[] = {&built.prot_lv1, &built.prot_lv2, &built.prot_lv3};
    for (int which = AinLevel1; which <= AinConnection; ++which) {
        if (!ainProtectionOf(settings, input, which, &prot_spare_item, *levels[which]))
            return false;
        setRelayTables(*levels[which], relays);
    }
    // The kind is copied by value, whereas the sensor type and the entries below are pointers to
    // the settings themselves.
    built.type_of_ain = *kind;
    built.type_of_sensor = block[0];
    GlobalVar::s_parametr_item **r[] = {&built.r1, &built.r2, &built.r3, &built.r4,
                                        &built.r5, &built.r6, &built.r7, &built.r8};
    GlobalVar::s_parametr_item **v[] = {&built.val1, &built.val2, &built.val3, &built.val4,
                                        &built.val5, &built.val6, &built.val7, &built.val8};
    // Block layout: 0 is the sensor type, 1..8 the r entries, 9..16 the val entries, 17 and 18 the
    // 4 mA and 20 mA values. For i = 2, r3 takes block[3] and val3 takes block[11].
    for (int i = 0; i < 8; ++i) {
        *r[i] = block[1 + i];
        *v[i] = block[9 + i];
    }
    built.val_4mA = block[17];
    built.val_20mA = block[18];
    built.mb_start_address_config_rmi = ainBlockStart(input);
    built.mb_size_rmi = kAinBlockSize;
    info = built;
    return true;
}

bool ProtectionUi::Open_Ain_Setup(int input)
{
    AinSetupRMI::s_AIN_settings info;
    if (!Ain_Info_Of(input, info))
        return false;
    Prepare_AIN_Info(info);
    return true;
}

void ProtectionUi::Prepare_AIN_Info(const AinSetupRMI::s_AIN_settings &info)
{
    // Kept in the member for the same reason as the protection record: the dialog stays open after
    // this call returns.
    ain_rmi_settings = info;
    dialogs.sendAin(ain_rmi_settings);
    dialogs.ain->setModal(true);
    dialogs.ain->show();
}
