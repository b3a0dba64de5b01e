/*
 * Builds the search and filter bar and decides for a single row whether it passes both. A change
 * of text or filter emits changed, and the owner then asks shows for the rows and hands the counts
 * back through setCount. The file filter takes a detour: it emits comparisonFileWanted and waits
 * for setComparison or comparisonRefused, while previous keeps the last filter that took effect.
 */
#include "files/settingsfilterbar.h"
#include "files/core/settingsreview.h"
#include "model/settingsmodel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

SettingsFilterBar::SettingsFilterBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings_filter_bar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *searchLabel = new QLabel(QStringLiteral("Поиск:"), this);
    search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("settings_search"));
    search->setPlaceholderText(QStringLiteral("номер, часть названия или подменю"));
    search->setClearButtonEnabled(true);
    search->setMinimumWidth(280);
    searchLabel->setBuddy(search);
    auto *filterLabel = new QLabel(QStringLiteral("Показать:"), this);
    filterBox = new QComboBox(this);
    filterBox->setObjectName(QStringLiteral("settings_filter"));
    // The entries must keep the order of the Filter enum, because filter() casts the box's index
    // straight to it.
    filterBox->addItems({QStringLiteral("Все параметры"), QStringLiteral("Отличные от заводских"),
                         QStringLiteral("Не записанные в контроллер"), QStringLiteral("Отличные от файла...")});
    filterBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterLabel->setBuddy(filterBox);
    count = new QLabel(this);
    count->setObjectName(QStringLiteral("settings_shown_count"));
    layout->addWidget(searchLabel);
    layout->addWidget(search, 1);
    layout->addSpacing(12);
    layout->addWidget(filterLabel);
    layout->addWidget(filterBox);
    layout->addSpacing(12);
    layout->addWidget(count);
    layout->addStretch(0);

    connect(search, &QLineEdit::textChanged, this, &SettingsFilterBar::changed);
    // activated fires only on the user's choice, also when the same entry is chosen again. The
    // setCurrentIndex calls below therefore don't start another file request.
    connect(filterBox, QOverload<int>::of(&QComboBox::activated), this, &SettingsFilterBar::filterActivated);
}

SettingsFilterBar::Filter SettingsFilterBar::filter() const
{
    return Filter(filterBox->currentIndex());
}

void SettingsFilterBar::chooseFilter(Filter f)
{
    filterBox->setCurrentIndex(f);
    // setCurrentIndex doesn't emit activated, so the handler is called by hand.
    filterActivated(f);
}

void SettingsFilterBar::filterActivated(int index)
{
    if (index == DiffersFromFile) {
        // Every choice of this entry asks for a file, so another one can be taken.
        emit comparisonFileWanted();
        return;
    }
    previous = index;
    emit changed();
}

void SettingsFilterBar::comparisonRefused()
{
    // previous can itself be DiffersFromFile when a file was read earlier; cancelling a second
    // choice then keeps the first file's comparison.
    filterBox->setCurrentIndex(previous);
    emit changed();
}

void SettingsFilterBar::setComparison(const QString &path, const QVector<qint16> &values)
{
    compare_path = path;
    compare_values = values;
    // All state is set before changed is emitted, since a directly connected refresh calls shows
    // at once.
    previous = DiffersFromFile;
    filterBox->setCurrentIndex(DiffersFromFile);
    filterBox->setItemText(DiffersFromFile, QStringLiteral("Отличные от файла %1").arg(QFileInfo(path).fileName()));
    filterBox->setToolTip(path);
    emit changed();
}

bool SettingsFilterBar::shows(int row, const SettingsModel &model) const
{
    if (!SettingsReview::matches(row, search->text()))
        return false;
    const int slot = Catalogue::rowTable().at(row).slot;
    switch (filter()) {
    case ChangedFromDefaults:
        return model.differsFromDefault(slot);
    case NotWritten:
        return model.differsFromController(slot);
    case DiffersFromFile:
        // A slot beyond the end of a short file doesn't count as different: with 200 values, slot
        // 200 is hidden. Without any values no row passes.
        return slot < compare_values.size() && model.image(slot)->value != compare_values.at(slot);
    default:
        return true;
    }
}

void SettingsFilterBar::setCount(int shown, int total)
{
    count->setText(QStringLiteral("Показано: %1 из %2").arg(shown).arg(total));
}
