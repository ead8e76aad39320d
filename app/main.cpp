#include "app/form1.h"
#include "app/userprompts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrano Helper"));
    DialogPrompts prompts;
    Form1 window(prompts);
    prompts.setWindow(&window);
    window.show();
    return application.exec();
}
