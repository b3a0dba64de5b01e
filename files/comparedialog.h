#pragma once
// "Сравнить настройки": the current settings against a settings file, or two
// settings files; one line per differing parameter. The window reads the files
// (with the refusal messages of "Открыть") and takes chosen values over.
#include "files/core/settingsreview.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class SettingsModel;

class CompareDialog : public QDialog
{
    Q_OBJECT

public:
    // Reads a settings file; false when it was refused (the reader told the user).
    using Reader = std::function<bool(const QString &path, QVector<qint16> &values)>;

    CompareDialog(const SettingsModel &model, Reader reader, QWidget *parent = nullptr);

    bool twoFiles() const;
    void setTwoFiles(bool on);
    // Reads path as side A (two files only) or side B; false when refused,
    // which leaves the side as it was.
    bool setFile(int side, const QString &path);
    // Compares again, e.g. after the current settings changed.
    void refresh();
    const QVector<SettingsReview::Difference> &differences() const { return list; }
    QVector<int> selectedRows() const;   // catalogue rows of the selected lines

    QRadioButton *currentMode = nullptr;
    QRadioButton *filesMode = nullptr;
    QLineEdit *pathA = nullptr;
    QLineEdit *pathB = nullptr;
    QPushButton *chooseA = nullptr;
    QPushButton *chooseB = nullptr;
    QTableWidget *table = nullptr;
    QLabel *summary = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *takeButton = nullptr;

signals:
    // "Взять выбранные значения из файла": file B's values of these rows.
    void takeValues(const QVector<int> &rows, const QVector<qint16> &fileValues);

private:
    void choose(int side);
    void exportCsv();
    QString sideName(int side) const;

    const SettingsModel &model;
    Reader reader;
    QString files[2];
    QVector<qint16> values[2];
    QVector<SettingsReview::Difference> list;
};
