#include "editors/protectsetup.h"

ProtectSetup::ProtectSetup(QWidget *parent) : QDialog(parent) {}
void ProtectSetup::recieve_protect_parameters(GlobalVar::s_protect_info_item prot_param) { prot_info = prot_param; }
void ProtectSetup::on_value_valueChanged(double) {}
void ProtectSetup::on_timer_valueChanged(double) {}
void ProtectSetup::on_relay_out1_activated(int) {}
void ProtectSetup::on_relay_out2_activated(int) {}
void ProtectSetup::on_status_activated(int) {}
void ProtectSetup::on_prot_class_activated(int) {}
void ProtectSetup::on_type_activated(int) {}
void ProtectSetup::on_okButton_clicked() {}
void ProtectSetup::on_cancelButton_clicked() {}
void ProtectSetup::on_writeButton_clicked() {}
void ProtectSetup::Verify_Relay(signed short *, int, signed short **, signed short **, signed short **,
                                GlobalVar::s_relay_outs_info *) {}
int ProtectSetup::precision_correction_func(int val, int) { return val; }
