/*
 * Shows a Box as a real QMessageBox, or passes it to an installed handler whose return value
 * becomes the answer. show() and showIn() ask the handler before they create a widget, so with one
 * set no dialog opens. show() builds a new box per call, while showIn() refills the one its caller
 * keeps.
 */
#include "app/messagebox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace Msg {
namespace {
Handler &handler()
{
    // Built on first use and empty until setHandler() fills it; an empty std::function tests
    // false, which selects the real boxes.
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

int show(QWidget *parent, const Box &box)
{
    if (handler())
        return handler()(box);

    if (box.kind == Kind::About && box.buttons.isEmpty() && box.blocking) {
        QMessageBox::about(parent, box.title, box.text);
        return 0;
    }
    auto *mb = new QMessageBox(iconOf(box.kind), box.title, box.text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> buttons;
    if (box.buttons.isEmpty()) {
        buttons << mb->addButton(QMessageBox::Ok);
    } else {
        for (int i = 0; i < box.buttons.size(); ++i) {
            // First button accepts, the others reject, as the standard boxes do.
            buttons << mb->addButton(box.buttons.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        }
    }
    // Anything outside the list, such as -1, leaves the default to Qt.
    if (box.defaultButton >= 0 && box.defaultButton < buttons.size())
        mb->setDefaultButton(qobject_cast<QPushButton *>(buttons.at(box.defaultButton)));
    if (!box.blocking) {
        // Nobody waits for this box, so it must free itself when closed.
        mb->setAttribute(Qt::WA_DeleteOnClose);
        mb->setModal(false);
        mb->show();
        return -1;
    }
    mb->exec();
    // Read before the delete below; indexOf() gives -1 when no listed button was clicked.
    const int chosen = buttons.indexOf(mb->clickedButton());
    delete mb;
    return chosen;
}

void showIn(QPointer<QMessageBox> &reused, QWidget *parent, const Box &box)
{
    if (handler()) {
        handler()(box);
        return;
    }
    // The QPointer turns null once the box is destroyed, for instance with its parent.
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
        // removeButton() only detaches the button, hence the delete.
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
