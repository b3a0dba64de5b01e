/*
 * Turns a button's object name into the registers it writes. Each row is either one contiguous run
 * or an explicit list, with the check to run beforehand. block() and list() build the two forms so
 * that size is the register count in both, and indexOf() finds a row of table() by name.
 */
#include "link/core/pagewrites.h"

namespace {

// Addresses from first to last, both included.
QVector<int> span(int first, int last)
{
    QVector<int> v;
    for (int a = first; a <= last; ++a)
        v << a;
    return v;
}

// Only the start address is stored, and the run follows from size: start 1637 with size 13 covers
// 1637..1649.
PageWrite block(const char *button, PageWrite::Before before, int start, int size)
{
    return {button, before, PageWrite::Block, {start}, size};
}

// size is taken from the list itself, so the two cannot disagree when registers are added.
PageWrite list(const char *button, PageWrite::Before before, const QVector<int> &regs)
{
    return {button, before, PageWrite::List, regs, int(regs.size())};
}

} // namespace

namespace PageWrites {

const QVector<PageWrite> &table()
{
    // Built on the first call and kept, so references to it stay valid. Neighbouring rows share
    // out the addresses: the 8000 list takes 1650..1657 and 1703..1708, while 1658..1682 and
    // 1683..1702 belong to the two blocks beside it.
    static const QVector<PageWrite> t = {
        list("s_6000_writeButton", PageWrite::Nothing,
             {1514, 1516, 1525, 1562, 1595, 1596, 1599, 1600}),
        block("s_7000_writeButton", PageWrite::Nothing, 1637, 13),
        list("s_8000_writeButton", PageWrite::VerifyPM,
             span(1650, 1657) + span(1703, 1708)),
        block("s_8000_add_writeButton", PageWrite::Nothing, 1683, 20),
        block("s_8000_2_writeButton", PageWrite::Nothing, 1658, 25),
        block("s_9000_writeButton", PageWrite::Nothing, 1709, 30),
        block("s_9000_2_writeButton", PageWrite::Nothing, 1739, 7),
        block("s_9000_3_writeButton", PageWrite::Nothing, 1763, 10),
        block("s_2500_writeButton", PageWrite::VerifyMPU, 1138, 32),
        list("s_2500_add_writeButton", PageWrite::Nothing,
             span(1170, 1186) + span(1621, 1626)),
        list("s_AIN_writeButton", PageWrite::Nothing,
             QVector<int>{1260, 1298, 1336, 1374, 1412} + span(1616, 1620) + span(1627, 1631)),
        list("s_BIN_writeButton", PageWrite::Nothing,
             span(1450, 1505) + span(1602, 1609)),
        block("s_RL_writeButton", PageWrite::Nothing, 1506, 8),
        list("s_2000_writeButton", PageWrite::Nothing,
             span(1097, 1105) + QVector<int>{1597, 1601}),
        list("s_2000_add_writeButton", PageWrite::Nothing,
             {1121, 1122, 1598}),
        block("s_3500_writeButton", PageWrite::Nothing, 1247, 13),
    };
    return t;
}

int indexOf(const QString &button)
{
    // The comparison is exact, including case.
    const auto &t = table();
    for (int i = 0; i < t.size(); ++i)
        if (button == QLatin1String(t[i].button))
            return i;
    return -1;
}

} // namespace PageWrites
