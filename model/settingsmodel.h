#pragma once
// Parameter records, the 729-slot settings image, the write snapshot and the
// factory defaults. One instance lives in the main window (or the CLI / tests).
#include "model/catalogue.h"
#include "model/globalvar.h"

#include <QVector>
#include <array>

// Installation settings, read from "vtan_manager_install.ini" beside the
// executable or, installed, in the system configuration folder.
namespace Installation {
constexpr int kDefaultFactoryPassword = 1234;
QString iniPath();        // the first of Installation::iniCandidates() that exists
int factoryPassword();   // [Controller] FactoryPassword, 0..9999
QString webAddress();    // [About] WebAddress, empty when not set
}

class SettingsModel
{
public:
    using Item = GlobalVar::s_parametr_item;

    explicit SettingsModel(int factoryPassword = Installation::factoryPassword());
    SettingsModel(const SettingsModel &) = delete;
    SettingsModel &operator=(const SettingsModel &) = delete;

    Item *image(int slot) { return &records[slot]; }
    const Item *image(int slot) const { return &records[slot]; }
    Item *itemByAddress(int address);   // nullptr when no slot has that address

    const QVector<GlobalVar::s_param_info> &rows() const { return settings_rows; }

    void Buffering_Settings();
    void Default_Settings_Init();
    void Default_Settings_Load();       // restores values only; the caller reports

    std::array<qint16, Catalogue::kSlotCount> snapshot{};
    std::array<qint16, Catalogue::kSlotCount> defaults{};

    // Values last read from or confirmed by the controller, image order;
    // a slot never read since start-up counts as not written.
    std::array<qint16, Catalogue::kSlotCount> controller_values{};
    std::array<bool, Catalogue::kSlotCount> controller_known{};
    // Holding registers start.. have just been stored from a read reply (a
    // read all, or the read-back that confirms every write).
    void Note_Controller_Values(int start, int count);
    // The controller went back to its factory settings.
    void Note_Controller_Defaults();
    bool differsFromDefault(int slot) const { return records[slot].value != defaults[slot]; }
    bool differsFromController(int slot) const
    { return !controller_known[slot] || records[slot].value != controller_values[slot]; }
    Item command_word;                  // holding register 1, not part of the image

private:
    std::array<Item, Catalogue::kSlotCount> records{};
    QVector<GlobalVar::s_param_info> settings_rows;
};
