// libFuzzer target for the settings file decoder: any input must decode
// without harm, and a refused file must leave the settings image unchanged.
#include "files/core/settingsfile.h"
#include "model/settingsmodel.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SettingsModel model(1234);
    qint16 before[Catalogue::kSlotCount];
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        before[i] = model.image(i)->value;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const SettingsFile::Result r = SettingsFile::openBytes(bytes, model);

    if (!r.ok()) {
        for (int i = 0; i < Catalogue::kSlotCount; ++i)
            if (model.image(i)->value != before[i])
                std::abort();
        if (r.message.isEmpty() || !r.values.isEmpty())
            std::abort();
    } else {
        if (r.count < 0 || r.values.size() > Catalogue::kSlotCount
            || r.values.size() != qMin<qint64>(r.count, Catalogue::kSlotCount))
            std::abort();
        for (int i = 0; i < r.values.size(); ++i)
            if (model.image(i)->value != r.values[i])
                std::abort();
        // What was accepted must encode back to the same values and decode again.
        const SettingsFile::Result again = SettingsFile::decode(SettingsFile::encode(r.values, r.versionText));
        if (!again.ok() || again.values != r.values)
            std::abort();
    }
    return 0;
}
