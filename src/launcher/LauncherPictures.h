#pragma once
// The pictures of the launcher's five buttons, drawn in code so that they are sharp at any
// screen scale and need no image files.
#include <QIcon>

namespace LauncherPictures {
QIcon Book();      // the vocabulary
QIcon Calendar();  // the task reminders
QIcon Notepad();   // the notebook
QIcon Gears();     // the launcher setup
QIcon Door();      // leaving the program
}  // namespace LauncherPictures
