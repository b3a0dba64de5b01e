// The built-in catalogue: integrity of slots and rows, spot rows, choice texts,
// submenus, the records built from it, and the CSV export of vtan-cli.
#include "model/catalogue.h"
#include "model/settingsmodel.h"
#include "model/valueformat.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <climits>

namespace {
// The model stores its values as qint16, so INT_MIN can't collide with a real expected value;
// rows() skips the value comparison when it meets it.
constexpr int kAny = INT_MIN;   // value not fixed by the catalogue (the password)
}

// Qt Test runs the private slots in declaration order, and a slot ending in _data fills the table
// for its namesake, which then runs once per entry. integrity() checks that the tables agree with
// each other; the literal spot values in the _data tables catch a catalogue that is consistent but
// wrong.
class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // Ties slots and rows together in both directions: the first loop sorts the slots into
    // exchanged and reserved by their address, the second shows that the rows occupy distinct
    // exchanged slots. A failed check returns from the function, so the first bad entry hides
    // later ones.
    void integrity()
    {
        const auto &slotTab = Catalogue::slotTable();
        const auto &rowTab = Catalogue::rowTable();
        // Other literals in this class rest on these sizes: 728, 626 and 141 are the last valid
        // slot, row and choice index, and the exports have one header line more than their table.
        QCOMPARE(slotTab.size(), 729);
        QCOMPARE(rowTab.size(), 627);
        QCOMPARE(Catalogue::choiceTexts().size(), 142);

        int exchanged = 0, reserved = 0;
        QSet<int> addresses;
        for (int s = 0; s < slotTab.size(); ++s) {
            const auto &slot = slotTab[s];
            // Address 0 marks a slot that is not exchanged, and such a slot must not be shown by a
            // row either, hence -1.
            if (slot.address == 0) {
                ++reserved;
                QCOMPARE(Catalogue::rowOfSlot(s), -1);
            } else {
                ++exchanged;
                // The ends are real addresses: 1001 belongs to slot 4 and 1777 to slot 718. The
                // range has 777 addresses for 668 slots, so holes inside it are normal.
                QVERIFY2(slot.address >= 1001 && slot.address <= 1777, qPrintable(QString::number(s)));
                // Two slots on one address would make slotOfAddress() ambiguous. The set finds the
                // duplicate, and the lookup after it must lead back to the same slot.
                QVERIFY2(!addresses.contains(slot.address), qPrintable(QString::number(slot.address)));
                addresses.insert(slot.address);
                QCOMPARE(Catalogue::slotOfAddress(slot.address), s);
            }
            // The limits are inclusive, and since this stands after the branch it covers reserved
            // slots too. For slot 4 it reads -2000 <= -30 <= 0.
            QVERIFY2(slot.min <= slot.value && slot.value <= slot.max,
                     qPrintable(QStringLiteral("slot %1: %2 not in %3..%4")
                                    .arg(s).arg(slot.value).arg(slot.min).arg(slot.max)));
        }
        QCOMPARE(exchanged, 668);
        // This agrees with the zero-address runs in addressRuns_data(): seven single slots up to
        // 471, then 8, 6, 14, 25 and 1, together 61.
        QCOMPARE(reserved, 61);

        QSet<int> rowSlots;
        for (int r = 0; r < rowTab.size(); ++r) {
            // The index is checked for its range before slotTab[s] is read with it below.
            const int s = rowTab[r].slot;
            QVERIFY(s >= 0 && s < 729);
            QVERIFY2(slotTab[s].address != 0, qPrintable(QStringLiteral("row %1 on a reserved slot").arg(r)));
            // rowOfSlot() can return a single row, and two rows on one slot would edit the same
            // value. The final count also relies on the slots being distinct.
            QVERIFY2(!rowSlots.contains(s), qPrintable(QStringLiteral("slot %1 shared").arg(s)));
            rowSlots.insert(s);
            QCOMPARE(Catalogue::rowOfSlot(s), r);
            QVERIFY(rowTab[r].type >= 0 && rowTab[r].type <= 3);
            // The kind is kept in both tables and has to agree, because it sets the scale: raw 250
            // reads 2.50 as kind 3 but 25.0 as kind 0.
            QCOMPARE(slotTab[s].kind, rowTab[r].type);
            if (rowTab[r].type == Catalogue::Choice)
                QVERIFY(rowTab[r].verify.isEmpty() || rowTab[r].verify.startsWith("Verify_"));
        }
        // 668 exchanged = 627 with a row + 41 edited elsewhere.
        QCOMPARE(exchanged - rowSlots.size(), 41);
    }

    // Every slot's holding address, run by run (0 = reserved run).
    void addressRuns_data()
    {
        // A run is a stretch of slots whose addresses rise by one with the slot. The runs join
        // without a gap from slot 0 to 728, so inserting or moving a slot means adjusting the
        // bounds here too.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("address");
        // Slots 455 to 461 stand alone because addresses step by seven there: 1450 at slot 454,
        // then 1457, 1464 and so on to 1506 at slot 462.
        const int runs[][3] = {
            {0, 3, 1597},     {4, 106, 1001},   {107, 107, 1601}, {108, 146, 1104},
            {147, 147, 0},    {148, 157, 1144}, {158, 158, 0},    {159, 171, 1155},
            {172, 172, 0},    {173, 175, 1169}, {176, 176, 0},    {177, 186, 1173},
            {187, 187, 0},    {188, 255, 1184}, {256, 256, 0},    {257, 454, 1253},
            {455, 455, 1457}, {456, 456, 1464}, {457, 457, 1471}, {458, 458, 1478},
            {459, 459, 1485}, {460, 460, 1492}, {461, 461, 1499}, {462, 470, 1506},
            {471, 471, 0},    {472, 472, 1516}, {473, 480, 0},    {481, 481, 1525},
            {482, 487, 0},    {488, 503, 1532}, {504, 517, 0},    {518, 518, 1562},
            {519, 543, 0},    {544, 549, 1588}, {550, 550, 0},    {551, 552, 1595},
            {553, 588, 1602}, {589, 589, 1645}, {590, 590, 1650}, {591, 595, 1638},
            {596, 599, 1646}, {600, 647, 1655}, {648, 648, 1709}, {649, 660, 1711},
            {661, 675, 1724}, {676, 676, 1710}, {677, 677, 1723}, {678, 681, 1651},
            {682, 713, 1739}, {714, 718, 1773}, {719, 724, 1703}, {725, 726, 1643},
            {727, 728, 1771},
        };
        for (const auto &r : runs)
            QTest::addRow("slots %d-%d", r[0], r[1]) << r[0] << r[1] << r[2];
    }
    void addressRuns()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, address);
        // In the run {108, 146, 1104}, slot 110 must be at 1104 + 110 - 108 = 1106. A reserved run
        // has base 0 and must stay 0 throughout instead of counting up.
        for (int s = first; s <= last; ++s)
            QCOMPARE(Catalogue::slotTable().at(s).address, address ? address + s - first : 0);
    }

    // Both lookups answer -1 for a miss, so a caller has to test the result before indexing a
    // table with it. The probes stand just outside the ends: 1000 and 1778 for addresses, -1 and
    // 729 for slots.
    void lookupsOutside()
    {
        QCOMPARE(Catalogue::slotOfAddress(1), -1);      // the command word is not in the image
        QCOMPARE(Catalogue::slotOfAddress(1000), -1);
        // Slot 146 ends its run at 1142 and slot 148 starts at 1144, which leaves 1143 as a hole
        // inside the range.
        QCOMPARE(Catalogue::slotOfAddress(1143), -1);   // slot 147 is reserved
        QCOMPARE(Catalogue::slotOfAddress(1778), -1);
        QCOMPARE(Catalogue::rowOfSlot(-1), -1);
        QCOMPARE(Catalogue::rowOfSlot(729), -1);
        QCOMPARE(Catalogue::slotOfAddress(1601), 107);
        // This pins the named constants to numbers: 1525 is the address of slot 481 and 1596 that
        // of slot 552, the slots of rows 495 and 516 below.
        QCOMPARE(Catalogue::slotOfAddress(1525), Catalogue::kModbusAddressSlot);
        QCOMPARE(Catalogue::slotOfAddress(1596), Catalogue::kPasswordSlot);
    }

    void rows_data()
    {
        // The values must be streamed in this column order and with these exact types, since
        // QFETCH reads them back by name and type.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("verify");

        // The texts arrive as UTF-8 bytes and are converted here, so Cyrillic compares as written.
        // Leaving out verify is an expectation too: the catalogue must then hold an empty check
        // name for the row.
        auto row = [](int r, const char *number, const char *name, int kind, const char *unit,
                      int value, int min, int max, int slot, int address, const char *verify = "") {
            QTest::addRow("row %d", r) << r << QString::fromUtf8(number) << QString::fromUtf8(name) << kind
                                       << QString::fromUtf8(unit) << value << min << max << slot << address
                                       << QString::fromUtf8(verify);
        };
        // The unnumbered rows; the breaker types come first in the image.
        row(0, "-", "Режим управления", 2, "", 107, 106, 107, 2, 1599);
        // For kind 2 the value and its limits are indexes into the shared choice list, so the
        // limits cut a slice out of it, here 111 and 112. Inserting a text in the middle of the
        // list would shift such numbers.
        row(1, "-", "Наличие контактора ген.", 2, "", 111, 111, 112, 3, 1600);
        row(2, "-", "Тип выключателя ген.", 2, "", 108, 108, 110, 0, 1597);
        row(3, "-", "Тип выключателя сети.", 2, "", 108, 108, 110, 1, 1598);
        row(4, "1001", "- P 1 Значение", 0, "%", -30, -2000, 0, 4, 1001);
        row(10, "1011", "- P 2 Значение", 0, "%", -50, -2000, 0, 10, 1007);
        row(21, "1056", "I> 1 Класс неисправности", 2, "", 14, 12, 18, 21, 1018);
        row(99, "1366", "P> 2 Класс неисправности", 2, "", 14, 12, 18, 99, 1096);
        row(100, "2001", "dfMax", 0, "Гц", 30, 0, 50, 100, 1097);
        // Phase sequence group: P is the last number and lives at 1601.
        row(103, "2021", "Черед. фаз Значение", 2, "", 19, 19, 20, 103, 1100);
        row(104, "2022", "Черед. фаз Выход 1", 2, "", 2, 2, 10, 104, 1101, "Verify_Relay_Alarm");
        row(105, "2023", "Черед. фаз Выход 2", 2, "", 2, 2, 10, 105, 1102, "Verify_Relay_Alarm");
        row(106, "2024", "Черед. фаз Класс неисправности", 2, "", 12, 12, 18, 106, 1103);
        row(107, "2025", "Черед. фаз Защита", 2, "", 0, 0, 1, 107, 1601);
        row(110, "2041", " Таймер", 0, "с", 20, 10, 100, 110, 1106);
        row(141, "2105", " Класс неисправности", 2, "", 12, 12, 18, 141, 1137);
        // Row and slot numbers part around here. With slot 147 reserved, row 147 is on slot 148;
        // with slot 158 reserved as well, row 159 is on slot 161.
        row(147, "2541", "Ген. U перв. обм.", 1, "В", 400, 100, 25000, 148, 1144);
        row(159, "2581", " Таймер", 0, "с", 50, 0, 3000, 161, 1157);
        row(160, "2582", " Выход 1", 2, "", 2, 2, 10, 162, 1158, "Verify_Relay_Drv_Dev");
        row(161, "2583", " Выход 2", 2, "", 2, 2, 10, 163, 1159);
        row(162, "2584", " Функция", 2, "", 1, 0, 1, 164, 1160);
        // Rows do not follow slot order: this one is on slot 572, while row 192 is back on slot
        // 191. The slot must be taken from the row's slot field, not computed from the row index.
        row(186, "2651", "Таймер Старт", 1, "мин", 50, 0, 9990, 572, 1621);
        row(192, "3001", " Значение", 0, "%", 1100, 1000, 1500, 191, 1187);
        row(226, "3061", " Выход 1", 2, "", 2, 2, 10, 225, 1221, "Verify_Relay_Alarm");
        row(228, "3063", " Класс неисправности", 2, "", 13, 12, 18, 227, 1223);
        row(234, "3081", " Значение", 1, "град", 30, 10, 250, 233, 1229);
        row(256, "3505", "Действие", 2, "", 34, 34, 35, 255, 1251);
        // Analog inputs.
        row(264, "4001", "Ан. вх. 6 Тип", 2, "", 55, 54, 60, 264, 1260);
        row(266, "4003", "Ан. вх. 6 - Дис. Тип", 2, "", 113, 113, 114, 567, 1616);
        row(267, "4004", "Ан. вх. 6 - Дис. Функция", 2, "", 66, 66, 90, 578, 1627, "Verify_AIN_6_Bin");
        row(268, "4005", "Ан. вх. 6 - Смещение", 0, "Ом/мА", 0, -50, 50, 583, 1632);
        row(269, "4011", "Ан. вх. 6 RMI R1", 0, "Ом", 150, 0, 25000, 266, 1262);
        row(277, "4021", "Ан. вх. 6 RMI Физ. вел. 1", 0, "-", 0, -490, 4820, 274, 1270);
        // Rows 285 and 286 share the number 4031 and differ in name and slot, so a number does not
        // identify a row. These tests key on the row index instead.
        row(285, "4031", "Ан. вх. 6 4мА -> Физ. вел.", 0, "-", 0, -490, 4820, 282, 1278);
        row(286, "4031", "Ан. вх. 6 20мА -> Физ. вел.", 0, "-", 0, -490, 4820, 283, 1279);
        row(306, "4202", "Ан. вх. 7 Функция", 2, "", 62, 61, 63, 303, 1299);
        row(327, "4231", "Ан. вх. 7 20мА -> Физ. вел.", 0, "-", 0, -490, 4820, 321, 1317);
        row(333, "4246", "Ан. вх. 7 1ур. Класс неисправности", 2, "", 13, 12, 18, 327, 1323);
        row(369, "4441", "Ан. вх. 8 1ур. Значение", 0, "-", 150, -490, 4820, 360, 1356);
        row(399, "4618", "Ан. вх. 9 RMI R8", 0, "Ом", 0, 0, 25000, 387, 1383);
        row(422, "4656", "Ан. вх. 9 2ур. Класс неисправности", 2, "", 13, 12, 18, 410, 1406);
        row(430, "4003", "Ан. вх. 10 - Дис. Тип", 2, "", 113, 113, 114, 571, 1620);
        row(431, "4804", "Ан. вх. 10 - Дис. Функция", 2, "", 66, 66, 90, 582, 1631, "Verify_AIN_10_Bin");
        row(432, "4805", "Ан. вх. 10 - Смещение", 0, "Ом/мА", 0, -50, 50, 587, 1636);
        row(468, "4864", "Ан. вх. 10 неиспр. подкл. Класс неисправности", 2, "", 13, 12, 18, 453, 1449);
        // Discrete inputs, relays.
        row(469, "5001", "Дискр. вх. 12 Функция", 2, "", 66, 66, 90, 454, 1450, "Verify_Bin_Input_1");
        row(483, "5071", "Дискр. вх. 19 Функция", 2, "", 66, 66, 90, 461, 1499, "Verify_Bin_Input_8");
        row(484, "5078", "Дискр. вх. 19 Тип", 2, "", 113, 113, 114, 560, 1609);
        row(490, "5560", "Рел. выход 29 Функция", 2, "", 97, 91, 102, 467, 1511, "Verify_Relay_Drv_Eng");
        // 1 to 247 is the range Modbus gives to individual devices on a serial line; 0 is its
        // broadcast address.
        row(495, "6081", "Адрес MODBUS", 1, "", 10, 1, 247, 481, 1525);
        row(496, "6101", "U АКБ < Значение", 0, "В", 100, 80, 320, 488, 1532);
        row(513, "6256", "U АКБ > 2 Класс неисправности", 2, "", 16, 12, 18, 566, 1615);
        // kAny leaves out the value alone; limits, slot and address are still compared.
        // modelRecords() and cliExport() check the value against the password they expect.
        row(516, "6241", "Пароль", 1, "", kAny, 0, 9999, 552, 1596);
        // The CAN 1 timer's unit is a Latin "c".
        row(517, "7012", "CAN 1 Таймер", 0, "c", 20, 0, 1000, 596, 1646);
        row(520, "7015", "CAN 1 Класс неисправности", 2, "", 13, 12, 18, 599, 1649);
        // Numbers do not rise with the rows either: 7007 comes after 7015.
        row(527, "7007", "CAN 2 Потеря контроллера Шины", 2, "", 13, 12, 18, 725, 1643);
        row(528, "8001", "Режим", 2, "", 1, 0, 1, 590, 1650);
        row(541, "8041", "Приоритет ID 6", 1, "", 6, 1, 16, 609, 1664);
        row(551, "8055", "Приоритет ID 16", 1, "", 16, 1, 16, 619, 1674);
        row(559, "8094", "Старт от нагр. 1 Таймер", 0, "с", 100, 0, 9990, 633, 1688);
        row(563, "8104", "Стоп от нагр. 1 Таймер", 0, "с", 300, 50, 9990, 638, 1693);
        row(566, "8113", "Старт от нагр. 2 Уставка %", 1, "%", 90, 1, 100, 642, 1697);
        row(575, "8134", "Конфиг-ия ВШ Время искл-ия", 0, "с", 300, 50, 9999, 722, 1706);
        row(579, "9011", "ПИД f Kp", 3, "", 250, 0, 6000, 649, 1711);
        row(598, "9073", "ПИД QS Td", 3, "с", 0, 0, 200, 670, 1733);
        row(600, "9082", " Выход 1", 2, "", 2, 2, 10, 673, 1736, "Verify_Relay_Drv_Dev");
        row(608, "9111", "Сброс нагрузки Скорость", 0, "%/с", 33, 1, 200, 687, 1744);
        row(613, "9124", "Неиспр. РЧВ Выход 2", 2, "", 2, 2, 10, 692, 1749, "Verify_Relay_Alarm");
        row(626, "9145", "Неиспр. разгрузки Класс неисправности", 2, "", 13, 12, 18, 705, 1762);
    }
    void rows()
    {
        QFETCH(int, row);
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, unit);
        QFETCH(int, value);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, slot);
        QFETCH(int, address);
        QFETCH(QString, verify);

        // The slot is reached through the row's own link, so a wrong link shows up in the value,
        // limits and address as well as in the slot number.
        const auto &r = Catalogue::rowTable().at(row);
        const auto &s = Catalogue::slotTable().at(r.slot);
        QCOMPARE(r.number, number);
        QCOMPARE(r.name, name);
        QCOMPARE(r.type, kind);
        QCOMPARE(r.unit, unit);
        // QCOMPARE needs both operands to be of one type, hence the casts to int.
        if (value != kAny)
            QCOMPARE(int(s.value), value);
        QCOMPARE(int(s.min), min);
        QCOMPARE(int(s.max), max);
        QCOMPARE(r.slot, slot);
        QCOMPARE(s.address, address);
        QCOMPARE(r.verify, verify);
    }

    void formatted_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        // Raw values are integers and the kind decides how they are shown. Kind 0 counts tenths,
        // so -30 becomes -3.0, and kind 3 counts hundredths, so 250 becomes 2.50.
        QTest::newRow("row 4 tenths") << 4 << "-3.0" << "-200.0" << "0.0";
        QTest::newRow("row 579 hundredths") << 579 << "2.50" << "0.00" << "60.00";
        QTest::newRow("row 575 999.9") << 575 << "30.0" << "5.0" << "999.9";
        // For a choice, the limits come out as the texts at the two ends of its range, 106 and 107
        // here, and the default 107 is the upper one.
        QTest::newRow("row 0 choice") << 0 << "РУЧН" << "АВТО" << "РУЧН";
        QTest::newRow("row 143 integer") << 143 << "480" << "10" << "20000";
    }
    void formatted()
    {
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, min);
        QFETCH(QString, max);
        const auto &r = Catalogue::rowTable().at(row);
        const auto &s = Catalogue::slotTable().at(r.slot);
        // formatRaw() is given the raw value and the kind but not the row, so a choice's raw value
        // has to be an index into the whole list, not a position within the row's range.
        QCOMPARE(ValueFormat::formatRaw(s.value, r.type), value);
        QCOMPARE(ValueFormat::formatRaw(s.min, r.type), min);
        QCOMPARE(ValueFormat::formatRaw(s.max, r.type), max);
    }

    void slotsWithoutRow_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // Exchanged slots edited elsewhere.
        QTest::newRow("6123") << 502 << 1546 << 0 << 0 << 20000;
        // The year is held as the full number, 2017 within 2011 to 2100, not as an offset.
        QTest::newRow("clock year") << 547 << 1591 << 2017 << 2011 << 2100;
        QTest::newRow("clock day") << 549 << 1593 << 11 << 1 << 31;
        QTest::newRow("588") << 588 << 1637 << 1 << 1 << 127;
        QTest::newRow("8036") << 608 << 1663 << 1 << 0 << 1;
        QTest::newRow("8073") << 625 << 1680 << 100 << 0 << 9990;
        QTest::newRow("9074") << 671 << 1734 << 10 << 0 << 100;
        QTest::newRow("9163") << 712 << 1769 << 1450 << 0 << 4000;
        QTest::newRow("9170 class") << 718 << 1777 << 13 << 12 << 18;
        QTest::newRow("8136") << 724 << 1708 << 0 << 0 << 300;
        QTest::newRow("7008") << 726 << 1644 << 13 << 12 << 18;
        QTest::newRow("9166") << 728 << 1772 << 139 << 139 << 141;
        // Reserved slots: never exchanged, built-in values kept.
        QTest::newRow("reserved 147") << 147 << 0 << 21 << 21 << 24;
        QTest::newRow("reserved 187") << 187 << 0 << 49 << 49 << 53;
        // The default equals the upper limit here. defaultsRestoreEverySlot() uses this slot again
        // to show that reserved values are restored.
        QTest::newRow("reserved 256") << 256 << 0 << 100 << 2 << 100;
        QTest::newRow("reserved 471") << 471 << 0 << 0 << 0 << 0;
        QTest::newRow("reserved 504") << 504 << 0 << 1 << 0 << 1;
        QTest::newRow("reserved 505") << 505 << 0 << 0 << 0 << 0;
        QTest::newRow("reserved 543") << 543 << 0 << 0 << 0 << 0;
        QTest::newRow("reserved 550") << 550 << 0 << 0 << 0 << 0;
    }
    void slotsWithoutRow()
    {
        QFETCH(int, slot);
        QFETCH(int, address);
        QFETCH(int, value);
        QFETCH(int, min);
        QFETCH(int, max);
        // The table is indexed by slot directly, as there is no row to go through. The -1 expected
        // at the end holds for the exchanged and the reserved slots alike.
        const auto &s = Catalogue::slotTable().at(slot);
        QCOMPARE(s.address, address);
        QCOMPARE(int(s.value), value);
        QCOMPARE(int(s.min), min);
        QCOMPARE(int(s.max), max);
        QCOMPARE(Catalogue::rowOfSlot(slot), -1);
    }

    void choices_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "ВКЛ";
        QTest::newRow("2") << 2 << "Не испол-ся";
        // 2 and 10 are the limits of the relay output rows such as row 104, so these texts bound
        // that slice of the list.
        QTest::newRow("10") << 10 << "Реле 45";
        QTest::newRow("11 unused") << 11 << "Упр-ие";
        QTest::newRow("18") << 18 << "ОТКЛЮЧЕНИЕ ВГ/ВС";
        // A Cyrillic letter that looks the same would compare unequal, so retyping this text on
        // another keyboard layout breaks the test.
        QTest::newRow("25 Latin A") << 25 << "1A";
        QTest::newRow("38") << 38 << QString::fromUtf8("10кВ - 160\xc3\xaa\xd0\xba\xd0\x92");
        // The character is given by its code because it is not one of the Cyrillic letters around
        // it and would be easy to lose in an edit.
        QTest::newRow("39") << 39 << QStringLiteral("0.4кВ - 74") + QChar(0x00EA) + QStringLiteral("кВ");
        QTest::newRow("48") << 48 << "MPU вх.";
        // The same text stands at 2, 54, 66 and 91, serving as the minimum of different ranges: 54
        // for row 264, 66 for row 469, 91 for row 490. A text alone therefore can't be turned back
        // into an index.
        QTest::newRow("54") << 54 << "Не испол-ся";
        QTest::newRow("66") << 66 << "Не испол-ся";
        QTest::newRow("90") << 90 << "Доступ блок.";
        QTest::newRow("91") << 91 << "Не испол-ся";
        QTest::newRow("105") << 105 << "Топл. насос";
        QTest::newRow("122") << 122 << "Ручной";
        QTest::newRow("138") << 138 << "Вкл ВГ + ВШ";
        QTest::newRow("141") << 141 << "Пост. выкл.";
        // Valid indexes end at 141. Past either end of the list the result is an empty string.
        QTest::newRow("142 outside") << 142 << "";
        QTest::newRow("-1 outside") << -1 << "";
    }
    void choices()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QCOMPARE(Catalogue::choiceText(index), text);
    }

    void submenus_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        // Rows 0 and 3 share this submenu with rows 493 and 516 far down the table, so a submenu
        // is not one contiguous block of rows.
        QTest::newRow("0") << 0 << "Общие настройки (6000)";
        QTest::newRow("3") << 3 << "Общие настройки (6000)";
        QTest::newRow("4") << 4 << "Защиты генератора (1000)";
        QTest::newRow("99") << 99 << "Защиты генератора (1000)";
        // Pairs such as 99 and 100 or 141 and 142 stand on both sides of a boundary, which catches
        // a submenu that starts one row early or late.
        QTest::newRow("100") << 100 << "Выключатели (2000)";
        QTest::newRow("141") << 141 << "Выключатели (2000)";
        QTest::newRow("142") << 142 << "Настройки ДГУ (2500)";
        QTest::newRow("191") << 191 << "Настройки ДГУ (2500)";
        QTest::newRow("192") << 192 << "Защиты ДГУ (3000)";
        QTest::newRow("252") << 252 << "Настройки сети (3500)";
        QTest::newRow("264") << 264 << "Аналоговый вход 6 (4000)";
        QTest::newRow("304") << 304 << "Аналоговый вход 6 (4000)";
        QTest::newRow("305") << 305 << "Аналоговый вход 7 (4200)";
        QTest::newRow("386") << 386 << "Аналоговый вход 8 (4400)";
        QTest::newRow("387") << 387 << "Аналоговый вход 9 (4600)";
        QTest::newRow("428") << 428 << "Аналоговый вход 10 (4800)";
        QTest::newRow("468") << 468 << "Аналоговый вход 10 (4800)";
        QTest::newRow("469") << 469 << "Дискретные входы (5000)";
        QTest::newRow("485") << 485 << "Релейные выходы (5500)";
        QTest::newRow("492") << 492 << "Релейные выходы (5500)";
        QTest::newRow("493") << 493 << "Общие настройки (6000)";
        QTest::newRow("516") << 516 << "Общие настройки (6000)";
        QTest::newRow("517") << 517 << "Настройки связи (7000)";
        QTest::newRow("528") << 528 << "Настройки СУЭС (8000)";
        QTest::newRow("576") << 576 << "Настройки СУЭС (8000)";
        QTest::newRow("577") << 577 << "Регуляторы (9000)";
        QTest::newRow("626") << 626 << "Регуляторы (9000)";
        QTest::newRow("627 outside") << 627 << "";
        QTest::newRow("-1 outside") << -1 << "";
    }
    void submenus()
    {
        QFETCH(int, row);
        QFETCH(QString, text);
        QCOMPARE(Catalogue::submenuOfRow(row), text);
    }

    // A group describes consecutive rows in compact form: each character of items stands for one
    // row, counted from firstRow, and the numbers count up from firstNumber in step with it.
    void protectionGroups()
    {
        const auto &groups = Catalogue::protectionGroups();
        QCOMPARE(groups.size(), 41);
        int rows = 0;
        for (const auto &g : groups) {
            rows += g.items.size();
            // Each item's row carries the group's next number.
            for (int k = 0; k < g.items.size(); ++k)
                QCOMPARE(Catalogue::rowTable().at(g.firstRow + k).number, QString::number(g.firstNumber + k));
        }
        // The sum catches what the loop can't: a group that lost its last character would still
        // match row by row, but the total would fall to 229.
        QCOMPARE(rows, 230);
        // The five characters of V12CP cover rows 103 to 107 and numbers 2021 to 2025. Consecutive
        // numbers do not mean consecutive addresses: the first four rows are at 1100 to 1103, the
        // fifth is not.
        const auto phase = std::find_if(groups.begin(), groups.end(),
                                        [](const auto &g) { return g.firstNumber == 2021; });
        // The end iterator must be ruled out before phase is dereferenced below.
        QVERIFY(phase != groups.end());
        QCOMPARE(phase->prefix, QStringLiteral("Черед. фаз"));
        QCOMPARE(phase->items, QStringLiteral("V12CP"));
        QCOMPARE(phase->firstRow, 103);
        QCOMPARE(groups.last().firstNumber, 9141);
        QCOMPARE(groups.last().items, QStringLiteral("T12PC"));
    }

    void modelRecords()
    {
        // The constructor argument is expected in the password slot in place of a value from the
        // table.
        SettingsModel model(4321);
        const auto &rows = model.rows();
        QCOMPARE(rows.size(), 627);
        for (int r = 0; r < rows.size(); ++r) {
            // These are pointer comparisons: a row's item must be the very object that image() and
            // itemByAddress() return, so that an edit made through one of them is seen through the
            // others.
            const int slot = Catalogue::rowTable().at(r).slot;
            QCOMPARE(rows[r].address, Catalogue::slotTable().at(slot).address);
            QVERIFY(rows[r].item == model.image(slot));
            QVERIFY(model.itemByAddress(rows[r].address) == model.image(slot));
        }
        QCOMPARE(int(model.image(Catalogue::kPasswordSlot)->value), 4321);
        QCOMPARE(rows[516].item->value, qint16(4321));
        // 2025 is the number of row 107, whose address is 1601; the next line finds it there.
        QVERIFY(model.itemByAddress(2025) == nullptr);   // a number, not an address
        QVERIFY(model.itemByAddress(1601) == model.image(107));
    }

    void defaultsRestoreEverySlot()
    {
        SettingsModel model(4321);
        // The initialisation runs before the values are disturbed and the load after it, so the
        // load has to undo the change.
        model.Default_Settings_Init();
        // Adding 7 changes a slot whatever it held, including 0, so one that the load skips is
        // noticed. Limits play no part, as the values are written straight into the image.
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            model.image(s)->value = qint16(model.image(s)->value + 7);
        model.Default_Settings_Load();
        for (int s = 0; s < Catalogue::kSlotCount; ++s) {
            const qint16 expected = s == Catalogue::kPasswordSlot ? qint16(4321) : Catalogue::slotTable().at(s).value;
            QCOMPARE(model.image(s)->value, expected);
        }
        // The loop above would agree with a wrong table because it reads its expectations from
        // there; these literals would not.
        QCOMPARE(int(model.image(147)->value), 21);    // reserved
        QCOMPARE(int(model.image(256)->value), 100);   // reserved
        QCOMPARE(int(model.image(4)->value), -30);
    }

    void cliExport()
    {
        // VTAN_BIN_DIR must expand to a string literal, since it is joined to the program name at
        // compile time.
        const QString cli = QStringLiteral(VTAN_BIN_DIR "/vtan-cli");
        QVERIFY2(QFileInfo::exists(cli), "vtan-cli is not built");

        QProcess p;
        p.start(cli, {QStringLiteral("catalogue")});
        // This is also false when the program could not start or took longer than 30 seconds, so
        // the exit code is read after it.
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList cat = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Skipping empty parts drops the piece after the last newline, which leaves the header and
        // 627 rows. Row r is therefore at cat[1 + r].
        QCOMPARE(cat.size(), 628);
        QCOMPARE(cat[0], QStringLiteral("row,number,name,kind,unit,value,min,max,slot,address,check,submenu"));
        QCOMPARE(cat[1], QStringLiteral("0,-,Режим управления,2,,107,106,107,2,1599,,Общие настройки (6000)"));
        // The leading space of the name survives the export, and a missing unit leaves an empty
        // field so that the columns stay aligned.
        QCOMPARE(cat[1 + 160], QStringLiteral("160,2582, Выход 1,2,,2,2,10,162,1158,Verify_Relay_Drv_Dev,Настройки ДГУ (2500)"));
        QCOMPARE(cat[1 + 430], QStringLiteral("430,4003,Ан. вх. 10 - Дис. Тип,2,,113,113,114,571,1620,,Аналоговый вход 10 (4800)"));
        // The expected password is asked for at run time, so this line holds whatever number it
        // is.
        const int password = Installation::factoryPassword();
        QCOMPARE(cat[1 + 516], QStringLiteral("516,6241,Пароль,1,,%1,0,9999,552,1596,,Общие настройки (6000)").arg(password));

        p.start(cli, {QStringLiteral("image")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList img = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(img.size(), 730);
        QCOMPARE(img[0], QStringLiteral("slot,address,value,min,max,row"));
        QCOMPARE(img[1 + 0], QStringLiteral("0,1597,108,108,110,2"));
        QCOMPARE(img[1 + 107], QStringLiteral("107,1601,0,0,1,107"));
        // A reserved slot leaves its address and row empty instead of printing 0 and -1, but its
        // value and limits are still listed.
        QCOMPARE(img[1 + 147], QStringLiteral("147,,21,21,24,"));
        // An exchanged slot without a row has its address and leaves just the last field empty.
        QCOMPARE(img[1 + 547], QStringLiteral("547,1591,2017,2011,2100,"));
        QCOMPARE(img[1 + 728], QStringLiteral("728,1772,139,139,141,"));

        // A surplus argument is a usage error with exit code 2. Nothing may reach standard output
        // then, so a script can't take the result for an export.
        p.start(cli, {QStringLiteral("image"), QStringLiteral("extra")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(!p.readAllStandardError().isEmpty());
    }
};

// Creates a QCoreApplication, so the test runs without a display. The .moc include after it is
// needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
