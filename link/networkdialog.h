#pragma once
// "Сетевое подключение": reach the controller through an Ethernet gateway
// (Modbus TCP) instead of the serial port. The controller's Modbus address is
// the same value the port settings show.
#include "link/core/netconfig.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class NetworkDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NetworkDialog(QWidget *parent = nullptr);

    // Fills the fields before the dialog is shown.
    void setValues(const NetConfig::s_net_settings &net, int address);
    NetConfig::s_net_settings network() const;
    int address() const;

    QCheckBox *net_enabled = nullptr;
    QLabel *label_host = nullptr;
    QLineEdit *net_host = nullptr;
    QLabel *label_port = nullptr;
    QSpinBox *net_port = nullptr;
    QLabel *label_adr = nullptr;
    QSpinBox *net_mb_adr = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    void apply();
};
