/*
 * Edits one number that is stored raw and shown multiplied by its step. recieve_num_param keeps
 * the record, copies its item and sets up the spin box; each change of the box is converted back
 * to raw in the copy. "Применить" and "Записать" store the copy's value through the record's
 * pointer, and "Записать" also asks for it to be written.
 */
#include "editors/setnumparam.h"

#include "model/valueformat.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {
QFont pointFont(const QWidget *w, int size)
{
    // Starts from the widget's own font, so only the size differs.
    QFont f = w->font();
    f.setPointSize(size);
    return f;
}

QString limitText(double v, int decimals)
{
    // One or two decimals are printed in full, so 10 reads "10.0" or "10.00". Otherwise up to six
    // significant digits are used, and 4000 reads "4000".
    if (decimals == 1 || decimals == 2)
        return QString::number(v, 'f', decimals);
    return QString::number(v, 'g', 6);
}
} // namespace

SetNumParam::SetNumParam(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SetNumParam"));
    resize(492, 113);
    setModal(true);

    okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(40, 80, 138, 23);
    okButton->setText(QStringLiteral("Применить"));

    cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setGeometry(180, 80, 138, 23);
    cancelButton->setText(QStringLiteral("Отмена"));

    writeButton = new QPushButton(this);
    writeButton->setObjectName(QStringLiteral("writeButton"));
    writeButton->setGeometry(320, 80, 138, 23);
    writeButton->setText(QStringLiteral("Записать"));

    minLabel = new QLabel(this);
    minLabel->setObjectName(QStringLiteral("minLabel"));
    // The limits with their units ("4000, Об/мин") at 14 pt need more room
    // than the unit: the labels take it from the dialog's edges.
    minLabel->setGeometry(2, 30, 154, 31);
    minLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    minLabel->setFont(pointFont(minLabel, 14));
    minLabel->setText(QStringLiteral("TextLabel"));

    paramSet = new QDoubleSpinBox(this);
    paramSet->setObjectName(QStringLiteral("paramSet"));
    paramSet->setGeometry(160, 30, 111, 31);
    paramSet->setFont(pointFont(paramSet, 14));
    // Arrows and wheel only: the field never takes the keyboard.
    paramSet->setFocusPolicy(Qt::NoFocus);
    // The embedded line edit is a widget with its own focus policy, so it is set separately.
    if (auto *edit = paramSet->findChild<QLineEdit *>())
        edit->setFocusPolicy(Qt::NoFocus);

    dimLabel = new QLabel(this);
    dimLabel->setObjectName(QStringLiteral("dimLabel"));
    dimLabel->setGeometry(276, 30, 74, 31);
    dimLabel->setFont(pointFont(dimLabel, 14));
    dimLabel->setText(QStringLiteral("-"));

    maxLabel = new QLabel(this);
    maxLabel->setObjectName(QStringLiteral("maxLabel"));
    maxLabel->setGeometry(352, 30, 138, 31);
    maxLabel->setFont(pointFont(maxLabel, 14));
    maxLabel->setText(QStringLiteral("TextLabel"));

    setWindowTitle(QStringLiteral("Установка параметра"));
    // Connects the handlers by object name, so it must follow the creation and naming of the
    // children.
    QMetaObject::connectSlotsByName(this);
}

void SetNumParam::recieve_num_param(GlobalVar::s_num_param_info num_param)
{
    // Must precede the spin box calls: the value handler they trigger reads the step from here.
    num_param_info = num_param;
    if (num_param.item)
        param_item = *num_param.item;
    // The range changes below already run the value handler; show the record's value.
    const qint16 stored = param_item.value;

    setWindowTitle(QStringLiteral("Установка параметра ") + num_param.number);
    paramSet->setAccessibleName(QStringLiteral("Параметр ") + num_param.number);
    const QString sep = num_param.unit.isEmpty() ? QString() : QStringLiteral(", ");

    paramSet->setSingleStep(num_param.step);
    // Set before the limits and the value, which the box rounds to its current decimals; at 0
    // decimals 12.5 could not be held.
    paramSet->setDecimals(num_param.decimals);

    // The limits are raw as well: -100 at step 0.1 is shown as -10.
    const double lo = param_item.min * num_param.step;
    const double hi = param_item.max * num_param.step;
    minLabel->setText(limitText(lo, num_param.decimals) + sep + num_param.unit);
    maxLabel->setText(limitText(hi, num_param.decimals) + sep + num_param.unit);

    paramSet->setMinimum(lo);
    paramSet->setMaximum(hi);
    paramSet->setValue(stored * num_param.step);
    // setValue emits nothing when the box already shows that number; the
    // working value must still be what the box shows (a stored value outside
    // the limits is shown clamped).
    on_paramSet_valueChanged(paramSet->value());

    dimLabel->setText(num_param.unit);
}

void SetNumParam::on_paramSet_valueChanged(double arg1)
{
    const double step = num_param_info.step;
    int passes = 1;
    // The step picks the conversion within a tolerance, so small floating-point differences do not
    // matter. A step of 1 gives the second argument 0, 0.1 gives 1, and other steps such as 0.01
    // give 2.
    if (std::fabs(step - 1.0) <= 0.1)
        passes = 3;
    else if (std::fabs(step - 0.1) <= 0.02)
        passes = 2;
    param_item.value = ValueFormat::editedToRaw(arg1, 3 - passes);
}

void SetNumParam::on_okButton_clicked()
{
    // Only the value is copied back; the item's limits are left alone.
    if (num_param_info.item)
        num_param_info.item->value = param_item.value;
    accept();
}

void SetNumParam::on_writeButton_clicked()
{
    if (num_param_info.item)
        num_param_info.item->value = param_item.value;
    // The item is updated before the signal, so a direct receiver reads the new value. The dialog
    // is not closed.
    emit send_mb_write_num_param(num_param_info.address, 1);
}

void SetNumParam::on_cancelButton_clicked()
{
    // Nothing is stored here, but a value already stored by "Записать" stays.
    reject();
}

int SetNumParam::precision_correction_func(int val, int prec)
{
    return ValueFormat::precision_correction_func(val, prec);
}
