// "Проверить настройки" and the warning before "Записать": the whole settings
// set through the assignment and model checks.
#include "editors/mainwindow_settingscheck.h"
#include "app/messagebox.h"
#include "app/windowplace.h"

#include "editors/settingscheckdialog.h"
#include "link/core/exchangeengine.h"
#include "model/catalogue.h"
#include "model/settingsmodel.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {
constexpr int kStatusTimeout = 5000;
// Lines of the warning before a write; the check window lists them all.
constexpr int kWarningLines = 15;
} // namespace

SettingsCheckUi::SettingsCheckUi(SettingsModel &settings, ExchangeEngine &engine, ControllerData &data,
                                 QMainWindow *window, SettingsCheckDialog *&dialog)
    : settings(settings), engine(engine), data(data), window(window), dialog(dialog)
{
}

void SettingsCheckUi::Settings_Check_Init(Table t)
{
    table = std::make_unique<Table>(std::move(t));
    dialog = new SettingsCheckDialog(window);
    connect(dialog, &SettingsCheckDialog::showParameter, this, [this](int slot) { Show_Parametr(slot); });
}

QVector<SettingsCheck::Conflict> SettingsCheckUi::Check_Settings()
{
    // The model checks need the model: only while a controller is connected.
    std::optional<QString> model;
    if (engine.controller_connected)
        model = data.modelName();
    return SettingsCheck::checkImage(settings, model);
}

void SettingsCheckUi::Check_All()
{
    // Values the controller would not take are listed beside the conflicts.
    const QVector<SettingsCheck::Conflict> conflicts = Check_Settings() + SettingsCheck::outOfRange(settings);
    if (conflicts.isEmpty()) {
        dialog->hide();
        Msg::information(window, QStringLiteral("Справка"), QStringLiteral("Конфликтов в настройках не найдено"));
        return;
    }
    dialog->setConflicts(conflicts);
    if (!dialog->isVisible())
        WindowPlace::onScreenOf(dialog, window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool SettingsCheckUi::Confirm_Write_All()
{
    // The controller clamps a value outside its limits: the read-back would
    // differ and the write check would return it to its factory settings.
    const QVector<SettingsCheck::Conflict> outside = SettingsCheck::outOfRange(settings);
    if (!outside.isEmpty()) {
        Msg::critical(window, QStringLiteral("Ошибка"),
                      QStringLiteral("Настройки не записаны: значения вне допустимых пределов:\n\n%1\n\n"
                                     "Исправьте их и повторите запись.")
                          .arg(SettingsCheck::conflictLines(outside, kWarningLines).join(QLatin1Char('\n'))));
        return false;
    }
    const QVector<SettingsCheck::Conflict> conflicts = Check_Settings();
    if (conflicts.isEmpty())
        return true;
    const QString text = QStringLiteral("В настройках найдены конфликты:\n\n%1\n\nЗаписать настройки в контроллер?")
                             .arg(SettingsCheck::conflictLines(conflicts, kWarningLines).join(QLatin1Char('\n')));
    // Enter must not write a set with conflicts.
    const int answer = Msg::ask(window, Msg::Kind::Warning, QStringLiteral("Предупреждение"), text,
                                {QStringLiteral("Да"), QStringLiteral("Нет")}, 1);
    return answer == 0;
}

void SettingsCheckUi::Show_Parametr(int slot)
{
    const int row = Catalogue::rowOfSlot(slot);
    if (row < 0) {
        window->statusBar()->showMessage(QStringLiteral("Параметр задается только на страницах настроек"), kStatusTimeout);
        return;
    }
    const int tab = table->tabs->indexOf(table->settingsTab);
    if (!table->created || !table->tabs->isTabEnabled(tab)) {
        window->statusBar()->showMessage(QStringLiteral("Отказано в доступе. Введите пароль"), kStatusTimeout);
        return;
    }
    table->tabs->setCurrentIndex(tab);
    table->settingsTabs->setCurrentWidget(table->allSettingsTab);
    QTableWidget *t = table->table;
    t->setRowHidden(row, false);
    table->countRefresh();   // the row may lie outside the filter
    t->setCurrentCell(row, 3);
    t->selectRow(row);
    if (QTableWidgetItem *item = t->item(row, 1))
        t->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}
