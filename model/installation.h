#pragma once
// Where the program finds its files. It runs from its build folder as well as
// installed (PREFIX/bin with its data in PREFIX/share/vtan-manager), so every
// lookup tries the executable's own folder first.
#include <QString>
#include <QStringList>

namespace Installation {

// PREFIX/share/vtan-manager for an executable in PREFIX/bin.
QString dataDir(const QString &appDir);
// True when appDir is the bin folder of an installation (its data folder exists).
bool isInstalled(const QString &appDir);
// The folders a file registered in dir is looked for in: dir itself and, when
// dir is the application folder or inside it, the same place in the data folder.
QStringList searchDirs(const QString &dir, const QString &appDir);
// The system configuration folder of an installation: /etc for /usr, else
// PREFIX/etc. Empty when appDir is not an installed bin folder.
QString systemConfigDir(const QString &appDir);
// vtan_manager_install.ini beside the executable, then (installed) in the
// system configuration folder, in that order.
QStringList iniCandidates(const QString &appDir);

} // namespace Installation
