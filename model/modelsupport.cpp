#include "model/modelsupport.h"
#include "model/catalogue.h"

namespace ModelSupport {

bool mpuUnsupported(int value2592, const QString &modelName)
{
    return value2592 == kMpuInput && modelName != QLatin1String(kSupportedModel);
}

bool pmUnsupported(int value8001, const QString &modelName)
{
    return value8001 == kPmOn && modelName != QLatin1String(kSupportedModel);
}

int mpuAddress() { return Catalogue::slotTable().at(kMpuSlot).address; }
int pmAddress() { return Catalogue::slotTable().at(kPmSlot).address; }

} // namespace ModelSupport
