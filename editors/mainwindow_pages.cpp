// The themed settings pages, window side: filling them from the settings
// image, storing every edit at once, their write buttons and the buttons that
// open the protection and analog input dialogs. All driven by PageBindings.
#include "mainwindow.h"
#include "editors/mainwindow_protect.h"
#include "logs/mainwindow_counters.h"
#include "logs/mainwindow_measurements.h"
#include "messagebox.h"
#include "editors/core/pagebindings.h"
#include "link/core/pagewrites.h"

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

void MainWindow::Pages_Init()
{
    const auto &t = bindings();
    page_widgets.fill(nullptr, t.size());
    for (int i = 0; i < t.size(); ++i) {
        const QString name = QString::fromLatin1(t[i].widget);
        QWidget *w = form_index.find<QWidget *>(name);
        page_widgets[i] = w;
        // Widgets with a slot of their own reach it by name.
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (!hasSlot(this, QStringLiteral("on_%1_activated(int)").arg(name))
                && !hasSlot(this, QStringLiteral("on_%1_currentIndexChanged(int)").arg(name)))
                connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                        [this, i](int index) { Page_Choice_Edited(i, index); });
        } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                    [this, i](int value) { Page_Value_Edited(i, value); });
        } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w)) {
            connect(dspin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    [this, i](double value) { Page_Value_Edited(i, value); });
        }
    }
}

GlobalVar::s_parametr_item *MainWindow::Page_Item(int binding)
{
    const auto &t = bindings();
    return (binding >= 0 && binding < t.size()) ? settings.itemByAddress(t[binding].address) : nullptr;
}

void MainWindow::Page_Value_Edited(int binding, double value)
{
    if (GlobalVar::s_parametr_item *item = Page_Item(binding))
        item->value = toRaw(bindings()[binding], value);
}

void MainWindow::Page_Choice_Edited(int binding, int index)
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
        Verify_Relay(&item->value, b.behaviour == RelayDevice ? AssignChecks::ExecutiveDevice
                                                              : AssignChecks::ProtectionOutput);
        if (combo)
            combo->setCurrentIndex(comboIndex(b, item->value));
        break;
    case RelayEngineFunction:
        Verify_Relay(&item->value, AssignChecks::EngineFunction);
        break;
    case BinInputFunction:
        Verify_Bin_Inputs(b.position, item);
        break;
    case AnalogContactFunction:
        Verify_Bin_Inputs(AssignChecks::kBinInputCount + b.position, item);
        break;
    case AnalogKind:
        Update_Ain_Page(b.position);
        // A stored contact function takes part again: it must not clash with another input.
        if (item->value == kAnalogContactKind)
            Verify_Bin_Inputs(AssignChecks::kBinInputCount + b.position,
                              settings.itemByAddress(AssignChecks::kInputFunctionAddresses[AssignChecks::kBinInputCount + b.position]));
        break;
    case WorkModeSwitch:
        Update_Presence_Breaker();
        break;
    case EngineFeedback:
        if (mpuRefused(item->value, controller_connected, controller_data.modelName())) {
            item->value = kFrequencyCode;
            if (combo)
                combo->setCurrentIndex(0);
            Msg::critical(this, QStringLiteral("Ошибка"), mpuRefusedText());
        }
        break;
    case Plain:
    case AnalogContactType:
        break;
    }
}

void MainWindow::Page_Button_Clicked(const QString &button)
{
    if (PageWrites::indexOf(button) >= 0) {
        Page_Write(button);
        return;
    }
    for (const DialogButton &d : dialogButtons()) {
        if (button != QLatin1String(d.button))
            continue;
        if (d.target == DialogButton::AnalogInput)
            protections().Open_Ain_Setup(6 + d.input);
        else
            protections().Open_Protection(protectionFirstNumber(button));
        return;
    }
}

void MainWindow::Update_Presence_Breaker()
{
    const GlobalVar::s_parametr_item *mode = settings.itemByAddress(kWorkModeAddress);
    if (auto *box = form_index.find<QWidget *>(QLatin1String(kPresenceBreakerBox)))
        box->setEnabled(mode && mode->value == kStandAloneMode);
}

void MainWindow::Update_Ain_Page(int input)
{
    const GlobalVar::s_parametr_item *kind = settings.itemByAddress(AssignChecks::kAinKindAddresses[input]);
    const AnalogEnabling e = analogEnabling(kind ? kind->value : 0);
    const auto &t = bindings();
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].position != input || !page_widgets[i])
            continue;
        if (t[i].behaviour == AnalogContactFunction) {
            page_widgets[i]->setEnabled(e.contact);
            auto *combo = qobject_cast<QComboBox *>(page_widgets[i]);
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(analogContactIndex(settings, input));
        } else if (t[i].behaviour == AnalogContactType) {
            page_widgets[i]->setEnabled(e.contact);
        }
    }
    for (const DialogButton &d : dialogButtons())
        if (d.target == DialogButton::AnalogInput && d.input == input)
            if (auto *button = form_index.find<QPushButton *>(QLatin1String(d.button)))
                button->setEnabled(e.setup);
}

void MainWindow::Fill_Page_Widget(int binding)
{
    QWidget *w = page_widgets.value(binding);
    GlobalVar::s_parametr_item *item = Page_Item(binding);
    if (!w || !item)
        return;
    const Binding &b = bindings()[binding];
    // Filling stores nothing through the widgets' slots; a value the spin box
    // had to clamp is stored back below, whether or not the box changed.
    const QSignalBlocker block(w);
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        const int index = b.behaviour == AnalogContactFunction ? analogContactIndex(settings, b.position)
                                                               : comboIndex(b, item->value);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        spin->setValue(item->value);
        if (spin->value() != item->value)
            item->value = qint16(spin->value());
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(w)) {
        dspin->setValue(shown(b, item->value));
        const qint16 back = toRaw(b, dspin->value());
        if (back != item->value)
            item->value = back;
    }
}

void MainWindow::Window_Data_Init()
{
    Verify_MPU();
    Verify_PM();
    for (int i = 0; i < page_widgets.size(); ++i)
        Fill_Page_Widget(i);
    Update_Presence_Breaker();
    for (int k = 0; k < AssignChecks::kAinCount; ++k)
        Update_Ain_Page(k);
    counters().Counters_Data_Init();
    measurements().Msr_Data_Init();
}

// ---- slots named after their widgets ----

#define PAGE_CHOICE_SLOT(name) \
    void MainWindow::on_##name##_activated(int index) { Page_Choice_Edited(indexOf(QStringLiteral(#name)), index); }
#define PAGE_BUTTON_SLOT(name) \
    void MainWindow::on_##name##_clicked() { Page_Button_Clicked(QStringLiteral(#name)); }

void MainWindow::on_Engine_FB_Type_currentIndexChanged(int index)
{
    Page_Choice_Edited(indexOf(QStringLiteral("Engine_FB_Type")), index);
}

PAGE_CHOICE_SLOT(s_6021_work_mode)
PAGE_CHOICE_SLOT(Bin_in12)
PAGE_CHOICE_SLOT(Bin_in13)
PAGE_CHOICE_SLOT(Bin_in14)
PAGE_CHOICE_SLOT(Bin_in15)
PAGE_CHOICE_SLOT(Bin_in16)
PAGE_CHOICE_SLOT(Bin_in17)
PAGE_CHOICE_SLOT(Bin_in18)
PAGE_CHOICE_SLOT(Bin_in19)
PAGE_CHOICE_SLOT(Relay3)
PAGE_CHOICE_SLOT(Relay24)
PAGE_CHOICE_SLOT(Relay25)
PAGE_CHOICE_SLOT(Relay26)
PAGE_CHOICE_SLOT(Relay27)
PAGE_CHOICE_SLOT(Relay29)
PAGE_CHOICE_SLOT(Relay43)
PAGE_CHOICE_SLOT(Relay45)
PAGE_CHOICE_SLOT(ain6_type_4001)
PAGE_CHOICE_SLOT(ain7_type_4201)
PAGE_CHOICE_SLOT(ain8_type_4401)
PAGE_CHOICE_SLOT(ain9_type_4601)
PAGE_CHOICE_SLOT(ain10_type_4801)
PAGE_CHOICE_SLOT(ain6_bin_func_4002)
PAGE_CHOICE_SLOT(ain7_bin_func_4202)
PAGE_CHOICE_SLOT(ain8_bin_func_4402)
PAGE_CHOICE_SLOT(ain9_bin_func_4602)
PAGE_CHOICE_SLOT(ain10_bin_func_4802)
PAGE_CHOICE_SLOT(ain6_bin_type_4003)
PAGE_CHOICE_SLOT(ain7_bin_type_4203)
PAGE_CHOICE_SLOT(ain8_bin_type_4403)
PAGE_CHOICE_SLOT(ain9_bin_type_4603)
PAGE_CHOICE_SLOT(ain10_bin_type_4803)

PAGE_BUTTON_SLOT(s_6000_writeButton)
PAGE_BUTTON_SLOT(s_2500_writeButton)
PAGE_BUTTON_SLOT(s_2500_add_writeButton)
PAGE_BUTTON_SLOT(s_AIN_writeButton)
PAGE_BUTTON_SLOT(s_BIN_writeButton)
PAGE_BUTTON_SLOT(s_RL_writeButton)
PAGE_BUTTON_SLOT(s_2000_writeButton)
PAGE_BUTTON_SLOT(s_2000_add_writeButton)
PAGE_BUTTON_SLOT(s_3500_writeButton)
PAGE_BUTTON_SLOT(s_7000_writeButton)
PAGE_BUTTON_SLOT(s_8000_writeButton)
PAGE_BUTTON_SLOT(s_8000_add_writeButton)
PAGE_BUTTON_SLOT(s_8000_2_writeButton)
PAGE_BUTTON_SLOT(s_9000_writeButton)
PAGE_BUTTON_SLOT(s_9000_2_writeButton)
PAGE_BUTTON_SLOT(s_9000_3_writeButton)

PAGE_BUTTON_SLOT(ain6_SetButton)
PAGE_BUTTON_SLOT(ain7_SetButton)
PAGE_BUTTON_SLOT(ain8_SetButton)
PAGE_BUTTON_SLOT(ain9_SetButton)
PAGE_BUTTON_SLOT(ain10_SetButton)

PAGE_BUTTON_SLOT(s_1000_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1010_lv2_pushButton)
PAGE_BUTTON_SLOT(s_1050_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1060_lv2_pushButton)
PAGE_BUTTON_SLOT(s_1100_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1110_lv2_pushButton)
PAGE_BUTTON_SLOT(s_1150_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1160_lv2_pushButton)
PAGE_BUTTON_SLOT(s_1200_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1210_lv2_pushButton)
PAGE_BUTTON_SLOT(s_1250_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1260_lv2_pushButton)
PAGE_BUTTON_SLOT(s_1300_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1310_lv2_pushButton)
PAGE_BUTTON_SLOT(s_1350_lv1_pushButton)
PAGE_BUTTON_SLOT(s_1360_lv2_pushButton)
PAGE_BUTTON_SLOT(s_2040_pushButton)
PAGE_BUTTON_SLOT(s_2050_pushButton)
PAGE_BUTTON_SLOT(s_2060_pushButton)
PAGE_BUTTON_SLOT(s_2080_pushButton)
PAGE_BUTTON_SLOT(s_2090_pushButton)
PAGE_BUTTON_SLOT(s_2100_pushButton)
PAGE_BUTTON_SLOT(s_3000_lv1_pushButton)
PAGE_BUTTON_SLOT(s_3010_lv2_pushButton)
PAGE_BUTTON_SLOT(s_3020_pushButton)
PAGE_BUTTON_SLOT(s_3030_pushButton)
PAGE_BUTTON_SLOT(s_3040_pushButton)
PAGE_BUTTON_SLOT(s_3050_pushButton)
PAGE_BUTTON_SLOT(s_3060_pushButton)
PAGE_BUTTON_SLOT(s_3070_pushButton)
PAGE_BUTTON_SLOT(s_3080_pushButton)
PAGE_BUTTON_SLOT(s_3090_lv1_pushButton)
PAGE_BUTTON_SLOT(s_3100_lv2_pushButton)
PAGE_BUTTON_SLOT(s_6100_pushButton)
PAGE_BUTTON_SLOT(s_6110_pushButton)
PAGE_BUTTON_SLOT(s_6250_pushButton)
PAGE_BUTTON_SLOT(s_9120_pushButton)
PAGE_BUTTON_SLOT(s_9130_pushButton)
PAGE_BUTTON_SLOT(s_9140_pushButton)
PAGE_BUTTON_SLOT(s_9170_pushButton)
