#pragma once
// Record types shared by the model, the link and the editors.
#include "model/check.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class GlobalVar
{
public:
    // One parameter: current raw value and the limits an editor offers.
    struct s_parametr_item {
        qint16 value = 0;
        qint16 min = 0;
        qint16 max = 0;
    };

    // One all-settings row.
    struct s_param_info {
        int type = 0;                 // 0 tenths, 1 integer, 2 choice, 3 hundredths
        s_parametr_item *item = nullptr;
        QString unit;
        QString number;
        int address = 0;              // holding address of the row's record
        QString name;
        QString verify;               // check operation name, empty for none
        Catalogue::Check check = Catalogue::Check::None;   // the same, resolved
    };

    // What the window hands to the single-parameter dialogs.
    struct s_num_param_info {
        s_parametr_item *item = nullptr;
        QString unit;
        QString number;
        int address = 0;
        double step = 1.0;
        int decimals = 0;
    };

    // References to the engine-function settings of relays 3, 24, 25, 26, 27,
    // 29, 43 and 45, in that order.
    struct s_relay_outs_info {
        signed short *p_relay_func[8] = {};
    };

    // What the window hands to the protection dialog: references to the
    // protection's settings (absent fields point at a spare item), the numbers
    // for the box titles, which boxes apply, the register block to write and
    // the relay tables of the assignment check.
    struct s_protect_info_item {
        s_parametr_item *s_prot_value = nullptr;
        s_parametr_item *s_prot_time = nullptr;
        s_parametr_item *s_prot_out1 = nullptr;
        s_parametr_item *s_prot_out2 = nullptr;
        s_parametr_item *s_prot_sts = nullptr;
        s_parametr_item *s_prot_class = nullptr;
        s_parametr_item *s_prot_add_param = nullptr;
        QString str_dim_prot_value;
        QString name_value;
        QString name_timer;
        QString name_out1;
        QString name_out2;
        QString name_status;
        QString name_prot_class;
        QString name_add_param;
        qint32 attr_prot_value = 0;
        qint32 attr_prot_timer = 0;
        qint32 attr_add_param = 0;
        qint32 mb_start_address_prot = 0;
        qint32 mb_size_prot = 0;
        double value_step = 0.1;
        qint32 value_decimals = 1;
        double timer_step = 0.1;
        qint32 timer_decimals = 1;
        s_relay_outs_info relay_outs_info;
        signed short **p_Relay_outs_info = nullptr;
        signed short **p_Relay_Driver_Info = nullptr;
        signed short **p_Relay_Alarm_Info = nullptr;
    };
};

Q_DECLARE_METATYPE(GlobalVar::s_num_param_info)
Q_DECLARE_METATYPE(GlobalVar::s_protect_info_item)
