#include "app/gui/gui_main.h"

#include <QApplication>

namespace tarvok {

int RunGui(int argc, char** argv)
{
    QApplication application(argc, argv);
    return 0;
}

}  // namespace tarvok
