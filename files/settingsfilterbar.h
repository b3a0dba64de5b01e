#pragma once
// Search field, filter choice and shown-row count above the all-settings
// table. It owns the filter state; the window hides and shows the rows.
#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class SettingsModel;

class SettingsFilterBar : public QWidget
{
    Q_OBJECT

public:
    enum Filter { AllRows, ChangedFromDefaults, NotWritten, DiffersFromFile };

    explicit SettingsFilterBar(QWidget *parent = nullptr);

    Filter filter() const;
    // Chooses a filter as the user would; DiffersFromFile asks for its file.
    void chooseFilter(Filter f);
    // Whether all-settings row `row` passes the search and the filter.
    bool shows(int row, const SettingsModel &model) const;
    void setCount(int shown, int total);

    // The comparison file of DiffersFromFile; empty values until one is read.
    void setComparison(const QString &path, const QVector<qint16> &values);
    QString comparisonPath() const { return compare_path; }

    QLineEdit *search = nullptr;
    QComboBox *filterBox = nullptr;
    QLabel *count = nullptr;

signals:
    void changed();
    // DiffersFromFile was chosen: the window reads a file and calls
    // setComparison, or comparisonRefused to go back to the previous filter.
    void comparisonFileWanted();

public slots:
    void comparisonRefused();

private:
    void filterActivated(int index);

    int previous = AllRows;
    QString compare_path;
    QVector<qint16> compare_values;
};
