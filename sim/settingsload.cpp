/*
 * Reads a settings file and passes its values to the controller state, which is not touched until
 * the whole file has loaded.
 */
#include "sim/settingsload.h"

#include "files/core/settingsfile.h"
#include "model/catalogue.h"
#include "sim/controllerstate.h"

namespace Sim {

bool loadSettingsFile(const QString &path, ControllerState &state, QString *error, QString *warning)
{
    const SettingsFile::Result r = SettingsFile::load(path);
    if (!r.ok()) {
        *error = QStringLiteral("cannot use settings file %1: %2").arg(path, r.message);
        return false;
    }
    if (warning)
        *warning = r.warningText();
    const auto &slotTab = Catalogue::slotTable();
    // Values match slots by position; the loop ends with the shorter list, so settings beyond it
    // keep their present values.
    for (int k = 0; k < r.values.size() && k < slotTab.size(); ++k) {
        const int address = slotTab[k].address;
        if (address >= ControllerState::kFirstSetting && address <= ControllerState::kLastSetting)
            state.setSetting(address, r.values[k]);
    }
    return true;
}

} // namespace Sim
