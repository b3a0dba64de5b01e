/*
 * Decides whether a controller model refuses two particular setting values, and supplies the
 * message texts and holding addresses that go with them. The tests only compare; writing the
 * replacement value is left to the caller.
 */
#include "model/modelsupport.h"
#include "model/catalogue.h"

#include <QCoreApplication>

namespace ModelSupport {

bool mpuUnsupported(int value2592, const QString &modelName)
{
    return value2592 == kMpuInput && modelName != QLatin1String(kSupportedModel);
}

bool pmUnsupported(int value8001, const QString &modelName)
{
    // On is coded as 0, so a zeroed value counts as switched on.
    return value8001 == kPmOn && modelName != QLatin1String(kSupportedModel);
}

namespace {
// The window's translation context, where these texts always were.
QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }
} // namespace

// The literal itself is the translation key, so editing it detaches any existing translation.
QString mpuRefusedText() { return tr("Параметр 2592 = MPU. Функция не поддерживается данным типом контроллера"); }
QString mpuResetText() { return tr("Параметр 2592 был перенастроен на значение \"Частота\""); }
QString pmRefusedText() { return tr("Параметр 8001 = Включен. Функция не поддерживается данным типом контроллера"); }
QString pmResetText() { return tr("Параметр 8001 был перенастроен на значение \"Отключен\""); }

int mpuAddress() { return Catalogue::slotTable().at(kMpuSlot).address; }
int pmAddress() { return Catalogue::slotTable().at(kPmSlot).address; }

} // namespace ModelSupport
