// Counters slots of the main window: reading the counters, the offset
// settings and their write, and erasing the counters in the controller.
#include "logs/mainwindow_counters.h"
#include "app/formconnect.h"
#include "app/messagebox.h"
#include "link/core/exchangeengine.h"
#include "link/core/exchangehost.h"
#include "model/settingsmodel.h"
#include "files/core/csvwriter.h"
#include "files/exportdialog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

// Only takes over what it is given. The connections from counter_exchange to the page are made in
// Counters_Init().
CountersUi::CountersUi(ExchangeEngine &engine, SettingsModel &settings, ControllerData &data, QWidget *window,
                       WidgetIndex &form, QTimer *&status_timer)
    : engine(engine)
    , settings(settings)
    , data(data)
    , window(window)
    , form(form)
    , status_timer(status_timer)
    , counter_exchange{engine}
{
}

// Call it after the page is built, or the export button is not found and stays unconnected. Call
// it once: a second call would connect the button again, and one click would then export twice.
void CountersUi::Counters_Init()
{
    connect(&counter_exchange, &CounterExchange::countersRead, this, [this] {
        for (const Counters::Field &f : Counters::fields())
            Show_Counter(f);
    });
    connect(&counter_exchange, &CounterExchange::energyRead, this,
            [this] { Show_Counter(Counters::energyField()); });
    if (auto *b = window->findChild<QPushButton *>(QStringLiteral("counters_export_pushButton")))
        connect(b, &QPushButton::clicked, this, [this] { Export_Counters(); });
}

void CountersUi::Export_Counters()
{
    // The values as the page shows them, in register order, energy last.
    CsvWriter csv;
    csv.addRow({QStringLiteral("Счетчик"), QStringLiteral("Значение"), QStringLiteral("Единица")});
    // A copy, so that adding the energy field does not touch the shared list.
    QVector<Counters::Field> shown = Counters::fields();
    shown << Counters::energyField();
    for (const Counters::Field &f : shown) {
        // A missing field leaves its value cell empty; the row keeps its three columns. Taking the
        // text from the widget means that counters not read yet are exported with the zero the
        // page shows.
        auto *edit = window->findChild<QLineEdit *>(QLatin1String(f.objectName));
        csv.addRow({QCoreApplication::translate("MainWindow", f.title).trimmed(), edit ? edit->text() : QString(),
                    QCoreApplication::translate("MainWindow", f.unit)});
    }
    // Local time to the second keeps names apart and sorts them by age, as in
    // counters-20261214-091501.csv.
    const QString name = QStringLiteral("counters-%1.csv")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    ExportDialog::saveCsv(window, QStringLiteral("Экспорт счетчиков"), name, csv.toUtf8());
}

// Formats the value from data as it stands at the call, so data must be filled before the signal
// that leads here. A field absent from the form is skipped.
void CountersUi::Show_Counter(const Counters::Field &field)
{
    if (auto *edit = form.find<QLineEdit *>(QLatin1String(field.objectName)))
        edit->setText(Counters::text(field, data));
}

// Puts the page into its starting state: the counter texts go to zero, while data keeps its
// values. The offset boxes instead take the values held in the settings.
void CountersUi::Counters_Data_Init()
{
    const QString zero = QStringLiteral("0");
    for (const Counters::Field &f : Counters::fields())
        if (auto *edit = form.find<QLineEdit *>(QLatin1String(f.objectName)))
            edit->setText(zero);
    // Energy is not part of Counters::fields(), and the two hour fields are named outright so that
    // both parts of the total running time are reset.
    for (const char *name : {Counters::energyField().objectName, "Counter_full_hours", "Counter_min"})
        if (auto *edit = form.find<QLineEdit *>(QLatin1String(name)))
            edit->setText(zero);
    // Signals stay live: a value outside a box's range is clamped and stored back.
    for (const Counters::Offset &o : Counters::offsets())
        if (auto *spin = form.find<QSpinBox *>(QLatin1String(o.spinBox)))
            if (auto *item = settings.itemByAddress(o.address))
                spin->setValue(item->value);
}

// Clamps before narrowing to 16 bits. A direct cast would turn 40000 into -25536, while clamping
// first ends at the offset's own limit, provided that limit fits in 16 bits. An unknown box name
// or address changes nothing.
void CountersUi::Store_Counter_Offset(const char *spinBox, int value)
{
    if (const Counters::Offset *o = Counters::findOffset(QLatin1String(spinBox)))
        if (auto *item = settings.itemByAddress(o->address))
            item->value = qint16(Counters::clampOffset(*o, value));
}

void CountersUi::Erase_Counters()
{
    // The gate is given this same method as its callback, so a later call through it starts from
    // the top and asks the question then. When it returns false, the timer has not been touched.
    if (!engine.Exchange_Gate([this] { Erase_Counters(); }, ExchangeEngine::Turn::Short))
        return;
    // No poll may start while the question is open, or the command would find
    // the engine busy and be refused after the user said yes.
    status_timer->stop();
    const int answer = Msg::ask(window, Msg::Kind::Warning, LinkText::titleWarning(), Counters::eraseQuestion(),
                                {Counters::yes(), Counters::no()});
    // The answer is the position in the button list, where 0 is yes, so the order of the two
    // buttons matters. Any other answer undoes the stop above by restarting the poll, but only
    // while a controller is connected.
    if (answer != 0) {
        if (engine.controller_connected)
            engine.pollRestart();
        return;
    }
    // Reached only after a yes. Unlike the branch above, this path does not restart the poll
    // itself.
    engine.MB_Send_Command(Counters::kEraseCommand);
}
