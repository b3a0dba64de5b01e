// One output line of the update utility: field splitting, trimming, the stage,
// error type and error code texts, the error box text and the progress value.
#include "update/core/updexoutrecord.h"

#include <QtTest>


// Checks how a line printed by the update utility becomes a record, and which texts and numbers
// the record then gives. QtTest runs each slot whose name ends in _data first, then calls the slot
// of the same name without that ending once per row, so the two must agree on column names and
// types. A row's line is turned into an UpdexOutRecord, and the record's fields or methods are
// compared with the other columns. Every row builds its own record, so no state passes between
// rows or tests.
class TestUpdexRecord : public QObject
{
    Q_OBJECT

    // Parameters as "k=v" sorted and joined by ';', for comparing as text.
    static QString paramsText(const UpdexOutRecord &r)
    {
        // The entries become plain text so that one string column can describe any set of
        // parameters, and a mismatch prints both sides readably.
        QStringList items;
        for (auto it = r.params.cbegin(); it != r.params.cend(); ++it)
            items << it.key() + QLatin1Char('=') + it.value();
        // Sorting makes the result independent of the container's iteration order. Rows must
        // therefore list their parameters alphabetically: err_code comes before err_type even
        // where the line has them the other way round.
        items.sort();
        return items.join(QLatin1Char(';'));
    }

private slots:
    void parse_data()
    {
        // The line is raw bytes here, not a QString, so that rows can hold line ends, NUL bytes
        // and UTF-8 sequences just as a process would print them.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("params");

        QTest::newRow("stage and event") << QByteArray("write_firmware:start\n") << "write_firmware" << "start" << "";
        QTest::newRow("progress") << QByteArray("write_firmware:progress:cpl_size=400:full_size=800\r\n")
                                  << "write_firmware" << "progress" << "cpl_size=400;full_size=800";
        QTest::newRow("error") << QByteArray("open_device:error:err_type=interface:err_code=-105")
                               << "open_device" << "error" << "err_code=-105;err_type=interface";
        QTest::newRow("blanks everywhere")
            << QByteArray("  write_firmware : progress : cpl_size = 10 : full_size = 10 \n")
            << "write_firmware" << "progress" << "cpl_size=10;full_size=10";
        // Dropping the empty field moves the later ones up: a is the stage, b the event, and start
        // becomes a third field, which has no '=' and so is no parameter.
        QTest::newRow("empty field dropped") << QByteArray("a::b:start") << "a" << "b" << "";
        QTest::newRow("leading colon") << QByteArray(":a:b") << "a" << "b" << "";
        QTest::newRow("one field") << QByteArray("garbage\n") << "" << "" << "";
        // Once the empty fields are gone only one is left. A record needs at least two, so even
        // the stage stays empty rather than becoming "start".
        QTest::newRow("one field between colons") << QByteArray("::start::") << "" << "" << "";
        QTest::newRow("empty line") << QByteArray("\n") << "" << "" << "";
        QTest::newRow("blank line") << QByteArray(" \t \r\n") << "" << "" << "";
        QTest::newRow("part without =") << QByteArray("s:e:flag:k=v") << "s" << "e" << "k=v";
        QTest::newRow("empty value") << QByteArray("s:e:k=") << "s" << "e" << "k=";
        // The value is what lies between the first and second '=', so "=w" is lost. A value
        // containing '=' does not come through whole.
        QTest::newRow("value ends at next =") << QByteArray("s:e:k=v=w") << "s" << "e" << "k=v";
        QTest::newRow("later key replaces") << QByteArray("s:e:k=1:k=2") << "s" << "e" << "k=2";
        // The explicit length is needed because a QByteArray made from a bare literal would end at
        // the NUL and never carry the tail. It counts 17 characters, the NUL, 4 for ":k=v" and the
        // line feed, 23 in all; change it along with the text.
        QTest::newRow("text after NUL ignored")
            << QByteArray("open_device:start\0:k=v\n", 23) << "open_device" << "start" << "";
        QTest::newRow("NUL first") << QByteArray("\0open_device:start\n", 19) << "" << "" << "";
        // The eight bytes after '=' have to be decoded as UTF-8 into four characters; a Latin-1
        // reading would give eight.
        QTest::newRow("UTF-8 value") << QByteArray("s:error:err_str=\xd0\x9f\xd0\xbe\xd1\x80\xd1\x82")
                                     << "s" << "error" << QString::fromUtf8("err_str=Порт");
    }
    void parse()
    {
        QFETCH(QByteArray, line);
        const UpdexOutRecord r(line);
        // QTEST compares with the named column of the current row and leaves the function on a
        // mismatch, so a wrong stage hides the results for the event and parameters.
        QTEST(r.stage, "stage");
        QTEST(r.event, "event");
        QTEST(paramsText(r), "params");
    }

    void decodeLine()
    {
        QCOMPARE(UpdexOutRecord::decodeLine(QByteArray("  a:b:c=d \r\n")), QStringLiteral("a:b:c=d"));
        // The length 9 takes in the NUL, "junk" and the line feed, so the cut at the NUL is really
        // exercised.
        QCOMPARE(UpdexOutRecord::decodeLine(QByteArray("a:b\0junk\n", 9)), QStringLiteral("a:b"));
    }

    void stageText_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("text");
        QTest::newRow("check_params") << "check_params" << "Check input parameters";
        QTest::newRow("open_device") << "open_device" << "Open device";
        QTest::newRow("check_info") << "check_info" << "Check device information";
        QTest::newRow("get_devmode") << "get_devmode" << "Get device mode";
        QTest::newRow("check_devmode") << "check_devmode" << "Check device mode";
        QTest::newRow("get_bootver") << "get_bootver" << "Get bootloader version";
        QTest::newRow("get_devflags") << "get_devflags" << "Get device state flags";
        QTest::newRow("get_features") << "get_features" << "Get bootloader features";
        QTest::newRow("check_bootver") << "check_bootver" << "Check bootloader version";
        QTest::newRow("wr_prot_data") << "wr_prot_data" << "Write protected data";
        QTest::newRow("write_firmware") << "write_firmware" << "Write firmware";
        QTest::newRow("write_sign") << "write_sign" << "Write signature/hash";
        QTest::newRow("recovery") << "recovery" << "Recovery main firmware";
        QTest::newRow("start_app") << "start_app" << "Start application";
        // An unknown stage gives an empty text, not its raw name, so a caller can tell that there
        // is nothing to show.
        QTest::newRow("unknown") << "foo" << "";
        QTest::newRow("case differs") << "Open_Device" << "";
    }
    void stageText()
    {
        QFETCH(QString, stage);
        // The event is there only to make the line complete: with the stage alone there would be
        // one field, and the record's stage would be empty.
        const UpdexOutRecord r(stage + QStringLiteral(":start"));
        QTEST(r.stageText(), "text");
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        // The message is built as type text, blank, code in parentheses, colon, blank, error text.
        // Texts are compared character for character, so a change of wording in the table has to
        // be repeated here.
        QTest::newRow("utility -2") << "check_params:error:err_type=utility:err_code=-2"
                                    << "Utility error" << -2 << "Insufficient input arguments"
                                    << "Utility error (-2): Insufficient input arguments";
        // The code has no text of its own, so err_str supplies it.
        QTest::newRow("unknown code, err_str")
            << "open_device:error:err_type=device:err_code=-77:err_str=Port busy"
            << "Device error" << -77 << "Port busy" << "Device error (-77): Port busy";
        QTest::newRow("interface -105") << "open_device:error:err_type=interface:err_code=-105"
                                        << "Interface error" << -105 << "Cannot open modbus port"
                                        << "Interface error (-105): Cannot open modbus port";
        QTest::newRow("code 0") << "x:error:err_type=utility:err_code=0" << "Utility error" << 0
                                << "Done successfully" << "Utility error (0): Done successfully";
        // Without err_type the type text is empty but the blank after it remains, so the message
        // begins with a space.
        QTest::newRow("-1") << "x:error:err_code=-1" << "" << -1 << "Invalid input parameter"
                            << " (-1): Invalid input parameter";
        QTest::newRow("-14") << "x:error:err_code=-14" << "" << -14
                             << "Bootloader doesn't support burn withot start application"
                             << " (-14): Bootloader doesn't support burn withot start application";
        QTest::newRow("-18") << "x:error:err_code=-18" << "" << -18 << "Cannot open file with protected data"
                             << " (-18): Cannot open file with protected data";
        QTest::newRow("-100") << "x:error:err_code=-100" << "" << -100 << "Invalid rs baudrate specified"
                              << " (-100): Invalid rs baudrate specified";
        QTest::newRow("-107") << "x:error:err_code=-107" << "" << -107 << "Cannot write modbus registers"
                              << " (-107): Cannot write modbus registers";
        QTest::newRow("-200") << "x:error:err_code=-200" << "" << -200
                              << "Cannot create socket for TFTP operations"
                              << " (-200): Cannot create socket for TFTP operations";
        QTest::newRow("-212") << "x:error:err_code=-212" << "" << -212 << "Socket system initialization error"
                              << " (-212): Socket system initialization error";
        QTest::newRow("-1000") << "x:error:err_code=-1000" << "" << -1000 << "Signature check failed"
                               << " (-1000): Signature check failed";
        QTest::newRow("-1019") << "x:error:err_code=-1019" << "" << -1019 << "Reserve copy is't present"
                               << " (-1019): Reserve copy is't present";
        QTest::newRow("-1022") << "x:error:err_code=-1022" << "" << -1022 << "invalid protection block size"
                               << " (-1022): invalid protection block size";
        QTest::newRow("-1032") << "x:error:err_code=-1032" << "" << -1032 << "Unsupported firmware type"
                               << " (-1032): Unsupported firmware type";
        QTest::newRow("-10000") << "x:error:err_code=-10000" << "" << -10000
                                << "Received not complete signature packet"
                                << " (-10000): Received not complete signature packet";
        QTest::newRow("-10003") << "x:error:err_code=-10003" << "" << -10003
                                << "Unsupported signature hash algorithm"
                                << " (-10003): Unsupported signature hash algorithm";
        QTest::newRow("gap between ranges") << "x:error:err_code=-19:err_str=boom" << "" << -19 << "boom"
                                            << " (-19): boom";
        QTest::newRow("unknown code, no err_str") << "x:error:err_type=device:err_code=-99" << "Device error"
                                                  << -99 << "" << "Device error (-99): ";
        // With err_code missing the number falls back to 0, which selects the text for 0, while
        // the parentheses show the parameter as received, here nothing.
        QTest::newRow("no err_code") << "x:error:err_type=interface" << "Interface error" << 0
                                     << "Done successfully" << "Interface error (): Done successfully";
        // The same split between number and raw text: "abc" counts as 0 but is still printed.
        // Since 0 has a text in the table, err_str is not used.
        QTest::newRow("err_code not a number") << "x:error:err_code=abc:err_str=x" << "" << 0
                                               << "Done successfully" << " (abc): Done successfully";
        QTest::newRow("unknown err_type") << "x:error:err_type=power:err_code=-1" << "" << -1
                                          << "Invalid input parameter" << " (-1): Invalid input parameter";
        // Outside an error event errorCode() gives 0 whatever err_code says, and the text follows
        // that 0. The message still prints the received -1.
        QTest::newRow("code outside an error event") << "x:progress:err_code=-1:err_str=s" << "" << 0
                                                     << "Done successfully" << " (-1): Done successfully";
        // The markers must survive as they are; if the message were filled by chained arg() calls,
        // one made after this text was inserted would replace them.
        QTest::newRow("placeholders in err_str are text")
            << "x:error:err_type=device:err_code=-5000:err_str=bad %1 %2" << "Device error" << -5000
            << "bad %1 %2" << "Device error (-5000): bad %1 %2";
    }
    void errorTexts()
    {
        QFETCH(QString, line);
        const UpdexOutRecord r(line);
        QTEST(r.errorTypeText(), "typeText");
        QTEST(r.errorCode(), "code");
        QTEST(r.errorText(), "text");
        QTEST(r.errorMessage(), "message");
    }

    // Every code of the table has its own text.
    void errorCodesAreDistinct()
    {
        QSet<int> codes;
        QSet<QString> texts;
        for (const auto &c : UpdexOutRecord::errorTexts()) {
            // A repeated code has to be caught here, since the set would swallow it: two identical
            // entries would leave one code and one text, and the size comparison below would still
            // pass.
            QVERIFY2(!codes.contains(c.code), qPrintable(QString::number(c.code)));
            codes.insert(c.code);
            texts.insert(QString::fromLatin1(c.text));
        }
        // With the codes known to be distinct, equal sizes mean that no two of them share a text.
        QCOMPARE(texts.size(), codes.size());
    }

    void progressValue_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("value");
        // The expected values fit 5 + 85 * cpl_size / full_size, so writing takes up the part of
        // the bar from 5 to 90. Half way gives 47.5, shown as 47.
        QTest::newRow("start of writing") << "write_firmware:progress:cpl_size=0:full_size=1000" << 5;
        QTest::newRow("half") << "write_firmware:progress:cpl_size=500:full_size=1000" << 47;
        QTest::newRow("written") << "write_firmware:progress:cpl_size=1000:full_size=1000" << 90;
        QTest::newRow("example") << "write_firmware:progress:cpl_size=400:full_size=800" << 47;
        QTest::newRow("blanks") << " write_firmware : progress : cpl_size = 10 : full_size = 10 " << 90;
        // 5 + 85 * 0.999 is 89.915, so 90 appears only once everything is written.
        QTest::newRow("truncated, not rounded") << "write_firmware:progress:cpl_size=999:full_size=1000" << 89;
        QTest::newRow("cpl missing") << "write_firmware:progress:full_size=1000" << 5;
        QTest::newRow("cpl not a number") << "write_firmware:progress:cpl_size=x:full_size=1000" << 5;
        // The result is not held at 90: 5 + 85 * 1.1 is 98.5, cut to 98.
        QTest::newRow("slightly beyond total") << "write_firmware:progress:cpl_size=1100:full_size=1000" << 98;
        // A total of zero, or a missing one, gives -1 for no value, which also keeps a division by
        // zero out of the result.
        QTest::newRow("full 0") << "write_firmware:progress:cpl_size=5:full_size=0" << -1;
        QTest::newRow("both 0") << "write_firmware:progress:cpl_size=0:full_size=0" << -1;
        QTest::newRow("full missing") << "write_firmware:progress:cpl_size=5" << -1;
        // The formula would give 175 here and -37.5 in the next row. Both lie outside 0 to 100 and
        // are reported as -1 instead of being clamped.
        QTest::newRow("far beyond total") << "write_firmware:progress:cpl_size=2000:full_size=1000" << -1;
        QTest::newRow("negative") << "write_firmware:progress:cpl_size=-500:full_size=1000" << -1;
        // The number is too large for a 64-bit integer and counts as 0, like the unreadable "x"
        // above, hence the starting value 5.
        QTest::newRow("huge numbers") << "write_firmware:progress:cpl_size=99999999999999999999:full_size=1" << 5;
        // Only progress events of write_firmware move the bar; this row and the next each break
        // one of the two conditions with otherwise usable sizes.
        QTest::newRow("other stage") << "wr_prot_data:progress:cpl_size=5:full_size=10" << -1;
        QTest::newRow("other event") << "write_firmware:start:cpl_size=5:full_size=10" << -1;
    }
    void progressValue()
    {
        QFETCH(QString, line);
        QTEST(UpdexOutRecord(line).progressValue(), "value");
    }
};

// This main creates no application object, so the record code must work without one. The moc
// output is included after it because a Q_OBJECT class defined in a .cpp file needs it in the same
// file.
QTEST_APPLESS_MAIN(TestUpdexRecord)
#include "tst_updexrecord.moc"
