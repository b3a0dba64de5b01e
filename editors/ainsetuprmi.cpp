#include "editors/ainsetuprmi.h"

AinSetupRMI::AinSetupRMI(QWidget *parent) : QDialog(parent) {}
void AinSetupRMI::recieve_settings_ain_rmi(AinSetupRMI::s_AIN_settings s) { ain_info = s; }
void AinSetupRMI::recieve_mb_write_protect(int a, int n) { emit ain_send_mb_write_protect(a, n); }
void AinSetupRMI::on_ain_r1_valueChanged(double) {}
void AinSetupRMI::on_ain_r2_valueChanged(double) {}
void AinSetupRMI::on_ain_r3_valueChanged(double) {}
void AinSetupRMI::on_ain_r4_valueChanged(double) {}
void AinSetupRMI::on_ain_r5_valueChanged(double) {}
void AinSetupRMI::on_ain_r6_valueChanged(double) {}
void AinSetupRMI::on_ain_r7_valueChanged(double) {}
void AinSetupRMI::on_ain_r8_valueChanged(double) {}
void AinSetupRMI::on_ain_val1_valueChanged(double) {}
void AinSetupRMI::on_ain_val2_valueChanged(double) {}
void AinSetupRMI::on_ain_val3_valueChanged(double) {}
void AinSetupRMI::on_ain_val4_valueChanged(double) {}
void AinSetupRMI::on_ain_val5_valueChanged(double) {}
void AinSetupRMI::on_ain_val6_valueChanged(double) {}
void AinSetupRMI::on_ain_val7_valueChanged(double) {}
void AinSetupRMI::on_ain_val8_valueChanged(double) {}
void AinSetupRMI::on_ain_val_4mA_valueChanged(double) {}
void AinSetupRMI::on_ain_val_20mA_valueChanged(double) {}
void AinSetupRMI::on_ain6_func_4002_activated(int) {}
void AinSetupRMI::on_okButton_clicked() {}
void AinSetupRMI::on_writeButton_clicked() {}
void AinSetupRMI::on_cancelButton_clicked() {}
void AinSetupRMI::on_ain_prot_lv1Button_clicked() {}
void AinSetupRMI::on_ain_prot_lv2Button_clicked() {}
void AinSetupRMI::on_sens_protButton_clicked() {}
void AinSetupRMI::Prepare_AIN_Protect_Info(GlobalVar::s_protect_info_item *) {}
int AinSetupRMI::precision_correction_func(int val, int) { return val; }
