#pragma once
// The "Журналы" page: a tab widget with the event log and the alarm log, each
// a four-column table that starts without rows.
#include "logs/core/logbook.h"

class QPushButton;
class QTableWidget;
class QWidget;

namespace LogsPage {

// Column widths of both tables (number, text, time, date) and the cells' point size.
inline constexpr int kColumnWidths[] = {150, 350, 150, 150};
inline constexpr int kCellPointSize = 12;

// Fills the tab; runs inside the form's set-up, before the slots are connected by name.
void Build_Logs_Page(QWidget *logs_tab);
// The log's table under root (the window or the page); nullptr before the page is built.
QTableWidget *table(const QWidget *root, LogBook::Log log);
// The log's "Экспорт в CSV..." button under its table.
QPushButton *exportButton(const QWidget *root, LogBook::Log log);
// Brings the log's tab to the front of the page's tab widget.
void showLog(const QWidget *root, LogBook::Log log);

} // namespace LogsPage
