// Settings file decoding: a normal file, a short file claiming 2^62 values and
// a large file with many values. Run on demand:
//   build/bench/bench_settingsfile [rounds]
#include "bench/benchsupport.h"
#include "files/core/settingsfile.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>
#include <cstdio>

namespace {
// A valid file for `values` with its count field replaced and the count check fixed.
QByteArray withCount(QByteArray bytes, qint64 count)
{
    const int at = 136;   // after the three standard texts
    char field[10];
    qToBigEndian(count, field);
    char le[8];
    qToLittleEndian(count, le);
    qToBigEndian(SettingsFile::crc16(le, 8), field + 8);
    bytes.replace(at, 10, QByteArray(field, 10));
    return bytes;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = Bench::rounds(argc, argv, 15);

    const QByteArray normal = SettingsFile::encode(QVector<qint16>(729, 7));
    const QByteArray huge = withCount(normal, qint64(1) << 62);
    const QByteArray large = SettingsFile::encode(QVector<qint16>(10000000, 7));   // 20 MB

    std::printf("%-40s %9.3f ms\n", "decode 729 values (1606 bytes)",
                Bench::medianMs(rounds, [&] { SettingsFile::decode(normal); }));
    std::printf("%-40s %9.3f ms  (refused: %s)\n", "decode count 2^62 in 1606 bytes",
                Bench::medianMs(rounds, [&] { SettingsFile::decode(huge); }),
                SettingsFile::decode(huge).ok() ? "no" : "yes");
    std::printf("%-40s %9.3f ms\n", "decode 10^7 values (20 MB)",
                Bench::medianMs(std::max(1, rounds / 5), [&] { SettingsFile::decode(large); }));
    return 0;
}
