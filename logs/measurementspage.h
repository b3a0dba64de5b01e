#pragma once
// The measurements tab "Измерения": generator and mains values, each a
// read-only field in a group box carrying its title, and the start button.
// Built before the window's slots are connected by name.
class QWidget;

namespace MeasurementsPage {
void Build_Measurements_Page(QWidget *measurements_tab);
} // namespace MeasurementsPage
