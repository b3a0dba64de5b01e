/*
 * Builds the gateway form in code and carries its values in and out; it stores nothing itself. The
 * caller fills it with setValues(), runs it, and reads network() and address() once it was
 * accepted. The OK button goes through apply(), which keeps the dialog open while the network is
 * switched on without a host.
 */
#include "link/networkdialog.h"
#include "app/messagebox.h"
#include "link/core/portconfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

NetworkDialog::NetworkDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NetworkDialog"));
    setWindowTitle(tr("Сетевое подключение"));
    setModal(true);

    auto *grid = new QGridLayout(this);
    net_enabled = new QCheckBox(tr("Подключаться по сети"), this);
    net_enabled->setObjectName(QStringLiteral("net_enabled"));
    grid->addWidget(net_enabled, 0, 0, 1, 2);

    label_host = new QLabel(tr("Адрес"), this);
    label_host->setObjectName(QStringLiteral("label_host"));
    net_host = new QLineEdit(this);
    net_host->setObjectName(QStringLiteral("net_host"));
    net_host->setPlaceholderText(tr("имя узла или IP-адрес"));
    // The sample is 16 characters wide, and one and a half times that leaves room for host names
    // longer than an IPv4 address: a 160 pixel sample gives 240.
    net_host->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255 ")) * 3 / 2);
    label_host->setBuddy(net_host);
    grid->addWidget(label_host, 1, 0);
    grid->addWidget(net_host, 1, 1);

    label_port = new QLabel(tr("Порт"), this);
    label_port->setObjectName(QStringLiteral("label_port"));
    net_port = new QSpinBox(this);
    net_port->setObjectName(QStringLiteral("net_port"));
    // The range has to come before the value: a new spin box covers 0 to 99 and would clamp a
    // larger port to 99.
    net_port->setRange(NetConfig::kMinPort, NetConfig::kMaxPort);
    net_port->setValue(NetConfig::kDefaultPort);
    label_port->setBuddy(net_port);
    grid->addWidget(label_port, 2, 0);
    grid->addWidget(net_port, 2, 1);

    label_adr = new QLabel(tr("Адрес устройства MODBUS"), this);
    label_adr->setObjectName(QStringLiteral("label_adr"));
    net_mb_adr = new QSpinBox(this);
    net_mb_adr->setObjectName(QStringLiteral("net_mb_adr"));
    net_mb_adr->setRange(PortConfig::kMinAddress, PortConfig::kMaxAddress);
    net_mb_adr->setValue(10);
    label_adr->setBuddy(net_mb_adr);
    grid->addWidget(label_adr, 3, 0);
    grid->addWidget(net_mb_adr, 3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    okButton = new QPushButton(tr("ОК"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Отмена"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // Screen readers take a field's name from its label only where Qt sees the buddy.
    net_host->setAccessibleName(label_host->text());
    net_port->setAccessibleName(label_port->text());
    net_mb_adr->setAccessibleName(label_adr->text());

    connect(okButton, &QPushButton::clicked, this, &NetworkDialog::apply);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void NetworkDialog::setValues(const NetConfig::s_net_settings &net, int address)
{
    // The spin boxes clamp what lies outside their ranges, so network() and address() can return
    // other numbers than were passed in here.
    net_enabled->setChecked(net.enabled);
    net_host->setText(net.host);
    net_port->setValue(net.port);
    net_mb_adr->setValue(address);
}

NetConfig::s_net_settings NetworkDialog::network() const
{
    NetConfig::s_net_settings s;
    s.enabled = net_enabled->isChecked();
    // Trimmed as in apply(), so a host of spaces counts as empty in both places.
    s.host = net_host->text().trimmed();
    s.port = net_port->value();
    return s;
}

int NetworkDialog::address() const { return net_mb_adr->value(); }

void NetworkDialog::apply()
{
    // An empty host is refused only with the box ticked, so the user can switch the network off
    // without having a gateway address. After the warning the focus goes to the field to be
    // filled.
    if (net_enabled->isChecked() && net_host->text().trimmed().isEmpty()) {
        Msg::warning(this, tr("Предупреждение"), tr("Укажите адрес шлюза"));
        net_host->setFocus();
        return;
    }
    accept();
}
