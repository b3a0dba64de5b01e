// The themed settings pages, window side: filling them from the settings
// image, storing every edit at once, their write buttons and the buttons that
// open the protection and analog input dialogs. All driven by PageBindings.
#include "editors/mainwindow_pages.h"
#include "app/mainwindow.h"
#include "editors/mainwindow_protect.h"
#include "logs/mainwindow_counters.h"
#include "logs/mainwindow_measurements.h"
#include "app/messagebox.h"
#include "editors/core/pagebindings.h"
#include "link/core/pagewrites.h"
#include "model/modelsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace PageBindings;

namespace {
bool hasSlot(const QObject *o, const QString &signature)
{
    return o->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(signature.toLatin1().constData())) >= 0;
}
} // namespace

void PagesUi::Pages_Init()
{
    const auto &t = bindings();
    page_widgets.fill(nullptr, t.size());
    for (int i = 0; i < t.size(); ++i) {
        const QString name = QString::fromLatin1(t[i].widget);
        QWidget *widget = w.form_index.find<QWidget *>(name);
        page_widgets[i] = widget;
        // Widgets with a slot of their own reach it by name.
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (!hasSlot(&w, QStringLiteral("on_%1_activated(int)").arg(name))
                && !hasSlot(&w, QStringLiteral("on_%1_currentIndexChanged(int)").arg(name)))
                connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                        [this, i](int index) { Page_Choice_Edited(i, index); });
        } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                    [this, i](int value) { Page_Value_Edited(i, value); });
        } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(widget)) {
            connect(dspin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    [this, i](double value) { Page_Value_Edited(i, value); });
        }
    }
    // Buttons without a slot named after them (the slots keep the window's own
    // names) reach the same handler through the tables.
    QStringList buttons;
    for (const DialogButton &d : dialogButtons())
        buttons << QString::fromLatin1(d.button);
    for (const PageWrite &p : PageWrites::table())
        buttons << QString::fromLatin1(p.button);
    for (const QString &name : buttons) {
        auto *button = w.form_index.find<QPushButton *>(name);
        if (button && !hasSlot(&w, QStringLiteral("on_%1_clicked()").arg(name)))
            connect(button, &QPushButton::clicked, this, [this, name] { Page_Button_Clicked(name); });
    }
}

GlobalVar::s_parametr_item *PagesUi::Page_Item(int binding)
{
    const auto &t = bindings();
    return (binding >= 0 && binding < t.size()) ? w.settings.itemByAddress(t[binding].address) : nullptr;
}

void PagesUi::Page_Value_Edited(int binding, double value)
{
    if (GlobalVar::s_parametr_item *item = Page_Item(binding))
        item->value = toRaw(bindings()[binding], value);
}

void PagesUi::Page_Choice_Edited(int binding, int index)
{
    GlobalVar::s_parametr_item *item = Page_Item(binding);
    if (!item || index < 0)
        return;
    const Binding &b = bindings()[binding];
    auto *combo = qobject_cast<QComboBox *>(page_widgets.value(binding));
    item->value = choiceToRaw(b, index);
    switch (b.behaviour) {
    case RelayDevice:
    case RelayProtection:
        w.Verify_Relay(&item->value, b.behaviour == RelayDevice ? AssignChecks::ExecutiveDevice
                                                              : AssignChecks::ProtectionOutput);
        if (combo)
            combo->setCurrentIndex(comboIndex(b, item->value));
        break;
    case RelayEngineFunction:
        w.Verify_Relay(&item->value, AssignChecks::EngineFunction);
        break;
    case BinInputFunction:
        w.Verify_Bin_Inputs(b.position, item);
        break;
    case AnalogContactFunction:
        w.Verify_Bin_Inputs(AssignChecks::kBinInputCount + b.position, item);
        break;
    case AnalogKind:
        Update_Ain_Page(b.position);
        // A stored contact function takes part again: it must not clash with another input.
        if (item->value == AssignChecks::kAinContactKind)
            w.Verify_Bin_Inputs(AssignChecks::kBinInputCount + b.position,
                                w.settings.itemByAddress(AssignChecks::inputFunctionAddresses()[AssignChecks::kBinInputCount + b.position]));
        break;
    case WorkModeSwitch:
        Update_Presence_Breaker();
        break;
    case EngineFeedback:
        if (mpuRefused(item->value, w.controller_connected, w.controller_data.modelName())) {
            item->value = ModelSupport::kFrequencyInput;
            if (combo)
                combo->setCurrentIndex(0);
            Msg::critical(&w, QStringLiteral("Ошибка"), mpuRefusedText());
        }
        break;
    case Plain:
    case AnalogContactType:
        break;
    }
}

void PagesUi::Page_Choice_Edited(const char *widget, int index)
{
    Page_Choice_Edited(indexOf(QLatin1String(widget)), index);
}

void PagesUi::Page_Button_Clicked(const QString &button)
{
    if (PageWrites::indexOf(button) >= 0) {
        w.Page_Write(button);
        return;
    }
    for (const DialogButton &d : dialogButtons()) {
        if (button != QLatin1String(d.button))
            continue;
        if (d.target == DialogButton::AnalogInput)
            w.protections().Open_Ain_Setup(6 + d.input);
        else
            w.protections().Open_Protection(protectionFirstNumber(button));
        return;
    }
}

void PagesUi::Update_Presence_Breaker()
{
    const GlobalVar::s_parametr_item *mode = w.settings.itemByAddress(workModeAddress());
    if (auto *box = w.form_index.find<QWidget *>(QLatin1String(kPresenceBreakerBox)))
        box->setEnabled(mode && mode->value == kStandAloneMode);
}

void PagesUi::Update_Ain_Page(int input)
{
    const GlobalVar::s_parametr_item *kind = w.settings.itemByAddress(AssignChecks::ainKindAddresses()[input]);
    const AnalogEnabling e = analogEnabling(kind ? kind->value : 0);
    const auto &t = bindings();
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].position != input || !page_widgets[i])
            continue;
        if (t[i].behaviour == AnalogContactFunction) {
            page_widgets[i]->setEnabled(e.contact);
            auto *combo = qobject_cast<QComboBox *>(page_widgets[i]);
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(analogContactIndex(w.settings, input));
        } else if (t[i].behaviour == AnalogContactType) {
            page_widgets[i]->setEnabled(e.contact);
        }
    }
    for (const DialogButton &d : dialogButtons())
        if (d.target == DialogButton::AnalogInput && d.input == input)
            if (auto *button = w.form_index.find<QPushButton *>(QLatin1String(d.button)))
                button->setEnabled(e.setup);
}

void PagesUi::Fill_Page_Widget(int binding)
{
    QWidget *widget = page_widgets.value(binding);
    GlobalVar::s_parametr_item *item = Page_Item(binding);
    if (!widget || !item)
        return;
    const Binding &b = bindings()[binding];
    // Filling stores nothing through the widgets' slots; a value the spin box
    // had to clamp is stored back below, whether or not the box changed.
    const QSignalBlocker block(widget);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        const int index = b.behaviour == AnalogContactFunction ? analogContactIndex(w.settings, b.position)
                                                               : comboIndex(b, item->value);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        if (spin->value() != item->value)   // most refreshes change few settings
            spin->setValue(item->value);
        if (spin->value() != item->value)
            item->value = qint16(spin->value());
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(widget)) {
        const double value = shown(b, item->value);
        if (dspin->value() != value)
            dspin->setValue(value);
        const qint16 back = toRaw(b, dspin->value());
        if (back != item->value)
            item->value = back;
    }
}

void PagesUi::Fill_Pages()
{
    for (int i = 0; i < page_widgets.size(); ++i)
        Fill_Page_Widget(i);
    Update_Presence_Breaker();
    for (int k = 0; k < AssignChecks::kAinCount; ++k)
        Update_Ain_Page(k);
}

// ---- the window's names ----

void MainWindow::Window_Data_Init()
{
    Verify_MPU();
    Verify_PM();
    pages_ui->Fill_Pages();
    counters().Counters_Data_Init();
    measurements().Msr_Data_Init();
}

// Slots named after their widgets, reached by name when the form is set up.

void MainWindow::on_Engine_FB_Type_currentIndexChanged(int index) { pages_ui->Page_Choice_Edited("Engine_FB_Type", index); }
void MainWindow::on_s_6021_work_mode_activated(int index) { pages_ui->Page_Choice_Edited("s_6021_work_mode", index); }
void MainWindow::on_Bin_in12_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in12", index); }
void MainWindow::on_Bin_in13_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in13", index); }
void MainWindow::on_Bin_in14_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in14", index); }
void MainWindow::on_Bin_in15_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in15", index); }
void MainWindow::on_Bin_in16_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in16", index); }
void MainWindow::on_Bin_in17_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in17", index); }
void MainWindow::on_Bin_in18_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in18", index); }
void MainWindow::on_Bin_in19_activated(int index) { pages_ui->Page_Choice_Edited("Bin_in19", index); }
void MainWindow::on_Relay3_activated(int index) { pages_ui->Page_Choice_Edited("Relay3", index); }
void MainWindow::on_Relay24_activated(int index) { pages_ui->Page_Choice_Edited("Relay24", index); }
void MainWindow::on_Relay25_activated(int index) { pages_ui->Page_Choice_Edited("Relay25", index); }
void MainWindow::on_Relay26_activated(int index) { pages_ui->Page_Choice_Edited("Relay26", index); }
void MainWindow::on_Relay27_activated(int index) { pages_ui->Page_Choice_Edited("Relay27", index); }
void MainWindow::on_Relay29_activated(int index) { pages_ui->Page_Choice_Edited("Relay29", index); }
void MainWindow::on_Relay43_activated(int index) { pages_ui->Page_Choice_Edited("Relay43", index); }
void MainWindow::on_Relay45_activated(int index) { pages_ui->Page_Choice_Edited("Relay45", index); }
void MainWindow::on_ain6_type_4001_activated(int index) { pages_ui->Page_Choice_Edited("ain6_type_4001", index); }
void MainWindow::on_ain7_type_4201_activated(int index) { pages_ui->Page_Choice_Edited("ain7_type_4201", index); }
void MainWindow::on_ain8_type_4401_activated(int index) { pages_ui->Page_Choice_Edited("ain8_type_4401", index); }
void MainWindow::on_ain9_type_4601_activated(int index) { pages_ui->Page_Choice_Edited("ain9_type_4601", index); }
void MainWindow::on_ain10_type_4801_activated(int index) { pages_ui->Page_Choice_Edited("ain10_type_4801", index); }
void MainWindow::on_ain6_bin_func_4002_activated(int index) { pages_ui->Page_Choice_Edited("ain6_bin_func_4002", index); }
void MainWindow::on_ain7_bin_func_4202_activated(int index) { pages_ui->Page_Choice_Edited("ain7_bin_func_4202", index); }
void MainWindow::on_ain8_bin_func_4402_activated(int index) { pages_ui->Page_Choice_Edited("ain8_bin_func_4402", index); }
void MainWindow::on_ain9_bin_func_4602_activated(int index) { pages_ui->Page_Choice_Edited("ain9_bin_func_4602", index); }
void MainWindow::on_ain10_bin_func_4802_activated(int index) { pages_ui->Page_Choice_Edited("ain10_bin_func_4802", index); }
void MainWindow::on_ain6_bin_type_4003_activated(int index) { pages_ui->Page_Choice_Edited("ain6_bin_type_4003", index); }
void MainWindow::on_ain7_bin_type_4203_activated(int index) { pages_ui->Page_Choice_Edited("ain7_bin_type_4203", index); }
void MainWindow::on_ain8_bin_type_4403_activated(int index) { pages_ui->Page_Choice_Edited("ain8_bin_type_4403", index); }
void MainWindow::on_ain9_bin_type_4603_activated(int index) { pages_ui->Page_Choice_Edited("ain9_bin_type_4603", index); }
void MainWindow::on_ain10_bin_type_4803_activated(int index) { pages_ui->Page_Choice_Edited("ain10_bin_type_4803", index); }

void MainWindow::on_s_6000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6000_writeButton")); }
void MainWindow::on_s_2500_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2500_writeButton")); }
void MainWindow::on_s_2500_add_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2500_add_writeButton")); }
void MainWindow::on_s_AIN_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_AIN_writeButton")); }
void MainWindow::on_s_BIN_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_BIN_writeButton")); }
void MainWindow::on_s_RL_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_RL_writeButton")); }
void MainWindow::on_s_2000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2000_writeButton")); }
void MainWindow::on_s_2000_add_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2000_add_writeButton")); }
void MainWindow::on_s_3500_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3500_writeButton")); }
void MainWindow::on_s_7000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_7000_writeButton")); }
void MainWindow::on_s_8000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_8000_writeButton")); }
void MainWindow::on_s_8000_add_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_8000_add_writeButton")); }
void MainWindow::on_s_8000_2_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_8000_2_writeButton")); }
void MainWindow::on_s_9000_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9000_writeButton")); }
void MainWindow::on_s_9000_2_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9000_2_writeButton")); }
void MainWindow::on_s_9000_3_writeButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9000_3_writeButton")); }

void MainWindow::on_ain6_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain6_SetButton")); }
void MainWindow::on_ain7_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain7_SetButton")); }
void MainWindow::on_ain8_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain8_SetButton")); }
void MainWindow::on_ain9_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain9_SetButton")); }
void MainWindow::on_ain10_SetButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("ain10_SetButton")); }

void MainWindow::on_s_1000_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1000_lv1_pushButton")); }
void MainWindow::on_s_1010_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1010_lv2_pushButton")); }
void MainWindow::on_s_1050_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1050_lv1_pushButton")); }
void MainWindow::on_s_1060_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1060_lv2_pushButton")); }
void MainWindow::on_s_1100_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1100_lv1_pushButton")); }
void MainWindow::on_s_1110_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1110_lv2_pushButton")); }
void MainWindow::on_s_1150_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1150_lv1_pushButton")); }
void MainWindow::on_s_1160_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1160_lv2_pushButton")); }
void MainWindow::on_s_1200_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1200_lv1_pushButton")); }
void MainWindow::on_s_1210_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1210_lv2_pushButton")); }
void MainWindow::on_s_1250_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1250_lv1_pushButton")); }
void MainWindow::on_s_1260_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1260_lv2_pushButton")); }
void MainWindow::on_s_1300_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1300_lv1_pushButton")); }
void MainWindow::on_s_1310_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1310_lv2_pushButton")); }
void MainWindow::on_s_1350_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1350_lv1_pushButton")); }
void MainWindow::on_s_1360_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_1360_lv2_pushButton")); }
void MainWindow::on_s_2040_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2040_pushButton")); }
void MainWindow::on_s_2050_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2050_pushButton")); }
void MainWindow::on_s_2060_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2060_pushButton")); }
void MainWindow::on_s_2080_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2080_pushButton")); }
void MainWindow::on_s_2090_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2090_pushButton")); }
void MainWindow::on_s_2100_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_2100_pushButton")); }
void MainWindow::on_s_3000_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3000_lv1_pushButton")); }
void MainWindow::on_s_3010_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3010_lv2_pushButton")); }
void MainWindow::on_s_3020_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3020_pushButton")); }
void MainWindow::on_s_3030_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3030_pushButton")); }
void MainWindow::on_s_3040_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3040_pushButton")); }
void MainWindow::on_s_3050_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3050_pushButton")); }
void MainWindow::on_s_3060_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3060_pushButton")); }
void MainWindow::on_s_3070_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3070_pushButton")); }
void MainWindow::on_s_3080_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3080_pushButton")); }
void MainWindow::on_s_3090_lv1_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3090_lv1_pushButton")); }
void MainWindow::on_s_3100_lv2_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_3100_lv2_pushButton")); }
void MainWindow::on_s_6100_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6100_pushButton")); }
void MainWindow::on_s_6110_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6110_pushButton")); }
void MainWindow::on_s_6250_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_6250_pushButton")); }
void MainWindow::on_s_9120_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9120_pushButton")); }
void MainWindow::on_s_9130_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9130_pushButton")); }
void MainWindow::on_s_9140_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9140_pushButton")); }
void MainWindow::on_s_9170_pushButton_clicked() { pages_ui->Page_Button_Clicked(QStringLiteral("s_9170_pushButton")); }
