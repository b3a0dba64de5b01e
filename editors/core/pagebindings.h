#pragma once
// The themed settings pages as constant data: the tabs, the sections of each
// page, every page widget with the setting it edits (holding address) and what
// only the widget knows (title, range or choice list, behaviour), and the
// buttons. What the setting is (its kind, whether it has an all-settings row)
// comes from the catalogue. The window builds, fills and connects the pages
// from these tables; the conversions between shown and raw values live here so
// tests and the window share them.
#include "model/catalogue.h"

#include <QString>
#include <QStringList>
#include <QVector>

class SettingsModel;

namespace PageBindings {

// Choice lists of the pages.
enum List {
    NoList,
    WorkMode, DisplayLight, ControlMode, AcConfig, Presence, RunCoilMode, EngineFeedbackType,
    TransformerSecondary, BreakerType, PhaseOrder, MainsAction, RelayOutput, ProtectionOnOff,
    FaultClass, OnOffMasculine, OnOffShort, CanModeChange, ControllerType, ConfigMode,
    ConfigUpdate, PriorityChoice, RunningHoursType, SwitchOnOff, LoadQuantity, LoadType,
    RegulatorAction, CloseBeforeStartType, CoolingControl, InputFunction, AinInputFunction,
    ContactType, RelayFunction, AinKind,
    ListCount
};

struct ChoiceList {
    int base;             // code of the first item
    QStringList items;
};
const ChoiceList &choiceList(int list);

// What a widget does besides storing its setting.
enum Behaviour {
    Plain,
    RelayDevice,          // relay check, executive-device mode; box shows the setting after it
    RelayProtection,      // relay check, protection-output mode; box shows the setting after it
    RelayEngineFunction,  // relay check, engine-function mode (relay function boxes)
    BinInputFunction,     // input-function check at `position`
    WorkModeSwitch,       // enables Presense_Breaker for the stand-alone mode only
    EngineFeedback,       // model check; stored on every index change, also by program
    AnalogKind,           // analog input `position` kind: enables the input's widgets
    AnalogContactFunction,// shown only for a contact input; input-function check at `position`
    AnalogContactType,    // enabled only for a contact input `position`
};

struct Binding {
    const char *section;  // object name of the section (sections())
    const char *group;    // inner group box title inside the section, nullptr for none
    const char *widget;   // widget object name
    const char *title;    // title of the widget's own group box
    int address;          // holding address of the setting
    // The setting's kind, from the catalogue. The widget follows it: Integer a
    // QSpinBox (raw = shown), Tenths and Hundredths a QDoubleSpinBox with one or
    // two decimals and step 0.1, Choice a QComboBox (raw = index + list base).
    Catalogue::Kind kind;
    int list;             // Choice: List
    double min, max;      // spin boxes: range in shown units
    Behaviour behaviour;
    int position;         // input position (0..12) or analog input (0..4), else -1
    const char *groupBox; // the widget's group box object name; nullptr: widget + "_groupBox"
};

struct Section {
    const char *page;        // tab object name
    const char *objectName;  // the section's group box
    const char *title;
    int columns;             // widget boxes per row inside the section
    int innerColumns;        // most boxes per row inside its inner groups
};

struct Page {
    const char *tabs;        // "tabWidget_2" or "tabWidget_4"
    const char *objectName;  // the tab page
    const char *title;
    int columns;             // sections per row
};

// Buttons that open a dialog: the protection dialog for a protection group or
// the analog input dialog for an input.
struct DialogButton {
    enum Target { Protection, AnalogInput };
    const char *section;
    const char *group;       // nullptr: the button sits in the section itself
    const char *subgroup;    // nullptr: the button sits in `group`
    const char *button;
    const char *text;
    Target target;
    int input;               // AnalogInput: 0..4 for inputs 6..10
};

struct WriteButton {
    const char *page;
    const char *section;     // nullptr: below the page's sections
    const char *button;      // as in PageWrites::table()
};

const QVector<Page> &pages();
const QVector<Section> &sections();
const QVector<Binding> &bindings();
const QVector<DialogButton> &dialogButtons();
const QVector<WriteButton> &writeButtons();

int indexOf(const QString &widget);             // binding index, -1 when not bound
// Group boxes of settings the controller reserves, which the window hides.
const QStringList &reservedGroupBoxes();
bool pageOnly(const Binding &b);                // the setting has no all-settings row
QString groupBoxName(const Binding &b);
int decimals(const Binding &b);                 // 0 for whole units and choices
double step(const Binding &b);                  // 1 for whole units, else 0.1

// Raw value as the widget shows it: the spin box value, or the combo index
// (which may fall outside the list; the box then shows no item).
double shown(const Binding &b, int raw);
int comboIndex(const Binding &b, int raw);
// An edited spin box value or chosen index back to the raw value.
qint16 toRaw(const Binding &b, double shownValue);
qint16 choiceToRaw(const Binding &b, int index);

// First parameter number of the protection group a page button opens:
// s_NNNN_... opens NNNN + 1 ("1001" for s_1000_lv1_pushButton); empty when
// the name carries no number.
QString protectionFirstNumber(const QString &button);

// Where a setting sits, for lists that name settings outside their page: the
// submenu of its all-settings row, then the page section (and inner group)
// that shows it or the button of its protection. Several settings share a
// name ("Реле", "Режим"); the place tells them apart. Empty when none is known.
QString placeOf(int address);

// Analog inputs: which widgets an input kind enables.
struct AnalogEnabling {
    bool setup;     // "Настройка" (the input's dialog)
    bool contact;   // contact function and contact type boxes
};
AnalogEnabling analogEnabling(int kindCode);
// Item the contact function box of analog input k shows.
int analogContactIndex(SettingsModel &model, int k);

// Work mode 6021 code that allows the generator contactor choice.
constexpr int kStandAloneMode = 27;
int workModeAddress();
constexpr const char *kPresenceBreakerBox = "Presense_Breaker";

// Engine feedback 2592: MPU needs the supported model when a controller is connected.
bool mpuRefused(int code, bool connected, const QString &modelName);
QString mpuRefusedText();   // "Функция не поддерживается данным типом контроллера"

} // namespace PageBindings
