#include "commands/AppCommands.h"

#include <QMainWindow>

#include "model/AppModel.h"

namespace sketchloom {

AppCommands::AppCommands(AppModel& model, QMainWindow& window, QObject* parent)
    : QObject(parent), model_(model), window_(window) {}

}  // namespace sketchloom
