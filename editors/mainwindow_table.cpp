// All-settings table: one read-only line per catalogue row.
#include "editors/mainwindow_table.h"
#include "editors/setcaseparam.h"
#include "editors/setnumparam.h"
#include "editors/valuecell.h"
#include "model/settingsmodel.h"
#include "model/valueformat.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>

SettingsTableUi::SettingsTableUi(SettingsModel &settings, Dialogs dialogs, Actions actions)
    : settings(settings), dialogs(std::move(dialogs)), actions(std::move(actions))
{
}

void SettingsTableUi::Settings_Table_Init(QTableWidget *t)
{
    table = t;
}

// The header's font at point size 12, worked out again only when the header's
// font changes: every line of a refresh asks for it.
QFont SettingsTableUi::settingsCellFont()
{
    const QFont header = table->horizontalHeader()->font();
    if (!settings_cell_font_known || header != settings_header_font) {
        settings_header_font = header;
        settings_cell_font = header;
        settings_cell_font.setPointSize(12);
        settings_cell_font_known = true;
    }
    return settings_cell_font;
}

void SettingsTableUi::Create_Settings_Table()
{
    for (int c : {0, 2, 3, 4, 5})
        table->setColumnWidth(c, 150);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The widths and the font stay; long texts wrap onto rows as high as they need.
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideNone);
    const auto &rows = settings.rows();
    table->setRowCount(rows.size());

    table->blockSignals(true);
    const QFont font = settingsCellFont();
    QStringList vlabels;
    for (int i = 0; i < rows.size(); ++i) {
        const GlobalVar::s_param_info &row = rows.at(i);
        auto *submenu = new QTableWidgetItem(Catalogue::submenuOfRow(i));
        auto *number = new QTableWidgetItem(row.number);
        auto *name = new QTableWidgetItem(row.name);
        auto *unit = new QTableWidgetItem(row.unit.isEmpty() ? QStringLiteral("-") : row.unit);
        // Columns keep their fixed widths; the tool tip shows a text cut off there.
        for (QTableWidgetItem *cell : {submenu, number, name, unit}) {
            cell->setFont(font);
            cell->setToolTip(cell->text());
        }
        submenu->setTextAlignment(Qt::AlignCenter);
        number->setTextAlignment(Qt::AlignCenter);
        name->setTextAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        unit->setTextAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        table->setItem(i, 0, submenu);
        table->setItem(i, 2, name);
        table->setItem(i, 6, unit);
        table->setItem(i, 1, number);
        vlabels << QString();
    }
    table->setVerticalHeaderLabels(vlabels);
    table->blockSignals(false);
}

void SettingsTableUi::Update_Settings_Table()
{
    table->blockSignals(true);
    const auto &rows = settings.rows();
    const int n = qMin(rows.size(), table->rowCount());
    const QFont font = settingsCellFont();
    // Only a line whose cells changed can need another height, and measuring
    // every wrapped line is most of a refresh. The limits' font is the
    // table's, the same for every cell; value cells may differ in their bold
    // face (the review marks).
    const bool sameFont = font == settings_table_font;
    QVector<bool> changed(n, !sameFont);
    QVector<bool> wasBold(n, false);
    for (int i = 0; i < n; ++i) {
        ValueCell *cells[3] = {new ValueCell, new ValueCell, new ValueCell};
        Set_Parametr_Dispatcher(cells[0], cells[1], cells[2], rows.at(i));
        for (int c = 0; c < 3; ++c) {
            // Columns 3 to 5 hold only value cells; an empty one is a change.
            const ValueCell *was = ValueCell::of(table->item(i, 3 + c));
            if (!was || was->shown() != cells[c]->shown())
                changed[i] = true;
            else if (c == 0)
                wasBold[i] = was->bold();
            table->setItem(i, 3 + c, cells[c]);
        }
    }
    actions.reviewRefresh();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->blockSignals(false);
    QVector<qint16> shown(n);
    for (int i = 0; i < n; ++i)
        shown[i] = rows.at(i).item->value;
    actions.pagesRefresh();
    // The model checks (2592, 8001) and the page widgets' limits may have
    // corrected values just now: the table shows what the image holds.
    table->blockSignals(true);
    for (int i = 0; i < n; ++i) {
        const GlobalVar::s_param_info &row = rows.at(i);
        if (row.item->value == shown[i])
            continue;
        if (QTableWidgetItem *cell = table->item(i, 3)) {
            cell->setText(ValueFormat::formatRaw(row.item->value, row.type));
            cell->setToolTip(cell->text());
            changed[i] = true;
        }
    }
    table->blockSignals(false);
    settings_table_font = font;
    QVector<int> lines;
    for (int i = 0; i < n; ++i) {
        if (!changed[i]) {
            const QTableWidgetItem *value = table->item(i, 3);
            changed[i] = !value || value->font().bold() != wasBold[i];
        }
        if (changed[i])
            lines << i;
    }
    QVector<int> widths;
    for (int c = 0; c < table->columnCount(); ++c)
        widths << table->columnWidth(c);
    if (lines.size() == n || widths != settings_table_widths) {
        table->resizeRowsToContents();
        settings_table_widths = widths;
    }
    else
        for (int i : lines)
            table->resizeRowToContents(i);
}

void SettingsTableUi::Set_Parametr_Dispatcher(QTableWidgetItem *p_item_value, QTableWidgetItem *p_item_min,
                                              QTableWidgetItem *p_item_max, const GlobalVar::s_param_info &param_info)
{
    const QFont font = settingsCellFont();
    const GlobalVar::s_parametr_item *item = param_info.item;
    QTableWidgetItem *const cells[3] = {p_item_value, p_item_min, p_item_max};
    const int raws[3] = {item->value, item->min, item->max};
    for (int c = 0; c < 3; ++c) {
        const QString text = ValueFormat::formatRaw(raws[c], param_info.type);
        ValueCell *lean = ValueCell::of(cells[c]);
        if (lean && !lean->tableWidget()) {
            lean->fill(text, font);
            continue;
        }
        cells[c]->setFont(font);
        cells[c]->setText(text);
        cells[c]->setToolTip(text);
    }
}

void SettingsTableUi::Cell_Double_Clicked(int row)
{
    if (row >= 0 && row < settings.rows().size())
        Setup_Parametr_Dispatcher(settings.rows().at(row));
}

void SettingsTableUi::Tab_Bar_Clicked(int index)
{
    if (index == 0)
        Update_Settings_Table();
}

void SettingsTableUi::Setup_Parametr_Dispatcher(GlobalVar::s_param_info param_info)
{
    if (!param_info.item)
        return;
    if (param_info.type == Catalogue::Choice) {
        // The enumerated dialog needs no unit, step or decimals: those keep
        // whatever the last numeric dialog left.
        num_param_info.item = param_info.item;
        num_param_info.number = param_info.number;
        num_param_info.address = param_info.address;
        dialogs.sendCase(num_param_info);
        dialogs.choice->setModal(true);
        dialogs.choice->show();
        if (dialogs.choice->exec() != QDialog::Accepted)
            return;
        if (param_info.check != Catalogue::Check::None)
            actions.runCheck(param_info.check, param_info.item);
        QTimer::singleShot(10, this, [this] { actions.updateTable(); });
        return;
    }

    num_param_info.item = param_info.item;
    num_param_info.unit = param_info.unit;
    num_param_info.number = param_info.number;
    num_param_info.address = param_info.address;
    num_param_info.step = ValueFormat::stepOfKind(param_info.type);
    num_param_info.decimals = ValueFormat::decimalsOfKind(param_info.type);
    dialogs.sendNum(num_param_info);
    dialogs.num->setModal(true);
    dialogs.num->show();
    if (dialogs.num->exec() == QDialog::Accepted)
        QTimer::singleShot(10, this, [this] { actions.updateTable(); });
}
