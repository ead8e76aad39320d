// bench-start-app: the program's start, as main.cpp makes it, ending at the window's first idle
// moment after it was painted. Compared with bench-start-bare by bench/run.sh.
#include "app/form1.h"
#include "app/userprompts.h"
#include "bench/firstpaint.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrano Helper"));
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    quitAfterFirstPaint(window);
    window.show();
    return application.exec();
}
