#pragma once
// The network connection to the controller: through an Ethernet gateway that
// speaks Modbus TCP on its network side and Modbus RTU on its serial side.
// Stored in "vtan_manager_settings.conf" beside the serial port choice, in a
// group of its own; a file without that group means the serial line.
#include <QString>

class QModbusClient;

namespace NetConfig {

extern const char *const kGroup;   // "NetworkInfo"

constexpr int kDefaultPort = 502;
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;
// Modbus exceptions a gateway answers with for a controller it cannot reach.
constexpr int kGatewayPathUnavailable = 10;
constexpr int kGatewayNoResponse = 11;

struct s_net_settings {
    bool enabled = false;   // "Подключаться по сети"
    QString host;           // host name or IP address of the gateway
    int port = kDefaultPort;
};

// Reads the group; without it the settings say "serial line".
s_net_settings Read_Config();
// Writes "Enabled", "Host" and "Port".
void Write_Config(const s_net_settings &s);

// "host:port", as the status bar and the messages show it.
QString endpoint(const QString &host, int port);
// "HOST", "HOST:PORT" or, when portOnly, also a bare "PORT". An IPv6 address
// goes in brackets when it has a port: "[::1]:1502". False on a bad port or
// an empty host.
bool parseEndpoint(const QString &text, int defaultPort, QString *host, int *port, bool portOnly = false);

// Host and port, 1000 ms response time-out and 3 retries, as on the serial line.
void setNetworkParameters(QModbusClient *client, const QString &host, int port);

// The cause of a gateway's exception 10 or 11, empty for any other code.
QString gatewayCause(int exceptionCode);

} // namespace NetConfig
