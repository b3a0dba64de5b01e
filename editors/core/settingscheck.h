#pragma once
// Check of a whole settings image before it goes to a controller: the relay and
// input assignment checks and the model checks, run over every setting they
// cover. The image is not changed. A settings set that arrives whole (a file,
// another controller, vtan-cli write) is never seen by the per-setting checks
// of the editors; this is where it is.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class SettingsModel;

namespace SettingsCheck {

struct Parameter {
    int slot = -1;
    int address = 0;
    QString number;
    QString submenu;   // the submenu of the all-settings table and the page section (PageBindings::placeOf)
    QString name;
    qint16 value = 0;
    QString valueText; // a choice in words, a number as the table shows it, with its unit
};

struct Conflict {
    enum Kind { Relay, Input, Model, Range };
    Kind kind = Relay;
    int code = 0;          // Relay: AssignChecks::RelayConflict; Input: 1; Model: 2592 or 8001; Range: 0
    QString message;       // the text the per-setting check shows
    // The setting the check refuses first, then the settings that hold what it asks for.
    QVector<Parameter> parameters;
};

// Every conflict of the image. Assignments are taken as if entered in table
// order (relay functions, protection outputs, executive devices; inputs 12..19,
// then analog inputs 6..10 in contact mode): a setting conflicts with those
// before it, with the message its editor's check would give, so each clash is
// reported once. A setting that clashes with several kinds of holder (an engine
// function and another device) gives one conflict per kind. The model checks
// run only when a model is given.
QVector<Conflict> checkImage(SettingsModel &model, const std::optional<QString> &modelName = std::nullopt);

// Every setting exchanged with the controller whose value lies outside its
// limits, in image order, one conflict of kind Range each. The controller
// clamps such a value, so a write of it fails its write check. Reserved slots
// are never sent and are not looked at.
QVector<Conflict> outOfRange(SettingsModel &model);
// "200.0 %" / "Реле 3" / "код 0": a raw value as the lists show it.
QString valueText(int slot, qint16 raw);

// The parameter of an address as the user knows it, the value in words.
Parameter parameterAt(SettingsModel &model, int address);

// "2612, 5520: Реле занято управлением двигателем",
// "3001: Значение 200.0 % вне допустимых пределов 100.0 … 150.0 %"
QString conflictLine(const Conflict &conflict);
// The lines of the conflicts, at most `most` of them and then "… и еще N".
QStringList conflictLines(const QVector<Conflict> &conflicts, int most);

} // namespace SettingsCheck
