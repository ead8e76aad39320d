// bench-start-bare: the least a Qt Widgets program does to show a window of the program's size,
// ending the same way as bench-start-app. The yardstick for the program's start-up.
#include "bench/firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(576, 307);
    quitAfterFirstPaint(window);
    window.show();
    return application.exec();
}
