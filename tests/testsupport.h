#pragma once
// Helpers shared by the tests.
#include "app/messagebox.h"

#include <QList>

// Records every message box and answers it with a scripted button index.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        Msg::setHandler([this](const Msg::Box &b) {
            boxes.append(b);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
    }
    ~MessageRecorder() { Msg::setHandler({}); }
    QList<Msg::Box> boxes;
    QList<int> answers;   // button index per box, in order; 0 when empty
};
