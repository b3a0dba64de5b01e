#include "model/valueformat.h"
#include "model/catalogue.h"

#include <cstdlib>

namespace ValueFormat {

int precision_correction_func(int val, int prec)
{
    if (prec <= 0)
        return val;
    const bool negative = val < 0;
    long long m = std::llabs(static_cast<long long>(val));
    for (int i = 0; i < prec; ++i) {
        const long long dropped = m % 10;
        m = m / 10 + (dropped > 4 ? 1 : 0);
    }
    return static_cast<int>(negative ? -m : m);
}

int decimalsOfKind(int kind)
{
    switch (kind) {
    case Catalogue::Tenths: return 1;
    case Catalogue::Hundredths: return 2;
    default: return 0;
    }
}

double stepOfKind(int kind)
{
    switch (kind) {
    case Catalogue::Tenths: return 0.1;
    case Catalogue::Hundredths: return 0.01;
    default: return 1.0;
    }
}

double scaled(int raw, int kind)
{
    switch (kind) {
    case Catalogue::Tenths: return raw * 0.1;
    case Catalogue::Hundredths: return raw * 0.01;
    default: return raw;
    }
}

qint16 editedToRaw(double d, int decimals)
{
    const int t = static_cast<int>(d * 1000.0); // truncates toward zero
    return static_cast<qint16>(precision_correction_func(t, 3 - decimals));
}

QString formatRaw(int raw, int kind)
{
    switch (kind) {
    case Catalogue::Tenths:
    case Catalogue::Hundredths:
        return QString::number(scaled(raw, kind), 'f', decimalsOfKind(kind));
    case Catalogue::Choice: return Catalogue::choiceText(raw);
    default: return QString::number(raw);
    }
}

} // namespace ValueFormat
