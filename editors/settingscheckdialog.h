#pragma once
// "Проверить настройки": the conflicts of the whole settings set, one branch per
// conflict with the parameters it names. Double-clicking a parameter asks the
// window to show it in the all-settings table.
#include "editors/core/settingscheck.h"

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class SettingsCheckDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsCheckDialog(QWidget *parent = nullptr);

    void setConflicts(const QVector<SettingsCheck::Conflict> &conflicts);
    QTreeWidget *list() const { return conflict_list; }

signals:
    // Image slot of the parameter to show.
    void showParameter(int slot);

private:
    void itemActivated(QTreeWidgetItem *item);

    QLabel *summary = nullptr;
    QTreeWidget *conflict_list = nullptr;
};
