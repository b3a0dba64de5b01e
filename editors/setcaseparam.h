#pragma once
// Edits one enumerated parameter: the combo box lists the choice texts min..max.
#include "model/globalvar.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class SetCaseParam : public QDialog
{
    Q_OBJECT

public:
    explicit SetCaseParam(QWidget *parent = nullptr);

    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *writeButton = nullptr;
    QComboBox *paramSet = nullptr;

    qint16 workingValue() const { return param_item.value; }

signals:
    void send_mb_write_case_param(int req_mb_start_adr, int req_mb_size);

public slots:
    void recieve_case_param(GlobalVar::s_num_param_info case_param);

private slots:
    void on_paramSet_activated(int index);
    void on_okButton_clicked();
    void on_writeButton_clicked();
    void on_cancelButton_clicked();

private:
    GlobalVar::s_num_param_info case_param_info;
    GlobalVar::s_parametr_item param_item;   // working copy; value follows the choice
};
