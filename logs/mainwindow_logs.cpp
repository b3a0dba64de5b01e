// Event and alarm logs on the "Журналы" page: the two read actions, the table
// rebuild after a whole log has arrived, and the time and date digits.
#include "logs/mainwindow_logs.h"
#include "logs/logspage.h"
#include "files/core/csvwriter.h"
#include "files/exportdialog.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <iterator>

LogsUi::LogsUi(ExchangeEngine &engine, ControllerData &data, QWidget *window)
    : window(window)
    , log_reader{engine, data}
{
}

// Must run a single time, because a second call would connect everything twice and each finished
// read would then rebuild its table twice.
void LogsUi::Logs_Init(QTabWidget *tabs, QWidget *logs_tab)
{
    connect(&log_reader, &LogReader::logRead, this, [this, tabs, logs_tab](LogBook::Log log) {
        Create_Log_Table(log);
        // The log just read is what the user asked to see.
        tabs->setCurrentWidget(logs_tab);
        LogsPage::showLog(window, log);
    });
    // The lambda copies log, so each button keeps its own log after the loop ends. A log without
    // an export button on the page is skipped.
    for (LogBook::Log log : {LogBook::Log::Event, LogBook::Log::Alarm})
        if (QPushButton *b = LogsPage::exportButton(window, log))
            connect(b, &QPushButton::clicked, this, [this, log] { Export_Log_Table(log); });
}

// Reads the widgets rather than log_reader, so the file matches the cells on screen. Without a
// table nothing is written and no dialog opens.
void LogsUi::Export_Log_Table(LogBook::Log log)
{
    QTableWidget *t = LogsPage::table(window, log);
    if (!t)
        return;
    // What the table shows: its headers and cells, blanks as empty fields.
    CsvWriter csv;
    // One list serves every line: the headers go out first, then it is cleared before each table
    // row. Headers or cells with no item still add an empty string, which keeps the columns
    // aligned.
    QStringList row;
    for (int c = 0; c < t->columnCount(); ++c)
        row << (t->horizontalHeaderItem(c) ? t->horizontalHeaderItem(c)->text().trimmed() : QString());
    csv.addRow(row);
    for (int r = 0; r < t->rowCount(); ++r) {
        row.clear();
        for (int c = 0; c < t->columnCount(); ++c)
            row << (t->item(r, c) ? t->item(r, c)->text().trimmed() : QString());
        csv.addRow(row);
    }
    const bool event = log == LogBook::Log::Event;
    const QString name = QStringLiteral("%1-%2.csv")
                             .arg(event ? QStringLiteral("event-log") : QStringLiteral("alarm-log"),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    ExportDialog::saveCsv(window, event ? QStringLiteral("Экспорт журнала событий") : QStringLiteral("Экспорт журнала аварий"),
                          name, csv.toUtf8());
}

// Fills the whole table from the reader's records, so it belongs after a completed read, which is
// when the logRead handler calls it.
void LogsUi::Create_Log_Table(LogBook::Log log)
{
    QTableWidget *t = LogsPage::table(window, log);
    if (!t)
        return;
    QHeaderView *header = t->horizontalHeader();
    // Stops at the shorter of the table's columns and the width list, so neither is indexed past
    // its end.
    for (int c = 0; c < t->columnCount() && c < int(std::size(LogsPage::kColumnWidths)); ++c)
        header->resizeSection(c, LogsPage::kColumnWidths[c]);
    header->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    t->setRowCount(LogBook::kEntries);
    // Keeps the table from emitting a change signal for every cell while it is being filled.
    t->blockSignals(true);
    QFont font = header->font();
    font.setPointSize(LogsPage::kCellPointSize);
    const s_log_record *records = log_reader.records(log);
    for (int r = 0; r < LogBook::kEntries; ++r) {
        const LogBook::Row row = LogBook::row(log, r, records[r]);
        const QString texts[] = {row.number, row.name, row.time, row.date};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setFont(font);
            item->setTextAlignment(c == 0 ? Qt::AlignHCenter | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // reads do not pile up items.
            t->setItem(r, c, item);
        }
    }
    // Without labels of its own the vertical header would show Qt's row numbers beside the record
    // numbers in the first column.
    QStringList noLabels;
    for (int r = 0; r < LogBook::kEntries; ++r)
        noLabels << QString();
    t->setVerticalHeaderLabels(noLabels);
    t->blockSignals(false);
}
