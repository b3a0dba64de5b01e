#pragma once
// The themed settings pages: the pages after "Все настройки" in tabWidget_2
// and tabWidget_4 with its pages inside "СУЭС", built from PageBindings.
// The tabs come with the form; their contents when the form is completed,
// before the new widgets' slots are connected by name.
class QTabWidget;
class QWidget;

namespace SettingsPages {
// tabWidget_2's pages after "Все настройки", in order, still empty.
void Add_Page_Tabs(QTabWidget *tabWidget_2);
// Fills them, and makes tabWidget_4 with its pages inside pm_tab.
void Build_Settings_Pages(QTabWidget *tabWidget_2, QWidget *pm_tab);
} // namespace SettingsPages
