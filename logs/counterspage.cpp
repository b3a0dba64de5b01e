/*
 * Builds the counters tab from tables: kGrid gives the cell of each counter, and Counters supplies
 * titles, units and offset ranges. Build_Counters_Page() stacks the counter group above the offset
 * group, and small helpers make the boxes inside them. Nothing is connected or loaded here. The
 * object names are the link to the rest of the window, which looks the widgets up by them, so a
 * renamed widget is no longer found.
 */
#include "logs/counterspage.h"
#include "logs/core/counters.h"
#include "files/exportdialog.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace CountersPage {
namespace {

// Looks texts up in the MainWindow context, so translations for this page must be filed there and
// not under the namespace's name.
QString tr(const char *text) { return QCoreApplication::translate("MainWindow", text); }

constexpr int kFieldWidth = 80;
constexpr int kColumns = 4;

// Placement of the counters on the page, row by row; nullptr leaves a cell empty.
const char *const kGrid[][kColumns] = {
    {"Counter_hours", "Counter_relative_hours", "Counter_full_hours", "Counter_e"},
    {"Start_OK", "Start_Fail", "Emer_Stops", nullptr},
    {"GB_On_OK", "GB_On_Fail", "GB_Off_OK", "GB_Off_Fail"},
    {"MB_On_OK", "MB_On_Fail", "MB_Off_OK", "MB_Off_Fail"},
    {"GB_Full_Sw", "MB_Full_Sw", nullptr, nullptr},
};

// The object name must be the counter's own, because the code that shows, resets and exports
// counters finds the field by it. The zero is a placeholder until a value is shown.
QLineEdit *valueField(const QString &objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setReadOnly(true);   // every value is the controller's
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMinimumWidth(kFieldWidth);
    edit->setText(QStringLiteral("0"));
    return edit;
}

QLabel *unitLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Every unit label is at least as wide as this text, which keeps the value fields of different
    // boxes about equally wide.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("кВт*ч")) + 4);
    return label;
}

// One counter: its group box with the value field and the unit.
QGroupBox *counterBox(const Counters::Field &f, QWidget *parent)
{
    auto *box = new QGroupBox(tr(f.title), parent);
    box->setObjectName(QString::fromLatin1(f.objectName) + QStringLiteral("_groupBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 6);
    row->addWidget(valueField(QString::fromLatin1(f.objectName), box), 1);
    // Tests for an empty text, not a null pointer, so a counter without a unit must carry an empty
    // string.
    if (*f.unit)
        row->addWidget(unitLabel(tr(f.unit), box));
    return box;
}

// Total running hours: hours shown, the minutes field kept hidden by the window.
QGroupBox *fullHoursBox(QWidget *parent)
{
    // Built by hand because this box holds two value fields, while counterBox() makes one. The box
    // name follows the same pattern of counter name plus suffix.
    auto *box = new QGroupBox(Counters::fullHoursTitle(), parent);
    box->setObjectName(QStringLiteral("Counter_full_hours_groupBox"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 6);
    row->addWidget(valueField(QStringLiteral("Counter_full_hours"), box), 1);
    row->addWidget(unitLabel(Counters::hoursUnit(), box));
    row->addWidget(valueField(QStringLiteral("Counter_min"), box), 1);
    auto *minutes = unitLabel(tr("мин"), box);
    minutes->setObjectName(QStringLiteral("label_10"));
    row->addWidget(minutes);
    return box;
}

QGroupBox *countersGroup(QWidget *parent)
{
    auto *outer = new QGroupBox(Counters::pageTitle(), parent);
    outer->setObjectName(QStringLiteral("counters_groupBox"));
    auto *grid = new QGridLayout(outer);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    int r = 0;
    for (const auto &row : kGrid) {
        for (int c = 0; c < kColumns; ++c) {
            // An empty cell still takes up its column, so the counters after it stay in place.
            if (!row[c])
                continue;
            const QString name = QString::fromLatin1(row[c]);
            // Must be tested before the general lookup to get the two-field box. A name
            // Counters::find() does not know leaves its cell empty without any message.
            if (name == QLatin1String("Counter_full_hours"))
                grid->addWidget(fullHoursBox(outer), r, c);
            else if (const Counters::Field *f = Counters::find(name))
                grid->addWidget(counterBox(*f, outer), r, c);
        }
        ++r;
    }
    // Equal stretch keeps the columns sharing the width evenly whatever the titles' lengths.
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);

    // The last row leaves its last cell free for the button.
    auto *read = new QPushButton(Counters::readButton(), outer);
    read->setObjectName(QStringLiteral("CountersReadpushButton"));
    read->setMinimumWidth(120);
    // After the loop r is the number of rows, so r - 1 is the last one. The two buttons take its
    // last two cells, which must stay nullptr in kGrid or a button would lie over a counter.
    grid->addWidget(read, r - 1, kColumns - 1, Qt::AlignRight | Qt::AlignBottom);
    auto *exportButton = new QPushButton(ExportDialog::csvButton(), outer);
    // Counters_Init() finds the button by this name to connect the export.
    exportButton->setObjectName(QStringLiteral("counters_export_pushButton"));
    exportButton->setMinimumWidth(120);
    grid->addWidget(exportButton, r - 1, kColumns - 2, Qt::AlignRight | Qt::AlignBottom);
    return outer;
}

QGroupBox *offsetsGroup(QWidget *parent)
{
    auto *outer = new QGroupBox(Counters::offsetsTitle(), parent);
    outer->setObjectName(QStringLiteral("offsets_groupBox"));
    auto *row = new QHBoxLayout(outer);
    row->setSpacing(10);
    for (const Counters::Offset &o : Counters::offsets()) {
        auto *box = new QGroupBox(tr(o.title), outer);
        // Derives the box name by swapping the suffix. An offset whose name lacks "spinBox" would
        // give the box and its spin box the same name, and a lookup by name alone could then
        // return the box.
        box->setObjectName(QString::fromLatin1(o.spinBox).replace(QStringLiteral("spinBox"), QStringLiteral("groupBox")));
        auto *inner = new QHBoxLayout(box);
        inner->setContentsMargins(6, 2, 6, 6);
        auto *spin = new QSpinBox(box);
        spin->setObjectName(QString::fromLatin1(o.spinBox));
        // The range has to be in place before a stored offset is loaded, since setValue() clamps
        // to whatever range is set at that time.
        spin->setRange(o.minimum, o.maximum);
        spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        spin->setMinimumWidth(kFieldWidth);
        inner->addWidget(spin);
        row->addWidget(box, 1);
    }
    auto *write = new QPushButton(Counters::writeButton(), outer);
    write->setObjectName(QStringLiteral("Offset_Counters_Write_pushButton"));
    write->setMinimumWidth(120);
    row->addWidget(write, 0, Qt::AlignBottom);
    return outer;
}

} // namespace

// Expects a tab without a layout, as the new one installs itself on it. The widgets belong to the
// tab through their parents, so nothing has to be deleted here.
void Build_Counters_Page(QWidget *counters_tab)
{
    auto *page = new QVBoxLayout(counters_tab);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(12);
    page->addWidget(countersGroup(counters_tab));
    page->addWidget(offsetsGroup(counters_tab));
    // Takes up the spare height, so both groups stay at the top.
    page->addStretch(1);
}

} // namespace CountersPage
