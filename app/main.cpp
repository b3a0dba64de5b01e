#include "app/mainwindow.h"
#include "files/core/filewrite.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A save over the file-size limit fails with a message instead of ending
    // the program and every unsaved setting with it.
    FileWrite::ignoreFileSizeSignal();
    QApplication a(argc, argv);
    MainWindow w;
    w.show();
    return a.exec();
}
