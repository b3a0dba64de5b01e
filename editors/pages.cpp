#include "editors/pages.h"
#include "editors/core/pagebindings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace SettingsPages {
namespace {

using namespace PageBindings;

QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

constexpr int kFieldMinWidth = 90;

// A group box whose children fill a grid row by row.
struct Box {
    QGroupBox *box = nullptr;
    QGridLayout *grid = nullptr;
    int columns = 1;
    int used = 0;
    QWidget *lastRowWidget = nullptr;   // the widget addRow placed last
    int lastRow = -1;

    void add(QWidget *w)
    {
        grid->addWidget(w, used / columns, used % columns);
        ++used;
    }
    // A widget taking a whole row.
    void addRow(QWidget *w)
    {
        const int row = (used + columns - 1) / columns;
        grid->addWidget(w, row, 0, 1, columns);
        used = (row + 1) * columns;
        lastRowWidget = w;
        lastRow = row;
    }
    // A widget at the right end: beside a whole-row group that ends the box
    // (which gives up its last column), else on a row of its own.
    void addRowEnd(QWidget *w)
    {
        if (lastRowWidget && columns > 1 && lastRow == used / columns - 1) {
            grid->removeWidget(lastRowWidget);
            grid->addWidget(lastRowWidget, lastRow, 0, 1, columns - 1);
            grid->addWidget(w, lastRow, columns - 1, Qt::AlignRight | Qt::AlignBottom);
            lastRowWidget = nullptr;
            return;
        }
        const int row = (used + columns - 1) / columns;
        grid->addWidget(w, row, 0, 1, columns, Qt::AlignRight);
        used = (row + 1) * columns;
    }
};

QGridLayout *newGrid(QWidget *parent)
{
    auto *grid = new QGridLayout(parent);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->setAlignment(Qt::AlignTop);
    return grid;
}

QString key(const char *section, const char *group = nullptr, const char *subgroup = nullptr)
{
    QString k = QString::fromLatin1(section);
    if (group)
        k += QLatin1Char('|') + QString::fromUtf8(group);
    if (subgroup)
        k += QLatin1Char('|') + QString::fromUtf8(subgroup);
    return k;
}

QWidget *valueWidget(const Binding &b, QWidget *parent, QHash<int, int> *widths)
{
    QWidget *w = nullptr;
    switch (b.kind) {
    case Catalogue::Integer: {
        auto *spin = new QSpinBox(parent);
        spin->setRange(int(b.min), int(b.max));
        w = spin;
        break;
    }
    case Catalogue::Tenths:
    case Catalogue::Hundredths: {
        auto *spin = new QDoubleSpinBox(parent);
        spin->setDecimals(decimals(b));
        spin->setSingleStep(step(b));
        spin->setRange(b.min, b.max);
        w = spin;
        break;
    }
    case Catalogue::Choice: {
        auto *combo = new QComboBox(parent);
        for (const QString &item : choiceList(b.list).items)
            combo->addItem(tr(item.toUtf8().constData()));
        // The lists never change, so the default policy sizes each box to its
        // texts when first shown and spares it its popup until it is opened.
        // Never narrower than its longest choice: a cut "Нормально разомкнутый"
        // or "ОТКЛЮЧЕНИЕ ВГ/ВС" reads like another choice. Boxes of one list
        // share the width, measured once.
        auto known = widths->constFind(b.list);
        if (known == widths->constEnd()) {
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = qMax(widest, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            const QSize text(widest, combo->fontMetrics().height());
            known = widths->insert(b.list, combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, combo).width());
        }
        combo->setMinimumWidth(*known);
        w = combo;
        break;
    }
    }
    w->setObjectName(QString::fromLatin1(b.widget));
    // Spoken as the title its box shows, whatever the box holds.
    w->setAccessibleName(tr(b.title));
    w->setMinimumWidth(qMax(kFieldMinWidth, w->minimumWidth()));
    return w;
}

// A page's scroll area. Its size hint is the largest any scroll area gives,
// which the pages' contents reach anyway, so asking the pages that are not
// shown for their size (as their tab widget does) measures none of their widgets.
class PageScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const int h = fontMetrics().height();
        const int f = 2 * frameWidth();
        return QSize(36 * h + f, 24 * h + f);
    }
};

// Puts a page's sections into its columns the first time the page is shown:
// choosing the columns measures every section, which a page nobody opens
// need not pay for at start-up. Sections go down the page's columns, each
// column stacked on its own: short sections fill the room beside tall ones
// instead of opening a row of their own below the page's edge.
class SectionPlacer : public QObject
{
public:
    SectionPlacer(QWidget *page, QScrollArea *scroll, QGridLayout *grid, int columns, const QList<QGroupBox *> &sections)
        : QObject(page), scroll(scroll), grid(grid), columnCount(qMax(1, columns)), sections(sections)
    {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && grid) {
            watched->removeEventFilter(this);
            place();
            grid = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    QScrollArea *scroll;
    QGridLayout *grid;
    int columnCount;
    QList<QGroupBox *> sections;

    void place()
    {
        const int n = columnCount;
        QVector<QVBoxLayout *> columns(n);
        for (int c = 0; c < n; ++c) {
            columns[c] = new QVBoxLayout();
            columns[c]->setSpacing(grid->verticalSpacing());
            grid->addLayout(columns[c], 0, c);
        }
        // In turn (section i in column i mod n), unless filling the column
        // that ends highest makes the page less tall.
        auto place = [&](bool shortest, QVector<int> *to) {
            QVector<int> heights(n, 0);
            for (int i = 0; i < sections.size(); ++i) {
                const int c = shortest ? int(std::min_element(heights.cbegin(), heights.cend()) - heights.cbegin())
                                       : i % n;
                (*to)[i] = c;
                heights[c] += sections[i]->sizeHint().height() + grid->verticalSpacing();
            }
            return *std::max_element(heights.cbegin(), heights.cend());
        };
        QVector<int> inTurn(sections.size()), shortest(sections.size());
        const bool fill = place(true, &shortest) < place(false, &inTurn);
        for (int i = 0; i < sections.size(); ++i)
            columns[fill ? shortest[i] : inTurn[i]]->addWidget(sections[i]);
        for (QVBoxLayout *column : columns)
            column->addStretch(1);
        // The page is being shown: lay it out now rather than after a first paint.
        grid->activate();
        if (QWidget *content = scroll->widget()) {
            if (content->layout())
                content->layout()->activate();
        }
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(scroll, &request);
    }
};

class Builder
{
public:
    Builder(QTabWidget *tabWidget_2, QWidget *pm_tab)
    {
        auto *pmLayout = new QVBoxLayout(pm_tab);
        pmLayout->setContentsMargins(2, 2, 2, 2);
        auto *tabWidget_4 = new QTabWidget(pm_tab);
        tabWidget_4->setObjectName(QStringLiteral("tabWidget_4"));
        pmLayout->addWidget(tabWidget_4);
        tabs.insert(QStringLiteral("tabWidget_2"), tabWidget_2);
        tabs.insert(QStringLiteral("tabWidget_4"), tabWidget_4);
    }

    void build()
    {
        countItems();
        for (const Page &p : pages())
            addPage(p);
        for (const Section &s : sections())
            addSection(s);
        for (const Binding &b : bindings())
            addBinding(b);
        for (const DialogButton &d : dialogButtons())
            addDialogButton(d);
        for (const WriteButton &wb : writeButtons())
            addWriteButton(wb);
        placeSections();
        orderTabs();
        tabs.value(QStringLiteral("tabWidget_4"))->setCurrentIndex(0);
    }

private:
    QHash<QString, QTabWidget *> tabs;
    QHash<QString, Box> pageGrids;        // by page object name
    QHash<QString, QWidget *> pageWidgets;
    QHash<QString, QScrollArea *> pageScrolls;
    QHash<QString, QVBoxLayout *> pageBottoms;
    QHash<QString, QList<QGroupBox *>> pageSections;   // by page, in table order
    QHash<QString, Box> boxes;            // by key()
    QHash<QString, int> itemCounts;       // children per inner group, for its columns
    QHash<QString, int> innerColumns;     // by section
    QHash<int, int> choiceWidths;         // smallest box width by choice list

    void countItems()
    {
        for (const Binding &b : bindings())
            if (b.group)
                ++itemCounts[key(b.section, b.group)];
        for (const DialogButton &d : dialogButtons())
            if (d.group) {
                if (d.subgroup) {
                    if (!itemCounts.contains(key(d.section, d.group, d.subgroup)))
                        ++itemCounts[key(d.section, d.group)];
                    ++itemCounts[key(d.section, d.group, d.subgroup)];
                } else {
                    ++itemCounts[key(d.section, d.group)];
                }
            }
    }

    void addPage(const Page &p)
    {
        QTabWidget *parentTabs = tabs.value(QString::fromLatin1(p.tabs));
        auto *page = new QWidget();
        page->setObjectName(QString::fromLatin1(p.objectName));
        parentTabs->addTab(page, tr(p.title));

        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new PageScrollArea(page);
        scroll->setObjectName(QString::fromLatin1(p.objectName) + QStringLiteral("_scrollArea"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        pageLayout->addWidget(scroll);

        auto *content = new QWidget(scroll);
        content->setObjectName(QString::fromLatin1(p.objectName) + QStringLiteral("_content"));
        auto *contentLayout = new QVBoxLayout(content);
        contentLayout->setContentsMargins(2, 4, 2, 4);
        auto *gridHolder = new QWidget(content);
        Box grid;
        grid.grid = newGrid(gridHolder);
        grid.grid->setContentsMargins(0, 0, 0, 0);
        grid.grid->setHorizontalSpacing(6);
        grid.grid->setVerticalSpacing(8);
        grid.columns = p.columns;
        for (int c = 0; c < p.columns; ++c)
            grid.grid->setColumnStretch(c, 1);
        contentLayout->addWidget(gridHolder);
        contentLayout->addStretch(1);
        scroll->setWidget(content);
        // The page's write button stays in sight below the scrolled sections.
        auto *bottom = new QVBoxLayout();
        bottom->setContentsMargins(6, 0, 6, 4);
        pageLayout->addLayout(bottom);

        pageGrids.insert(QString::fromLatin1(p.objectName), grid);
        pageWidgets.insert(QString::fromLatin1(p.objectName), page);
        pageScrolls.insert(QString::fromLatin1(p.objectName), scroll);
        pageBottoms.insert(QString::fromLatin1(p.objectName), bottom);
    }

    void addSection(const Section &s)
    {
        Box &page = pageGrids[QString::fromLatin1(s.page)];
        Box box;
        box.box = new QGroupBox(tr(s.title), page.grid->parentWidget());
        box.box->setObjectName(QString::fromLatin1(s.objectName));
        box.grid = newGrid(box.box);
        box.columns = s.columns;
        innerColumns.insert(QString::fromLatin1(s.objectName), s.innerColumns);
        pageSections[QString::fromLatin1(s.page)] << box.box;   // placed once filled
        boxes.insert(key(s.objectName), box);
    }

    // Sections go into their page's columns when the page is first shown.
    void placeSections()
    {
        for (auto it = pageSections.cbegin(); it != pageSections.cend(); ++it) {
            const Box &page = pageGrids[it.key()];
            new SectionPlacer(pageWidgets.value(it.key()), pageScrolls.value(it.key()), page.grid, page.columns, it.value());
        }
    }

    // Tab goes through a page as it reads: section by section in table order,
    // in each from its first row to its last, a group's fields and buttons
    // before the next group's; the write button below the page last. Made in
    // table order the fields would come first and every button after them.
    void orderTabs()
    {
        QWidget *previous = nullptr;
        auto take = [&previous](QWidget *w) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        };
        for (const Page &p : pages()) {
            const QString page = QString::fromLatin1(p.objectName);
            for (QGroupBox *section : pageSections.value(page))
                inLayoutOrder(section->layout(), take);
            if (QLayout *bottom = pageBottoms.value(page))
                inLayoutOrder(bottom, take);
        }
    }

    template <class Take>
    static void inLayoutOrder(QLayout *layout, Take &take)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *w = item->widget()) {
                if (qobject_cast<QGroupBox *>(w) && w->layout())
                    inLayoutOrder(w->layout(), take);
                else if (w->focusPolicy() & Qt::TabFocus)
                    take(w);
            } else if (QLayout *inner = item->layout()) {
                inLayoutOrder(inner, take);
            }
        }
    }

    // The group box at section > group > subgroup, made on first use.
    Box &container(const char *section, const char *group, const char *subgroup)
    {
        const QString k = key(section, group, subgroup);
        auto it = boxes.find(k);
        if (it != boxes.end())
            return it.value();
        Q_ASSERT(group);   // every section exists before its contents
        Box &parent = subgroup ? container(section, group, nullptr)
                               : container(section, nullptr, nullptr);
        Box box;
        const char *title = subgroup ? subgroup : group;
        box.box = new QGroupBox(tr(title), parent.box);
        box.box->setObjectName(QString::fromLatin1(section) + QStringLiteral("_%1").arg(boxes.size()));
        box.grid = newGrid(box.box);
        box.columns = qBound(1, itemCounts.value(k, 1), innerColumns.value(QString::fromLatin1(section), 1));
        // Groups are rows of their section; their subgroups sit side by side.
        if (subgroup)
            parent.add(box.box);
        else
            parent.addRow(box.box);
        return boxes.insert(k, box).value();
    }

    void addBinding(const Binding &b)
    {
        Box &parent = container(b.section, b.group, nullptr);
        auto *box = new QGroupBox(tr(b.title), parent.box);
        box->setObjectName(groupBoxName(b));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(2, 2, 2, 2);
        row->addWidget(valueWidget(b, box, &choiceWidths), 1);
        parent.add(box);
    }

    void addDialogButton(const DialogButton &d)
    {
        Box &parent = container(d.section, d.group, d.subgroup);
        auto *button = new QPushButton(tr(d.text), parent.box);
        button->setObjectName(QString::fromLatin1(d.button));
        parent.add(button);
    }

    void addWriteButton(const WriteButton &wb)
    {
        auto *button = new QPushButton(tr("Записать"));
        button->setObjectName(QString::fromLatin1(wb.button));
        button->setMinimumWidth(120);
        if (wb.section) {
            Box &parent = container(wb.section, nullptr, nullptr);
            button->setParent(parent.box);
            parent.addRowEnd(button);
            return;
        }
        QVBoxLayout *bottom = pageBottoms.value(QString::fromLatin1(wb.page));
        auto *row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(button);
        bottom->addLayout(row);
    }
};

} // namespace

void Build_Settings_Pages(QTabWidget *tabWidget_2, QWidget *pm_tab)
{
    Builder(tabWidget_2, pm_tab).build();
}

} // namespace SettingsPages
