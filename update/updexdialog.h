#pragma once
// Runs the update utility as a child process and shows its progress: the
// stage caption, the progress bar, error boxes and the raw output, which the
// user can unfold. Created for each update and run modally.
#include <QDialog>
#include <QProcess>
#include <QStringList>

class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class UpdexDialog : public QDialog
{
    Q_OBJECT

public:
    // arguments: the utility's command line without the output format, which
    // is put in front here. finishDelay: ms between a successful exit and
    // "Done successfully".
    UpdexDialog(QWidget *parent, const QStringList &arguments, int finishDelay);
    ~UpdexDialog() override;

    // ---- form ----
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *stageLbl = nullptr;
    QProgressBar *bootProgress = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnDetails = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QPlainTextEdit *outputText = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    QStringList commandLine() const { return arguments; }
    bool isStarted() const { return started; }
    bool isRunning() const { return process->state() != QProcess::NotRunning; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onProcFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcDataReady();
    void onError(QProcess::ProcessError error);
    void on_btnDetails_clicked();

private:
    void showDetails(bool visible);
    void stopProcess();

    QProcess *process = nullptr;
    bool started = false;
    QStringList arguments;
    int finishDelay = 0;
};
