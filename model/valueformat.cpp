/*
 * Converts raw setting values to shown numbers and text, and edited decimals back to raw values,
 * for kinds with zero, one or two decimals. The kind selects the scale, and kinds without a case
 * of their own count as whole numbers. Text is built from integer digits, while edited numbers
 * pass through thousandths and digit-by-digit rounding, so the two directions use separate
 * arithmetic.
 */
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
    // Each pass rounds the result of the one before, so roundings add up: 1445 with prec 2 becomes
    // 145, then 15, where a single rounding would give 14.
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
    // Thousandths lose 3 - decimals digits: 12.5 with no decimals goes 12500, 1250, 125, 13.
    return static_cast<qint16>(precision_correction_func(t, 3 - decimals));
}

namespace {
// raw / 10^decimals in fixed notation, as QString::number(scaled, 'f', decimals)
// writes it for a 16-bit raw value, without going through a double: the
// all-settings table formats 1881 of them on every refresh.
QString fixedText(int raw, int decimals)
{
    const int unit = decimals == 1 ? 10 : 100;
    const int magnitude = raw < 0 ? -raw : raw;
    const int whole = magnitude / unit;
    const int part = magnitude % unit;
    QChar buffer[16];
    int n = 0;
    // The sign is written apart because whole may be 0: -5 in tenths gives -0.5.
    if (raw < 0)
        buffer[n++] = QLatin1Char('-');
    char digits[12];
    int d = 0;
    for (int v = whole; d == 0 || v > 0; v /= 10)
        digits[d++] = char('0' + v % 10);
    while (d > 0)
        buffer[n++] = QLatin1Char(digits[--d]);
    buffer[n++] = QLatin1Char('.');
    if (decimals == 2)
        buffer[n++] = QLatin1Char(char('0' + part / 10));
    buffer[n++] = QLatin1Char(char('0' + part % 10));
    return QString(buffer, n);
}
} // namespace

QString formatRaw(int raw, int kind)
{
    switch (kind) {
    case Catalogue::Tenths:
    case Catalogue::Hundredths:
        // Covers 16-bit values read as signed or as unsigned; others go through a double.
        if (raw >= -32768 && raw <= 65535)
            return fixedText(raw, decimalsOfKind(kind));
        return QString::number(scaled(raw, kind), 'f', decimalsOfKind(kind));
    case Catalogue::Choice: return Catalogue::choiceText(raw);
    default: return QString::number(raw);
    }
}

} // namespace ValueFormat
