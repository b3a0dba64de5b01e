/*
 * Hides permanent status bar widgets one by one while a message needs their space, and shows them
 * again afterwards. A changed message and a resize of the bar both lead to arrange(), which first
 * brings back what it hid and then measures anew. The lists hold QPointers, so a widget deleted
 * elsewhere is skipped.
 */
#include "app/statusroom.h"

#include <QEvent>
#include <QLayout>
#include <QSizeGrip>
#include <QStatusBar>

StatusRoom::StatusRoom(QStatusBar *b, const QList<QWidget *> &left2right, const QList<QWidget *> &giveWay)
    : QObject(b)
    , bar(b)
{
    for (QWidget *w : left2right)
        permanent << w;
    for (QWidget *w : giveWay)
        order << w;
    connect(bar, &QStatusBar::messageChanged, this, &StatusRoom::arrange);
    bar->installEventFilter(this);
}

QRect StatusRoom::messageRect() const
{
    // From 6 px to 2 px left of the first visible permanent widget, or to
    // the size grip, or 12 px from the right edge.
    const int left = 6;
    // Without a grip, a bar 400 px wide starts at 388; a first visible widget at x 300 lowers that
    // to 298, so the width is 292.
    int right = bar->width() - 12;
    if (const QSizeGrip *grip = bar->findChild<QSizeGrip *>())
        if (grip->isVisible())
            right = grip->x();
    for (const QPointer<QWidget> &w : permanent)
        if (w && w->isVisible()) {
            right = qMin(right, w->x() - 2);
            break;
        }
    return QRect(left, 0, right - left, bar->height());
}

bool StatusRoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == bar && event->type() == QEvent::Resize && !bar->currentMessage().isEmpty())
        arrange();
    return QObject::eventFilter(watched, event);
}

void StatusRoom::arrange()
{
    // Showing and hiding widgets below must not start a second pass over the same lists.
    if (arranging)
        return;
    arranging = true;
    for (const QPointer<QWidget> &w : qAsConst(stepped))
        if (w)
            w->show();
    stepped.clear();
    const QString text = bar->currentMessage();
    if (!text.isEmpty()) {
        const int need = bar->fontMetrics().horizontalAdvance(text);
        for (const QPointer<QWidget> &w : qAsConst(order)) {
            // messageRect() reads widget positions, which are current only after the layout has
            // run.
            if (bar->layout())
                bar->layout()->activate();
            if (messageRect().width() >= need)
                break;
            if (w && w->isVisible()) {
                w->hide();
                stepped << w;
            }
        }
        if (bar->layout())
            bar->layout()->activate();
    }
    bar->update();
    arranging = false;
}
