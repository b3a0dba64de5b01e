#pragma once
// --log FILE: time-stamped request and reply frames plus a decoded line each.
#include <QFile>
#include <QString>

namespace Sim {

class FrameLog
{
public:
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file.isOpen(); }
    void frame(const char *direction, const QByteArray &bytes);   // "RX" / "TX"
    void note(const QString &text);                                 // decoded or other line

private:
    void write(const QString &line);
    QFile m_file;
};

} // namespace Sim
