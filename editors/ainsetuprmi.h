/*
 * Declares the dialog that edits the settings of one analog input at a time. A record of pointers
 * to the settings arrives through the slot recieve_settings_ain_rmi and is kept in ain_info,
 * beside an array of raw 16-bit values that follows the block order. Requests leave the class as
 * signals that carry a start address and a size, so the header names no transport. The slots are
 * named after the widgets they serve.
 */
#pragma once
// Edits one analog input: the measured quantity, the eight-point sender curve
// (RMI) or the 4-20 mA scaling, and opens its three protections in a
// ProtectSetup of its own. One instance serves all five inputs.
#include "model/globalvar.h"

#include <QDialog>

class ProtectSetup;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;

class AinSetupRMI : public QDialog
{
    Q_OBJECT

public:
    // What the window hands to the dialog for one input.
    struct s_AIN_settings {
        GlobalVar::s_parametr_item type_of_ain;            // copy of the input kind
        // Held by pointer, unlike type_of_ain: a write through one of these pointers changes the
        // caller's item at once, so the items must outlive the dialog's use of the record. They
        // start as null, which lets a default-made record exist before an input is chosen.
        GlobalVar::s_parametr_item *type_of_sensor = nullptr;
        GlobalVar::s_parametr_item *r1 = nullptr;
        GlobalVar::s_parametr_item *r2 = nullptr;
        GlobalVar::s_parametr_item *r3 = nullptr;
        GlobalVar::s_parametr_item *r4 = nullptr;
        GlobalVar::s_parametr_item *r5 = nullptr;
        GlobalVar::s_parametr_item *r6 = nullptr;
        GlobalVar::s_parametr_item *r7 = nullptr;
        GlobalVar::s_parametr_item *r8 = nullptr;
        GlobalVar::s_parametr_item *val1 = nullptr;
        GlobalVar::s_parametr_item *val2 = nullptr;
        GlobalVar::s_parametr_item *val3 = nullptr;
        GlobalVar::s_parametr_item *val4 = nullptr;
        GlobalVar::s_parametr_item *val5 = nullptr;
        GlobalVar::s_parametr_item *val6 = nullptr;
        GlobalVar::s_parametr_item *val7 = nullptr;
        GlobalVar::s_parametr_item *val8 = nullptr;
        qint32 mb_start_address_config_rmi = 0;
        qint32 mb_size_rmi = 0;
        GlobalVar::s_parametr_item *val_4mA = nullptr;
        GlobalVar::s_parametr_item *val_20mA = nullptr;
        GlobalVar::s_protect_info_item prot_lv1;           // level 1
        GlobalVar::s_protect_info_item prot_lv2;           // level 2
        GlobalVar::s_protect_info_item prot_lv3;           // connection fault
    };

    // The block's settings in register order: quantity, R1..R8, V1..V8, 4 mA, 20 mA.
    static constexpr int kBlockCount = 19;

    explicit AinSetupRMI(QWidget *parent = nullptr);

    QGroupBox *rmi_groupBox = nullptr;          // "Характеристика RMI"
    // Indexes start at 0 while the names start at 1. In block order the quantity is 0, ain_r[i] is
    // 1 + i, ain_val[i] is 9 + i, and the two current points are 17 and 18, so ain_val[2], the
    // third value, has block index 11.
    QDoubleSpinBox *ain_r[8] = {};               // ain_r1 .. ain_r8
    QDoubleSpinBox *ain_val[8] = {};             // ain_val1 .. ain_val8
    QGroupBox *ma_groupBox = nullptr;           // "Характеристика 4-20 mA"
    QDoubleSpinBox *ain_val_4mA = nullptr;
    QDoubleSpinBox *ain_val_20mA = nullptr;
    QGroupBox *sensor_groupBox = nullptr;       // "Тип датчика"
    QComboBox *ain6_func_4002 = nullptr;
    QGroupBox *prot_groupBox = nullptr;         // "Защита"
    QPushButton *ain_prot_lv1Button = nullptr;
    QPushButton *ain_prot_lv2Button = nullptr;
    QGroupBox *sens_groupBox = nullptr;         // "Контроль цепей подключения"
    QPushButton *sens_protButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *writeButton = nullptr;
    QPushButton *cancelButton = nullptr;
    ProtectSetup *protect_setup = nullptr;      // the input's protections

    // i must lie in 0..18; the array is read without a range test.
    qint16 working(int i) const { return work[i]; }
    const s_AIN_settings &record() const { return ain_info; }

signals:
    void send_ain_prot_param(GlobalVar::s_protect_info_item ain_prot_param);
    void send_mb_write_ain_info(int req_mb_start_adr, int req_mb_size);
    void ain_send_mb_write_protect(int mb_prot_start_adr, int mb_prot_size);

public slots:
    void recieve_settings_ain_rmi(AinSetupRMI::s_AIN_settings ain_settings);
    void recieve_mb_write_protect(int req_mb_start_adr, int req_mb_size);

private slots:
    // These names follow the on_object_signal pattern that Qt's connectSlotsByName matches. Where
    // that call makes the connections, renaming a widget or a slot alone breaks the pair without a
    // compile error.
    void on_ain_r1_valueChanged(double arg1);
    void on_ain_r2_valueChanged(double arg1);
    void on_ain_r3_valueChanged(double arg1);
    void on_ain_r4_valueChanged(double arg1);
    void on_ain_r5_valueChanged(double arg1);
    void on_ain_r6_valueChanged(double arg1);
    void on_ain_r7_valueChanged(double arg1);
    void on_ain_r8_valueChanged(double arg1);
    void on_ain_val1_valueChanged(double arg1);
    void on_ain_val2_valueChanged(double arg1);
    void on_ain_val3_valueChanged(double arg1);
    void on_ain_val4_valueChanged(double arg1);
    void on_ain_val5_valueChanged(double arg1);
    void on_ain_val6_valueChanged(double arg1);
    void on_ain_val7_valueChanged(double arg1);
    void on_ain_val8_valueChanged(double arg1);
    void on_ain_val_4mA_valueChanged(double arg1);
    void on_ain_val_20mA_valueChanged(double arg1);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, whereas a spin
    // box emits valueChanged for a change made by setValue too.
    void on_ain6_func_4002_activated(int index);
    void on_okButton_clicked();
    void on_writeButton_clicked();
    void on_cancelButton_clicked();
    void on_ain_prot_lv1Button_clicked();
    void on_ain_prot_lv2Button_clicked();
    void on_sens_protButton_clicked();
    void Prepare_AIN_Protect_Info(GlobalVar::s_protect_info_item *rmi_prot_param);
    int precision_correction_func(int val, int prec);

private:
    GlobalVar::s_parametr_item *reference(int i) const;   // block order
    QDoubleSpinBox *spinOf(int i) const;                  // none for the quantity
    void Show_Setting(int i);
    void Store_Edited(int i, double shown);
    void Commit();

    s_AIN_settings ain_info;
    // Separate storage from the items ain_info points to: changing an entry here leaves the
    // setting itself alone.
    qint16 work[kBlockCount] = {};
};

// Has to stand outside the class and after its full definition, because the macro specialises a
// global template on the type.
Q_DECLARE_METATYPE(AinSetupRMI::s_AIN_settings)
