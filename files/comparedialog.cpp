/*
 * Compares two sets of setting values and shows one table line per difference. A chosen path goes
 * through choose() and setFile() to the reader, whose values are stored per side. refresh() then
 * rebuilds the difference list, the table, the summary and the button states from them, and in
 * current-settings mode it takes side A from the model instead. Selected lines leave through
 * takeValues() and the whole list through exportCsv(), so the dialog itself never changes the
 * settings.
 */
#include "files/comparedialog.h"
#include "files/exportdialog.h"
#include "files/filedialog.h"
#include "app/messagebox.h"
#include "editors/core/pagebindings.h"
#include "files/core/filewrite.h"
#include "files/core/settingsfile.h"
#include "model/settingsmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The model is held by reference and read at each refresh(), so it must outlive the dialog. The
// reader must be callable, as setFile() calls it without a check.
CompareDialog::CompareDialog(const SettingsModel &m, Reader r, QWidget *parent)
    : QDialog(parent)
    , model(m)
    , reader(std::move(r))
{
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(QStringLiteral("Сравнение настроек"));
    resize(1000, 560);

    currentMode = new QRadioButton(QStringLiteral("Текущие настройки с файлом"), this);
    filesMode = new QRadioButton(QStringLiteral("Два файла"), this);
    // Checked before toggled is connected: the handler ends in refresh(), which needs the table
    // and buttons created further down.
    currentMode->setChecked(true);
    auto *modes = new QHBoxLayout;
    modes->addWidget(new QLabel(QStringLiteral("Сравнить:"), this));
    modes->addWidget(currentMode);
    modes->addWidget(filesMode);
    modes->addStretch(1);

    pathA = new QLineEdit(this);
    pathB = new QLineEdit(this);
    for (QLineEdit *e : {pathA, pathB})
        e->setReadOnly(true);
    chooseA = new QPushButton(QStringLiteral("Выбрать..."), this);
    chooseB = new QPushButton(QStringLiteral("Выбрать..."), this);
    auto *paths = new QGridLayout;
    auto *labelA = new QLabel(QStringLiteral("A:"), this);
    auto *labelB = new QLabel(QStringLiteral("B:"), this);
    labelA->setBuddy(pathA);
    labelB->setBuddy(pathB);
    paths->addWidget(labelA, 0, 0);
    paths->addWidget(pathA, 0, 1);
    paths->addWidget(chooseA, 0, 2);
    paths->addWidget(labelB, 1, 0);
    paths->addWidget(pathB, 1, 1);
    paths->addWidget(chooseB, 1, 2);

    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("compare_table"));
    table->setAccessibleName(QStringLiteral("Отличающиеся параметры"));
    table->setColumnCount(5);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection matters to selectedRows(): the selection model reports a row there only
    // when all its columns are selected.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->hide();
    table->setWordWrap(false);

    summary = new QLabel(this);
    exportButton = new QPushButton(QStringLiteral("Экспорт в CSV..."), this);
    takeButton = new QPushButton(QStringLiteral("Взять выбранные значения из файла"), this);
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(summary, 1);
    buttons->addWidget(exportButton);
    buttons->addWidget(takeButton);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addLayout(paths);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);

    // Both radio buttons have the same parent and so exclude each other. Picking either one
    // toggles currentMode, which makes this one connection enough for both directions.
    connect(currentMode, &QRadioButton::toggled, this, [this](bool on) { setTwoFiles(!on); });
    connect(chooseA, &QPushButton::clicked, this, [this] { choose(0); });
    connect(chooseB, &QPushButton::clicked, this, [this] { choose(1); });
    connect(exportButton, &QPushButton::clicked, this, &CompareDialog::exportCsv);
    // The rows are catalogue rows, not table lines, and values[1] is the full value set of file B,
    // not just the selected part.
    connect(takeButton, &QPushButton::clicked, this, [this] {
        const QVector<int> rows = selectedRows();
        if (!rows.isEmpty() && !twoFiles())
            emit takeValues(rows, values[1]);
    });
    connect(table, &QTableWidget::itemSelectionChanged, this, [this] {
        takeButton->setEnabled(!twoFiles() && !selectedRows().isEmpty());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // currentMode is already checked, so no toggled signal comes; this direct call sets the
    // initial button states and fills the empty table.
    setTwoFiles(false);
}

bool CompareDialog::twoFiles() const { return filesMode->isChecked(); }

// Works from code as well as from the radio buttons. Qt does not uncheck the checked button of an
// exclusive group, so the call that passes true makes the switch. That switch emits toggled and
// enters this function once more; the inner call finds the mode already set and goes no deeper.
void CompareDialog::setTwoFiles(bool on)
{
    filesMode->setChecked(on);
    currentMode->setChecked(!on);
    chooseA->setEnabled(on);
    takeButton->setToolTip(on ? QStringLiteral("Только при сравнении текущих настроек с файлом") : QString());
    refresh();
}

// Serves both the table headers and the CSV, so the two agree. With no file chosen, side 1 gives
// "Файл B".
QString CompareDialog::sideName(int side) const
{
    if (side == 0 && !twoFiles())
        return QStringLiteral("Текущие настройки");
    return files[side].isEmpty() ? QStringLiteral("Файл %1").arg(side == 0 ? 'A' : 'B')
                                 : QFileInfo(files[side]).fileName();
}

bool CompareDialog::setFile(int side, const QString &path)
{
    // Read into a local first, so that a refusal cannot leave a new path beside old values.
    QVector<qint16> v;
    if (!reader(path, v))
        return false;
    files[side] = path;
    values[side] = v;
    refresh();
    return true;
}

void CompareDialog::choose(int side)
{
    // Starts from this side's own file, then from the remembered settings path, then from the
    // default folder.
    const QString start = files[side].isEmpty() ? SettingsFile::rememberedPath() : files[side];
    const QString path = FileDialog::getOpenFileName(this, QStringLiteral("Файл для сравнения"),
                                                     start.isEmpty() ? FileDialog::defaultDir() : start,
                                                     QStringLiteral("*.vdat"));
    if (!path.isEmpty())
        setFile(side, path);
}

QVector<int> CompareDialog::selectedRows() const
{
    QVector<int> rows;
    // refresh() replaces the list before it resizes the table, so a line number is checked against
    // the list before it is used as an index.
    for (const QModelIndex &i : table->selectionModel()->selectedRows())
        if (i.row() >= 0 && i.row() < list.size())
            rows << list.at(i.row()).row;
    // The selection model promises no order; sorting gives receivers ascending catalogue rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CompareDialog::refresh()
{
    pathA->setText(twoFiles() ? QDir::toNativeSeparators(files[0]) : QStringLiteral("Текущие настройки программы"));
    pathB->setText(QDir::toNativeSeparators(files[1]));

    // A copy, so that filling in the model's values below keeps file A for a return to two-file
    // mode.
    QVector<qint16> a = values[0];
    if (!twoFiles()) {
        a.resize(Catalogue::kSlotCount);
        for (int s = 0; s < Catalogue::kSlotCount; ++s)
            a[s] = model.image(s)->value;
    }
    // File B is needed in both modes, file A only in two-file mode. Without this test a missing
    // file would be reported as "Различий нет".
    const bool ready = !values[1].isEmpty() && (!twoFiles() || !values[0].isEmpty());
    list = ready ? SettingsReview::compare(a, values[1]) : QVector<SettingsReview::Difference>();

    // This also drops the selection, so after each refresh the user has to select lines again.
    table->clearContents();
    table->setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Название"), QStringLiteral("Подменю"),
                                      sideName(0), sideName(1)});
    table->setRowCount(list.size());
    const auto &rows = Catalogue::rowTable();
    // d.row indexes the catalogue's row table, and that row's slot indexes the slot table, which
    // holds the address.
    for (int i = 0; i < list.size(); ++i) {
        const SettingsReview::Difference &d = list.at(i);
        // The place tells apart settings of one name ("Реле" of the heater and of the cooler).
        const int address = Catalogue::slotTable().at(rows.at(d.row).slot).address;
        const QStringList texts = {rows.at(d.row).number, rows.at(d.row).name, PageBindings::placeOf(address),
                                   SettingsReview::valueText(d.row, d.a), SettingsReview::valueText(d.row, d.b)};
        for (int c = 0; c < texts.size(); ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            cell->setToolTip(texts[c]);
            table->setItem(i, c, cell);
        }
    }
    table->resizeColumnsToContents();
    // Caps the width after fitting to the contents: 540 becomes 300, while 120 stays. The tooltips
    // still show the full text.
    table->setColumnWidth(1, qMin(table->columnWidth(1), 300));
    table->setColumnWidth(2, qMin(table->columnWidth(2), 420));

    summary->setText(!ready ? QStringLiteral("Выберите файл для сравнения")
                            : list.isEmpty() ? QStringLiteral("Различий нет")
                                             : QStringLiteral("Различий: %1").arg(list.size()));
    exportButton->setEnabled(!list.isEmpty());
    takeButton->setEnabled(!twoFiles() && !selectedRows().isEmpty());
}

void CompareDialog::exportCsv()
{
    const QString path = FileDialog::getSaveFileName(this, QStringLiteral("Экспорт различий"),
                                                     ExportDialog::startDir(), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // Writes the whole list, whatever is selected.
    const FileWrite::Result r =
        FileWrite::write(path, SettingsReview::differencesCsv(list, sideName(0), sideName(1)));
    if (!r.ok()) {
        Msg::warning(this, QStringLiteral("Ошибка"), SettingsFile::writeErrorText(QDir::toNativeSeparators(path), r.reason));
        return;
    }
    // Reached only after a successful write, so a cancelled or failed export leaves the remembered
    // folder alone.
    ExportDialog::remember(path);
}
