#pragma once
// Functions only one controller model supports: MPU speed feedback (2592) and
// power management (8001). The engine's corrections, the pages and the whole
// image check ask here.
#include <QString>

namespace ModelSupport {

constexpr const char *kSupportedModel = "V-TAN-100";
constexpr int kMpuInput = 48;   // 2592 "MPU вх."
constexpr int kPmOn = 0;        // 8001 "ВКЛ"

// Whether the model refuses the value; an empty or unreadable name is another model.
bool mpuUnsupported(int value2592, const QString &modelName);
bool pmUnsupported(int value8001, const QString &modelName);

} // namespace ModelSupport
