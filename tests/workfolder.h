#pragma once
// Window-free: the tests of the core use it without the window library.
#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>

// A fresh empty folder made the current one, so whatever the window writes to
// vtan_manager_settings.conf stays out of the real working folder.
//   initTestCase() { QVERIFY(work.enter()); }   cleanupTestCase() { work.leave(); }
class WorkFolder
{
public:
    ~WorkFolder() { leave(); }

    // A new folder on every call; false when it could not be made current.
    bool enter()
    {
        if (!m_dir)
            m_oldDir = QDir::currentPath();
        m_dir.reset(new QTemporaryDir);
        return m_dir->isValid() && QDir::setCurrent(m_dir->path());
    }
    // Back to the folder current before enter(); the temporary folder goes.
    void leave()
    {
        if (!m_dir)
            return;
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }
    QString path() const { return m_dir ? m_dir->path() : QString(); }
    QString filePath(const QString &name) const { return m_dir ? m_dir->filePath(name) : QString(); }
    // A path named after the running test function plus suffix, with no file there.
    QString freshFile(const QString &suffix) const
    {
        const QString path = filePath(QLatin1String(QTest::currentTestFunction()) + suffix);
        QFile::remove(path);
        return path;
    }

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_oldDir;
};
