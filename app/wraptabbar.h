#pragma once
// A tab widget whose tab titles may take two lines. Many long titles side by
// side (the eleven settings pages) do not fit one row of the window; wrapped
// at a blank they do, whole and without scroll arrows. The titles themselves
// stay as they are (tabText() is unchanged); only the drawing wraps them.
#include <QFont>
#include <QHash>
#include <QTabBar>
#include <QTabWidget>

class WrapTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit WrapTabBar(QWidget *parent = nullptr);

    // The lines a title is drawn in: one, or two split at the blank that
    // makes the wider line narrowest.
    QStringList titleLines(const QString &title) const;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent *event) override;

private:
    int lineCount() const;

    // Every tab's size hint asks for every title's lines: measured once per
    // title and font, not once per question.
    mutable QHash<QString, QStringList> linesOfTitle;
    mutable QFont linesFont;
};

class WrapTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit WrapTabWidget(QWidget *parent = nullptr);
};
