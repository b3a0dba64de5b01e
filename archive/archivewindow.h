#pragma once
// "Архив настроек": the controllers the archive knows, the snapshots of the
// chosen one, and what can be done with a snapshot. Opening, comparing and the
// report are the main window's (they go through its gate and its compare
// window); the window asks for them by signal.
#include "archive/core/settingsarchive.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class ArchiveWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ArchiveWindow(SettingsArchive &archive, QWidget *parent = nullptr);

    // Reads the archive again, keeping the chosen controller when it is still there.
    void refresh();
    void selectController(const QString &serial);
    QString currentSerial() const;
    // Snapshot numbers of the selected lines, oldest first.
    QVector<qint64> selectedSnapshots() const;
    void selectSnapshots(const QVector<qint64> &ids);

    QLabel *pathLabel = nullptr;
    QLineEdit *search = nullptr;
    QTableWidget *controllers = nullptr;
    QTableWidget *snapshots = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *saveAsButton = nullptr;
    QPushButton *compareCurrentButton = nullptr;
    QPushButton *compareTwoButton = nullptr;
    QPushButton *reportButton = nullptr;
    QPushButton *noteButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *closeButton = nullptr;
    QLabel *statusLabel = nullptr;

    // Column of the note in the snapshot table (edited in place).
    static constexpr int kNoteColumn = 4;

signals:
    void openWanted(qint64 id);
    void compareWithCurrentWanted(qint64 id);
    void compareTwoWanted(qint64 older, qint64 newer);
    void reportWanted(qint64 id);

private:
    void fillControllers();
    void fillSnapshots();
    void updateButtons();
    void saveAs();
    void removeSelected();
    void noteEdited(int row, int column);

    SettingsArchive &archive;
    bool filling = false;
};
