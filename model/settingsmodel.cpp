/*
 * Reads the installation settings and holds the parameter image with its comparison copies. The
 * constructor fills the records from the catalogue and points the rows at them, so an edit through
 * a row, a slot or an address reaches the same record. Snapshot, defaults and controller values
 * are separate arrays that change only when filled.
 */
#include "model/settingsmodel.h"
#include "model/installation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace Installation {

QString iniPath()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QStringLiteral(".");
    const QStringList candidates = iniCandidates(dir);
    for (const QString &file : candidates)
        if (QFileInfo::exists(file))
            return file;
    // With no file present the first path is still returned; QSettings then finds no keys and the
    // callers get their fallbacks.
    return candidates.first();
}

int factoryPassword()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    bool ok = false;
    const int v = ini.value(QStringLiteral("Controller/FactoryPassword")).toInt(&ok);
    // A missing key, text that is not a number, or a value such as 12000 gives the default.
    return (ok && v >= 0 && v <= 9999) ? v : kDefaultFactoryPassword;
}

QString webAddress()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    return ini.value(QStringLiteral("About/WebAddress")).toString().trimmed();
}

} // namespace Installation

SettingsModel::SettingsModel(int factoryPassword)
{
    const auto &slotTab = Catalogue::slotTable();
    for (int i = 0; i < Catalogue::kSlotCount && i < slotTab.size(); ++i) {
        records[i].value = slotTab[i].value;
        records[i].min = slotTab[i].min;
        records[i].max = slotTab[i].max;
    }
    // Must follow the loop, which would otherwise overwrite the password with the table's value.
    records[Catalogue::kPasswordSlot].value = static_cast<qint16>(factoryPassword);

    const auto &rows = Catalogue::rowTable();
    settings_rows.reserve(rows.size());
    for (const auto &r : rows) {
        GlobalVar::s_param_info info;
        info.type = r.type;
        // The row keeps a pointer into this object's own array, which is why the class cannot be
        // copied.
        info.item = &records[r.slot];
        info.unit = r.unit;
        info.number = r.number;
        info.address = slotTab[r.slot].address;
        info.name = r.name;
        info.verify = r.verify;
        info.check = r.check;
        settings_rows.append(info);
    }
}

SettingsModel::Item *SettingsModel::itemByAddress(int address)
{
    // The command word has its own item outside the image, so it is answered before the slot
    // lookup.
    if (address == 1)
        return &command_word;
    const int slot = Catalogue::slotOfAddress(address);
    return slot < 0 ? nullptr : &records[slot];
}

void SettingsModel::Buffering_Settings()
{
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        snapshot[i] = records[i].value;
}

void SettingsModel::Default_Settings_Init()
{
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        defaults[i] = records[i].value;
}

void SettingsModel::Default_Settings_Load()
{
    // Limits stay as they are. Before Default_Settings_Init has run, defaults holds zeros and this
    // would load them.
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        records[i].value = defaults[i];
}

void SettingsModel::Note_Controller_Values(int start, int count)
{
    for (int a = start; a < start + count; ++a) {
        const int slot = Catalogue::slotOfAddress(a);
        if (slot < 0)
            continue;
        // Copies from the record, so the reply must already be stored there; otherwise an unsent
        // edit would pass as the controller's value.
        controller_values[slot] = records[slot].value;
        controller_known[slot] = true;
    }
}

void SettingsModel::Note_Controller_Defaults()
{
    // Records are untouched, so slots edited away from the defaults now show as differing from the
    // controller.
    controller_values = defaults;
    controller_known.fill(true);
}
