/*
 * Builds the dialog for one protection and moves its values between the record, a working array
 * and the widgets. recieve_protect_parameters copies the record, loads work through references()
 * and then sets the boxes from it and from the items. The value and choice slots change only work,
 * so the referenced items keep their old values until Commit copies work back through the same
 * pointers. Both "Применить" and "Записать" commit, and only the second emits the write request.
 * The slots are connected by object name, so the names given in the constructor are part of the
 * wiring.
 */
#include "editors/protectsetup.h"

#include "app/messagebox.h"
#include "editors/core/assignchecks.h"
#include "model/valueformat.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "editors/core/pagebindings.h"

#include <cmath>

namespace {

// The order is the code: index 0 is stored as 0 and index 1 as 1, since the status box uses no
// base.
const char *const kStatusItems[] = {"Включена", "Отключена"};
const char *const kTypeItems[] = {"По превышению", "По снижению"};

// Stored value = combo index + base for each choice box.
// Relay outputs and fault classes read as on the settings pages.
// (Looked up on use: the lists are built on first use in another unit.)
const PageBindings::ChoiceList &relays() { return PageBindings::choiceList(PageBindings::RelayOutput); }
const PageBindings::ChoiceList &classes() { return PageBindings::choiceList(PageBindings::FaultClass); }
// Code 64 selects the first type item and 65 the second.
constexpr int kTypeBase = 64;

QGroupBox *groupBox(QWidget *parent, const char *name)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    // A layout constructed on a widget installs itself there, which is what lets the helpers below
    // add through box->layout().
    new QHBoxLayout(box);
    return box;
}

QComboBox *comboBox(QGroupBox *box, const char *name, const QStringList &items)
{
    auto *combo = new QComboBox(box);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    box->layout()->addWidget(combo);
    return combo;
}

// N is deduced from the array, so adding a string to a list above needs no separate count here.
template <int N>
QComboBox *comboBox(QGroupBox *box, const char *name, const char *const (&items)[N])
{
    QStringList texts;
    for (const char *item : items)
        texts << QString::fromUtf8(item);
    return comboBox(box, name, texts);
}

QDoubleSpinBox *spinBox(QGroupBox *box, const char *name)
{
    auto *spin = new QDoubleSpinBox(box);
    spin->setObjectName(QLatin1String(name));
    // Starting precision and step only; loading a record with the field present replaces both.
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    box->layout()->addWidget(spin);
    return spin;
}

QLabel *unitLabel(QGroupBox *box, const char *name, const QString &text)
{
    auto *label = new QLabel(box);
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(50);
    label->setText(text);
    box->layout()->addWidget(label);
    return label;
}

// Current item for a stored code; none when the code is outside the box.
void showCode(QComboBox *box, int raw, int base)
{
    // For the type box, raw 65 gives 65 - 64 = 1, while raw 0 gives -64 and so no selection. Only
    // the display is cleared: the working value keeps the unknown code and is committed unchanged
    // unless the user picks an item.
    const int index = raw - base;
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

QString titled(const char *text, const QString &number)
{
    return QString::fromUtf8(text) + QStringLiteral(" (") + number + QLatin1Char(')');
}

} // namespace

ProtectSetup::ProtectSetup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProtectSetup"));

    status_groupBox = groupBox(this, "status_groupBox");
    status = comboBox(status_groupBox, "status", kStatusItems);
    class_groupBox = groupBox(this, "class_groupBox");
    prot_class = comboBox(class_groupBox, "prot_class", classes().items);

    value_groupBox = groupBox(this, "value_groupBox");
    value = spinBox(value_groupBox, "value");
    // A provisional range until a record brings its own limits. No slot is connected yet, so this
    // does not reach work.
    value->setRange(-999999, 999999);
    dim = unitLabel(value_groupBox, "dim", QString());
    timer_groupBox = groupBox(this, "timer_groupBox");
    timer = spinBox(timer_groupBox, "timer");
    timer->setRange(0, 999999);
    seconds = unitLabel(timer_groupBox, "seconds", QStringLiteral("с"));

    relay_out1_groupBox = groupBox(this, "relay_out1_groupBox");
    relay_out1 = comboBox(relay_out1_groupBox, "relay_out1", relays().items);
    relay_out2_groupBox = groupBox(this, "relay_out2_groupBox");
    relay_out2 = comboBox(relay_out2_groupBox, "relay_out2", relays().items);

    type_groupBox = groupBox(this, "type_groupBox");
    type = comboBox(type_groupBox, "type", kTypeItems);

    buttons_groupBox = groupBox(this, "buttons_groupBox");
    okButton = new QPushButton(QStringLiteral("Применить"), buttons_groupBox);
    okButton->setObjectName(QStringLiteral("okButton"));
    writeButton = new QPushButton(QStringLiteral("Записать"), buttons_groupBox);
    writeButton->setObjectName(QStringLiteral("writeButton"));
    cancelButton = new QPushButton(QStringLiteral("Отмена"), buttons_groupBox);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton *b : {okButton, writeButton, cancelButton})
        buttons_groupBox->layout()->addWidget(b);

    auto *grid = new QGridLayout(this);
    grid->addWidget(status_groupBox, 0, 0);
    grid->addWidget(class_groupBox, 0, 1);
    grid->addWidget(value_groupBox, 1, 0);
    grid->addWidget(timer_groupBox, 1, 1);
    grid->addWidget(relay_out1_groupBox, 2, 0);
    grid->addWidget(relay_out2_groupBox, 2, 1);
    grid->addWidget(type_groupBox, 3, 0);
    grid->addWidget(buttons_groupBox, 4, 0, 1, 2);
    grid->setColumnMinimumWidth(0, 230);
    grid->setColumnMinimumWidth(1, 230);

    status_groupBox->setTitle(QStringLiteral("Защита"));
    value_groupBox->setTitle(QStringLiteral("Значение"));
    relay_out1_groupBox->setTitle(QStringLiteral("Выход 1"));
    timer_groupBox->setTitle(QStringLiteral("Таймер"));
    relay_out2_groupBox->setTitle(QStringLiteral("Выход 2"));
    class_groupBox->setTitle(QStringLiteral("КН"));
    type_groupBox->setTitle(QStringLiteral("Тип"));

    setWindowTitle(QStringLiteral("Настройка защиты"));
    // Has to run after the children exist and have their names: it pairs a slot such as
    // on_timer_valueChanged with the child named "timer". A child renamed without its slot would
    // silently stop updating work.
    QMetaObject::connectSlotsByName(this);
}

std::array<GlobalVar::s_parametr_item *, ProtectSetup::FieldCount> ProtectSetup::references() const
{
    // The order must match the Field enum, because work is read and written with the same index.
    // Swapping two entries here would commit, for example, the timer into an output.
    return {prot_info.s_prot_value, prot_info.s_prot_time, prot_info.s_prot_out1, prot_info.s_prot_out2,
            prot_info.s_prot_sts, prot_info.s_prot_class, prot_info.s_prot_add_param};
}

void ProtectSetup::recieve_protect_parameters(GlobalVar::s_protect_info_item prot_param)
{
    // Stored before any widget is touched, since the value handlers triggered below read the steps
    // from prot_info. The copy still holds pointers to the caller's items, so those must stay
    // alive until the last Commit.
    prot_info = prot_param;
    const auto refs = references();
    // A missing reference loads as 0, and Commit later skips that field.
    for (int f = 0; f < FieldCount; ++f)
        work[f] = refs[f] ? refs[f]->value : 0;

    // The range and step changes below already run the value handlers; the
    // final explicit call also covers a box that shows the same number as before.
    const auto loadSpin = [](QGroupBox *box, QDoubleSpinBox *spin, bool present, const char *title,
                             const QString &number, double step, int decimals,
                             const GlobalVar::s_parametr_item *item) {
        spin->setEnabled(present);
        if (present && item) {
            box->setTitle(titled(title, number));
            spin->setSingleStep(step);
            // Precision is set before range and value because the spin box rounds both to its
            // current decimals.
            spin->setDecimals(decimals);
            // Limits are raw and scaled by the step: raw 0 to 1000 at step 0.1 becomes 0 to 100.
            spin->setRange(item->min * step, item->max * step);
            // Reads the item rather than work, which the range change above may already have
            // overwritten through the handler. A value outside the limits is shown clamped, and
            // the clamped number is what work then holds.
            spin->setValue(item->value * step);
        } else {
            box->setTitle(QString::fromUtf8(title));
            spin->setRange(0, 0);
            spin->setValue(0);
        }
    };
    loadSpin(value_groupBox, value, prot_info.attr_prot_value != 0, "Значение", prot_info.name_value,
             prot_info.value_step, prot_info.value_decimals, prot_info.s_prot_value);
    dim->setText(prot_info.attr_prot_value != 0 ? prot_info.str_dim_prot_value : QString());
    on_value_valueChanged(value->value());
    loadSpin(timer_groupBox, timer, prot_info.attr_prot_timer != 0, "Таймер", prot_info.name_timer,
             prot_info.timer_step, prot_info.timer_decimals, prot_info.s_prot_time);
    on_timer_valueChanged(timer->value());

    relay_out1_groupBox->setTitle(titled("Выход 1", prot_info.name_out1));
    relay_out2_groupBox->setTitle(titled("Выход 2", prot_info.name_out2));
    status_groupBox->setTitle(titled("Защита", prot_info.name_status));
    class_groupBox->setTitle(titled("КН", prot_info.name_prot_class));
    for (QComboBox *box : {relay_out1, relay_out2, status, prot_class})
        box->setEnabled(true);

    // Setting the index from code does not emit activated, so filling the boxes neither changes
    // work nor runs the relay check.
    showCode(relay_out1, work[Out1], relays().base);
    showCode(relay_out2, work[Out2], relays().base);
    showCode(status, work[Status], 0);
    showCode(prot_class, work[Class], classes().base);

    if (prot_info.attr_add_param != 0) {
        type->setEnabled(true);
        type_groupBox->setTitle(titled("Тип", prot_info.name_add_param));
        showCode(type, work[AddParam], kTypeBase);
    } else {
        type_groupBox->setTitle(QStringLiteral("Тип"));
        // The disabled box cannot change work[AddParam], so a stored code is committed as it was
        // loaded.
        type->setEnabled(false);
    }
}

namespace {
// Shown value back to raw: whole units for a step near 1, tenths otherwise.
qint16 rawOfShown(double shown, double step)
{
    // A band rather than an equality, so a step that is not exactly 1.0 still counts as whole
    // units. Step 1 gives 3 passes and a second argument of 0; step 0.1 gives 2 passes and an
    // argument of 1.
    const int passes = (step >= 0.9 && step <= 1.1) ? 3 : 2;
    return ValueFormat::editedToRaw(shown, 3 - passes);
}
} // namespace

void ProtectSetup::on_value_valueChanged(double arg1)
{
    work[Value] = rawOfShown(arg1, prot_info.value_step);
}

void ProtectSetup::on_timer_valueChanged(double arg1)
{
    work[Timer] = rawOfShown(arg1, prot_info.timer_step);
}

void ProtectSetup::Relay_Chosen(int field, QComboBox *box, int index)
{
    // Written first because the check below receives a pointer to this working value and may alter
    // it.
    work[field] = qint16(index + relays().base);
    Verify_Relay(&work[field], AssignChecks::ProtectionOutput, prot_info.p_Relay_outs_info,
                 prot_info.p_Relay_Driver_Info, prot_info.p_Relay_Alarm_Info, &prot_info.relay_outs_info);
    // Shows the box again from work, so that it agrees with whatever code the check left there.
    showCode(box, work[field], relays().base);
}

// activated comes only from a user's choice, including choosing the current item again, which
// repeats the check.
void ProtectSetup::on_relay_out1_activated(int index) { Relay_Chosen(Out1, relay_out1, index); }
void ProtectSetup::on_relay_out2_activated(int index) { Relay_Chosen(Out2, relay_out2, index); }
void ProtectSetup::on_status_activated(int index) { work[Status] = qint16(index); }
void ProtectSetup::on_prot_class_activated(int index) { work[Class] = qint16(index + classes().base); }
void ProtectSetup::on_type_activated(int index) { work[AddParam] = qint16(index + kTypeBase); }

void ProtectSetup::Commit()
{
    // Work itself is not changed, so committing again after further edits is fine.
    const auto refs = references();
    for (int f = 0; f < FieldCount; ++f)
        if (refs[f])
            refs[f]->value = work[f];
}

void ProtectSetup::on_okButton_clicked()
{
    Commit();
    accept();
}

void ProtectSetup::on_writeButton_clicked()
{
    // Commit comes before the signal so that a directly connected receiver already finds the new
    // values in the items. The dialog stays open.
    Commit();
    emit send_mb_write_protect(prot_info.mb_start_address_prot, prot_info.mb_size_prot);
}

void ProtectSetup::on_cancelButton_clicked()
{
    // Drops edits made since the last commit; values already stored by "Записать" are not
    // restored.
    reject();
}

void ProtectSetup::Verify_Relay(signed short *p_func_relay, int mode, signed short **p_Relay_outs_info,
                                signed short **p_Relay_Driver_Info, signed short **p_Relay_Alarm_Info,
                                GlobalVar::s_relay_outs_info *p_relay_outs_info)
{
    Q_UNUSED(p_relay_outs_info)
    // Without the tables there is nothing to check against.
    if (!p_Relay_outs_info || !p_Relay_Driver_Info || !p_Relay_Alarm_Info)
        return;
    // Gets the caller's pointer, so the check works on the dialog's working value and not on the
    // stored item.
    const AssignChecks::Result r = AssignChecks::Verify_Relay(p_func_relay, mode, p_Relay_outs_info,
                                                              p_Relay_Driver_Info, p_Relay_Alarm_Info);
    if (r.conflict == AssignChecks::NoConflict)
        return;
    Msg::showIn(conflict_box, this,
                {Msg::Kind::Critical, QStringLiteral("Ошибка"), r.message, {QStringLiteral("ОК")}, false});
}

int ProtectSetup::precision_correction_func(int val, int prec)
{
    return ValueFormat::precision_correction_func(val, prec);
}
