#pragma once
// Settings files built byte by byte, independently of the program's writer:
// QString records, big-endian integers and a bitwise CRC-16/XMODEM.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace Fixture {

inline quint16 crcBitwise(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (char ch : bytes) {
        crc ^= quint16(quint8(ch)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

inline void putBigEndian(QByteArray &out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xff));
}

// A QString record: 32-bit big-endian byte count, then UTF-16 big-endian.
inline QByteArray text(const QString &s)
{
    QByteArray out;
    putBigEndian(out, quint64(s.size()) * 2, 4);
    for (QChar c : s)
        putBigEndian(out, c.unicode(), 2);
    return out;
}

struct Spec {
    QString header = QStringLiteral("V-TAN Manager file settings genset");
    QString version = QStringLiteral("version = 3");
    QString expansion = QStringLiteral("expansion = .vdat");
    QVector<qint16> values;
    bool overrideCount = false;
    qint64 count = 0;            // used when overrideCount
};

inline QByteArray build(const Spec &spec)
{
    QByteArray out = text(spec.header) + text(spec.version) + text(spec.expansion);
    const qint64 count = spec.overrideCount ? spec.count : spec.values.size();
    putBigEndian(out, quint64(count), 8);
    QByteArray countLe;
    for (int i = 0; i < 8; ++i)
        countLe.append(char((quint64(count) >> (8 * i)) & 0xff));
    putBigEndian(out, crcBitwise(countLe), 2);
    QByteArray valuesLe;
    for (qint16 v : spec.values) {
        putBigEndian(out, quint16(v), 2);
        valuesLe.append(char(quint16(v) & 0xff));
        valuesLe.append(char(quint16(v) >> 8));
    }
    putBigEndian(out, crcBitwise(valuesLe), 2);
    return out;
}

// Distinct values for every slot, negatives and reserved slots included.
inline QVector<qint16> pattern(int n, int seed = 1)
{
    QVector<qint16> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = qint16((i * 97 + seed * 31) % 20011 - 10000);
    return v;
}

// Offsets in a file with the standard texts.
constexpr int kTextsSize = 72 + 26 + 38;
constexpr int kCountCheckOffset = kTextsSize + 8;
constexpr int kValuesOffset = kCountCheckOffset + 2;

} // namespace Fixture
