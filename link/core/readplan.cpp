/*
 * Decides which registers travel together in a read request. provenBlocks() collects the candidate
 * runs, mergeBlocks() turns them into an ascending list without overlaps, and the remaining
 * functions take that merged list. requests() uses it to cover a whole address range,
 * requestsFor() to cover a chosen set of registers.
 */
#include "link/core/readplan.h"

#include "editors/core/protectinfo.h"
#include "link/core/pagewrites.h"
#include "model/settingsmodel.h"

#include <algorithm>

namespace ReadPlan {

QVector<Request> provenBlocks(SettingsModel &model)
{
    // List pages are left out because their registers need not be contiguous, and runs of one
    // register gain nothing over a single read.
    QVector<Request> blocks;
    for (const PageWrite &p : PageWrites::table())
        if (p.form == PageWrite::Block && p.size > 1)
            blocks.append({p.start(), p.size});

    GlobalVar::s_parametr_item spare{};
    GlobalVar::s_protect_info_item info;
    for (const ProtectInfo::Button &b : ProtectInfo::buttons())
        if (ProtectInfo::protectionOf(model, b.firstNumber, &spare, info) && info.mb_size_prot > 1)
            blocks.append({info.mb_start_address_prot, info.mb_size_prot});
    for (int input = ProtectInfo::kFirstAin; input <= ProtectInfo::kLastAin; ++input) {
        blocks.append({ProtectInfo::ainBlockStart(input), ProtectInfo::kAinBlockSize});
        for (int which = ProtectInfo::AinLevel1; which <= ProtectInfo::AinConnection; ++which)
            if (ProtectInfo::ainProtectionOf(model, input, which, &spare, info) && info.mb_size_prot > 1)
                blocks.append({info.mb_start_address_prot, info.mb_size_prot});
    }

    // Equal runs must end up side by side, since unique() removes only adjacent duplicates.
    std::sort(blocks.begin(), blocks.end(), [](const Request &a, const Request &b) {
        return a.start != b.start ? a.start < b.start : a.size > b.size;
    });
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

QVector<Request> mergeBlocks(QVector<Request> blocks)
{
    std::sort(blocks.begin(), blocks.end(), [](const Request &a, const Request &b) { return a.start < b.start; });
    QVector<Request> out;
    for (const Request &b : blocks) {
        // The registers of a run dropped here are not lost; requests() reads them singly.
        if (b.size < 1 || b.size > kMaxBlock)
            continue;
        if (!out.isEmpty()) {
            Request &cur = out.last();
            if (b.last() <= cur.last())
                continue;   // already read with the current request
            // 100..109 and 110..119 touch and become one request of 20. 1658..1682 followed by
            // 1683..1702 would need 45, so the second starts its own request.
            if (b.start <= cur.last() + 1 && b.last() - cur.start + 1 <= kMaxBlock) {
                cur.size = b.last() - cur.start + 1;
                continue;
            }
            // With 100..129 current, 120..139 would make 40 registers; it is dropped and 130..139
            // are read singly.
            if (b.start <= cur.last())
                continue;   // overlaps but too long together: its rest goes one by one
        }
        out.append(b);
    }
    return out;
}

QVector<Request> requests(const QVector<Request> &merged, int first, int last)
{
    QVector<Request> out;
    // next is the first address not yet covered. For 10..20 with a merged block 12..14 the result
    // is 10, 11, 12..14, then 15 to 20 singly.
    int next = first;
    for (const Request &b : merged) {
        // A block that sticks out of the range is not cut; its registers inside the range go out
        // one by one.
        if (b.start < next || b.last() > last)
            continue;
        for (; next < b.start; ++next)
            out.append({next, 1});
        out.append(b);
        next = b.last() + 1;
    }
    for (; next <= last; ++next)
        out.append({next, 1});
    return out;
}

Request blockOf(const QVector<Request> &merged, int address)
{
    for (const Request &b : merged)
        if (b.start <= address && address <= b.last())
            return b;
    return {address, 0};
}

QVector<Request> requestsFor(const QVector<Request> &merged, const QVector<int> &registers)
{
    QVector<Request> out;
    Request block{0, 0};   // the merged block of the last request
    for (int a : registers) {
        // A request grows only inside the merged block it began in, so it cannot exceed that
        // block's size. With block 100..109, registers 103, 104, 106 give 103..104 and 106 alone.
        if (!out.isEmpty() && a == out.last().last() + 1 && block.size > 0 && a <= block.last()) {
            ++out.last().size;
            continue;
        }
        block = blockOf(merged, a);
        out.append({a, 1});
    }
    return out;
}

} // namespace ReadPlan
