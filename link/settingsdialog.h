#pragma once
// Choice of the serial port and the controller's Modbus address. The working
// triple follows the widgets; "ОК" copies it into the applied triple that the
// window reads.
#include "link/core/portconfig.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    using s_port_settings = PortConfig::s_port_settings;

    explicit SettingsDialog(QWidget *parent = nullptr);

    s_port_settings Get_Settings() const { return applied; }
    s_port_settings Working_Settings() const { return working; }

    QGroupBox *settings_port = nullptr;
    QComboBox *com_port = nullptr;
    QPushButton *scanButton = nullptr;
    QLabel *label_adr_1 = nullptr;
    QSpinBox *mb_adr = nullptr;
    QPushButton *applyButton = nullptr;

private slots:
    void on_scanButton_pressed();
    void on_com_port_activated(const QString &arg1);
    void on_mb_adr_valueChanged(int arg1);
    void on_applyButton_pressed();

private:
    void Scan_Ports();
    void Take_Port_Entry(const QString &text);

    s_port_settings working;
    s_port_settings applied;
};
