/*
 * Lists the controllers of a settings archive and, beside them, the snapshots of the selected one.
 * A new search text refills the controllers, their selection refills the snapshots, and the
 * selection there decides which buttons are enabled. Opening, comparing and reporting only emit
 * signals with snapshot ids, while editing notes, saving to a file and deleting are carried out
 * here. The ids travel as user data on the items in column 0 of the snapshots table, so each row
 * needs an item there.
 */
#include "archive/archivewindow.h"
#include "app/messagebox.h"
#include "files/filedialog.h"
#include "files/core/filewrite.h"
#include "files/core/settingsfile.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// An invalid time becomes an empty string, so the cell stays blank.
QString localTime(const QDateTime &t)
{
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
}

QString firmwareText(int version)
{
    // The remainder is padded to three digits: 1005 reads "1.005" and 1500 reads "1.500". Without
    // the padding 1005 would read "1.5".
    return QStringLiteral("%1.%2").arg(version / 1000).arg(version % 1000, 3, 10, QLatin1Char('0'));
}

QTableWidget *makeTable(QWidget *parent, const QStringList &headers, const QString &name, const QString &accessible)
{
    auto *t = new QTableWidget(0, headers.size(), parent);
    t->setObjectName(name);
    t->setAccessibleName(accessible);
    t->setHorizontalHeaderLabels(headers);
    // Whole rows are selected, which lets other methods test column 0 alone to learn whether a row
    // is selected.
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

QTableWidgetItem *cell(const QString &text, bool editable = false)
{
    auto *item = new QTableWidgetItem(text);
    // A new QTableWidgetItem is editable by default, so the flags are set outright and editing is
    // added only on request.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

QPushButton *makeButton(QWidget *parent, const QString &text, const QString &name, const QString &description)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Works on a copy, because remove() changes the string in place and the button's visible text
    // keeps its dots.
    b->setAccessibleName(QString(text).remove(QStringLiteral("...")));
    b->setAccessibleDescription(description);
    return b;
}

} // namespace

ArchiveWindow::ArchiveWindow(SettingsArchive &a, QWidget *parent)
    : QDialog(parent)
    , archive(a)
{
    setObjectName(QStringLiteral("archive_window"));
    setWindowTitle(QStringLiteral("Архив настроек"));
    setAccessibleName(QStringLiteral("Архив настроек"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    pathLabel = new QLabel(this);
    pathLabel->setObjectName(QStringLiteral("archive_path"));
    pathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pathLabel->setText(QStringLiteral("База данных: ") + QDir::toNativeSeparators(archive.path()));
    pathLabel->setAccessibleName(pathLabel->text());

    auto *searchLabel = new QLabel(QStringLiteral("Серийный номер:"), this);
    search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("archive_search"));
    search->setPlaceholderText(QStringLiteral("Поиск по серийному номеру"));
    search->setAccessibleName(QStringLiteral("Поиск по серийному номеру"));
    search->setClearButtonEnabled(true);
    searchLabel->setBuddy(search);

    controllers = makeTable(this, {QStringLiteral("Серийный номер"), QStringLiteral("Модель"),
                                   QStringLiteral("Последний раз"), QStringLiteral("Снимков")},
                            QStringLiteral("archive_controllers"), QStringLiteral("Контроллеры"));
    controllers->setSelectionMode(QAbstractItemView::SingleSelection);
    // Other code addresses these columns by number: 0 carries the snapshot id, 1 is compared in
    // updateButtons(), and 5 gets the tooltip below. A change of order must be made in
    // fillSnapshots() and kNoteColumn as well.
    snapshots = makeTable(this, {QStringLiteral("Время"), QStringLiteral("Операция"), QStringLiteral("Версия ПО"),
                                 QStringLiteral("Пользователь"), QStringLiteral("Примечание"),
                                 QStringLiteral("Отличий")},
                          QStringLiteral("archive_snapshots"), QStringLiteral("Снимки настроек"));
    // Several rows may be selected here, since comparing takes two snapshots and deleting takes
    // one or more.
    snapshots->setSelectionMode(QAbstractItemView::ExtendedSelection);
    snapshots->horizontalHeaderItem(5)->setToolTip(QStringLiteral("Настроек, отличных от предыдущего снимка"));
    // Replaces the read-only setting from makeTable(). The item flags still confine editing to the
    // note column, the one that fillSnapshots() fills with editable cells.
    snapshots->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    openButton = makeButton(this, QStringLiteral("Открыть"), QStringLiteral("archive_open"),
                            QStringLiteral("Загрузить настройки снимка в программу"));
    saveAsButton = makeButton(this, QStringLiteral("Сохранить как..."), QStringLiteral("archive_save_as"),
                              QStringLiteral("Сохранить снимок в файл настроек"));
    compareCurrentButton = makeButton(this, QStringLiteral("Сравнить с текущими"), QStringLiteral("archive_compare_current"),
                                      QStringLiteral("Сравнить снимок с настройками программы"));
    compareTwoButton = makeButton(this, QStringLiteral("Сравнить два"), QStringLiteral("archive_compare_two"),
                                  QStringLiteral("Сравнить два выбранных снимка"));
    reportButton = makeButton(this, QStringLiteral("Отчет"), QStringLiteral("archive_report"),
                              QStringLiteral("Отчет о настройках снимка"));
    noteButton = makeButton(this, QStringLiteral("Примечание"), QStringLiteral("archive_note"),
                            QStringLiteral("Изменить примечание снимка"));
    deleteButton = makeButton(this, QStringLiteral("Удалить"), QStringLiteral("archive_delete"),
                              QStringLiteral("Удалить выбранные снимки из архива"));
    closeButton = makeButton(this, QStringLiteral("Закрыть"), QStringLiteral("archive_close"),
                             QStringLiteral("Закрыть архив настроек"));
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("archive_status"));
    statusLabel->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(searchLabel);
    top->addWidget(search, 1);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(controllers);
    split->addWidget(snapshots);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);
    split->setSizes({420, 580});   // the controllers' four columns shown whole
    // Two rows: the window fits an 800 x 600 screen.
    auto *buttons = new QVBoxLayout;
    auto *row1 = new QHBoxLayout;
    for (QPushButton *b : {openButton, saveAsButton, reportButton, noteButton, deleteButton})
        row1->addWidget(b);
    row1->addStretch(1);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(compareCurrentButton);
    row2->addWidget(compareTwoButton);
    row2->addStretch(1);
    row2->addWidget(closeButton);
    buttons->addLayout(row1);
    buttons->addLayout(row2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pathLabel);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(statusLabel);
    layout->addLayout(buttons);
    resize(1000, 480);   // every column shown; WindowPlace shrinks it on a small screen

    connect(search, &QLineEdit::textChanged, this, [this] { fillControllers(); });
    connect(controllers, &QTableWidget::itemSelectionChanged, this, [this] { fillSnapshots(); });
    connect(snapshots, &QTableWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    connect(snapshots, &QTableWidget::cellChanged, this, [this](int row, int column) { noteEdited(row, column); });
    // value(0) yields 0 rather than failing on an empty selection; updateButtons() enables the
    // button only while exactly one snapshot is selected.
    connect(openButton, &QPushButton::clicked, this, [this] { emit openWanted(selectedSnapshots().value(0)); });
    connect(compareCurrentButton, &QPushButton::clicked, this,
            [this] { emit compareWithCurrentWanted(selectedSnapshots().value(0)); });
    connect(compareTwoButton, &QPushButton::clicked, this, [this] {
        // The ids come in row order, so ids[0] belongs to the upper of the two rows, whichever was
        // clicked first.
        const QVector<qint64> ids = selectedSnapshots();
        if (ids.size() == 2)
            emit compareTwoWanted(ids[0], ids[1]);
    });
    connect(reportButton, &QPushButton::clicked, this, [this] { emit reportWanted(selectedSnapshots().value(0)); });
    connect(saveAsButton, &QPushButton::clicked, this, [this] { saveAs(); });
    connect(noteButton, &QPushButton::clicked, this, [this] {
        // The first selected item serves only to find the row; the editor opens on that row's note
        // cell.
        const QList<QTableWidgetItem *> items = snapshots->selectedItems();
        if (!items.isEmpty())
            snapshots->editItem(snapshots->item(items.first()->row(), kNoteColumn));
    });
    connect(deleteButton, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Comes last because filling the tables uses the search field, the status label, the buttons
    // and the connections set up above.
    refresh();
}

// Reloads both tables from the archive. The selected controller stays selected if the search still
// finds it, but the snapshot selection moves to the last row.
void ArchiveWindow::refresh()
{
    fillControllers();
}

// Returns an empty string when no controller is selected, which fillSnapshots() takes as a reason
// to show no snapshots.
QString ArchiveWindow::currentSerial() const
{
    const QList<QTableWidgetItem *> items = controllers->selectedItems();
    return items.isEmpty() ? QString() : controllers->item(items.first()->row(), 0)->text();
}

// Selects the first row whose serial matches exactly; without a match the selection stays as it
// was.
void ArchiveWindow::selectController(const QString &serial)
{
    for (int r = 0; r < controllers->rowCount(); ++r)
        if (controllers->item(r, 0)->text() == serial) {
            controllers->selectRow(r);
            return;
        }
}

// Walks the table from top to bottom, so the ids follow the rows and not the order of the clicks.
// With nothing selected the list is empty.
QVector<qint64> ArchiveWindow::selectedSnapshots() const
{
    QVector<qint64> ids;
    for (int r = 0; r < snapshots->rowCount(); ++r)
        if (snapshots->item(r, 0)->isSelected())
            ids << snapshots->item(r, 0)->data(Qt::UserRole).toLongLong();
    return ids;
}

void ArchiveWindow::selectSnapshots(const QVector<qint64> &ids)
{
    // Cleared once at the start, because the Select flag below adds each row to those already
    // selected. Ids that the table does not hold are passed over.
    snapshots->clearSelection();
    for (int r = 0; r < snapshots->rowCount(); ++r)
        if (ids.contains(snapshots->item(r, 0)->data(Qt::UserRole).toLongLong()))
            snapshots->selectionModel()->select(snapshots->model()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ArchiveWindow::fillControllers()
{
    // Must be read before the rows are replaced, as the refill discards the selection and the
    // items it is read from.
    const QString keep = currentSerial();
    const QVector<SettingsArchive::Controller> list = archive.controllers(search->text());
    if (!archive.isOpen())
        statusLabel->setText(QStringLiteral("Архив недоступен: ") + archive.lastError());
    {
        // Holds back itemSelectionChanged during the refill; otherwise fillSnapshots() could run
        // on a half-filled table and ask for a serial item that is not there yet. The block ends
        // with this scope, before a row is selected again.
        const QSignalBlocker quiet(controllers);
        // With sorting on, setItem() could move a row while it is being filled and spread one
        // controller's cells over several rows.
        controllers->setSortingEnabled(false);
        controllers->clearContents();
        controllers->setRowCount(list.size());
        for (int r = 0; r < list.size(); ++r) {
            controllers->setItem(r, 0, cell(list[r].serial));
            controllers->setItem(r, 1, cell(list[r].model));
            controllers->setItem(r, 2, cell(localTime(list[r].lastSeen)));
            controllers->setItem(r, 3, cell(QString::number(list[r].snapshots)));
        }
    }
    controllers->resizeColumnsToContents();
    // Finds nothing if the search has filtered the former controller out, or if none was selected;
    // the first row is then taken instead.
    selectController(keep);
    if (controllers->selectedItems().isEmpty() && controllers->rowCount() > 0)
        controllers->selectRow(0);
    // Called directly as well, because an empty controllers table selects no row and so sends no
    // signal, and the snapshots of the former controller would stay on view.
    fillSnapshots();
}

void ArchiveWindow::fillSnapshots()
{
    const QString serial = currentSerial();
    const QVector<SettingsArchive::Snapshot> list =
        serial.isEmpty() ? QVector<SettingsArchive::Snapshot>() : archive.snapshots(serial);
    // Tells noteEdited() that cells are being changed by this method and not by the user, so that
    // notes just read are not written back to the archive.
    filling = true;
    {
        // Blocks only the table widget's own signals; its model still informs the view, so the new
        // rows appear. updateButtons() is thereby kept from running while some rows have no items.
        const QSignalBlocker quiet(snapshots);
        snapshots->clearContents();
        snapshots->setRowCount(list.size());
        for (int r = 0; r < list.size(); ++r) {
            const SettingsArchive::Snapshot &s = list[r];
            QTableWidgetItem *time = cell(localTime(s.time));
            // The id is kept on the item, unseen by the user; selectedSnapshots(),
            // selectSnapshots() and noteEdited() read it back from here.
            time->setData(Qt::UserRole, s.id);
            if (s.confirmed.isValid())
                time->setToolTip(QStringLiteral("Подтвержден: ") + localTime(s.confirmed));
            snapshots->setItem(r, 0, time);
            QTableWidgetItem *op = cell(SettingsArchive::operationText(s.operation));
            if (!s.file.isEmpty())
                op->setToolTip(QStringLiteral("Из файла: ") + QDir::toNativeSeparators(s.file));
            snapshots->setItem(r, 1, op);
            snapshots->setItem(r, 2, cell(firmwareText(s.firmware)));
            snapshots->setItem(r, 3, cell(s.user));
            snapshots->setItem(r, kNoteColumn, cell(s.note, true));
            // A negative count leaves the cell blank, while 0 is shown as a number.
            snapshots->setItem(r, 5, cell(s.differing < 0 ? QString() : QString::number(s.differing)));
        }
    }
    filling = false;
    snapshots->resizeColumnsToContents();
    // Selects the last row in the order the archive returned: with five snapshots that is row 4.
    // An empty list selects nothing.
    if (list.size() > 0)
        snapshots->selectRow(list.size() - 1);
    // Needed for an empty list too, where no selection signal arrives to disable the buttons.
    updateButtons();
}

void ArchiveWindow::updateButtons()
{
    const QVector<qint64> ids = selectedSnapshots();
    // Only a single selected row can have an image, so the loop below is skipped for none or
    // several. It recognises a failure record by the text in column 1, which must therefore stay
    // exactly what operationText() returns.
    bool hasImage = ids.size() == 1;
    // A failure record holds no settings: nothing to open, save or compare.
    for (int r = 0; r < snapshots->rowCount() && hasImage; ++r)
        if (snapshots->item(r, 0)->isSelected()
            && snapshots->item(r, 1)->text() == SettingsArchive::operationText(SettingsArchive::Operation::CheckFailed))
            hasImage = false;
    for (QPushButton *b : {openButton, saveAsButton, compareCurrentButton, reportButton})
        b->setEnabled(hasImage);
    compareTwoButton->setEnabled(ids.size() == 2);
    noteButton->setEnabled(ids.size() == 1);
    deleteButton->setEnabled(!ids.isEmpty());
}

// Stores a note as soon as its cell changes. cellChanged reports changes in other columns and by
// the program too, so both are filtered out first.
void ArchiveWindow::noteEdited(int row, int column)
{
    if (filling || column != kNoteColumn)
        return;
    // The id is taken from the edited row itself, not from the selection.
    const qint64 id = snapshots->item(row, 0)->data(Qt::UserRole).toLongLong();
    if (!archive.setNote(id, snapshots->item(row, column)->text()))
        Msg::warning(this, QStringLiteral("Ошибка"),
                     QStringLiteral("Примечание не сохранено: ") + archive.lastError());
}

void ArchiveWindow::saveAs()
{
    SettingsArchive::Snapshot s;
    // With no selection the id is 0. A failed lookup or a snapshot without an image ends the call
    // quietly, before a file dialog opens.
    if (!archive.snapshot(selectedSnapshots().value(0), &s) || s.image.isEmpty())
        return;
    // Serial 123 with a local time of 14:07:09 gives a name that starts with "123_" and ends in
    // "_140709.vdat". Passing both strings to one arg() call fills the places in a single pass, so
    // a "%2" inside the serial would not be replaced.
    const QString start = QDir(FileDialog::defaultDir())
                              .filePath(QStringLiteral("%1_%2.vdat")
                                            .arg(s.serial, s.time.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    const QString path = FileDialog::getSaveFileName(this, QStringLiteral("Сохранить снимок как"), start,
                                                     QStringLiteral("*.vdat"));
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    const FileWrite::Result written = FileWrite::write(path, s.image);
    if (!written.ok()) {
        Msg::warning(this, QStringLiteral("Ошибка"), SettingsFile::writeErrorText(path, written.reason));
        return;
    }
    statusLabel->setText(QStringLiteral("Снимок сохранен: ") + QDir::toNativeSeparators(path));
}

void ArchiveWindow::removeSelected()
{
    const QVector<qint64> ids = selectedSnapshots();
    if (ids.isEmpty())
        return;
    // The last argument makes button 1, the cancel button, the default, so pressing Enter deletes
    // nothing.
    const int answer = Msg::ask(this, Msg::Kind::Warning, QStringLiteral("Предупреждение"),
                                QStringLiteral("Удалить из архива выбранные снимки (%1)?").arg(ids.size()),
                                {QStringLiteral("Удалить"), QStringLiteral("Отмена")}, 1);
    // Only index 0 confirms; -1 from a box closed without a choice also keeps the snapshots.
    if (answer != 0)
        return;
    for (qint64 id : ids)
        if (!archive.remove(id)) {
            Msg::warning(this, QStringLiteral("Ошибка"), QStringLiteral("Снимок не удален: ") + archive.lastError());
            // Stops at the first failure: if the second of three ids fails, the first is already
            // removed and the third is left untouched.
            break;
        }
    // Runs after a failure as well, so that rows removed before it disappear from the table and
    // the snapshot counts are read again.
    refresh();
}
