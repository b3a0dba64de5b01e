/*
 * Draws tab titles in one or two lines and sizes the tabs to match. titleLines() chooses the split
 * and caches it, and both the size hint and the painting use its result, so measured and drawn
 * lines agree. WrapTabWidget only installs this bar.
 */
#include "app/wraptabbar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace {
constexpr int kHorizontalPadding = 8;   // each side of the text
constexpr int kVerticalPadding = 4;
} // namespace

WrapTabBar::WrapTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(false);
    setExpanding(false);
    setProperty("wrapsTitles", true);   // for the layout checks
}

QStringList WrapTabBar::titleLines(const QString &title) const
{
    // Splits measured in another font no longer hold, so a font change empties the cache.
    if (linesFont != font()) {
        linesOfTitle.clear();
        linesFont = font();
    }
    const auto known = linesOfTitle.constFind(title);
    if (known != linesOfTitle.constEnd())
        return *known;
    const QFontMetrics fm(font());
    QStringList best{title};
    int bestWidth = fm.horizontalAdvance(title);
    // A title that begins with a blank gives at = 0, which ends the loop at once and keeps it on
    // one line.
    for (int at = title.indexOf(QLatin1Char(' ')); at > 0; at = title.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = title.left(at);
        const QString second = title.mid(at + 1);
        const int width = qMax(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        // Strictly narrower, so the first of equal splits wins: with equally wide characters, "aa
        // bbb cc" gives 6 for both splits and becomes "aa" and "bbb cc".
        if (width < bestWidth) {
            bestWidth = width;
            best = QStringList{first, second};
        }
    }
    linesOfTitle.insert(title, best);
    return best;
}

int WrapTabBar::lineCount() const
{
    int lines = 1;
    for (int i = 0; i < count(); ++i)
        lines = qMax(lines, int(titleLines(tabText(i)).size()));
    return lines;
}

QSize WrapTabBar::tabSizeHint(int index) const
{
    const QFontMetrics fm(font());
    int width = 0;
    for (const QString &line : titleLines(tabText(index)))
        width = qMax(width, fm.horizontalAdvance(line));
    // Every tab as high as the highest, so the row stays even.
    return QSize(width + 2 * kHorizontalPadding, lineCount() * fm.height() + 2 * kVerticalPadding);
}

void WrapTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    auto paintTab = [&](int i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        // Without text the style paints only the tab itself; the wrapped lines are drawn over it.
        opt.text.clear();
        painter.drawControl(QStyle::CE_TabBarTab, opt);
        painter.drawItemText(opt.rect, Qt::AlignCenter, opt.palette, isTabEnabled(i),
                             titleLines(tabText(i)).join(QLatin1Char('\n')), QPalette::WindowText);
    };
    // The current tab last: its shape overlaps its neighbours'.
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            paintTab(i);
    if (currentIndex() >= 0)
        paintTab(currentIndex());
}

WrapTabWidget::WrapTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    // QTabWidget needs its bar before the first tab is added.
    setTabBar(new WrapTabBar(this));
}
