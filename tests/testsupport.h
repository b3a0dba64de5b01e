#pragma once
// Helpers shared by the tests.
#include "app/messagebox.h"
#include "model/settingsmodel.h"
#include "tests/boxfallback.h"
#include "tests/eventwait.h"
#include "tests/workfolder.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

// Records every message box and answers it with a scripted button index.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        Msg::setHandler([this](const Msg::Box &b) {
            boxes.append(b);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
    }
    ~MessageRecorder() { installBoxFallback(); }
    QList<Msg::Box> boxes;
    QList<int> answers;   // button index per box, in order; 0 when empty
};

// The assignment checks' messages, as the user reads them.
namespace CheckText {
const QString kEngine = QStringLiteral("Реле занято управлением двигателем");
const QString kProtection = QStringLiteral("Реле занято защитой");
const QString kDevice = QStringLiteral("Реле занято управлением исполнительным устройством");
const QString kInput = QStringLiteral("Функция уже используется другим входом");
} // namespace CheckText

// "address=value address=value ..." into the image.
inline void applySettings(SettingsModel &m, const QString &setup)
{
    for (const QString &pair : setup.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = pair.split(QLatin1Char('='));
        GlobalVar::s_parametr_item *item = m.itemByAddress(kv.at(0).toInt());
        QVERIFY2(item, qPrintable(pair));
        item->value = static_cast<qint16>(kv.at(1).toInt());
    }
}
