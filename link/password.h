#pragma once
// Entry of the controller's access password. "Ввод" takes the typed value as the
// accepted password, "Отмена" keeps the previous one; both close the dialog.
#include <QDialog>

class QGroupBox;
class QPushButton;
class QSpinBox;

class Password : public QDialog
{
    Q_OBJECT

public:
    explicit Password(QWidget *parent = nullptr);

    quint16 Get_Password() const { return accepted_password; }

    QGroupBox *password_groupBox = nullptr;
    QSpinBox *password = nullptr;
    QPushButton *ok_pushButton = nullptr;
    QPushButton *cancel_pushButton = nullptr;

private slots:
    void on_password_valueChanged(int arg1);
    void on_ok_pushButton_clicked();
    void on_cancel_pushButton_clicked();

private:
    quint16 accepted_password = 0;
    quint16 pending_password = 0;
};
