#pragma once
// Helpers shared by the tests.
#include "app/messagebox.h"
#include "tests/boxfallback.h"
#include "tests/workfolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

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
    ~MessageRecorder() { installBoxFallback(); }
    QList<Msg::Box> boxes;
    QList<int> answers;   // button index per box, in order; 0 when empty
};

