// The protection dialog and the analog input dialog, window side.
#include "mainwindow.h"
#include "editors/protectsetup.h"

bool MainWindow::Open_Protection(const QString &) { return false; }
bool MainWindow::Protect_Info_Of(const QString &, GlobalVar::s_protect_info_item &) { return false; }
bool MainWindow::Open_Ain_Setup(int) { return false; }
bool MainWindow::Ain_Info_Of(int, AinSetupRMI::s_AIN_settings &) { return false; }
void MainWindow::Prepare_Protect_Info(const GlobalVar::s_protect_info_item &) {}
void MainWindow::Prepare_AIN_Info(const AinSetupRMI::s_AIN_settings &) {}
void MainWindow::Protect_Init() {}
