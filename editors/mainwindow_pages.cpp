// The themed settings pages, window side: filling them from the settings
// image, storing every edit at once, their write buttons and the buttons that
// open the protection and analog input dialogs. All driven by PageBindings.
#include "editors/mainwindow_pages.h"
#include "app/formconnect.h"
#include "app/messagebox.h"
#include "editors/core/assignchecks.h"
#include "editors/mainwindow_protect.h"
#include "link/core/exchangeengine.h"
#include "model/settingsmodel.h"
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
// Normalizing the signature gives it the spelling the meta-object stores; indexOfSlot compares
// text and returns -1 when there is no match, inherited slots included in the search.
bool hasSlot(const QObject *o, const QString &signature)
{
    return o->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(signature.toLatin1().constData())) >= 0;
}
} // namespace

PagesUi::PagesUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data, QWidget *window,
                 WidgetIndex &form, ProtectionUi &protections, Actions actions)
    : settings(settings)
    , engine(engine)
    , data(data)
    , window(window)
    , form(form)
    , protections(protections)
    , actions(std::move(actions))
{
}

// Has to run once, before Fill_Pages or Update_Ain_Page: both reach widgets through page_widgets,
// and a second run would connect the handlers again, so each edit would be handled twice.
void PagesUi::Pages_Init()
{
    const auto &t = bindings();
    // page_widgets runs parallel to bindings(), one entry per binding, and an entry stays null
    // when the form has no such widget. The binding index i is therefore enough to find both the
    // setting and its box.
    page_widgets.fill(nullptr, t.size());
    for (int i = 0; i < t.size(); ++i) {
        const QString name = QString::fromLatin1(t[i].widget);
        QWidget *widget = form.find<QWidget *>(name);
        page_widgets[i] = widget;
        // Widgets with a slot of their own reach it by name.
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // A second connection beside the window's own slot would store the choice and run its
            // checks twice. The generic one uses activated, which only a user's choice emits, so
            // setCurrentIndex calls made by the program do not come back as edits.
            if (!hasSlot(window, QStringLiteral("on_%1_activated(int)").arg(name))
                && !hasSlot(window, QStringLiteral("on_%1_currentIndexChanged(int)").arg(name)))
                connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                        [this, i](int index) { Page_Choice_Edited(i, index); });
        } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
            // Unlike activated, valueChanged is also emitted when the program sets the value,
            // which is why Fill_Page_Widget blocks signals while it fills a box.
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
        auto *button = form.find<QPushButton *>(name);
        // name is captured by copy, since the list it comes from is gone when this method returns.
        if (button && !hasSlot(window, QStringLiteral("on_%1_clicked()").arg(name)))
            connect(button, &QPushButton::clicked, this, [this, name] { Page_Button_Clicked(name); });
    }
}

GlobalVar::s_parametr_item *PagesUi::Page_Item(int binding)
{
    const auto &t = bindings();
    // An index outside the table gives null, as does an address the settings do not have, so
    // callers need only one null test for both.
    return (binding >= 0 && binding < t.size()) ? settings.itemByAddress(t[binding].address) : nullptr;
}

void PagesUi::Page_Value_Edited(int binding, double value)
{
    if (GlobalVar::s_parametr_item *item = Page_Item(binding))
        item->value = toRaw(bindings()[binding], value);
}

void PagesUi::Page_Choice_Edited(int binding, int index)
{
    GlobalVar::s_parametr_item *item = Page_Item(binding);
    // A combo box reports -1 when nothing is selected; that is no choice and must not be converted
    // and stored.
    if (!item || index < 0)
        return;
    const Binding &b = bindings()[binding];
    auto *combo = qobject_cast<QComboBox *>(page_widgets.value(binding));
    // Stored before the checks below, because they are handed the setting itself and judge the
    // value now in it.
    item->value = choiceToRaw(b, index);
    switch (b.behaviour) {
    case RelayDevice:
    case RelayProtection:
        // The check gets the address of the stored value, so what is in the setting afterwards may
        // differ from what the user picked.
        actions.verifyRelay(&item->value, b.behaviour == RelayDevice ? AssignChecks::ExecutiveDevice
                                                              : AssignChecks::ProtectionOutput);
        // AssignChecksUi::Verify_Relay refreshes boxes only in EngineFunction mode, so for these
        // two kinds the box is set here from the value that the check left.
        if (combo)
            combo->setCurrentIndex(comboIndex(b, item->value));
        break;
    case RelayEngineFunction:
        actions.verifyRelay(&item->value, AssignChecks::EngineFunction);
        break;
    case BinInputFunction:
        actions.verifyBinInputs(b.position, item);
        break;
    case AnalogContactFunction:
        // Analog inputs are numbered after the digital ones: position 0 (input 6) becomes 8,
        // position 4 (input 10) becomes 12.
        actions.verifyBinInputs(AssignChecks::kBinInputCount + b.position, item);
        break;
    case AnalogKind:
        // Runs before the check, so that the contact box is already enabled and showing its stored
        // function if a message appears.
        Update_Ain_Page(b.position);
        // A stored contact function takes part again: it must not clash with another input.
        if (item->value == AssignChecks::kAinContactKind)
            actions.verifyBinInputs(AssignChecks::kBinInputCount + b.position,
                                    settings.itemByAddress(AssignChecks::inputFunctionAddresses()[AssignChecks::kBinInputCount + b.position]));
        break;
    case WorkModeSwitch:
        Update_Presence_Breaker();
        break;
    case EngineFeedback:
        // A refused choice is replaced by the frequency input, the first entry of the box. Setting
        // and box are both put back before the message opens, so they agree while it is on screen.
        if (mpuRefused(item->value, engine.controller_connected, data.modelName())) {
            item->value = ModelSupport::kFrequencyInput;
            if (combo)
                combo->setCurrentIndex(0);
            Msg::critical(window, QStringLiteral("Ошибка"), mpuRefusedText());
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
    // Page write buttons end here; the remaining names are looked up among the dialog buttons, and
    // a name in neither table does nothing.
    if (PageWrites::indexOf(button) >= 0) {
        actions.writePage(button);
        return;
    }
    for (const DialogButton &d : dialogButtons()) {
        if (button != QLatin1String(d.button))
            continue;
        // d.input counts from 0 while the dialog takes the input's own number, so 0 opens input 6
        // and 4 opens input 10.
        if (d.target == DialogButton::AnalogInput)
            protections.Open_Ain_Setup(6 + d.input);
        else
            protections.Open_Protection(protectionFirstNumber(button));
        return;
    }
}

void PagesUi::Update_Presence_Breaker()
{
    const GlobalVar::s_parametr_item *mode = settings.itemByAddress(workModeAddress());
    // Without a work mode setting the box is disabled, the same as in any mode other than
    // stand-alone.
    if (auto *box = form.find<QWidget *>(QLatin1String(kPresenceBreakerBox)))
        box->setEnabled(mode && mode->value == kStandAloneMode);
}

void PagesUi::Update_Ain_Page(int input)
{
    const GlobalVar::s_parametr_item *kind = settings.itemByAddress(AssignChecks::ainKindAddresses()[input]);
    const AnalogEnabling e = analogEnabling(kind ? kind->value : 0);
    const auto &t = bindings();
    for (int i = 0; i < t.size(); ++i) {
        // position alone does not identify an analog input: digital input bindings use it for
        // their own numbering. The behaviour tests below pick out the analog ones.
        if (t[i].position != input || !page_widgets[i])
            continue;
        if (t[i].behaviour == AnalogContactFunction) {
            page_widgets[i]->setEnabled(e.contact);
            auto *combo = qobject_cast<QComboBox *>(page_widgets[i]);
            // Keeps a slot on currentIndexChanged from taking this refresh for an edit and storing
            // the displayed index.
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(analogContactIndex(settings, input));
        } else if (t[i].behaviour == AnalogContactType) {
            page_widgets[i]->setEnabled(e.contact);
        }
    }
    for (const DialogButton &d : dialogButtons())
        if (d.target == DialogButton::AnalogInput && d.input == input)
            if (auto *button = form.find<QPushButton *>(QLatin1String(d.button)))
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
        // What an analog contact box shows is worked out from the settings as a whole, not from
        // its own value alone.
        const int index = b.behaviour == AnalogContactFunction ? analogContactIndex(settings, b.position)
                                                               : comboIndex(b, item->value);
        // A value with no entry in the list leaves the box without a selection; the stored value
        // is not altered.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        if (spin->value() != item->value)   // most refreshes change few settings
            spin->setValue(item->value);
        // With a box maximum of 100 and a stored 120, setValue stops at 100, the two differ here,
        // and the setting becomes 100.
        if (spin->value() != item->value)
            item->value = qint16(spin->value());
    } else if (auto *dspin = qobject_cast<QDoubleSpinBox *>(widget)) {
        const double value = shown(b, item->value);
        if (dspin->value() != value)
            dspin->setValue(value);
        // Compared as raw values, so rounding to the box's decimals changes the setting only when
        // it leads to another raw number.
        const qint16 back = toRaw(b, dspin->value());
        if (back != item->value)
            item->value = back;
    }
}

void PagesUi::Fill_Pages()
{
    // Filling comes first because it can change stored values, and the enabling below is decided
    // from what is stored.
    for (int i = 0; i < page_widgets.size(); ++i)
        Fill_Page_Widget(i);
    Update_Presence_Breaker();
    for (int k = 0; k < AssignChecks::kAinCount; ++k)
        Update_Ain_Page(k);
}
