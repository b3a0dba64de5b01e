/*
 * Lists the serial ports found and takes a port and a Modbus address from the user. Each change
 * goes into the working settings at once; confirming copies them as a whole into the applied ones,
 * which closing the dialog any other way leaves untouched. The widgets and the working settings
 * keep unconfirmed edits.
 */
#include "link/settingsdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

SettingsDialog::SettingsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    resize(261, 219);
    setWindowTitle(tr("Настройки"));

    auto *grid = new QGridLayout(this);
    settings_port = new QGroupBox(tr("Выбор порта"), this);
    settings_port->setObjectName(QStringLiteral("settings_port"));
    grid->addWidget(settings_port, 0, 0);

    auto *box = new QGridLayout(settings_port);
    com_port = new QComboBox(settings_port);
    com_port->setObjectName(QStringLiteral("com_port"));
    box->addWidget(com_port, 1, 0, 1, 2);
    scanButton = new QPushButton(tr("Сканировать"), settings_port);
    scanButton->setObjectName(QStringLiteral("scanButton"));
    box->addWidget(scanButton, 2, 0, 1, 2);
    label_adr_1 = new QLabel(tr("Адрес устройства MODBUS"), settings_port);
    label_adr_1->setObjectName(QStringLiteral("label_adr_1"));
    box->addWidget(label_adr_1, 4, 0);
    mb_adr = new QSpinBox(settings_port);
    mb_adr->setObjectName(QStringLiteral("mb_adr"));
    mb_adr->setLayoutDirection(Qt::LeftToRight);
    mb_adr->setRange(PortConfig::kMinAddress, PortConfig::kMaxAddress);
    mb_adr->setValue(10);
    box->addWidget(mb_adr, 4, 1);
    applyButton = new QPushButton(tr("ОК"), settings_port);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    box->addWidget(applyButton, 7, 0, 1, 2);

    // Connected by hand: a port is chosen through textActivated, the only form
    // of the combo box's activation by text that both toolkits have.
    connect(com_port, &QComboBox::textActivated, this, &SettingsDialog::on_com_port_activated);
    // The slot names also fit the pattern of connectSlotsByName(); calling it here as well would
    // connect them a second time.
    connect(scanButton, &QPushButton::pressed, this, &SettingsDialog::on_scanButton_pressed);
    connect(mb_adr, QOverload<int>::of(&QSpinBox::valueChanged), this, &SettingsDialog::on_mb_adr_valueChanged);
    connect(applyButton, &QPushButton::pressed, this, &SettingsDialog::on_applyButton_pressed);

    // Comes last because it reads the widgets made above. The address 10 was set before its signal
    // was connected, so this scan is what first brings it into the working settings.
    Scan_Ports();
}

void SettingsDialog::Scan_Ports()
{
    // A new scan gives up the earlier choice: the first entry added to the emptied list becomes
    // the current one.
    com_port->clear();
    const auto ports = PortConfig::availablePorts();
    for (const auto &p : ports)
        com_port->addItem(PortConfig::entryText(p));
    working.mb_address = mb_adr->value();
    // textActivated reports choices made by the user, not the filling of the list, so the entry
    // now shown is taken over by hand. With no ports found the text is empty.
    Take_Port_Entry(com_port->currentText());
}

void SettingsDialog::Take_Port_Entry(const QString &text)
{
    PortConfig::splitEntry(text, &working.port, &working.descriptor);
}

void SettingsDialog::on_scanButton_pressed()
{
    Scan_Ports();
}

void SettingsDialog::on_com_port_activated(const QString &arg1)
{
    Take_Port_Entry(arg1);
}

void SettingsDialog::on_mb_adr_valueChanged(int arg1)
{
    working.mb_address = arg1;
}

void SettingsDialog::on_applyButton_pressed()
{
    applied = working;
    accept();
}
