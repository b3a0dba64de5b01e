#pragma once
// Functions only one controller model supports: MPU speed feedback (2592) and
// power management (8001). The engine's corrections, the pages and the whole
// image check ask here.
#include <QString>

namespace ModelSupport {

constexpr const char *kSupportedModel = "V-TAN-100";

// The two settings, by image slot; their holding addresses are the catalogue's.
constexpr int kMpuSlot = 166;   // 2592 "Тип сигнала ОС", holding 1162
constexpr int kPmSlot = 590;    // 8001 "Режим" of power management, holding 1650

constexpr int kFrequencyInput = 46;   // 2592 "Частота", what a refused MPU becomes
constexpr int kMpuInput = 48;         // 2592 "MPU вх."
constexpr int kPmOn = 0;              // 8001 "ВКЛ"
constexpr int kPmOff = 1;             // 8001 "ОТКЛ", what a refused 8001 becomes

// Whether the model refuses the value; an empty or unreadable name is another model.
bool mpuUnsupported(int value2592, const QString &modelName);
bool pmUnsupported(int value8001, const QString &modelName);

// The boxes of a refused value: what is refused, and what it became.
QString mpuRefusedText();   // "Параметр 2592 = MPU. Функция не поддерживается ..."
QString mpuResetText();
QString pmRefusedText();
QString pmResetText();

// Holding addresses of the two settings.
int mpuAddress();
int pmAddress();

} // namespace ModelSupport
