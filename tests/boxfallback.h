#pragma once
// A message box no test is waiting for, such as the connection attempt half a
// second after a window is built when a slow (sanitized) run takes longer than
// that, is logged and answered "closed" instead of blocking the whole run.
// Every test that builds a window includes this; MessageRecorder puts it back.
#include "app/messagebox.h"

#include <QCoreApplication>

inline int unansweredBox(const Msg::Box &b)
{
    qWarning("message box no test waited for: %s: %s", qPrintable(b.title), qPrintable(b.text));
    return -1;
}

inline void installBoxFallback() { Msg::setHandler(unansweredBox); }

Q_COREAPP_STARTUP_FUNCTION(installBoxFallback)
