// Digit rounding, edited-number conversion, value formatting, image operations.
#include "model/settingsmodel.h"
#include "model/valueformat.h"

#include <QtTest>

// Pure conversions checked without a window or a controller, mostly table-driven: each _data slot
// feeds the test of the same name.
class TestModel : public QObject
{
    Q_OBJECT
private slots:
    void rounding_data()
    {
        QTest::addColumn<int>("val");
        QTest::addColumn<int>("prec");
        QTest::addColumn<int>("expected");
        QTest::newRow("prec 0 unchanged") << 1234 << 0 << 1234;
        QTest::newRow("negative prec unchanged") << 1234 << -1 << 1234;
        // Each pass drops one digit and rounds: 4449 becomes 445, then 45. Dividing once by 100
        // would give 44.
        QTest::newRow("carry over two passes") << 4449 << 2 << 45;
        QTest::newRow("negative magnitude") << -1449 << 1 << -145;
        QTest::newRow("half up") << 15 << 1 << 2;
        QTest::newRow("below half") << 14 << 1 << 1;
        QTest::newRow("zero") << 0 << 3 << 0;
    }
    void rounding()
    {
        QFETCH(int, val);
        QFETCH(int, prec);
        QFETCH(int, expected);
        QCOMPARE(ValueFormat::precision_correction_func(val, prec), expected);
    }

    void editedToRaw_data()
    {
        QTest::addColumn<double>("edited");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("raw");
        QTest::newRow("0.3 tenths") << 0.3 << 1 << 3;
        QTest::newRow("1.15 tenths") << 1.15 << 1 << 12;
        // -0.05 * 10 is -0.5, and halves go away from zero, so the result is -1 and not 0.
        QTest::newRow("-0.05 tenths") << -0.05 << 1 << -1;
        QTest::newRow("0.05 tenths") << 0.05 << 1 << 1;
        QTest::newRow("0.04 tenths") << 0.04 << 1 << 0;
        QTest::newRow("12 integer") << 12.0 << 0 << 12;
        QTest::newRow("2.5 hundredths") << 2.5 << 2 << 250;
        QTest::newRow("-200.0 tenths") << -200.0 << 1 << -2000;
    }
    void editedToRaw()
    {
        QFETCH(double, edited);
        QFETCH(int, decimals);
        QFETCH(int, raw);
        QCOMPARE(int(ValueFormat::editedToRaw(edited, decimals)), raw);
    }

    void formatRaw_data()
    {
        QTest::addColumn<int>("raw");
        // As the rows show, kind 0 gives tenths, 1 an integer and 3 hundredths.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("tenths") << 1150 << 0 << "115.0";
        QTest::newRow("negative tenths") << -30 << 0 << "-3.0";
        QTest::newRow("integer") << 480 << 1 << "480";
        QTest::newRow("hundredths") << 250 << 3 << "2.50";
        QTest::newRow("hundredths zero") << 0 << 3 << "0.00";
        // Integer division of -5 by 10 gives 0 and loses the sign, so values between -1 and 0 need
        // their minus kept separately.
        QTest::newRow("negative tenths below one") << -5 << 0 << "-0.5";
        QTest::newRow("negative hundredths below one") << -7 << 3 << "-0.07";
        QTest::newRow("lowest hundredths") << -32768 << 3 << "-327.68";
        // Above the signed 16-bit range: the raw value must not wrap to -1, which would read
        // "-0.1".
        QTest::newRow("unsigned tenths") << 65535 << 0 << "6553.5";
    }
    // Every 16-bit raw value, signed or not, reads as the scaled double would.
    void formatRawMatchesScaledDouble()
    {
        // 98304 values in one loop; the first mismatch ends the test and reports the raw value
        // with both expected texts.
        for (int raw = -32768; raw <= 65535; ++raw) {
            const QString tenths = QString::number(raw * 0.1, 'f', 1);
            const QString hundredths = QString::number(raw * 0.01, 'f', 2);
            if (ValueFormat::formatRaw(raw, 0) != tenths || ValueFormat::formatRaw(raw, 3) != hundredths)
                QFAIL(qPrintable(QStringLiteral("%1: %2 / %3").arg(raw).arg(tenths, hundredths)));
        }
    }
    void formatRaw()
    {
        QFETCH(int, raw);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QCOMPARE(ValueFormat::formatRaw(raw, kind), text);
    }
};

// No widgets are involved, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
