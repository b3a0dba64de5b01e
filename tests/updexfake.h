#pragma once
// A stand-in for the update utility: a shell script named "updex" in a
// temporary folder put in front of PATH. It writes its arguments to
// <folder>/args, appends a line to <folder>/runs, then plays <folder>/script
// line by line:
//   @sleep S      sleep S seconds          @exit N     exit code N at the end
//   @partial T    T without a line end     @esc T      T through printf %b (\0 for NUL)
//   @crash        killed by SIGKILL        anything else: printed as one line
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

class UpdexFake
{
public:
    UpdexFake()
    {
        m_oldPath = qgetenv("PATH");
        QFile f(m_dir.filePath(QStringLiteral("updex")));
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write("#!/bin/sh\n"
                "d=\"$(dirname \"$0\")\"\n"
                "printf '%s\\n' \"$@\" > \"$d/args\"\n"
                "echo run >> \"$d/runs\"\n"
                "code=0\n"
                "while IFS= read -r line || [ -n \"$line\" ]; do\n"
                "  case \"$line\" in\n"
                "    '@sleep '*) sleep \"${line#@sleep }\" </dev/null >/dev/null 2>&1 ;;\n"
                "    '@exit '*) code=\"${line#@exit }\" ;;\n"
                "    '@partial '*) printf '%s' \"${line#@partial }\" ;;\n"
                "    '@esc '*) printf '%b\\n' \"${line#@esc }\" ;;\n"
                "    '@crash') kill -KILL $$ ;;\n"
                "    *) printf '%s\\n' \"$line\" ;;\n"
                "  esac\n"
                "done < \"$d/script\"\n"
                "exit $code\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setScript({});
        install();
    }
    ~UpdexFake() { qputenv("PATH", m_oldPath); }

    // PATH with the fake's folder in front (again, after uninstall()).
    void install() { qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath); }
    // PATH without it: "updex" cannot be found.
    void uninstall() { qputenv("PATH", QFile::encodeName(m_empty.path())); }

    void setScript(const QStringList &lines)
    {
        QFile f(m_dir.filePath(QStringLiteral("script")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(lines.join(QLatin1Char('\n')).toUtf8() + (lines.isEmpty() ? "" : "\n"));
        QFile::remove(m_dir.filePath(QStringLiteral("args")));
        QFile::remove(m_dir.filePath(QStringLiteral("runs")));
    }
    QStringList arguments() const { return lines(QStringLiteral("args")); }
    int runs() const { return lines(QStringLiteral("runs")).size(); }
    QString folder() const { return m_dir.path(); }

private:
    QStringList lines(const QString &name) const
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_empty;
    QByteArray m_oldPath;
};
