// Register map: table contents, bisection lookup, storing read replies and
// fetching write values.
#include "link/core/registermap.h"

#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// Holding addresses of 1001..1777 without a setting, as the controller's
// register list gives them.
QSet<int> gapAddresses()
{
    // These eight stand alone. With the runs below, which hold 101 addresses, they make 109, and
    // 777 addresses less 109 leaves the 668 settings the table test expects.
    QSet<int> g{1143, 1154, 1168, 1172, 1183, 1252, 1515, 1594};
    const int runs[][2] = {{1451, 1456}, {1458, 1463}, {1465, 1470}, {1472, 1477}, {1479, 1484},
                           {1486, 1491}, {1493, 1498}, {1500, 1505}, {1517, 1524}, {1526, 1531},
                           {1548, 1561}, {1563, 1587}};
    // Both ends of a run belong to it, so {1451, 1456} adds six addresses.
    for (const auto &r : runs)
        for (int a = r[0]; a <= r[1]; ++a)
            g.insert(a);
    return g;
}

// A model, a data store and a map built over both, fresh for each test that declares one. The map
// is given the other two and writes into them later, so it has to stay declared after them:
// members are constructed in declaration order and destroyed in reverse.
struct Fixture {
    Fixture() : map(model, data) { map.MB_Mas_Init(); }
    SettingsModel model{1234};
    ControllerData data;
    RegisterMap map;

    // The record behind a holding address, found through the model, not the map.
    GlobalVar::s_parametr_item *param(int address) { return model.itemByAddress(address); }

    // Reads a result by text so that data rows can name their target. The part after '@' is a
    // holding address for value, min and max, and a record index for event and alarm: "min@1777"
    // reads the minimum of setting 1777, "alarm@49" the fiftieth alarm record. Names without '@'
    // leave the number at 0, unused. The address must have a setting, because the record pointer
    // is dereferenced unchecked.
    QVariant field(const QString &name)
    {
        const QString key = name.section('@', 0, 0);
        const int at = name.section('@', 1, 1).toInt();
        if (key == "value") return param(at)->value;
        if (key == "min") return param(at)->min;
        if (key == "max") return param(at)->max;
        if (key == "model_name") return data.modelName();
        if (key == "serial_number") return data.serialNumber();
        if (key == "firmware_version") return data.firmware_version;
        if (key == "status_word") return data.status_word;
        if (key == "Counter_hours") return data.Counter_hours;
        if (key == "Counter_relative_hours") return data.Counter_relative_hours;
        if (key == "Gen_E") return data.Gen_E;
        if (key == "energy_reserved") return data.energy_reserved;
        if (key == "Gen_freq_L1") return data.Gen_freq_L1;
        if (key == "Main_freq_L1") return data.Main_freq_L1;
        if (key == "Gen_volt_L1N") return data.Gen_volt_L1N;
        if (key == "Gen_cur_I3") return data.Gen_cur_I3;
        if (key == "Gen_PF") return data.Gen_PF;
        if (key == "Gen_MPU") return data.Gen_MPU;
        if (key == "Start_OK") return data.Start_OK;
        if (key == "Emer_Stops") return data.Emer_Stops;
        if (key == "MB_Full_Sw") return data.MB_Full_Sw;
        // Log records are flattened to "hour:minute:second day-month-year #code", so a single
        // comparison covers all the unpacked parts of an entry.
        if (key == "event") {
            const s_log_record &r = data.event_log[at];
            return QString::asprintf("%u:%u:%u %u-%u-%u #%u", r.hour(), r.minute(), r.second(), r.day(),
                                     r.month(), r.year(), r.code());
        }
        if (key == "alarm") {
            const s_log_record &r = data.alarm_log[at];
            return QString::asprintf("%u:%u:%u %u-%u-%u #%u", r.hour(), r.minute(), r.second(), r.day(),
                                     r.month(), r.year(), r.code());
        }
        // An unknown name gives an invalid QVariant, which store() rejects before comparing.
        return QVariant();
    }

    // Applies starting values written as "name=value" pairs separated by semicolons, such as
    // "max@1001=11;min@1001=-11". An empty string yields no parts and changes nothing. An unknown
    // name fails the test; QFAIL leaves by a plain return, so this function has to stay void.
    void preset(const QString &presets)
    {
        for (const QString &kv : presets.split(';', Qt::SkipEmptyParts)) {
            const QString name = kv.section('=', 0, 0);
            const QString v = kv.section('=', 1);
            const int at = name.section('@', 1, 1).toInt();
            if (name.startsWith("value@")) param(at)->value = qint16(v.toInt());
            else if (name.startsWith("min@")) param(at)->min = qint16(v.toInt());
            else if (name.startsWith("max@")) param(at)->max = qint16(v.toInt());
            else if (name == "Counter_hours") data.Counter_hours = v.toUInt(nullptr, 0);
            else if (name == "serial_number") {
                // Clearing the whole array first leaves zeros behind a short text, so nothing of
                // an earlier serial number remains after it. The text must fit the array, as its
                // full length is copied.
                std::memset(data.serial_number, 0, sizeof data.serial_number);
                // The temporary from toLatin1() lives until the end of this statement, so its
                // pointer is valid for the copy.
                std::memcpy(data.serial_number, v.toLatin1().constData(), size_t(v.size()));
            } else QFAIL(qPrintable("unknown preset " + name));
        }
    }
};

// Narrows to 16 bits modulo 65536, which lets rows list registers as plain ints: 0xFFFF stays
// 65535 here and becomes -1 only where the map stores it as signed.
QVector<quint16> words(const QList<int> &v)
{
    QVector<quint16> out;
    for (int x : v)
        out << quint16(x);
    return out;
}

// Registers carrying text, two characters each, first in the high byte.
QList<int> textRegisters(const QByteArray &text, int registers)
{
    // Pads with zero bytes or cuts to exactly two bytes per register, so the indexing below stays
    // in range. "SN-42" becomes 0x534E, 0x2D34, 0x3200 and then zeros.
    QByteArray t = text.leftJustified(registers * 2, '\0', true);
    QList<int> out;
    // The quint8 casts keep a character above 0x7F from being sign-extended and spoiling the high
    // byte.
    for (int i = 0; i < registers; ++i)
        out << ((quint8(t[2 * i]) << 8) | quint8(t[2 * i + 1]));
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows for the
// slot of the same name. The tests go from table contents and lookup, through the checks attached
// to entries, to store() and fetch(). Each builds its own objects, so they do not depend on the
// order they run in.
class TestRegisterMap : public QObject
{
    Q_OBJECT
private slots:
    // Compares the map with two independent sources: the gap list above and the model's own lookup
    // by address. An address must be either a gap or an entry, never both.
    void holdingTableHasEveryExchangedSetting()
    {
        Fixture f;
        // holdingLast() is the index of the last entry, not a count: indexes 0 to 668 make 669
        // entries.
        QCOMPARE(f.map.holdingLast(), 668);   // 668 settings and the command word
        const QSet<int> gaps = gapAddresses();
        // Guards the hand-written list itself; a mistyped or duplicated address would change the
        // size of the set.
        QCOMPARE(gaps.size(), 109);
        for (int a = 1001; a <= 1777; ++a) {
            const quint16 i = f.map.findHolding(a);
            if (gaps.contains(a)) {
                QVERIFY2(i == RegisterMap::kNoEntry, qPrintable(QString::number(a)));
            } else {
                QVERIFY2(i != RegisterMap::kNoEntry, qPrintable(QString::number(a)));
                QCOMPARE(int(f.map.holdingEntry(i).address), a);
                // Pointers are compared, so the entry must refer to the model's own record and not
                // to a copy with equal contents.
                QCOMPARE(f.map.holdingEntry(i).param(), f.param(a));
            }
        }
        QCOMPARE(f.map.holdingEntry(f.map.findHolding(1)).param(), &f.model.command_word);
        // Bisection needs ascending addresses. The strict comparison also rules out two entries
        // with the same address.
        for (int i = 1; i <= f.map.holdingLast(); ++i)
            QVERIFY(f.map.holdingEntry(i - 1).address < f.map.holdingEntry(i).address);
        // Reserved slots are never exchanged.
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            if (Catalogue::slotTable()[s].address == 0)
                for (int i = 0; i <= f.map.holdingLast(); ++i)
                    QVERIFY(f.map.holdingEntry(i).param() != f.model.image(s));
    }

    void lookupWithoutEntry_data()
    {
        // The rows probe both sides of the settings range (1000 and 1778), its first and last gaps
        // (1143 and 1594), and the ends of the 16-bit address range.
        QTest::addColumn<int>("address");
        QTest::newRow("zero") << 0;
        QTest::newRow("below the settings") << 1000;
        QTest::newRow("gap 1143") << 1143;
        QTest::newRow("gap 1594") << 1594;
        QTest::newRow("above the settings") << 1778;
        QTest::newRow("largest") << 65535;
    }
    void lookupWithoutEntry()
    {
        QFETCH(int, address);
        Fixture f;
        QCOMPARE(f.map.findHolding(address), RegisterMap::kNoEntry);
        // The item lookup must report a missing address as null, in step with kNoEntry from the
        // index lookup.
        QVERIFY(!f.map.holdingItem(address));
    }

    // No measuring step first: a map is usable as soon as it is built, and
    // measuring again changes nothing.
    void usableOnConstruction()
    {
        // Built by hand because Fixture calls MB_Mas_Init() in its constructor, which would hide a
        // map that depends on that call.
        SettingsModel model(1234);
        ControllerData data;
        RegisterMap map(model, data);
        QCOMPARE(map.holdingItem(1001), model.itemByAddress(1001));
        // The comparison above would also pass if both lookups returned null; this line excludes
        // that.
        QVERIFY(map.holdingItem(1001));
        QVERIFY(map.findInput(34) != RegisterMap::kNoEntry);
        map.store(QModbusDataUnit::InputRegisters, 34, {3005});
        QCOMPARE(data.firmware_version, qint16(3005));
        // The last indexes are noted before the second measuring, so that entries appended a
        // second time would show up as a larger index.
        const int holding = map.holdingLast();
        const int input = map.inputLast();
        map.MB_Mas_Init();
        QCOMPARE(map.holdingLast(), holding);
        QCOMPARE(map.inputLast(), input);
    }

    // An item spanning several registers has an entry only at its first address. The model name
    // covers 1 to 16, so 2 has none and 17 starts the serial number. Log records take four
    // registers each: the fiftieth alarm starts at 10001 + 49 * 4 = 10197, and the event log ends
    // at 12200, which leaves 12201 without an entry.
    void inputTable_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<bool>("hasEntry");
        QTest::newRow("model name") << 1 << true;
        QTest::newRow("inside the model name") << 2 << false;
        QTest::newRow("serial number") << 17 << true;
        QTest::newRow("firmware") << 34 << true;
        QTest::newRow("35") << 35 << false;
        QTest::newRow("first measurement") << 101 << true;
        QTest::newRow("last counter") << 177 << true;
        QTest::newRow("178") << 178 << false;
        QTest::newRow("first alarm entry") << 10001 << true;
        QTest::newRow("inside an alarm entry") << 10002 << false;
        QTest::newRow("last alarm entry") << 10197 << true;
        QTest::newRow("last event entry") << 12197 << true;
        QTest::newRow("after the event log") << 12201 << false;
    }
    void inputTable()
    {
        QFETCH(int, address);
        QFETCH(bool, hasEntry);
        Fixture f;
        QCOMPARE(f.map.findInput(address) != RegisterMap::kNoEntry, hasEntry);
        // The order and capacity checks do not use the row's address; they cover the whole input
        // table again for each row.
        for (int i = 1; i <= f.map.inputLast(); ++i)
            QVERIFY(f.map.inputEntry(i - 1).address < f.map.inputEntry(i).address);
        QVERIFY(f.map.inputLast() < RegisterMap::kInputCapacity);
    }

    // An empty name stands for an entry that has no check. The discrete inputs are seven addresses
    // apart, so input 19 is at 1450 + 7 * 7 = 1499 and runs the eighth input check.
    void checks_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("check");
        QTest::newRow("first protection output") << 1003 << "Verify_Relay_Alarm";
        QTest::newRow("its second output") << 1004 << "Verify_Relay_Alarm";
        QTest::newRow("protection value") << 1005 << "";
        QTest::newRow("last protection output") << 1613 << "Verify_Relay_Alarm";
        QTest::newRow("executive device") << 1625 << "Verify_Relay_Drv_Dev";
        QTest::newRow("speed feedback") << 1162 << "Verify_MPU";
        QTest::newRow("discrete input 12") << 1450 << "Verify_Bin_Input_1";
        QTest::newRow("discrete input 19") << 1499 << "Verify_Bin_Input_8";
        QTest::newRow("relay output 45 function") << 1513 << "Verify_Relay_Drv_Eng";
        QTest::newRow("analog input 10") << 1631 << "Verify_AIN_10_Bin";
        QTest::newRow("command word") << 1 << "";
    }
    void checks()
    {
        QFETCH(int, address);
        QFETCH(QString, check);
        Fixture f;
        const quint16 i = f.map.findHolding(address);
        QVERIFY(i != RegisterMap::kNoEntry);
        // A null QString and an empty one compare equal, so an entry without a check matches ""
        // whichever of the two the conversion yields.
        QCOMPARE(QString::fromLatin1(Catalogue::checkName(f.map.holdingEntry(i).check)), check);
    }

    void checksDifferFromTheCatalogueOnlyWhereListed()
    {
        // Every settings register runs the check its catalogue row names, but
        // for these deliberate differences of the controller's own table.
        // A difference added or lost fails here.
        const QStringList expected = {
            "1162 2592 - Verify_MPU",
            "1647 7013 Verify_Relay_Alarm -",
            "1736 9082 Verify_Relay_Drv_Dev -",
            "1737 9083 Verify_Relay_Drv_Dev -",
            "1748 9123 Verify_Relay_Alarm -",
            "1749 9124 Verify_Relay_Alarm -",
            "1754 9133 Verify_Relay_Alarm -",
            "1755 9134 Verify_Relay_Alarm -",
            "1759 9142 Verify_Relay_Alarm -",
            "1760 9143 Verify_Relay_Alarm -",
        };
        Fixture f;
        // Differences are collected over the whole table before comparing, so both a new one and a
        // vanished one break the match. They come out in ascending address order, and the expected
        // list has to keep that order.
        QStringList differences;
        for (int i = 0; i <= f.map.holdingLast(); ++i) {
            const RegisterMap::Entry &e = f.map.holdingEntry(i);
            // A negative row means the catalogue does not know the address; it then counts as
            // naming no check.
            const int row = Catalogue::rowOfAddress(e.address);
            const QString inCatalogue = row < 0 ? QString() : Catalogue::rowTable().at(row).verify;
            const QString inMap = QString::fromLatin1(Catalogue::checkName(e.check));
            // A line reads address, catalogue number, catalogue check, map check, with "-" for
            // none. "1162 2592 - Verify_MPU" is a check only the map has; "1647 7013
            // Verify_Relay_Alarm -" is one only the catalogue names.
            if (inCatalogue != inMap)
                differences << QStringLiteral("%1 %2 %3 %4")
                                   .arg(e.address)
                                   .arg(row < 0 ? QStringLiteral("-") : Catalogue::rowTable().at(row).number,
                                        inCatalogue.isEmpty() ? QStringLiteral("-") : inCatalogue,
                                        inMap.isEmpty() ? QStringLiteral("-") : inMap);
        }
        QCOMPARE(differences, expected);
    }

    // Each row presets some fields, stores one reply beginning at register start, and names the
    // single field to read back. Replies checked for several fields are repeated as several rows.
    // The input column selects the register type, which decides whether 1600 means a minimum or a
    // value.
    void store_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // The register at the lower address is the high half: 1 * 65536 + 2 = 65538.
        QTest::newRow("32-bit pair, high first") << "" << true << 161 << QList<int>{1, 2}
                                                 << "Counter_hours" << QVariant(65538u);
        // The pair is not merged with its old contents. Starting at 162, the reply lacks the high
        // half, and the preset 0x12340000 becomes 5, not 0x12340005.
        QTest::newRow("reply holding only the low half") << "Counter_hours=0x12340000" << true << 162
                                                         << QList<int>{5} << "Counter_hours" << QVariant(5u);
        // The second pair sits at 163 and 164, so 1 and 0 give 65536. The first pair must not
        // shift it.
        QTest::newRow("two pairs in one reply") << "" << true << 161 << QList<int>{0, 7, 1, 0}
                                                << "Counter_relative_hours" << QVariant(65536u);
        // The reply covers 130 to 137. The energy pair is at 134 and 135, where 1 and 2 give
        // 65538; the next row reads 3 and 4 from 136 and 137 as 0x30004.
        QTest::newRow("energy inside a block") << "" << true << 130 << QList<int>{9, 9, 9, 9, 1, 2, 3, 4}
                                               << "Gen_E" << QVariant(65538u);
        QTest::newRow("unused pair after energy") << "" << true << 130 << QList<int>{9, 9, 9, 9, 1, 2, 3, 4}
                                                  << "energy_reserved" << QVariant(0x30004u);
        QTest::newRow("measurement reads unsigned") << "" << true << 101 << QList<int>{0xFFFF}
                                                    << "Gen_volt_L1N" << QVariant(65535u);
        // Registers 112 to 114 all feed one field, each overwriting the one before, so 500 from
        // 114 remains.
        QTest::newRow("frequency: last register wins") << "" << true << 112 << QList<int>{1, 2, 500}
                                                       << "Gen_freq_L1" << QVariant(500u);
        QTest::newRow("mains frequency") << "" << true << 146 << QList<int>{499, 0, 501}
                                         << "Main_freq_L1" << QVariant(501u);
        // 0xFFF8 is 65528 unsigned; as a signed 16-bit value it is 65528 - 65536 = -8.
        QTest::newRow("power factor is signed") << "" << true << 133 << QList<int>{0xFFF8}
                                                << "Gen_PF" << QVariant(qint16(-8));
        // Fifty-nine zeros fill 101 to 159, which puts 1500 at register 160.
        QTest::newRow("end of the measurement block") << "" << true << 101 << QList<int>(QVector<int>(59, 0).toList() << 1500)
                                                      << "Gen_MPU" << QVariant(1500u);
        QTest::newRow("current after discards") << "" << true << 109 << QList<int>{1, 2, 3}
                                                << "Gen_cur_I3" << QVariant(3u);
        QTest::newRow("counter 16-bit") << "" << true << 165 << QList<int>{318}
                                        << "Start_OK" << QVariant(quint16(318));
        QTest::newRow("emergency stops 0xFFFF") << "" << true << 175 << QList<int>{0xFFFF}
                                                << "Emer_Stops" << QVariant(quint16(65535));
        // Sixteen zeros fill 161 to 176, so 243 arrives at 177, the last counter.
        QTest::newRow("last counter") << "" << true << 161 << QList<int>(QVector<int>(16, 0).toList() << 243)
                                      << "MB_Full_Sw" << QVariant(quint16(243));

        // One reply of 34 registers from address 1: model name in 1 to 16, serial number in 17 to
        // 32, status word in 33 and firmware in 34. The four rows below read one part each.
        const QList<int> id = textRegisters("V-TAN-100", 16) + textRegisters("SN-42", 16) + QList<int>{0x11, 3005};
        QTest::newRow("identification: model") << "" << true << 1 << id << "model_name" << QVariant("V-TAN-100");
        QTest::newRow("identification: serial") << "" << true << 1 << id << "serial_number" << QVariant("SN-42");
        QTest::newRow("identification: status") << "" << true << 1 << id << "status_word" << QVariant(quint16(0x11));
        QTest::newRow("identification: firmware") << "" << true << 1 << id << "firmware_version"
                                                  << QVariant(qint16(3005));
        // Firmware is held as signed, unlike the measurements, so 0x8000 reads back as -32768.
        QTest::newRow("firmware with the top bit set") << "" << true << 34 << QList<int>{0x8000}
                                                       << "firmware_version" << QVariant(qint16(-32768));
        // Thirty-two characters fill all 16 registers and leave no room for a terminating zero.
        // The name must still read back whole, and the next row shows that the serial number is
        // not overwritten.
        const QByteArray name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
        QTest::newRow("32-character model name") << "serial_number=XY" << true << 1 << textRegisters(name32, 16)
                                                 << "model_name" << QVariant(QString::fromLatin1(name32));
        QTest::newRow("32-character model name leaves the serial") << "serial_number=XY" << true << 1
                                                                   << textRegisters(name32, 16)
                                                                   << "serial_number" << QVariant("XY");
        // The poll reads 1..17: the serial number's entry gets one register.
        QTest::newRow("characters at the end of a reply") << "serial_number=ABCDEF" << true << 1
                                                          << (textRegisters("V-TAN-100", 16) << 0x5349)
                                                          << "serial_number" << QVariant("SICDEF");
        // Begins at the serial number: 16 registers take it to 32, then 0x22 lands in 33 and 3010
        // in 34.
        QTest::newRow("firmware after the serial number") << "" << true << 17
                                                     << (textRegisters("SERIAL", 16) << 0x22 << 3010)
                                                     << "firmware_version" << QVariant(qint16(3010));

        // The bytes in order are second, minute, hour, day, month, low year byte, high year byte
        // and code. Here 0xE4 and 0x07 straddle two registers and make 0x07E4 = 2020, and 0x0B is
        // code 11.
        QTest::newRow("event log entry") << "" << true << 12001 << QList<int>{0x0507, 0x0903, 0x04E4, 0x070B}
                                         << "event@0" << QVariant("9:7:5 3-4-2020 #11");
        // The same layout at the last record: month 5, then year bytes 0x00 and 0x01 give 256,
        // which shows the low byte comes first.
        QTest::newRow("last alarm log entry") << "" << true << 10197 << QList<int>{0x0102, 0x0304, 0x0500, 0x0101}
                                              << "alarm@49" << QVariant("3:2:1 4-5-256 #1");

        // Input registers 1001 to 1777 carry the minimum of the setting with the same address. The
        // next row runs two registers past 1777, and those must be dropped without disturbing the
        // 4 stored there.
        QTest::newRow("minimum window 1001") << "" << true << 1001 << QList<int>{7} << "min@1001" << QVariant(qint16(7));
        QTest::newRow("minimum window 1777") << "" << true << 1776 << QList<int>{3, 4, 5, 6}
                                             << "min@1777" << QVariant(qint16(4));
        // Input register 1600 and holding register 1600 share a number but not a target: the
        // minimum changes while the value keeps 42.
        QTest::newRow("minimum window keeps the value") << "value@1600=42" << true << 1600 << QList<int>{0xFFFE}
                                                        << "value@1600" << QVariant(qint16(42));
        QTest::newRow("minimum window negative") << "" << true << 1600 << QList<int>{0xFFFE}
                                                 << "min@1600" << QVariant(qint16(-2));
        // Maximums sit 2000 above their setting, so 3001 belongs to 1001. The reply starts at
        // 2999, and its first two registers fall outside the window.
        QTest::newRow("maximum window 3001") << "" << true << 2999 << QList<int>{1, 2, 300}
                                             << "max@1001" << QVariant(qint16(300));
        QTest::newRow("maximum window 3600") << "" << true << 3600 << QList<int>{77} << "max@1600" << QVariant(qint16(77));
        QTest::newRow("maximum window 3777") << "" << true << 3777 << QList<int>{99} << "max@1777" << QVariant(qint16(99));
        // 1223 registers from 1778 end exactly at 3000, one short of the maximum window. The
        // limits of 1001 are preset to values other than 5, so a stray write would show.
        QTest::newRow("1778..3000 are dropped") << "max@1001=11;min@1001=-11" << true << 1778 << QList<int>(QVector<int>(1223, 5).toList())
                                                << "max@1001" << QVariant(qint16(11));
        QTest::newRow("1778..3000 leave the minimum") << "max@1001=11;min@1001=-11" << true << 1778
                                                      << QList<int>(QVector<int>(1223, 5).toList())
                                                      << "min@1001" << QVariant(qint16(-11));

        QTest::newRow("holding setting") << "" << false << 1600 << QList<int>{1234} << "value@1600" << QVariant(qint16(1234));
        QTest::newRow("holding setting negative") << "" << false << 1001 << QList<int>{0xFFFF}
                                                  << "value@1001" << QVariant(qint16(-1));
        // Values are placed by address, not by counting entries: 11 belongs to the gap 1143 and is
        // dropped, and 12 still reaches 1144.
        QTest::newRow("holding block across a gap") << "" << false << 1142 << QList<int>{10, 11, 12}
                                                    << "value@1144" << QVariant(qint16(12));
        QTest::newRow("holding read leaves the limits") << "min@1600=-5" << false << 1600 << QList<int>{8}
                                                        << "min@1600" << QVariant(qint16(-5));
    }
    // Runs one row: preset, store, read back. Text changes only as far as the reply reaches: the
    // single register 0x5349 holds "SI", so a serial number of "ABCDEF" becomes "SICDEF".
    void store()
    {
        QFETCH(QString, preset);
        QFETCH(bool, input);
        QFETCH(int, start);
        QFETCH(QList<int>, values);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        Fixture f;
        f.preset(preset);
        f.map.store(input ? QModbusDataUnit::InputRegisters : QModbusDataUnit::HoldingRegisters, start, words(values));
        const QVariant got = f.field(field);
        // An invalid variant converts to an empty string, so a misspelt field name is reported
        // here by name and not as a puzzling mismatch.
        QVERIFY2(got.isValid(), qPrintable(field));
        // Comparing as text lets rows ignore the exact integer type; a quint16 field matches an
        // expected value given as unsigned int.
        QCOMPARE(got.toString(), expected.toString());
    }

    // Address 1600 is a real setting in the holding table, so only the register type can keep the
    // 1 from being stored.
    void storeOfOtherRegisterTypesChangesNothing()
    {
        Fixture f;
        const qint16 before = f.param(1600)->value;
        f.map.store(QModbusDataUnit::Coils, 1600, {1});
        f.map.store(QModbusDataUnit::DiscreteInputs, 1600, {1});
        QCOMPARE(f.param(1600)->value, before);
    }

    void storeDropsGapAddresses()
    {
        // Nothing of the image changes when only addresses without an entry arrive.
        Fixture f;
        // Covers all slots, reserved ones included, so a write that strays to a neighbouring
        // record is noticed too.
        QVector<qint16> before;
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            before << f.model.image(s)->value;
        // The 14 registers fill the gap run 1548 to 1561 exactly; the second call covers 1778 to
        // 1787, past the last setting.
        f.map.store(QModbusDataUnit::HoldingRegisters, 1548, QVector<quint16>(14, 777));
        f.map.store(QModbusDataUnit::HoldingRegisters, 1778, QVector<quint16>(10, 777));
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            QCOMPARE(f.model.image(s)->value, before[s]);
    }

    void fetchBlockWithAddressesWithoutEntry()
    {
        // Discrete-input page: 1450..1505 has settings only at 1450 + 7j.
        Fixture f;
        // The expected reply is built alongside the presets: address 1457 gets 107, while 1451 to
        // 1456 expect 0. A block of 56 holds 8 settings and 48 gaps.
        QVector<quint16> expected;
        for (int a = 1450; a <= 1505; ++a) {
            if ((a - 1450) % 7 == 0) {
                f.param(a)->value = qint16(100 + a - 1450);
                expected << quint16(100 + a - 1450);
            } else {
                // Confirms that the model has no record here either, so the expected 0 stands for
                // a missing entry and not for a setting that happens to be zero.
                QVERIFY(!f.param(a));
                expected << 0;
            }
        }
        QCOMPARE(f.map.fetch(1450, 56), expected);
    }

    // Expected words rest on the values fetch() sets: 142 is address 1142 less 1000, and 0xFFF6 is
    // -10 as a 16-bit word. Addresses without an entry yield 0 but keep their place, so the reply
    // is as long as the request.
    void fetch_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("negative setting") << 1600 << 1 << QList<int>{0xFFF6};
        QTest::newRow("gap inside a block") << 1142 << 3 << QList<int>{142, 0, 144};
        QTest::newRow("after the settings") << 1776 << 3 << QList<int>{776, 777, 0};
        QTest::newRow("command word") << 1 << 1 << QList<int>{28};
        QTest::newRow("no entry at all") << 2 << 2 << QList<int>{0, 0};
    }
    void fetch()
    {
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        Fixture f;
        // The command word is set directly in the model, since it lies outside the settings range,
        // at address 1.
        f.model.command_word.value = 28;
        f.param(1600)->value = -10;
        for (int a : {1142, 1144, 1776, 1777})
            f.param(a)->value = qint16(a - 1000);
        QCOMPARE(f.map.fetch(start, count), words(expected));
    }

    void fetchDoesNotChangeAnything()
    {
        Fixture f;
        f.param(1001)->value = 5;
        // Reads the full range 1001 to 1777, gaps included, in a single call.
        f.map.fetch(1001, 777);
        QCOMPARE(f.param(1001)->value, qint16(5));
    }
};

// Supplies a main() with a QCoreApplication only, so no display is needed. The moc include after
// it is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRegisterMap)
#include "tst_registermap.moc"
