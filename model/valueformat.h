#pragma once
// Raw value <-> text conversions shared by table, dialogs, pages, files and CLI.
#include <QString>

namespace ValueFormat {

// Rounds half up on the magnitude, one decimal digit per pass.
int precision_correction_func(int val, int prec);

// Decimals shown for a value kind (tenths 1, integer 0, hundredths 2), the
// step of one last digit, and a raw value in shown units (a choice stays raw).
int decimalsOfKind(int kind);
double stepOfKind(int kind);
double scaled(int raw, int kind);

// An edited decimal number back to raw, exactly as every editor does it.
qint16 editedToRaw(double d, int decimals);

// Raw value as shown in the all-settings table for the given kind.
QString formatRaw(int raw, int kind);

} // namespace ValueFormat
