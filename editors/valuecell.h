#pragma once
// The all-settings table's value cells (columns 3 to 5).
#include <QFont>
#include <QTableWidget>
#include <QTableWidgetItem>

// A value cell: text, font and tool tip kept in fields of their own rather
// than in the general list of role values, each answered and changed exactly
// as a plain cell does. A refresh makes 1881 of them, and growing that list
// three times per cell was most of what one cost.
class ValueCell : public QTableWidgetItem
{
public:
    static constexpr int kType = QTableWidgetItem::UserType + 1;
    ValueCell() : QTableWidgetItem(kType) {}

    // The cell as a value cell, or nullptr: cheaper than a dynamic_cast,
    // which a refresh would run on every cell.
    static ValueCell *of(QTableWidgetItem *item) { return item && item->type() == kType ? static_cast<ValueCell *>(item) : nullptr; }
    static const ValueCell *of(const QTableWidgetItem *item)
    {
        return item && item->type() == kType ? static_cast<const ValueCell *>(item) : nullptr;
    }

    // A cell not yet in a table: its text, font and tool tip set at once,
    // without the role values a plain cell's setters go through.
    void fill(const QString &text, const QFont &font)
    {
        shownText = text;
        tip = text;
        cellFont = font;
        hasFont = true;
    }

    // A copy keeps the value cell's type (a copy constructed item would not).
    QTableWidgetItem *clone() const override
    {
        auto *copy = new ValueCell;
        *copy = *this;
        return copy;
    }

    // The review's mark: bold face and tool tip, set as setFont and setToolTip
    // would (one change notice each), without their role values.
    void mark(bool boldFace, const QString &toolTip)
    {
        if (bold() != boldFace) {
            QFont f = hasFont ? cellFont : QTableWidgetItem::font();
            f.setBold(boldFace);
            setData(Qt::FontRole, f);
        }
        setData(Qt::ToolTipRole, toolTip);   // an unchanged tip is left alone there
    }

    // What data() answers for the text and the bold face, without a QVariant.
    const QString &shown() const { return shownText; }
    bool bold() const { return hasFont ? cellFont.bold() : QTableWidgetItem::font().bold(); }

    QVariant data(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return shownText.isNull() ? QVariant() : QVariant(shownText);
        case Qt::ToolTipRole:
            return tip.isNull() ? QVariant() : QVariant(tip);
        case Qt::FontRole:
            return hasFont ? QVariant(cellFont) : QVariant();
        default:
            return QTableWidgetItem::data(role);
        }
    }

    void setData(int role, const QVariant &value) override
    {
        bool shown = false;   // the text: both of its roles change
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const QString text = value.toString();
            if (!shownText.isNull() && text == shownText)
                return;
            shownText = text.isNull() ? QString(QLatin1String("")) : text;
            shown = true;
            break;
        }
        case Qt::ToolTipRole: {
            const QString text = value.toString();
            if (!tip.isNull() && text == tip)
                return;
            tip = text.isNull() ? QString(QLatin1String("")) : text;
            break;
        }
        case Qt::FontRole: {
            const QFont font = value.value<QFont>();
            if (hasFont && font == cellFont)
                return;
            cellFont = font;
            hasFont = true;
            break;
        }
        default:
            QTableWidgetItem::setData(role, value);
            return;
        }
        // A cell in a table tells its views, as a plain cell's model does.
        if (QTableWidget *table = tableWidget()) {
            const QModelIndex at = table->model()->index(row(), column());
            emit table->model()->dataChanged(at, at, shown ? QVector<int>{Qt::DisplayRole, Qt::EditRole} : QVector<int>{role});
        }
    }

private:
    QString shownText;   // null until set, as a plain cell's missing value
    QString tip;
    QFont cellFont;
    bool hasFont = false;
};
