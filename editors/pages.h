#pragma once
// The themed settings pages: the pages after "Все настройки" in tabWidget_2
// and tabWidget_4 with its pages inside "СУЭС", built from PageBindings.
// Built before the window's slots are connected by name.
class QTabWidget;
class QWidget;

namespace SettingsPages {
void Build_Settings_Pages(QTabWidget *tabWidget_2, QWidget *pm_tab);
} // namespace SettingsPages
