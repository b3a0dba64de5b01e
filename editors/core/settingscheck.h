#pragma once
// Check of a whole settings image before it goes to a controller: the relay and
// input assignment checks and the model checks, run over every setting they
// cover. The image is not changed. A settings set that arrives whole (a file,
// another controller, vtan-cli write) is never seen by the per-setting checks
// of the editors; this is where it is.
#include <QString>
#include <QVector>
#include <optional>

class SettingsModel;

namespace SettingsCheck {

struct Parameter {
    int slot = -1;
    int address = 0;
    QString number;
    QString submenu;   // of the all-settings table; empty without a row
    QString name;
    qint16 value = 0;
    QString valueText;
};

struct Conflict {
    enum Kind { Relay, Input, Model };
    Kind kind = Relay;
    int code = 0;          // Relay: AssignChecks::RelayConflict; Input: 1; Model: 2592 or 8001
    QString message;       // the text the per-setting check shows
    // The setting the check refuses first, then the settings that hold what it asks for.
    QVector<Parameter> parameters;
};

// Every conflict of the image. Assignments are taken as if entered in table
// order (relay functions, protection outputs, executive devices; inputs 12..19,
// then analog inputs 6..10 in contact mode): a setting conflicts with those
// accepted before it, exactly as its editor's check would refuse it, so one
// clash is reported once. The model checks run only when a model is given.
QVector<Conflict> checkImage(SettingsModel &model, const std::optional<QString> &modelName = std::nullopt);

// The parameter of an address as the user knows it, the value in words.
Parameter parameterAt(SettingsModel &model, int address);

// "2612, 5520: Реле занято управлением двигателем"
QString conflictLine(const Conflict &conflict);

} // namespace SettingsCheck
