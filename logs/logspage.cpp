/*
 * Builds the two log tabs from one table of names and finds their widgets again by those names.
 * Build_Logs_Page() and the lookups share kPages, so a name changed there stays consistent between
 * them. No pointers are kept: each lookup searches below the root it is given, which lets callers
 * pass the window or the page. The tables get headers and widths here but no rows.
 */
#include "logs/logspage.h"
#include "files/exportdialog.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace LogsPage {

namespace {

// The names are object names for lookups and must be unique under the window; title is the
// visible, translated text.
struct PageDef {
    LogBook::Log log;
    const char *tabName;
    const char *title;
    const char *tableName;
    const char *exportName;
};

const PageDef kPages[] = {
    {LogBook::Log::Event, "event_log_tab", "Журнал событий", "event_log_tableWidget", "event_log_export_pushButton"},
    {LogBook::Log::Alarm, "alarm_log_tab", "Журнал аварий", "alarm_log_tableWidget", "alarm_log_export_pushButton"},
};

// Picks by position, so the event entry must stay first in kPages. Any log other than Event gets
// the second entry.
const PageDef &pageOf(LogBook::Log log)
{
    return log == LogBook::Log::Event ? kPages[0] : kPages[1];
}

} // namespace

void Build_Logs_Page(QWidget *logs_tab)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };

    auto *layout = new QVBoxLayout(logs_tab);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *tabs = new QTabWidget(logs_tab);
    tabs->setObjectName(QStringLiteral("logs_tabWidget"));
    layout->addWidget(tabs);

    for (const PageDef &p : kPages) {
        // Made without a parent because addTab() hands it to the tab widget, which then owns it.
        auto *tab = new QWidget();
        tab->setObjectName(QString::fromLatin1(p.tabName));
        tabs->addTab(tab, tr(p.title));
        auto *tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(2, 2, 2, 2);

        auto *t = new QTableWidget(tab);
        t->setObjectName(QString::fromLatin1(p.tableName));
        t->setAccessibleName(tr(p.title));
        // The width loop below indexes kColumnWidths by header, so there may be no more headers
        // than its four entries.
        const QStringList headers = LogBook::headers(p.log);
        t->setColumnCount(headers.size());
        t->setHorizontalHeaderLabels(headers);
        // The widths every rebuild sets, so the empty page looks the same.
        for (int c = 0; c < headers.size(); ++c)
            t->horizontalHeader()->resizeSection(c, kColumnWidths[c]);
        t->horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // A log is a record of what happened: shown, never edited.
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A click selects the whole record and not a single cell.
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabLayout->addWidget(t);

        auto *buttons = new QHBoxLayout;
        // The stretch pushes the button to the right edge.
        buttons->addStretch(1);
        auto *exportButton = new QPushButton(ExportDialog::csvButton(), tab);
        exportButton->setObjectName(QString::fromLatin1(p.exportName));
        buttons->addWidget(exportButton);
        tabLayout->addLayout(buttons);
    }
    tabs->setCurrentIndex(0);
}

// A null root gives nullptr, and so does a search before the page is built.
QPushButton *exportButton(const QWidget *root, LogBook::Log log)
{
    return root ? root->findChild<QPushButton *>(QString::fromLatin1(pageOf(log).exportName)) : nullptr;
}

// Does nothing when root is null or the tabs are not built yet. It switches the inner tab only;
// bringing the logs page itself to the front is left to the caller.
void showLog(const QWidget *root, LogBook::Log log)
{
    auto *tabs = root ? root->findChild<QTabWidget *>(QStringLiteral("logs_tabWidget")) : nullptr;
    if (auto *tab = tabs ? tabs->findChild<QWidget *>(QString::fromLatin1(pageOf(log).tabName)) : nullptr)
        tabs->setCurrentWidget(tab);
}

QTableWidget *table(const QWidget *root, LogBook::Log log)
{
    return root ? root->findChild<QTableWidget *>(QString::fromLatin1(pageOf(log).tableName)) : nullptr;
}

} // namespace LogsPage
