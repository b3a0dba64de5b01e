// Controller link slots of the main window.
#include "mainwindow.h"

void MainWindow::MB_Mas_Init() {}
void MainWindow::VTAN_Read_Status() {}
void MainWindow::VTAN_Error_Handler() {}
void MainWindow::on_connect_triggered() {}
void MainWindow::on_enter_password_triggered() {}
