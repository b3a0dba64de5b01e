/*
 * Lets the user pick one enumerated value from a list. recieve_case_param copies the item and
 * lists the texts from min upwards, a choice changes only that copy, and "Применить" or "Записать"
 * stores its value through the record's pointer. The list position is always relative to min, in
 * both directions.
 */
#include "editors/setcaseparam.h"

#include "model/catalogue.h"

#include <QComboBox>
#include <QPushButton>

SetCaseParam::SetCaseParam(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SetCaseParam"));
    resize(438, 103);
    setModal(true);

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(10, 70, 138, 23);
    okButton->setText(QStringLiteral("Применить"));

    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(150, 70, 138, 23);
    cancelButton->setText(QStringLiteral("Отмена"));

    writeButton = new QPushButton(this);
    writeButton->setObjectName(QStringLiteral("writeButton"));
    writeButton->setGeometry(290, 70, 138, 23);
    writeButton->setText(QStringLiteral("Записать"));

    paramSet = new QComboBox(this);
    paramSet->setObjectName(QStringLiteral("paramSet"));
    // The whole width of the dialog: the longest choices ("ОТКЛЮЧЕНИЕ ВГ/ВС")
    // at 14 pt do not fit the narrower box and would look like shorter ones.
    paramSet->setGeometry(10, 20, 418, 31);
    QFont f = paramSet->font();
    f.setPointSize(14);
    paramSet->setFont(f);

    setWindowTitle(QStringLiteral("Установка параметра"));
    // Needs the children created and named, since the slots are found by object name.
    QMetaObject::connectSlotsByName(this);
}

void SetCaseParam::recieve_case_param(GlobalVar::s_num_param_info case_param)
{
    paramSet->clear();
    case_param_info = case_param;
    if (case_param.item)
        param_item = *case_param.item;

    setWindowTitle(QStringLiteral("Установка параметра ") + case_param.number);
    paramSet->setAccessibleName(QStringLiteral("Параметр ") + case_param.number);

    // Limits come from the controller unchecked; no choice text lies above the
    // table, so the list stops there.
    const int last = qMin<int>(param_item.max, Catalogue::kChoiceCount - 1);
    QStringList texts;
    for (int i = param_item.min; i <= last; ++i)
        texts << Catalogue::choiceText(i);
    paramSet->addItems(texts);
    // With min 2, a stored 5 selects index 3. A value below min gives a negative index, so nothing
    // is selected and the copy keeps its value.
    paramSet->setCurrentIndex(param_item.value - param_item.min);
}

void SetCaseParam::on_paramSet_activated(int index)
{
    // The reverse of the selection above: index 3 with min 2 is stored as 5.
    param_item.value = static_cast<qint16>(index + param_item.min);
}

void SetCaseParam::on_okButton_clicked()
{
    if (case_param_info.item)
        case_param_info.item->value = param_item.value;
    // Clearing the list does not emit activated, so param_item keeps its value.
    paramSet->clear();
    accept();
}

void SetCaseParam::on_writeButton_clicked()
{
    if (case_param_info.item)
        case_param_info.item->value = param_item.value;
    // Sent after the store, with a size of 1; the dialog remains open.
    emit send_mb_write_case_param(case_param_info.address, 1);
}

void SetCaseParam::on_cancelButton_clicked()
{
    paramSet->clear();
    reject();
}
