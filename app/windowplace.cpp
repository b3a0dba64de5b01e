#include "app/windowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlace {

QRect fit(const QSize &wantedFrame, const QRect &anchorFrame, const QRect &available)
{
    const QSize size = wantedFrame.boundedTo(available.size());
    QRect r(QPoint(0, 0), size);
    r.moveCenter(anchorFrame.center());
    // Inside the free area: the right and bottom edges first, then the top-left.
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

void onScreenOf(QWidget *window, const QWidget *anchor)
{
    const QWidget *main = anchor ? anchor->window() : nullptr;
    QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window manager adds, as the main window has it (none known
    // before the window was shown: then taken as the main window's).
    QMargins frame;
    const QWidget *framed = window->isVisible() ? window : main;
    if (framed && framed->isVisible()) {
        const QRect outer = framed->frameGeometry();
        const QRect inner = framed->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QSize wanted = window->size().grownBy(frame);
    const QRect anchorFrame = main && main->isVisible() ? main->frameGeometry() : screen->availableGeometry();
    const QRect outer = fit(wanted, anchorFrame, screen->availableGeometry());
    window->resize(outer.size().shrunkBy(frame).expandedTo(window->minimumSize()));
    window->move(outer.topLeft());   // move() places the frame's corner
}

} // namespace WindowPlace
