// The update dialog against a scripted stand-in for the utility: captions,
// progress bar, error boxes, the raw log, the exit code and the finish delay,
// the details button, a utility that cannot be started or crashes, closing
// while it runs.
#include "update/updexdialog.h"
#include "tests/testsupport.h"
#include "tests/updexfake.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

// Drives the real dialog while a fake utility plays back a script of output lines and "@" commands
// such as "@exit 3". A test sets the script, shows the dialog, which is what launches the utility,
// and waits until finished() holds before it looks at the caption, bar and log. Message boxes are
// collected by a MessageRecorder, which also supplies the answers to questions. The script
// therefore has to be in place before show(), and the recorder before a box can appear.
class TestUpdexDialog : public QObject
{
    Q_OBJECT
    UpdexFake fake;

    // Both halves are needed: the process is also not running before its start and during the
    // finish delay, but OK is still disabled then.
    static bool finished(const UpdexDialog &d) { return d.buttonBox->isEnabled() && !d.isRunning(); }

private slots:
    // Qt Test calls this before each test function and data row, so the fake is back even after
    // utilityMissing() has removed it.
    void init() { fake.install(); }

    void constructed()
    {
        // The last argument is the finish delay in milliseconds; 0 keeps the tests that do not
        // look at it short.
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        QCOMPARE(d.objectName(), QStringLiteral("UpdexDialog"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Firmware update"));
        QCOMPARE(d.stageLbl->text(), QStringLiteral("launch update process"));
        QCOMPARE(d.stageLbl->font().pointSize(), 14);
        QCOMPARE(d.bootProgress->value(), 0);
        QCOMPARE(d.bootProgress->maximum(), 100);
        QVERIFY(!d.buttonBox->isEnabled());
        QCOMPARE(d.buttonBox->standardButtons(), QDialogButtonBox::Ok);
        // isHidden() instead of isVisible(), because no child is visible while the dialog itself
        // has not been shown.
        QVERIFY(d.outputText->isHidden());
        QVERIFY(d.outputText->isReadOnly());
        QCOMPARE(d.btnDetails->text(), QStringLiteral("Show details..."));
        QCOMPARE(d.commandLine(), (QStringList{"--output-fmt=dsv", "mbrtu"}));
        QVERIFY(!d.isStarted());
        // Looked up as QObject because the list mixes widgets and layouts.
        for (const char *name : {"verticalLayout", "stageLbl", "bootProgress", "horizontalLayout",
                                 "btnDetails", "outputText", "buttonBox"})
            QVERIFY2(d.findChild<QObject *>(QLatin1String(name)), name);
        QCOMPARE(fake.runs(), 0);   // nothing runs before the dialog is shown
    }

    // Output lines in, caption, bar, boxes and log out.
    void output_data()
    {
        // The scripts end with a non-zero exit, since exit code 0 would replace caption and bar
        // with those of success.
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("log");

        // The bars expected in this table fit 5 + 85 * cpl_size / full_size, rounded down: half
        // done is 47.5 and gives 47, a fifth gives 22, and a finished write gives 90.
        QTest::newRow("stages and progress, failure exit")
            << QStringList{"check_params:start", "open_device:start", "write_firmware:start",
                           "write_firmware:progress:cpl_size=500:full_size=1000", "@exit 3"}
            << "Write firmware" << 47 << QStringList()
            << QStringList{"check_params:start", "open_device:start", "write_firmware:start",
                           "write_firmware:progress:cpl_size=500:full_size=1000"};
        // The first error has no err_str and gets its text from the table by code; -77 is not in
        // the table, so the utility's own text is shown. The caption still moves on to the second
        // stage after the first box.
        QTest::newRow("errors do not end the run")
            << QStringList{"check_params:start", "check_params:error:err_type=utility:err_code=-2",
                           "open_device:start",
                           "open_device:error:err_type=device:err_code=-77:err_str=Port busy", "@exit 1"}
            << "Open device" << 0
            << QStringList{"Utility error (-2): Insufficient input arguments", "Device error (-77): Port busy"}
            << QStringList{"check_params:start", "check_params:error:err_type=utility:err_code=-2",
                           "open_device:start", "open_device:error:err_type=device:err_code=-77:err_str=Port busy"};
        QTest::newRow("error without code")
            << QStringList{"wr_prot_data:error", "@exit 1"} << "launch update process" << 0
            << QStringList{" (): Done successfully"} << QStringList{"wr_prot_data:error"};
        QTest::newRow("unknown stage empties the caption")
            << QStringList{"open_device:start", "foo:start", "@exit 2"} << "" << 0 << QStringList()
            << QStringList{"open_device:start", "foo:start"};
        // Dropping the empty field leaves a, b, start. The second field is then b and not start,
        // so the caption stays.
        QTest::newRow("empty field dropped: only logged")
            << QStringList{"open_device:start", "a::b:start", "@exit 2"} << "Open device" << 0
            << QStringList() << QStringList{"open_device:start", "a::b:start"};
        // Blank lines are logged too, and the one made of two blanks is trimmed to an empty entry.
        // ":start:" leaves a single field, which is too little to act on.
        QTest::newRow("malformed lines only logged")
            << QStringList{"garbage", "", ":start:", "  ", "@exit 2"} << "launch update process" << 0
            << QStringList() << QStringList{"garbage", "", ":start:", ""};
        // The log keeps the blanks inside the line and loses those at its ends, while the fields
        // are trimmed one by one before use.
        QTest::newRow("blanks around every field")
            << QStringList{"  write_firmware : progress : cpl_size = 10 : full_size = 10  ", "@exit 2"}
            << "launch update process" << 90 << QStringList()
            << QStringList{"write_firmware : progress : cpl_size = 10 : full_size = 10"};
        // Only the first line counts. A zero total cannot be divided by, and 3000 of 1000 would
        // push the bar past its end, so the bar stays at 22.
        QTest::newRow("progress of other stages and zero total ignored")
            << QStringList{"write_firmware:progress:cpl_size=200:full_size=1000",
                           "wr_prot_data:progress:cpl_size=5:full_size=10",
                           "write_firmware:progress:cpl_size=5:full_size=0",
                           "write_firmware:progress:cpl_size=3000:full_size=1000", "@exit 2"}
            << "launch update process" << 22 << QStringList()
            << QStringList{"write_firmware:progress:cpl_size=200:full_size=1000",
                           "wr_prot_data:progress:cpl_size=5:full_size=10",
                           "write_firmware:progress:cpl_size=5:full_size=0",
                           "write_firmware:progress:cpl_size=3000:full_size=1000"};
        // The fake turns the escaped \0 into a NUL byte. What follows it reaches neither the
        // parser nor the log.
        QTest::newRow("text after NUL cut off")
            << QStringList{"@esc open_device:start\\0:junk", "@exit 2"} << "Open device" << 0 << QStringList()
            << QStringList{"open_device:start"};
        // "@partial" writes without a line end. Had the text been processed, the bar would be at
        // 90 and the log would have a second entry.
        QTest::newRow("last line without line end never processed")
            << QStringList{"write_firmware:start", "@partial write_firmware:progress:cpl_size=1:full_size=1",
                           "@exit 2"}
            << "Write firmware" << 0 << QStringList() << QStringList{"write_firmware:start"};
    }
    void output()
    {
        QFETCH(QStringList, script);
        MessageRecorder rec;
        // The utility is launched by show(), so the script must be complete by then.
        fake.setScript(script);
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(finished(d), 10000);
        QTEST(d.stageLbl->text(), "caption");
        QTEST(d.bootProgress->value(), "bar");
        QStringList texts;
        for (const Msg::Box &b : rec.boxes) {
            QCOMPARE(b.kind, Msg::Kind::Critical);
            QCOMPARE(b.title, QStringLiteral("Error"));
            // No button list means a plain message and not a question.
            QVERIFY(b.buttons.isEmpty());
            texts << b.text;
        }
        QTEST(texts, "boxes");
        QStringList log = d.outputText->toPlainText().split(QLatin1Char('\n'));
        // Splitting an empty text yields one empty string, which here means that nothing was
        // logged.
        if (log == QStringList{QString()})
            log.clear();
        QTEST(log, "log");
        // 100 is reserved for exit code 0, which none of the rows uses.
        QVERIFY(d.bootProgress->value() != 100);
    }

    // The arguments reach the utility one by one, the output format first.
    void arguments()
    {
        // The path has a blank and backslashes, so quoting or splitting on the way would change
        // the list.
        const QStringList args{"mbrtu", "--mb-port=COM3", "--mb-baudrate=115200", "--mb-parity=E",
                               "--mb-addr=192", "--con-time=2000", "--mb-retry-cnt=5", "--mb-tout=1000",
                               "C:\\fw\\a b.bin"};
        fake.setScript({"@exit 1"});
        UpdexDialog d(nullptr, args, 0);
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(finished(d), 10000);
        QCOMPARE(fake.arguments(), QStringList{"--output-fmt=dsv"} + args);
    }

    // Exit code 0: 95 and OK disabled for the finish delay, then 100 and
    // "Done successfully". The wait runs its own event loop, so the states are
    // sampled from a timer; only their order is checked.
    void success()
    {
        MessageRecorder rec;
        fake.setScript({"write_firmware:start", "write_firmware:progress:cpl_size=8:full_size=8",
                        "start_app:start", "@exit 0"});
        // The delay of 1500 ms is long against the 20 ms sampling, so the state during the wait
        // cannot easily be missed.
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 1500);
        QStringList states;
        // Declared after the dialog and the list, so it is destroyed before them and cannot fire
        // on variables that are gone.
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, &d, [&] {
            const QString state = QStringLiteral("%1 %2 %3").arg(d.bootProgress->value())
                                      .arg(d.buttonBox->isEnabled() ? "ok" : "-").arg(d.stageLbl->text());
            // Only changes are stored, which makes the list a sequence of distinct states.
            if (states.isEmpty() || states.last() != state)
                states << state;
        });
        sampler.start(20);
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(d.buttonBox->isEnabled(), 10000);
        // The button may be seen enabled before the next sample is taken, hence the second wait.
        // value() returns an empty string while the list is empty, where last() would not be
        // allowed.
        QTRY_COMPARE(states.value(states.size() - 1), QStringLiteral("100 ok Done successfully"));   // the sampler saw the end
        QVERIFY2(states.contains(QStringLiteral("95 - Start application")), qPrintable(states.join(" | ")));
        QCOMPARE(states.filter(QStringLiteral(" ok ")).size(), 1);   // OK only at the end
        QVERIFY(rec.boxes.isEmpty());
        // OK closes the dialog as accepted, while closing a running update below ends as rejected.
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // A second show does not start the utility again.
    void startedOnce()
    {
        fake.setScript({"@exit 0"});
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        d.show();
        // Holds directly after show(), before the event loop has run again.
        QVERIFY(d.isStarted());
        QTRY_VERIFY_WITH_TIMEOUT(finished(d), 10000);
        d.hide();
        d.show();
        QTest::qWait(300);   // a second run would have been started by now
        QCOMPARE(fake.runs(), 1);
    }

    void utilityMissing()
    {
        MessageRecorder rec;
        // With the fake gone the process cannot start. OK must still become enabled, or the user
        // could not leave the dialog that way.
        fake.uninstall();
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(d.buttonBox->isEnabled(), 10000);
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Critical);
        QCOMPARE(rec.boxes[0].title, QStringLiteral("Error"));
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Cannot execute updex process"));
        QCOMPARE(d.stageLbl->text(), QStringLiteral("launch update process"));
    }

    void utilityCrashes()
    {
        MessageRecorder rec;
        fake.setScript({"write_firmware:start", "@crash"});
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(finished(d), 10000);
        QTRY_COMPARE(rec.boxes.size(), 1);
        // QProcess reports a crash twice, as an error and as a finish, and the user must see one
        // box for both.
        QTest::qWait(100);   // and no second box
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("Cannot execute updex process"));
        // The caption stays at the stage that was running, which tells where the crash happened.
        QCOMPARE(d.stageLbl->text(), QStringLiteral("Write firmware"));
        QVERIFY(d.bootProgress->value() != 100);
    }

    void details()
    {
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        fake.setScript({"@exit 1"});
        d.show();
        QVERIFY(!d.outputText->isVisible());
        // Taken before the log is opened, so that folding can be checked to restore the exact
        // height and not merely a smaller one.
        const int folded = d.height();
        d.btnDetails->click();
        QVERIFY(d.outputText->isVisible());
        QCOMPARE(d.btnDetails->text(), QStringLiteral("Hide details..."));
        QCOMPARE(d.height(), 450);
        d.btnDetails->click();
        QVERIFY(!d.outputText->isVisible());
        QCOMPARE(d.btnDetails->text(), QStringLiteral("Show details..."));
        QVERIFY(d.height() < 450);
        QCOMPARE(d.height(), folded);
        // Lets the utility end before the dialog is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(finished(d), 10000);
    }

    // Closing while the utility runs asks; "Continue" keeps it, "Stop" ends it
    // before the dialog closes.
    void closeWhileRunning()
    {
        MessageRecorder rec;
        // The sleep keeps the utility alive for both attempts to close; the exit after it is not
        // reached.
        fake.setScript({"write_firmware:start", "@sleep 30", "@exit 0"});
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        d.show();
        // The caption shows that the utility has started and its first line has been read, so
        // closing now really meets a running process.
        QTRY_COMPARE_WITH_TIMEOUT(d.stageLbl->text(), QStringLiteral("Write firmware"), 10000);

        // An answer is the index into the box's buttons: 1 is "Continue", and 0 further down is
        // "Stop".
        rec.answers = {1};
        d.reject();
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.boxes[0].kind, Msg::Kind::Question);
        QCOMPARE(rec.boxes[0].text, QStringLiteral("The update is still running. Stop it?"));
        QCOMPARE(rec.boxes[0].buttons, (QStringList{"Stop", "Continue"}));
        QVERIFY(d.isVisible());
        QVERIFY(d.isRunning());

        rec.answers = {0};
        d.reject();
        QVERIFY(!d.isVisible());
        // Checked without waiting: reject() must have ended the process by the time it returns.
        QVERIFY(!d.isRunning());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QTest::qWait(100);   // the utility's end, killed, comes within this
        // The two boxes are the two questions.
        QCOMPARE(rec.boxes.size(), 2);   // its end is not reported as a failure
    }

    // Once finished, closing asks nothing.
    void closeWhenFinished()
    {
        MessageRecorder rec;
        // A failure exit on its own opens no box either, so the empty list at the end covers both
        // the run and the closing.
        fake.setScript({"@exit 4"});
        UpdexDialog d(nullptr, {QStringLiteral("mbrtu")}, 0);
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(finished(d), 10000);
        d.reject();
        QVERIFY(!d.isVisible());
        QVERIFY(rec.boxes.isEmpty());
    }
};

QTEST_MAIN(TestUpdexDialog)
#include "tst_updexdialog.moc"
