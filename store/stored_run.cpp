/*
 * Draws the run ids; without braces each has 36 characters.
 */
#include "store/stored_run.h"

#include <QUuid>

namespace tarvok {

std::string NewRunId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

}  // namespace tarvok
