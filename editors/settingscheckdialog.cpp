/*
 * Shows a list of settings conflicts as a tree and reports which parameter the user wants to see.
 * setConflicts rebuilds the summary line and the tree, storing an image slot in the items. A
 * double click reads that slot back in itemActivated and emits showParameter.
 */
#include "editors/settingscheckdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Slots are kept under this role in column 0, whichever column is clicked.
constexpr int kSlotRole = Qt::UserRole;
}

SettingsCheckDialog::SettingsCheckDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsCheckDialog"));
    setWindowTitle(QStringLiteral("Проверка настроек"));
    auto *layout = new QVBoxLayout(this);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("check_summary"));
    layout->addWidget(summary);

    conflict_list = new QTreeWidget(this);
    conflict_list->setObjectName(QStringLiteral("conflict_list"));
    conflict_list->setAccessibleName(QStringLiteral("Конфликты в настройках"));
    conflict_list->setColumnCount(4);
    conflict_list->setHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Подменю"),
                                    QStringLiteral("Название"), QStringLiteral("Значение")});
    conflict_list->setRootIsDecorated(true);
    conflict_list->setUniformRowHeights(true);
    conflict_list->header()->setStretchLastSection(true);
    layout->addWidget(conflict_list);

    // One line each: a wrapping label is given a pixel less than its line needs.
    auto *hint = new QLabel(QStringLiteral("Двойной щелчок по параметру показывает его в таблице всех настроек."), this);
    layout->addWidget(hint);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close_button"));
    // The close button has the reject role, so pressing it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(conflict_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item, int) { itemActivated(item); });
    resize(760, 420);
}

void SettingsCheckDialog::setConflicts(const QVector<SettingsCheck::Conflict> &conflicts)
{
    // Deletes the old items too, so no pointer to one may be kept across calls.
    conflict_list->clear();
    int outside = 0;
    for (const SettingsCheck::Conflict &c : conflicts)
        outside += c.kind == SettingsCheck::Conflict::Range ? 1 : 0;
    // Range entries are counted apart: five entries with two of kind Range read as 3 conflicts and
    // 2 values outside the limits.
    QString text = QStringLiteral("Найдено конфликтов в настройках: %1").arg(conflicts.size() - outside);
    if (outside > 0)
        text += QStringLiteral("; значений вне допустимых пределов: %1").arg(outside);
    summary->setText(text);
    for (const SettingsCheck::Conflict &c : conflicts) {
        // Constructing with the tree as parent appends the item and gives the tree ownership.
        auto *top = new QTreeWidgetItem(conflict_list);
        top->setText(0, c.message);
        // Works only once the item belongs to a tree, which the constructor above ensures.
        top->setFirstColumnSpanned(true);
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        // The conflict itself shows the parameter its check refuses.
        if (!c.parameters.isEmpty())
            top->setData(0, kSlotRole, c.parameters.first().slot);
        for (const SettingsCheck::Parameter &p : c.parameters) {
            auto *child = new QTreeWidgetItem(top);
            child->setText(0, p.number);
            child->setText(1, p.submenu);
            child->setText(2, p.name);
            child->setText(3, p.valueText);
            child->setData(0, kSlotRole, p.slot);
        }
        top->setExpanded(true);
    }
    // Runs after the rows are filled and expanded, so the children's texts count towards the
    // widths. The last column is left out because it stretches.
    for (int c = 0; c < conflict_list->columnCount() - 1; ++c)
        conflict_list->resizeColumnToContents(c);
}

void SettingsCheckDialog::itemActivated(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QVariant slot = item->data(0, kSlotRole);
    // A conflict without parameters has no slot stored. The validity test matters because an empty
    // QVariant converts to 0, which would pass as a real slot; negative slots are ignored.
    if (slot.isValid() && slot.toInt() >= 0)
        emit showParameter(slot.toInt());
}
