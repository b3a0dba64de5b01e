#pragma once
// Every user-facing message box goes through here, so tests can see and answer
// them without a blocking dialog.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QMessageBox;
class QWidget;

namespace Msg {

enum class Kind { About, Information, Warning, Critical, Question };

struct Box {
    Kind kind;
    QString title;
    QString text;
    QStringList buttons;   // in the order shown; empty for a plain box with "OK"
    bool blocking = true;
    int defaultButton = -1;   // index in buttons that Enter presses; -1: the first
};

// Index of the chosen button in Box::buttons; -1 when the box was closed otherwise.
int show(QWidget *parent, const Box &box);

inline void about(QWidget *p, const QString &title, const QString &text)
{ show(p, {Kind::About, title, text, {}}); }
inline void information(QWidget *p, const QString &title, const QString &text)
{ show(p, {Kind::Information, title, text, {}}); }
inline void warning(QWidget *p, const QString &title, const QString &text)
{ show(p, {Kind::Warning, title, text, {}}); }
inline void critical(QWidget *p, const QString &title, const QString &text)
{ show(p, {Kind::Critical, title, text, {}}); }
// Box with the given buttons; returns the chosen button's index or -1.
inline int ask(QWidget *p, Kind kind, const QString &title, const QString &text, const QStringList &buttons)
{ return show(p, {kind, title, text, buttons}); }
// The same with the button Enter presses (a question whose first answer is risky).
inline int ask(QWidget *p, Kind kind, const QString &title, const QString &text, const QStringList &buttons,
               int defaultButton)
{ return show(p, {kind, title, text, buttons, true, defaultButton}); }

// A non-blocking box in the one message box that `reused` keeps: made (as a
// child of parent) the first time, then given the new title, text and buttons
// and brought to the front, so repeated messages never stack up boxes.
void showIn(QPointer<QMessageBox> &reused, QWidget *parent, const Box &box);

// Tests install a handler: every box is passed to it instead of being shown,
// and its return value is the answer. An empty function restores real boxes.
using Handler = std::function<int(const Box &)>;
void setHandler(Handler handler);

} // namespace Msg
