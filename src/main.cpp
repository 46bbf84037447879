#include "app/QuarnelApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QuarnelApp::prepare();
    QApplication application(argc, argv);
    QuarnelApp app;
    app.restoreSession();
    return QApplication::exec();
}
