// Whole-image settings check: the assignment and model checks over a complete
// settings set, on literal cases over the factory defaults.
#include "editors/core/assignchecks.h"
#include "editors/core/settingscheck.h"
#include "model/settingsmodel.h"
#include "testsupport.h"

#include <QtTest>

using namespace SettingsCheck;

namespace {
const QString kEngine = QStringLiteral("Реле занято управлением двигателем");
const QString kProtection = QStringLiteral("Реле занято защитой");
const QString kDevice = QStringLiteral("Реле занято управлением исполнительным устройством");
const QString kInput = QStringLiteral("Функция уже используется другим входом");
const QString kMpu = QStringLiteral("Параметр 2592 = MPU. Функция не поддерживается данным типом контроллера");
const QString kPm = QStringLiteral("Параметр 8001 = Включен. Функция не поддерживается данным типом контроллера");

// "address=value address=value ..." into the image.
void apply(SettingsModel &m, const QString &setup)
{
    for (const QString &pair : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        GlobalVar::s_parametr_item *item = m.itemByAddress(kv.at(0).toInt());
        QVERIFY2(item, qPrintable(pair));
        item->value = static_cast<qint16>(kv.at(1).toInt());
    }
}

QStringList lines(const QVector<Conflict> &conflicts)
{
    QStringList out;
    for (const Conflict &c : conflicts)
        out << conflictLine(c);
    return out;
}

QVector<qint16> imageOf(const SettingsModel &m)
{
    QVector<qint16> v;
    for (int i = 0; i < Catalogue::kSlotCount; ++i)
        v << m.image(i)->value;
    return v;
}
} // namespace

class TestSettingsCheck : public QObject
{
    Q_OBJECT
    WorkFolder workDir;

private slots:
    void initTestCase() { QVERIFY(workDir.enter()); }
    void cleanupTestCase() { workDir.leave(); }

    // Each case starts from the factory defaults, where relays 24, 25, 26, 29
    // and 43 carry engine functions and relays 3, 27 and 45 are free.
    // Relay codes: 3 relay 3, 7 relay 27. Addresses: 1506 function of relay 3
    // (5510), 1510 of relay 27 (5550); 1171 heater relay 2612, 1176 cooler 2622;
    // 1015 / 1021 output 1 of overcurrent 1053 / 1063; 1450 / 1457 discrete
    // inputs 12 / 13 (5001 / 5011); 1298 kind of analog input 7, 1628 its
    // contact function (4204); 1162 parameter 2592, 1650 parameter 8001.
    void checkImage_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<QStringList>("expected");

        const QString vtan = QStringLiteral("V-TAN-100");
        QTest::newRow("factory defaults") << "" << true << vtan << QStringList();
        QTest::newRow("engine function and executive device on one relay")
            << "1506=92 1171=3" << false << QString() << QStringList{"2612, 5510: " + kEngine};
        QTest::newRow("protection output on a relay with an engine function")
            << "1510=92 1015=7" << false << QString() << QStringList{"1053, 5550: " + kEngine};
        QTest::newRow("two protections share a relay")
            << "1015=7 1021=7" << false << QString() << QStringList();
        QTest::newRow("protection on a relay a device holds")
            << "1171=7 1015=7" << false << QString() << QStringList{"2612, 1053: " + kProtection};
        QTest::newRow("device on a relay protections hold")
            << "1015=7 1021=7 1171=7" << false << QString() << QStringList{"2612, 1053, 1063: " + kProtection};
        QTest::newRow("two devices on one relay")
            << "1171=3 1176=3" << false << QString() << QStringList{"2622, 2612: " + kDevice};
        QTest::newRow("one engine function on two relays")
            << "1506=92 1510=92" << false << QString() << QStringList{"5550, 5510: " + kEngine};
        QTest::newRow("relay code naming no relay")
            << "1171=11 1015=11" << false << QString() << QStringList();
        QTest::newRow("one input function on two discrete inputs")
            << "1450=70 1457=70" << false << QString() << QStringList{"5011, 5001: " + kInput};
        QTest::newRow("function on three inputs: each later one refused")
            << "1450=70 1457=70 1464=70" << false << QString()
            << QStringList{"5011, 5001: " + kInput, "5021, 5001: " + kInput};
        QTest::newRow("discrete input and analog input in contact mode")
            << "1457=67 1298=60 1628=67" << false << QString() << QStringList{"4204, 5011: " + kInput};
        QTest::newRow("discrete input and analog input in RMI mode")
            << "1457=67 1298=55 1628=67" << false << QString() << QStringList();
        QTest::newRow("MPU feedback on a model without MPU")
            << "1162=48" << true << QStringLiteral("V-TAN-50") << QStringList{"2592: " + kMpu};
        QTest::newRow("MPU feedback on the V-TAN-100") << "1162=48" << true << vtan << QStringList();
        QTest::newRow("MPU feedback, no model given") << "1162=48" << false << QString() << QStringList();
        QTest::newRow("power management on an unnamed model")
            << "1650=0" << true << QString("") << QStringList{"8001: " + kPm};
        QTest::newRow("assignment and model conflicts together")
            << "1171=3 1176=3 1162=48" << true << QStringLiteral("V-TAN-50")
            << QStringList{"2622, 2612: " + kDevice, "2592: " + kMpu};
    }

    void checkImage()
    {
        QFETCH(QString, setup);
        QFETCH(bool, withModel);
        QFETCH(QString, modelName);
        QFETCH(QStringList, expected);

        SettingsModel m;
        apply(m, setup);
        const QVector<qint16> before = imageOf(m);
        const auto conflicts = SettingsCheck::checkImage(m, withModel ? std::optional<QString>(modelName) : std::nullopt);
        QCOMPARE(lines(conflicts), expected);
        QCOMPARE(imageOf(m), before);   // the check changes nothing
    }

    // A conflict names its parameters with their values in words.
    void conflictParameters()
    {
        SettingsModel m;
        apply(m, QStringLiteral("1506=92 1171=3"));
        const auto conflicts = SettingsCheck::checkImage(m);
        QCOMPARE(conflicts.size(), 1);
        const Conflict &c = conflicts.first();
        QCOMPARE(c.kind, Conflict::Relay);
        QCOMPARE(c.parameters.size(), 2);
        QCOMPARE(c.parameters[0].number, QStringLiteral("2612"));
        QCOMPARE(c.parameters[0].valueText, QStringLiteral("Реле 3"));
        QCOMPARE(c.parameters[0].slot, Catalogue::slotOfAddress(1171));
        QCOMPARE(c.parameters[1].number, QStringLiteral("5510"));
        QCOMPARE(c.parameters[1].valueText, QStringLiteral("Статус"));
        QVERIFY(!c.parameters[1].name.isEmpty());
    }

    // The message of every relay conflict is the one the per-setting check
    // gives for its first parameter in the same image with the others only.
    void sameMessageAsEditors_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("mode");
        QTest::newRow("device after engine function") << "1506=92 1171=3" << 1171 << 1;
        QTest::newRow("protection after engine function") << "1510=92 1015=7" << 1015 << 2;
        QTest::newRow("device after protection") << "1015=7 1171=7" << 1171 << 1;
        QTest::newRow("device after device") << "1171=3 1176=3" << 1176 << 1;
    }

    void sameMessageAsEditors()
    {
        QFETCH(QString, setup);
        QFETCH(int, address);
        QFETCH(int, mode);
        SettingsModel m;
        apply(m, setup);
        const auto conflicts = SettingsCheck::checkImage(m);
        QCOMPARE(conflicts.size(), 1);

        AssignChecks::RelayTables t;
        AssignChecks::buildRelayTables(m, t);
        const AssignChecks::Result r = AssignChecks::Verify_Relay(&m.itemByAddress(address)->value, mode, t);
        QVERIFY(r.conflict != AssignChecks::NoConflict);
        QCOMPARE(conflicts.first().message, r.message);
        QCOMPARE(conflicts.first().parameters.first().address, address);
    }

    // Every setting the checks cover can be named to the user.
    void everyCheckedSettingHasANumberAndName()
    {
        SettingsModel m;
        QVector<int> addresses;
        for (int a : AssignChecks::kRelayFunctionAddresses) addresses << a;
        for (int a : AssignChecks::kRelayDriverAddresses) addresses << a;
        for (int a : AssignChecks::kRelayAlarmAddresses) addresses << a;
        for (int a : AssignChecks::kInputFunctionAddresses) addresses << a;
        for (int a : addresses) {
            const Parameter p = parameterAt(m, a);
            QVERIFY2(!p.number.isEmpty() && !p.name.isEmpty(), qPrintable(QString::number(a)));
            QVERIFY2(p.slot >= 0, qPrintable(QString::number(a)));
        }
    }
};

QTEST_GUILESS_MAIN(TestSettingsCheck)
#include "tst_settingscheck.moc"
