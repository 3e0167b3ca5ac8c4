list(APPEND TOLVANE_GUI_SOURCES
  src/launcher/Program.cpp
  src/launcher/TolvaneU.cpp
  src/launcher/TolvaneU.ui
  src/launcher/tolvane_setup.cpp
  src/launcher/tolvane_setup.ui
  src/launcher/LauncherPictures.cpp
  src/launcher/CommandLine.cpp
)
# The book picture, which is also the installed application icon.
list(APPEND TOLVANE_GUI_SOURCES src/launcher/LauncherPictures.qrc)
