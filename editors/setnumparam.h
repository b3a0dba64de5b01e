/*
 * Declares a dialog that edits a private copy of a parameter and stores it back only on request.
 */
#pragma once
// Edits one numeric parameter (tenths, integer, hundredths) of the settings image.
#include "model/globalvar.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class SetNumParam : public QDialog
{
    Q_OBJECT

public:
    explicit SetNumParam(QWidget *parent = nullptr);

    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *writeButton = nullptr;
    QLabel *minLabel = nullptr;
    QDoubleSpinBox *paramSet = nullptr;
    QLabel *dimLabel = nullptr;
    QLabel *maxLabel = nullptr;

    // The raw number, not the shown one: 125 at step 0.1 appears as 12.5.
    qint16 workingValue() const { return param_item.value; }

signals:
    // Emitted after the value has been stored in the item.
    void send_mb_write_num_param(int req_mb_start_adr, int req_mb_size);

public slots:
    void recieve_num_param(GlobalVar::s_num_param_info num_param);
    int precision_correction_func(int val, int prec);

private slots:
    void on_paramSet_valueChanged(double arg1);
    void on_okButton_clicked();
    void on_writeButton_clicked();
    void on_cancelButton_clicked();

private:
    // Its item pointer refers to the caller's data, which must outlive the editing.
    GlobalVar::s_num_param_info num_param_info;
    GlobalVar::s_parametr_item param_item;   // working copy; value follows the spin box
};
