#pragma once
// Edits one protection (threshold, timer, two relay outputs, on/off, fault
// class, trip direction) through the references of an s_protect_info_item.
// Working copies are put back on "Применить" or "Записать"; "Записать" also
// asks the owner to write the protection's register block.
#include "model/globalvar.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <array>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;

class ProtectSetup : public QDialog
{
    Q_OBJECT

public:
    explicit ProtectSetup(QWidget *parent = nullptr);

    QGroupBox *status_groupBox = nullptr;
    QComboBox *status = nullptr;
    QGroupBox *value_groupBox = nullptr;
    QDoubleSpinBox *value = nullptr;
    QLabel *dim = nullptr;
    QGroupBox *relay_out1_groupBox = nullptr;
    QComboBox *relay_out1 = nullptr;
    QGroupBox *timer_groupBox = nullptr;
    QDoubleSpinBox *timer = nullptr;
    QLabel *seconds = nullptr;
    QGroupBox *relay_out2_groupBox = nullptr;
    QComboBox *relay_out2 = nullptr;
    QGroupBox *class_groupBox = nullptr;
    QComboBox *prot_class = nullptr;
    QGroupBox *type_groupBox = nullptr;
    QComboBox *type = nullptr;
    QGroupBox *buttons_groupBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *writeButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // Working raw values in record order: value, timer, out1, out2, status,
    // class, trip direction.
    enum Field { Value, Timer, Out1, Out2, Status, Class, AddParam, FieldCount };
    qint16 working(int field) const { return work[field]; }
    const GlobalVar::s_protect_info_item &record() const { return prot_info; }

signals:
    void send_mb_write_protect(int req_mb_start_adr, int req_mb_size);

public slots:
    void recieve_protect_parameters(GlobalVar::s_protect_info_item prot_param);

private slots:
    void on_value_valueChanged(double arg1);
    void on_timer_valueChanged(double arg1);
    void on_relay_out1_activated(int index);
    void on_relay_out2_activated(int index);
    void on_status_activated(int index);
    void on_prot_class_activated(int index);
    void on_type_activated(int index);
    void on_okButton_clicked();
    void on_cancelButton_clicked();
    void on_writeButton_clicked();
    void Verify_Relay(signed short *p_func_relay, int mode, signed short **p_Relay_outs_info,
                      signed short **p_Relay_Driver_Info, signed short **p_Relay_Alarm_Info,
                      GlobalVar::s_relay_outs_info *p_relay_outs_info);
    int precision_correction_func(int val, int prec);

private:
    std::array<GlobalVar::s_parametr_item *, FieldCount> references() const;   // record order
    void Commit();
    void Relay_Chosen(int field, QComboBox *box, int index);

    GlobalVar::s_protect_info_item prot_info;
    qint16 work[FieldCount] = {};
    QPointer<QMessageBox> conflict_box;   // one box for every refused relay choice
};
