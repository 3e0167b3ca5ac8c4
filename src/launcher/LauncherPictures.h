#pragma once
// The pictures of the launcher's five buttons, drawn as vectors so that they are sharp at any
// screen scale. The book is also the program's icon, drawn from the same SVG file that is
// installed as the application icon.
#include <QIcon>

namespace LauncherPictures {
QIcon Book();         // the vocabulary
QIcon Calendar();     // the task reminders
QIcon Notepad();      // the notebook
QIcon Gears();        // the launcher setup
QIcon Door();         // leaving the program
QIcon ProgramIcon();  // the book at the sizes of a task bar, a menu and a window switcher
}  // namespace LauncherPictures
