#pragma once
// Waiting in tests on a real event loop.
//
// QTest::qWait() and QTest::qWaitFor() sleep 10 ms between passes over the
// events, so a reply that arrives during the sleep waits for it, and so does
// every timer of the code under test. On a chain of several hundred requests
// that puts a sleep on each one: a read of all settings took nearly four times as
// long as in the program itself. Here the loop blocks until the next event
// (a byte on the line, a timer), as QApplication::exec() does in the program,
// and the QTRY_ macros below wait the same way, with the same time-outs.
#include <QtTest>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace VtanTest {

// Runs the event loop until condition() holds or timeoutMs have passed. The
// condition is checked every few milliseconds, not after every event: some
// read the simulator's whole log. True when it holds.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    if (condition())
        return true;
    QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    // deleteLater() from the code under test, as QTest::qWait() does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return condition();
}

// One pass over the pending events, as QTest::qWait(0) makes.
inline void runPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace VtanTest

// The loop of every QTRY_ macro, on the event loop above: the same checks, the
// same steps and time-outs, and the same message on failure.
#undef QTRY_LOOP_IMPL
#if QT_VERSION_MAJOR >= 6
#define VTAN_TRY_FAILED (QTest::runningTest() && QTest::currentTestFailed())
#else
#define VTAN_TRY_FAILED false
#endif
#define QTRY_LOOP_IMPL(expr, timeoutValue, step) \
    if (!(expr)) { \
        VtanTest::runPendingEvents(); \
    } \
    int qt_test_i = 0; \
    for (; qt_test_i < timeoutValue && !VTAN_TRY_FAILED && !(expr); qt_test_i += step) { \
        VtanTest::waitFor([&] { return bool(expr); }, step); \
    }
