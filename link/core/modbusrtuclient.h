#pragma once
// The toolkit's Modbus RTU client class. Qt 6 renamed QModbusRtuSerialMaster
// to QModbusRtuSerialClient and keeps the old name only as a deprecated alias,
// so the code names it ModbusRtuClient and builds warning-free with both.
#include <QtGlobal>

#if QT_VERSION >= QT_VERSION_CHECK(6, 2, 0)
#include <QModbusRtuSerialClient>
using ModbusRtuClient = QModbusRtuSerialClient;
#else
#include <QModbusRtuSerialMaster>
using ModbusRtuClient = QModbusRtuSerialMaster;
#endif
