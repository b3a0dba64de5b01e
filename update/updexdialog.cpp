/*
 * Runs the update utility as a child process and shows its output in a dialog. The constructor
 * builds the widgets and prepares the process, and the first show event starts it. Output lines
 * are logged and then, by their event, set the stage text, move the progress bar or open an error
 * box. The OK button stays disabled until the process has ended or failed, or the user has stopped
 * it. Closing during a run and destruction both go through stopProcess, which cuts the signals
 * before it kills the process.
 */
#include "update/updexdialog.h"
#include "app/messagebox.h"
#include "update/core/updatelaunch.h"
#include "update/core/updexoutrecord.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

UpdexDialog::UpdexDialog(QWidget *parent, const QStringList &args, int delay)
    : QDialog(parent)
    , finishDelay(delay)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("UpdexDialog"));
    resize(505, 338);
    setMinimumSize(200, 0);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    stageLbl = new QLabel(this);
    stageLbl->setObjectName(QStringLiteral("stageLbl"));
    QFont font = stageLbl->font();
    font.setPointSize(14);
    stageLbl->setFont(font);
    verticalLayout->addWidget(stageLbl);

    bootProgress = new QProgressBar(this);
    bootProgress->setObjectName(QStringLiteral("bootProgress"));
    bootProgress->setRange(0, 100);
    bootProgress->setValue(0);
    verticalLayout->addWidget(bootProgress);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    int left, top, right, bottom;
    horizontalLayout->getContentsMargins(&left, &top, &right, &bottom);
    horizontalLayout->setContentsMargins(left, 0, right, bottom);
    btnDetails = new QPushButton(this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    horizontalLayout->addWidget(btnDetails);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    verticalLayout->addLayout(horizontalLayout);

    outputText = new QPlainTextEdit(this);
    outputText->setObjectName(QStringLiteral("outputText"));
    outputText->setReadOnly(true);
    verticalLayout->addWidget(outputText);

    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    buttonBox->setEnabled(false);
    verticalLayout->addWidget(buttonBox);

    setWindowTitle(tr("Firmware update"));
    stageLbl->setText(tr("launch update process"));
    btnDetails->setText(QString());

    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &UpdexDialog::reject);
    // This finds on_btnDetails_clicked through the object name, so the button must be named before
    // this call and not be connected a second time by hand.
    QMetaObject::connectSlotsByName(this);

    showDetails(false);

    // The format option goes first, because a "--" within args would turn it into a plain
    // argument.
    arguments = QStringList{QStringLiteral("--output-fmt=dsv")} + args;

    process = new QProcess(this);
    process->setObjectName(QStringLiteral("process"));
    // The utility's diagnostics go where ours go instead of piling up unread.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
            this, &UpdexDialog::onProcFinished);
    connect(process, &QProcess::readyReadStandardOutput, this, &UpdexDialog::onProcDataReady);
    connect(process, &QProcess::errorOccurred, this, &UpdexDialog::onError);
}

UpdexDialog::~UpdexDialog()
{
    // The signals must be cut here, before the members that the slots use are gone.
    stopProcess();
}

void UpdexDialog::showDetails(bool visible)
{
    outputText->setVisible(visible);
    btnDetails->setText(visible ? tr("Hide details...") : tr("Show details..."));
    // The changed visibility is worked into the layout first, so that the resize meets the new
    // minimum height.
    QCoreApplication::processEvents();
    // The layout keeps the real minimum height.
    resize(width(), visible ? 450 : 20);
}

void UpdexDialog::on_btnDetails_clicked()
{
    showDetails(!outputText->isVisible());
}

void UpdexDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again, for instance when a hidden dialog is shown; the flag keeps that from
    // starting a second update.
    if (started)
        return;
    started = true;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    process->setProcessEnvironment(UpdateLaunch::utilityEnvironment(appDir, env));
    process->start(UpdateLaunch::locateUtility(appDir, env), arguments, QIODevice::ReadWrite);
}

void UpdexDialog::onProcDataReady()
{
    // An incomplete line stays in the buffer until its end arrives.
    while (process->canReadLine()) {
        const QByteArray raw = process->readLine();
        const QString line = UpdexOutRecord::decodeLine(raw);
        const UpdexOutRecord record(raw);
        // Logged first, so the details keep the utility's order even when an
        // error box is open while more lines arrive.
        outputText->appendPlainText(line);
        if (record.stage.isEmpty())
            continue;
        if (record.event == QLatin1String("start")) {
            stageLbl->setText(record.stageText());
        } else if (record.event == QLatin1String("progress")) {
            const int value = record.progressValue();
            // A negative value leaves the bar where it is.
            if (value >= 0)
                bootProgress->setValue(value);
        } else if (record.event == QLatin1String("error")) {
            Msg::critical(this, tr("Error"), record.errorMessage());
        }
    }
}

void UpdexDialog::onProcFinished(int exitCode, QProcess::ExitStatus)
{
    // Lines that came with the exit are shown before the result.
    onProcDataReady();
    // With any other exit code the bar and the stage text keep the point that was reached.
    if (exitCode == 0) {
        bootProgress->setValue(95);
        // The delay runs in a local event loop, so the window keeps repainting; OK is enabled only
        // after it.
        if (finishDelay > 0) {
            QEventLoop wait;
            QTimer::singleShot(finishDelay, &wait, &QEventLoop::quit);
            wait.exec();
        }
        stageLbl->setText(tr("Done successfully"));
        bootProgress->setValue(100);
    }
    buttonBox->setEnabled(true);
}

// QProcess does not emit finished when the program cannot be started, so the OK button has to be
// enabled here as well.
void UpdexDialog::onError(QProcess::ProcessError)
{
    Msg::critical(this, tr("Error"), tr("Cannot execute updex process"));
    buttonBox->setEnabled(true);
}

// Closing while the utility still writes the controller asks first: stopping
// it midway can leave the controller without a working firmware.
void UpdexDialog::reject()
{
    if (isRunning()) {
        const int answer = Msg::ask(this, Msg::Kind::Question, tr("Firmware update"),
                                    tr("The update is still running. Stop it?"),
                                    {tr("Stop"), tr("Continue")});
        // Answer 0 is the first button, Stop; any other result lets the update go on.
        if (answer != 0)
            return;
        // If the utility ended while the question was open, this returns at once.
        stopProcess();
        buttonBox->setEnabled(true);
    }
    QDialog::reject();
}

// Ends the utility and waits for it, so the serial port is free when the
// window reconnects. Its end is no news to report any more.
void UpdexDialog::stopProcess()
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // This must come before the kill, which would otherwise open the error box and run the finish
    // handler.
    process->disconnect(this);
    process->kill();
    // Blocks for 3 seconds at most.
    process->waitForFinished(3000);
}
