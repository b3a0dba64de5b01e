#pragma once
// Block reading of all settings: which runs of setting registers go out as one
// read request. Only runs the program already reads back in one request after
// a block write are trusted (the settings-page write blocks, the protection
// blocks, the analog input blocks); runs that touch are joined while the
// request stays within kMaxBlock registers, and every other register is read
// on its own. Requests come in ascending address order and cover every setting
// register once.
#include <QVector>

class SettingsModel;

namespace ReadPlan {

constexpr int kMaxBlock = 32;   // the largest block the program itself reads

struct Request {
    int start = 0;
    int size = 1;
    int last() const { return start + size - 1; }
    bool operator==(const Request &o) const { return start == o.start && size == o.size; }
};

// The runs written and read back in one request, each once, by start.
QVector<Request> provenBlocks(SettingsModel &model);
// Joins touching or overlapping runs while they stay within kMaxBlock. A run
// that would overflow starts a request of its own when it only touches the one
// before; one that overlaps it is dropped (its other registers are read one by
// one), so every request is a trusted run or a join of them.
QVector<Request> mergeBlocks(QVector<Request> blocks);
// Requests for first..last: the merged blocks inside that range, single
// registers between them.
QVector<Request> requests(const QVector<Request> &merged, int first, int last);
// Requests for only the registers listed (ascending): neighbours that lie in
// the same merged block go out together, every other one on its own.
QVector<Request> requestsFor(const QVector<Request> &merged, const QVector<int> &registers);
// The merged block holding a register; size 0 when none does.
Request blockOf(const QVector<Request> &merged, int address);

} // namespace ReadPlan
