/*
 * Keeps the gateway's address in the settings file, converts it between text and a host and port
 * pair, and hands it to a Modbus client. The functions share no state beyond that file group, and
 * each opens its own QSettings. Bad stored ports are replaced silently, while bad typed text is
 * refused.
 */
#include "link/core/netconfig.h"
#include "link/core/portconfig.h"

#include <QCoreApplication>
#include <QModbusClient>
#include <QSettings>
#include <QVariant>

namespace NetConfig {

const char *const kGroup = "NetworkInfo";

s_net_settings Read_Config()
{
    QSettings conf(QString::fromLatin1(PortConfig::kFileName), QSettings::IniFormat);
    conf.beginGroup(QString::fromLatin1(kGroup));
    s_net_settings s;
    s.enabled = conf.value(QStringLiteral("Enabled"), false).toBool();
    s.host = conf.value(QStringLiteral("Host"), QString()).toString().trimmed();
    bool ok = false;
    const int port = conf.value(QStringLiteral("Port"), kDefaultPort).toInt(&ok);
    // A stored port that is no number or out of range becomes the default: "70000" and "abc" both
    // give 502. An empty host is passed on as it is.
    s.port = ok && port >= kMinPort && port <= kMaxPort ? port : kDefaultPort;
    conf.endGroup();
    return s;
}

void Write_Config(const s_net_settings &s)
{
    QSettings conf(QString::fromLatin1(PortConfig::kFileName), QSettings::IniFormat);
    conf.beginGroup(QString::fromLatin1(kGroup));
    conf.setValue(QStringLiteral("Enabled"), s.enabled);
    conf.setValue(QStringLiteral("Host"), s.host);
    conf.setValue(QStringLiteral("Port"), s.port);
    conf.endGroup();
    conf.sync();
}

QString endpoint(const QString &host, int port)
{
    // A colon inside the host can only mean IPv6, so "::1" with 1502 becomes "[::1]:1502", which
    // parseEndpoint() splits back into the same pair.
    const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return h + QLatin1Char(':') + QString::number(port);
}

// Host and port are written only on success; after false they keep their old values.
bool parseEndpoint(const QString &text, int defaultPort, QString *host, int *port, bool portOnly)
{
    const QString t = text.trimmed();
    QString h = t;
    QString p;
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // For "[::1]:1502" close is 4, so h is "::1" and rest is ":1502".
        h = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            p = rest.mid(1);
            if (p.isEmpty())
                return false;
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        // Exactly one colon separates host and port. Text with more colons and no brackets stays
        // whole as an IPv6 address with the default port.
        const int colon = t.indexOf(QLatin1Char(':'));
        h = t.left(colon);
        p = t.mid(colon + 1);
        if (p.isEmpty())
            return false;
    } else if (portOnly && !t.isEmpty() && !t.contains(QLatin1Char(':'))) {
        // With portOnly "1502" is a port; without it the same text is a host name.
        bool digits = true;
        for (const QChar c : t)
            digits = digits && c.isDigit();
        if (digits) {
            h.clear();
            p = t;
        }
    }
    int value = defaultPort;
    if (!p.isEmpty()) {
        bool ok = false;
        value = p.toInt(&ok, 10);
        // Port 0 passes only with portOnly.
        if (!ok || value < (portOnly ? 0 : kMinPort) || value > kMaxPort)
            return false;
    }
    if (h.isEmpty() && !portOnly)
        return false;
    *host = h;
    *port = value;
    return true;
}

void setNetworkParameters(QModbusClient *client, const QString &host, int port)
{
    client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, host);
    client->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    client->setTimeout(PortConfig::kResponseTimeout);
    client->setNumberOfRetries(PortConfig::kRetries);
}

QString gatewayCause(int exceptionCode)
{
    if (exceptionCode == kGatewayPathUnavailable)
        return QCoreApplication::translate("MainWindow", "Шлюз: нет пути к контроллеру (исключение Modbus 10)");
    if (exceptionCode == kGatewayNoResponse)
        return QCoreApplication::translate("MainWindow", "Шлюз: контроллер не ответил (исключение Modbus 11)");
    return QString();
}

} // namespace NetConfig
