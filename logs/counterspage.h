#pragma once
// The counters tab "Счетчики": the counter fields with their units, the read
// button and the four offset settings with their write button. Built before
// the window's slots are connected by name.
class QWidget;

namespace CountersPage {
void Build_Counters_Page(QWidget *counters_tab);
} // namespace CountersPage
