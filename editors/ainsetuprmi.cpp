/*
 * Edits one analogue input in a dialog: an eight-point resistance curve, the two ends of a 4-20 mA
 * scale and the sensor type. recieve_settings_ain_rmi copies the raw values behind the caller's
 * pointers into work, the boxes change work alone, and Commit copies it back when okButton or
 * writeButton is clicked. Curve and current values are raw tenths, so 123 is shown as 12.3. A
 * position in work means the same setting in reference, spinOf and the slots, so the numbering
 * must change in all of them together. Protection records are edited in a nested ProtectSetup
 * dialog, whose write requests are passed on.
 */
#include "editors/ainsetuprmi.h"

#include "editors/protectsetup.h"
#include "model/valueformat.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Raw code of the first sensor type: combo entries 0, 1 and 2 stand for 61, 62 and 63.
constexpr int kQuantityBase = 61;
// Position 0 is the sensor type, 1 to 8 the resistances, 9 to 16 their values, 17 and 18 the ends
// of the current scale. work therefore needs at least 19 elements.
constexpr int kFirstR = 1;        // block positions of R1..R8
constexpr int kFirstV = 9;        // V1..V8
constexpr int k4mA = 17;
constexpr int k20mA = 18;

// Input kinds.
constexpr int kKindRmi = 55;
// The kinds 56 to 58 are treated alike: their curve, scale and sensor type cannot be edited here.
constexpr int kKindFirstPt = 56;
constexpr int kKindLastPt = 58;
constexpr int kKind4_20mA = 59;

// Range of a box before any record: what the curve resistances allow.
constexpr double kSpinMin = 0.0;
constexpr double kSpinMax = 2500.0;

// The object name is not decoration: the name-based connection joins the box to the slot
// on_NAME_valueChanged. A changed name still compiles, but edits no longer reach work.
QDoubleSpinBox *spinBox(QWidget *parent, const QString &name)
{
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    // One decimal and a step of 0.1 match the raw unit, so one step of the box is one raw count.
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    spin->setRange(kSpinMin, kSpinMax);
    spin->setMinimumWidth(90);
    return spin;
}

QGroupBox *groupBox(QWidget *parent, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// As with the boxes, the name joins the button to its on_NAME_clicked slot.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

AinSetupRMI::AinSetupRMI(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AinSetupRMI"));

    rmi_groupBox = groupBox(this, "rmi_groupBox", QStringLiteral("Характеристика RMI"));
    auto *curve = new QGridLayout(rmi_groupBox);
    curve->addWidget(new QLabel(QStringLiteral("R, Ом"), rmi_groupBox), 0, 1);
    curve->addWidget(new QLabel(QStringLiteral("Величина"), rmi_groupBox), 0, 2);
    // The arrays count from 0 and the names from 1: ain_r[0] is "ain_r1", whose slot stores at
    // position 1.
    for (int i = 0; i < 8; ++i) {
        curve->addWidget(new QLabel(QStringLiteral("Точка %1").arg(i + 1), rmi_groupBox), i + 1, 0);
        ain_r[i] = spinBox(rmi_groupBox, QStringLiteral("ain_r%1").arg(i + 1));
        ain_val[i] = spinBox(rmi_groupBox, QStringLiteral("ain_val%1").arg(i + 1));
        curve->addWidget(ain_r[i], i + 1, 1);
        curve->addWidget(ain_val[i], i + 1, 2);
    }

    ma_groupBox = groupBox(this, "ma_groupBox", QStringLiteral("Характеристика 4-20 mA"));
    auto *ma = new QGridLayout(ma_groupBox);
    ma->addWidget(new QLabel(QStringLiteral("Ток, мА"), ma_groupBox), 0, 0);
    ma->addWidget(new QLabel(QStringLiteral("Величина"), ma_groupBox), 0, 1);
    ma->addWidget(new QLabel(QStringLiteral("4  мА"), ma_groupBox), 1, 0);
    ma->addWidget(new QLabel(QStringLiteral("20 мА"), ma_groupBox), 2, 0);
    ain_val_4mA = spinBox(ma_groupBox, QStringLiteral("ain_val_4mA"));
    ain_val_20mA = spinBox(ma_groupBox, QStringLiteral("ain_val_20mA"));
    ma->addWidget(ain_val_4mA, 1, 1);
    ma->addWidget(ain_val_20mA, 2, 1);

    sensor_groupBox = groupBox(this, "sensor_groupBox", QStringLiteral("Тип датчика"));
    ain6_func_4002 = new QComboBox(sensor_groupBox);
    ain6_func_4002->setObjectName(QStringLiteral("ain6_func_4002"));
    // The order of the entries is the coding: the index plus 61 is what gets stored, so a new type
    // may be added at the end but the others must not move.
    ain6_func_4002->addItems({QStringLiteral("Давление масла"), QStringLiteral("Температура"),
                              QStringLiteral("Уровень топлива")});
    (new QHBoxLayout(sensor_groupBox))->addWidget(ain6_func_4002);

    prot_groupBox = groupBox(this, "prot_groupBox", QStringLiteral("Защита"));
    ain_prot_lv1Button = button(prot_groupBox, "ain_prot_lv1Button", QStringLiteral("1 уровень"));
    ain_prot_lv2Button = button(prot_groupBox, "ain_prot_lv2Button", QStringLiteral("2 уровень"));
    auto *levels = new QHBoxLayout(prot_groupBox);
    levels->addWidget(ain_prot_lv1Button);
    levels->addWidget(ain_prot_lv2Button);

    sens_groupBox = groupBox(this, "sens_groupBox", QStringLiteral("Контроль цепей подключения"));
    sens_protButton = button(sens_groupBox, "sens_protButton", QStringLiteral("Настройка"));
    (new QHBoxLayout(sens_groupBox))->addWidget(sens_protButton);

    // Return in a value box must not open a protection dialog: these buttons
    // never become the dialog's default button.
    for (QPushButton *b : {ain_prot_lv1Button, ain_prot_lv2Button, sens_protButton})
        b->setAutoDefault(false);

    okButton = button(this, "okButton", QStringLiteral("Применить"));
    writeButton = button(this, "writeButton", QStringLiteral("Записать"));
    cancelButton = button(this, "cancelButton", QStringLiteral("Отмена"));

    auto *right = new QVBoxLayout;
    for (QGroupBox *g : {ma_groupBox, sensor_groupBox, prot_groupBox, sens_groupBox})
        right->addWidget(g);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {okButton, writeButton, cancelButton})
        buttons->addWidget(b);
    auto *grid = new QGridLayout(this);
    grid->addWidget(rmi_groupBox, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);

    setWindowTitle(QStringLiteral("Настройка аналогового входа"));
    // Has to come after the named boxes and buttons exist, since it looks them up among the
    // dialog's children at this moment.
    QMetaObject::connectSlotsByName(this);

    // Made after the name-based connections: its own okButton, writeButton and
    // cancelButton must not reach this dialog's slots of the same names.
    protect_setup = new ProtectSetup(this);
    // Text-based connections are matched at run time, so the argument type must be spelt as in the
    // declarations, GlobalVar:: included; a mismatch gives a warning and no connection.
    connect(this, SIGNAL(send_ain_prot_param(GlobalVar::s_protect_info_item)), protect_setup,
            SLOT(recieve_protect_parameters(GlobalVar::s_protect_info_item)));
    connect(protect_setup, SIGNAL(send_mb_write_protect(int,int)), this, SLOT(recieve_mb_write_protect(int,int)));
}

// Finds the caller's setting for a block position. The result is null for a position outside the
// block and may be null for an entry the caller left unset, so users of it test before following
// it.
GlobalVar::s_parametr_item *AinSetupRMI::reference(int i) const
{
    if (i == 0)
        return ain_info.type_of_sensor;
    // Built on each call because ain_info is replaced with each record received; stored arrays
    // would keep pointing at the previous input.
    GlobalVar::s_parametr_item *const r[8] = {ain_info.r1, ain_info.r2, ain_info.r3, ain_info.r4,
                                              ain_info.r5, ain_info.r6, ain_info.r7, ain_info.r8};
    GlobalVar::s_parametr_item *const v[8] = {ain_info.val1, ain_info.val2, ain_info.val3, ain_info.val4,
                                              ain_info.val5, ain_info.val6, ain_info.val7, ain_info.val8};
    if (i >= kFirstR && i < kFirstR + 8)
        return r[i - kFirstR];
    // Position 10, for example, gives v[1], which is val2.
    if (i >= kFirstV && i < kFirstV + 8)
        return v[i - kFirstV];
    if (i == k4mA)
        return ain_info.val_4mA;
    if (i == k20mA)
        return ain_info.val_20mA;
    return nullptr;
}

// The counterpart of reference for the boxes. Position 0 gives null, because the sensor type is
// shown in a combo box and has no spin box.
QDoubleSpinBox *AinSetupRMI::spinOf(int i) const
{
    if (i >= kFirstR && i < kFirstR + 8)
        return ain_r[i - kFirstR];
    if (i >= kFirstV && i < kFirstV + 8)
        return ain_val[i - kFirstV];
    if (i == k4mA)
        return ain_val_4mA;
    if (i == k20mA)
        return ain_val_20mA;
    return nullptr;
}

void AinSetupRMI::Show_Setting(int i)
{
    QDoubleSpinBox *spin = spinOf(i);
    const GlobalVar::s_parametr_item *item = reference(i);
    // Without a setting there are no limits to offer, so the box stays as it was.
    if (!spin || !item)
        return;
    // The range change may run the handler with a clamped number first.
    const qint16 raw = work[i];
    // The box offers the setting's own limits: the fixed 0..2500 would show a
    // negative curve value as 0 and store that 0 back on "Применить".
    spin->setRange(item->min * 0.1, item->max * 0.1);
    // setValue clamps to the range just set, and it emits valueChanged only when the number in the
    // box really changes.
    spin->setValue(raw * 0.1);
    // Covers the case without a signal: with a maximum of 400.0, a box already at 400.0 and a raw
    // 5000, setValue(500.0) changes nothing, and work would keep 5000 while 400.0 is shown. After
    // this call work agrees with the box.
    Store_Edited(i, spin->value());
}

void AinSetupRMI::recieve_settings_ain_rmi(AinSetupRMI::s_AIN_settings ain_settings)
{
    // Copies the record, but most settings in it are pointers into the caller's data, which must
    // stay valid until the last Commit.
    ain_info = ain_settings;
    // Loads the whole block, including positions whose group gets disabled below, because Commit
    // writes all of them back; what was not shown returns unchanged. A missing setting counts as 0
    // here and is skipped there.
    for (int i = 0; i < kBlockCount; ++i) {
        const GlobalVar::s_parametr_item *item = reference(i);
        work[i] = item ? item->value : 0;
    }

    const int q = work[0] - kQuantityBase;
    // Raw 62 selects entry 1. An unknown code such as 70 gives q = 9 and an empty selection, while
    // work[0] keeps 70 until the user picks a type.
    ain6_func_4002->setCurrentIndex(q >= 0 && q < ain6_func_4002->count() ? q : -1);

    // The input kind decides which groups can be edited. It is read from the record itself and
    // does not go through work.
    const int t = ain_info.type_of_ain.value;
    if (t >= kKindFirstPt && t <= kKindLastPt) {
        rmi_groupBox->setEnabled(false);
        ma_groupBox->setEnabled(false);
        sensor_groupBox->setEnabled(false);
        writeButton->setEnabled(false);
    } else if (t == kKind4_20mA) {
        ma_groupBox->setEnabled(true);
        sensor_groupBox->setEnabled(true);
        writeButton->setEnabled(true);
        Show_Setting(k4mA);
        Show_Setting(k20mA);
        rmi_groupBox->setEnabled(false);
    } else if (t == kKindRmi) {
        ma_groupBox->setEnabled(false);
        rmi_groupBox->setEnabled(true);
        sensor_groupBox->setEnabled(true);
        writeButton->setEnabled(true);
        // Resistances and values lie next to each other, so one loop covers positions 1 to 16.
        for (int i = kFirstR; i < kFirstV + 8; ++i)
            Show_Setting(i);
    } else {
        rmi_groupBox->setEnabled(false);
        ma_groupBox->setEnabled(false);
    }
}

// The reverse of the raw * 0.1 in Show_Setting; the 1 is the number of decimals and must agree
// with the boxes.
void AinSetupRMI::Store_Edited(int i, double shown)
{
    work[i] = ValueFormat::editedToRaw(shown, 1);
}

// These slots are found by name, and the position in each must fit the box its name refers to.
// They also run when the program changes a box, for example when a new range clamps its number.
void AinSetupRMI::on_ain_r1_valueChanged(double arg1) { Store_Edited(kFirstR + 0, arg1); }
void AinSetupRMI::on_ain_r2_valueChanged(double arg1) { Store_Edited(kFirstR + 1, arg1); }
void AinSetupRMI::on_ain_r3_valueChanged(double arg1) { Store_Edited(kFirstR + 2, arg1); }
void AinSetupRMI::on_ain_r4_valueChanged(double arg1) { Store_Edited(kFirstR + 3, arg1); }
void AinSetupRMI::on_ain_r5_valueChanged(double arg1) { Store_Edited(kFirstR + 4, arg1); }
void AinSetupRMI::on_ain_r6_valueChanged(double arg1) { Store_Edited(kFirstR + 5, arg1); }
void AinSetupRMI::on_ain_r7_valueChanged(double arg1) { Store_Edited(kFirstR + 6, arg1); }
void AinSetupRMI::on_ain_r8_valueChanged(double arg1) { Store_Edited(kFirstR + 7, arg1); }
void AinSetupRMI::on_ain_val1_valueChanged(double arg1) { Store_Edited(kFirstV + 0, arg1); }
void AinSetupRMI::on_ain_val2_valueChanged(double arg1) { Store_Edited(kFirstV + 1, arg1); }
void AinSetupRMI::on_ain_val3_valueChanged(double arg1) { Store_Edited(kFirstV + 2, arg1); }
void AinSetupRMI::on_ain_val4_valueChanged(double arg1) { Store_Edited(kFirstV + 3, arg1); }
void AinSetupRMI::on_ain_val5_valueChanged(double arg1) { Store_Edited(kFirstV + 4, arg1); }
void AinSetupRMI::on_ain_val6_valueChanged(double arg1) { Store_Edited(kFirstV + 5, arg1); }
void AinSetupRMI::on_ain_val7_valueChanged(double arg1) { Store_Edited(kFirstV + 6, arg1); }
void AinSetupRMI::on_ain_val8_valueChanged(double arg1) { Store_Edited(kFirstV + 7, arg1); }
void AinSetupRMI::on_ain_val_4mA_valueChanged(double arg1) { Store_Edited(k4mA, arg1); }
void AinSetupRMI::on_ain_val_20mA_valueChanged(double arg1) { Store_Edited(k20mA, arg1); }

// activated is emitted for a choice by the user, not for setCurrentIndex. Loading a record with an
// unknown type therefore does not run this with -1 and replace the code in work[0].
void AinSetupRMI::on_ain6_func_4002_activated(int index)
{
    work[0] = qint16(index + kQuantityBase);
}

// The one place where edits of the block reach the caller's settings, which is why cancelling
// needs no undo.
void AinSetupRMI::Commit()
{
    // The input kind is not part of the block and is never written here.
    for (int i = 0; i < kBlockCount; ++i)
        if (GlobalVar::s_parametr_item *item = reference(i))
            item->value = work[i];
}

void AinSetupRMI::on_okButton_clicked()
{
    // Before accept(), which closes the dialog and emits accepted(): whoever reacts to that finds
    // the new values in place.
    Commit();
    accept();
}

void AinSetupRMI::on_writeButton_clicked()
{
    Commit();
    // The signal carries a start address and a size but no values, so the settings have to be up
    // to date before it is sent. The dialog stays open.
    emit send_mb_write_ain_info(ain_info.mb_start_address_config_rmi, ain_info.mb_size_rmi);
}

void AinSetupRMI::on_cancelButton_clicked()
{
    // Edits remain in work but are not committed; the next record received overwrites them.
    reject();
}

// The two protection levels and the circuit check use the same dialog; the circuit check is simply
// the record prot_lv3.
void AinSetupRMI::on_ain_prot_lv1Button_clicked() { Prepare_AIN_Protect_Info(&ain_info.prot_lv1); }
void AinSetupRMI::on_ain_prot_lv2Button_clicked() { Prepare_AIN_Protect_Info(&ain_info.prot_lv2); }
void AinSetupRMI::on_sens_protButton_clicked() { Prepare_AIN_Protect_Info(&ain_info.prot_lv3); }

void AinSetupRMI::Prepare_AIN_Protect_Info(GlobalVar::s_protect_info_item *rmi_prot_param)
{
    if (!rmi_prot_param)
        return;
    // Sent before the dialog is shown. Both objects live in the same thread, so the slot has run
    // by the next line and the window opens with this record's values.
    emit send_ain_prot_param(*rmi_prot_param);
    // Modality has to be set before show(), as it does not affect a window already visible. show()
    // returns at once, so nothing here waits for the user's answer.
    protect_setup->setModal(true);
    protect_setup->show();
}

// Passes the request of the nested dialog on unchanged, so its receiver connects to this dialog
// alone and need not know ProtectSetup.
void AinSetupRMI::recieve_mb_write_protect(int req_mb_start_adr, int req_mb_size)
{
    emit ain_send_mb_write_protect(req_mb_start_adr, req_mb_size);
}

int AinSetupRMI::precision_correction_func(int val, int prec)
{
    return ValueFormat::precision_correction_func(val, prec);
}
