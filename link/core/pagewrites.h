#pragma once
// The sixteen write buttons of the settings pages: which registers each one
// writes and what runs before. Held as data, by the buttons' object names; the
// window's button slots and vtan-cli run them through ExchangeEngine::writePage.
#include <QString>
#include <QVector>

struct PageWrite {
    enum Before { Nothing, VerifyPM, VerifyMPU };
    enum Form { Block, List };

    const char *button;      // the button's object name, e.g. "s_7000_writeButton"
    Before before;
    Form form;
    QVector<int> registers;  // List: in writing order; Block: start address only
    int size;                // Block: register count; List: registers.size()

    int start() const { return registers.isEmpty() ? 0 : registers.first(); }
};

namespace PageWrites {
const QVector<PageWrite> &table();
// Index of the entry for a button name; -1 when unknown.
int indexOf(const QString &button);
} // namespace PageWrites
