#pragma once
// Room for the status bar's temporary messages. A message is drawn left of
// the first permanent widget and cut where that widget begins; while one is
// shown, the permanent labels step aside, the spacers first, until it fits,
// and come back when it goes.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QStatusBar;
class QWidget;

class StatusRoom : public QObject
{
    Q_OBJECT

public:
    // permanent: the bar's permanent widgets from left to right; giveWay: the
    // same widgets in the order they make room.
    StatusRoom(QStatusBar *bar, const QList<QWidget *> &permanent, const QList<QWidget *> &giveWay);

    // Where the bar draws its message now (QStatusBar's own rule).
    QRect messageRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();

    QStatusBar *bar;
    QList<QPointer<QWidget>> permanent;
    QList<QPointer<QWidget>> order;
    QList<QPointer<QWidget>> stepped;   // hidden for the message now shown
    bool arranging = false;
};
