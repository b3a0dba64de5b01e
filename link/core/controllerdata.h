#pragma once
// Values the controller reports in its input registers: identification,
// measurements, counters and the two logs. Filled only through the
// input-register table (RegisterMap); read by the windows that show them.
#include <QString>
#include <QtGlobal>

// One log entry as the controller sends it: four registers give eight bytes,
// high byte of each register first. A ninth byte stays zero as terminator.
struct s_log_record {
    char bytes[9] = {};

    quint8 second() const { return quint8(bytes[0]); }
    quint8 minute() const { return quint8(bytes[1]); }
    quint8 hour() const { return quint8(bytes[2]); }
    quint8 day() const { return quint8(bytes[3]); }
    quint8 month() const { return quint8(bytes[4]); }
    quint16 year() const { return quint16(quint8(bytes[5]) | (quint8(bytes[6]) << 8)); }
    quint8 code() const { return quint8(bytes[7]); }   // 0: no entry
};

struct ControllerData
{
    static constexpr int kTextLength = 32;
    static constexpr int kLogEntries = 50;

    // Identification (input 1..34).
    char model_name[kTextLength] = {};       // input 1..16
    char serial_number[kTextLength] = {};    // input 17..32
    quint16 status_word = 0;                 // input 33, stored, not used
    qint16 firmware_version = 0;             // input 34, version x 1000

    // Measurements (input 101..160). A plain measurement is a 32-bit slot whose
    // low half the register fills, so it always shows as unsigned 16-bit.
    quint32 Gen_volt_L1N = 0, Gen_volt_L2N = 0, Gen_volt_L3N = 0;
    quint32 Gen_volt_L1L2 = 0, Gen_volt_L2L3 = 0, Gen_volt_L3L1 = 0;
    quint32 Gen_volt_LN = 0, Gen_volt_LL = 0;
    quint32 Gen_cur_I1 = 0, Gen_cur_I2 = 0, Gen_cur_I3 = 0;
    quint32 Gen_freq_L1 = 0;                 // 112, 113, 114: the last one wins
    quint32 Gen_P = 0, Gen_Q = 0, Gen_S = 0;
    qint16 Gen_PF = 0;                       // signed tenths
    quint32 Gen_E = 0;                       // 134 high, 135 low; also Counter_e
    quint32 energy_reserved = 0;             // 136 high, 137 low, stored, not used
    quint32 Main_volt_L1N = 0, Main_volt_L2N = 0, Main_volt_L3N = 0;
    quint32 Main_volt_L1L2 = 0, Main_volt_L2L3 = 0, Main_volt_L3L1 = 0;
    quint32 Main_volt_LN = 0, Main_volt_LL = 0;
    quint32 Main_freq_L1 = 0;                // 146, 147, 148: the last one wins
    quint32 Gen_press_oil = 0, Gen_temp = 0, Gen_fuel_level = 0;
    quint32 Gen_Battery = 0, Gen_rpm = 0, Gen_MPU = 0;
    quint32 discard = 0;                     // registers of the block nobody shows

    // Counters (input 161..177).
    quint32 Counter_hours = 0;               // 161 high, 162 low
    quint32 Counter_relative_hours = 0;      // 163 high, 164 low
    quint16 Start_OK = 0, Start_Fail = 0;
    quint16 GB_On_OK = 0, GB_On_Fail = 0, GB_Off_OK = 0, GB_Off_Fail = 0;
    quint16 MB_On_OK = 0, MB_On_Fail = 0, MB_Off_OK = 0, MB_Off_Fail = 0;
    quint16 Emer_Stops = 0, GB_Full_Sw = 0, MB_Full_Sw = 0;

    // Logs: alarm input 10001 + 4k, event input 12001 + 4k.
    s_log_record alarm_log[kLogEntries];
    s_log_record event_log[kLogEntries];

    // A character field up to its first zero, at most its full length.
    static QString text(const char *field, int length = kTextLength);
    QString modelName() const { return text(model_name); }
    QString serialNumber() const { return text(serial_number); }
};
