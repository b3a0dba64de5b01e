/*
 * Asks for a number and holds it twice: the pending value follows the spin box, the accepted one
 * changes on confirmation. The slots are bound by object name, so the names given in the
 * constructor are part of the wiring.
 */
#include "link/password.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Password::Password(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Password"));
    resize(178, 163);
    setWindowTitle(tr("Ввод пароля"));

    auto *layout = new QVBoxLayout(this);
    password_groupBox = new QGroupBox(tr("Введите пароль"), this);
    password_groupBox->setObjectName(QStringLiteral("password_groupBox"));
    layout->addWidget(password_groupBox);

    auto *boxLayout = new QVBoxLayout(password_groupBox);
    password = new QSpinBox(password_groupBox);
    password->setObjectName(QStringLiteral("password"));
    password->setRange(0, 9999);
    password->setValue(0);
    boxLayout->addWidget(password);

    auto *buttons = new QHBoxLayout();
    ok_pushButton = new QPushButton(tr("Ввод"), password_groupBox);
    ok_pushButton->setObjectName(QStringLiteral("ok_pushButton"));
    ok_pushButton->setDefault(true);
    cancel_pushButton = new QPushButton(tr("Отмена"), password_groupBox);
    cancel_pushButton->setObjectName(QStringLiteral("cancel_pushButton"));
    // An auto-default button takes over Enter when it has the focus; switched off, Enter there
    // still confirms.
    cancel_pushButton->setAutoDefault(false);
    buttons->addWidget(ok_pushButton);
    buttons->addWidget(cancel_pushButton);
    boxLayout->addLayout(buttons);

    // Needs the children to exist and be named already: "password" with valueChanged finds
    // on_password_valueChanged. A renamed widget loses its slot.
    QMetaObject::connectSlotsByName(this);
}

void Password::on_password_valueChanged(int arg1)
{
    pending_password = static_cast<quint16>(arg1);
}

void Password::on_ok_pushButton_clicked()
{
    accepted_password = pending_password;
    accept();
}

void Password::on_cancel_pushButton_clicked()
{
    reject();
}
