#pragma once
// --settings FILE.vdat: start the simulated controller from a settings file.
#include <QString>

namespace Sim {

class ControllerState;

// Makes the file's values the controller's settings (each clamped to its
// limits; reserved slots are skipped). False with a message when the file
// cannot be used; the state is then untouched. warning receives a note on
// an older or newer file version, empty otherwise.
bool loadSettingsFile(const QString &path, ControllerState &state, QString *error, QString *warning = nullptr);

} // namespace Sim
