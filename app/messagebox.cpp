#include "app/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace Msg {
namespace {
Handler &handler()
{
    static Handler h;
    return h;
}

QMessageBox::Icon iconOf(Kind kind)
{
    switch (kind) {
    case Kind::Information: return QMessageBox::Information;
    case Kind::Warning: return QMessageBox::Warning;
    case Kind::Critical: return QMessageBox::Critical;
    case Kind::Question: return QMessageBox::Question;
    case Kind::About: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void setHandler(Handler h) { handler() = std::move(h); }

int titleWidth(const QString &title)
{
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    // the window icon and three buttons of the title bar, with their spacing
    return QFontMetrics(f).horizontalAdvance(title) + 170;
}

namespace {
// A message box sizes itself to its text; a short text would leave the
// title cut ("О про...амме"). A spacer row under the grid widens it.
void roomForTitle(QMessageBox *mb, const QString &title)
{
    auto *grid = qobject_cast<QGridLayout *>(mb->layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(titleWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(),
                  0, 1, grid->columnCount());
}
} // namespace

QMessageBox *build(QWidget *parent, const Box &box)
{
    auto *mb = new QMessageBox(iconOf(box.kind), box.title, box.text, QMessageBox::NoButton, parent);
    if (box.kind == Kind::About) {
        // As QMessageBox::about: the program's icon beside the text.
        const QIcon icon = mb->windowIcon();
        mb->setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    }
    QList<QAbstractButton *> buttons;
    if (box.buttons.isEmpty()) {
        buttons << mb->addButton(QMessageBox::Ok);
    } else {
        for (int i = 0; i < box.buttons.size(); ++i) {
            // First button accepts, the others reject, as the standard boxes do.
            buttons << mb->addButton(box.buttons.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        }
    }
    if (box.defaultButton >= 0 && box.defaultButton < buttons.size())
        mb->setDefaultButton(qobject_cast<QPushButton *>(buttons.at(box.defaultButton)));
    roomForTitle(mb, box.title);
    return mb;
}

int show(QWidget *parent, const Box &box)
{
    if (handler())
        return handler()(box);

    QMessageBox *mb = build(parent, box);
    if (!box.blocking) {
        mb->setAttribute(Qt::WA_DeleteOnClose);
        mb->setModal(false);
        mb->show();
        return -1;
    }
    mb->exec();
    const QAbstractButton *clicked = mb->clickedButton();
    int chosen = -1;
    if (clicked)
        chosen = box.buttons.isEmpty() ? 0 : int(box.buttons.indexOf(clicked->text()));
    delete mb;
    return box.kind == Kind::About && box.buttons.isEmpty() ? 0 : chosen;
}

void showIn(QPointer<QMessageBox> &reused, QWidget *parent, const Box &box)
{
    if (handler()) {
        handler()(box);
        return;
    }
    if (!reused) {
        reused = new QMessageBox(parent);
        reused->setModal(false);
    }
    QMessageBox *mb = reused;
    mb->setIcon(iconOf(box.kind));
    mb->setWindowTitle(box.title);
    mb->setText(box.text);
    const QList<QAbstractButton *> old = mb->buttons();
    for (QAbstractButton *b : old) {
        mb->removeButton(b);
        delete b;
    }
    if (box.buttons.isEmpty())
        mb->addButton(QMessageBox::Ok);
    for (int i = 0; i < box.buttons.size(); ++i)
        mb->addButton(box.buttons.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    mb->show();
    mb->raise();
    mb->activateWindow();
}

} // namespace Msg
