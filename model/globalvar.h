#pragma once
// Record types shared by the model, the link and the editors.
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
};

Q_DECLARE_METATYPE(GlobalVar::s_num_param_info)
