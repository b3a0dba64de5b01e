/*
 * Routes the exchange engine through a Modbus TCP client and collects the reasons when that way
 * fails. The stored settings are read anew at each use, so values accepted in the dialog reach the
 * next open() without being handed over. open() only starts the connection; its outcome arrives
 * later through the link's signals. Causes from the socket and from failed exchanges meet in
 * last_cause, are announced through trouble() and can be fetched once with takeCause().
 */
#include "link/networkconnection.h"
#include "app/windowplace.h"
#include "link/core/exchangeengine.h"
#include "link/core/portconfig.h"
#include "link/networkdialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSettings>

NetworkConnection::NetworkConnection(ExchangeEngine &e, QWidget *dialogParent, QLabel *connectionLabel)
    : engine(e)
    , label(connectionLabel)
    , net_dialog(new NetworkDialog(dialogParent))
{
    auto note = [this](const QString &cause) {
        last_cause = cause;
        emit trouble(cause);
    };
    connect(&net, &NetworkLink::failed, this, note);
    connect(&net, &NetworkLink::lost, this, note);
    connect(&engine.tcpLine(), &TcpLine::exchangeFailed, this, [this, note](const QString &cause) {
        // A reply aborted by the closing connection: the socket's cause says more.
        if (!net.isOpen() && !net.cause().isEmpty())
            return;
        note(cause);
    });
}

NetworkConnection::~NetworkConnection()
{
    // tcp is a member and dies with this object, so the engine has to let go of the pointer first.
    // Another client set meanwhile is left alone.
    if (engine.client() == &tcp)
        engine.setClient(nullptr);
}

bool NetworkConnection::enabled() { return NetConfig::Read_Config().enabled; }

QString NetworkConnection::missingGateway() { return tr("Не указан адрес шлюза"); }

QString NetworkConnection::updateRefused()
{
    return tr("Обновление прошивки по сети недоступно: загрузчик контроллера доступен только через "
              "последовательный порт. Подключите контроллер к последовательному порту и снимите флажок "
              "\"Подключаться по сети\" в окне \"Сетевое подключение\".");
}

int NetworkConnection::editSettings(int address)
{
    net_dialog->setValues(NetConfig::Read_Config(), address);
    WindowPlace::onScreenOf(net_dialog, net_dialog->parentWidget());
    if (net_dialog->exec() != QDialog::Accepted)
        return 0;
    NetConfig::Write_Config(net_dialog->network());
    // The one address of the controller, shown in both dialogs.
    QSettings conf(QString::fromLatin1(PortConfig::kFileName), QSettings::IniFormat);
    conf.setValue(QString::fromLatin1(PortConfig::kGroup) + QStringLiteral("/Address"), net_dialog->address());
    conf.sync();
    return net_dialog->address();
}

bool NetworkConnection::open()
{
    const NetConfig::s_net_settings s = NetConfig::Read_Config();
    if (s.host.isEmpty())
        return false;
    if (engine.client() != &tcp)
        engine.setClient(&tcp);
    // Otherwise takeCause() could report the failure of an earlier attempt for this one.
    last_cause.clear();
    // A call while connecting or connected starts nothing and still returns true: the result means
    // that a gateway is set, not that it answers.
    if (!net.opening() && !isOpen())
        net.open(s.host, s.port);
    return true;
}

bool NetworkConnection::isOpen() const
{
    return net.isOpen() && tcp.state() == QModbusDevice::ConnectedState;
}

void NetworkConnection::close() { net.close(); }

void NetworkConnection::showConnection(const QString &serialPort)
{
    if (!label)
        return;
    const NetConfig::s_net_settings s = NetConfig::Read_Config();
    if (s.enabled)
        label->setText(tr("Шлюз: ") + (s.host.isEmpty() ? tr("не указан") : NetConfig::endpoint(s.host, s.port)));
    else
        label->setText(tr("Порт: ") + (serialPort.isEmpty() ? tr("не выбран") : serialPort));
}

QString NetworkConnection::takeCause()
{
    QString c;
    // The swap leaves last_cause empty, so a second call returns an empty string until the next
    // failure.
    c.swap(last_cause);
    return c;
}
