list(APPEND TOLVANE_CORE_SOURCES
  src/platform/Dialogs.cpp
  src/platform/Files.cpp
  src/platform/Backups.cpp
  src/platform/LearnerFiles.cpp
  src/platform/SyncState.cpp
  src/platform/CodePage.cpp
  src/platform/TextEncoding.cpp
  src/platform/TextGate.cpp
  src/platform/Clock.cpp
  src/platform/Dates.cpp
  src/platform/Random.cpp
  src/platform/ProgramPath.cpp
  src/platform/Memory.cpp
  src/platform/Parallel.cpp
  src/platform/Speech.cpp
)
list(APPEND TOLVANE_GUI_SOURCES
  src/platform/QtDialogs.cpp
  src/platform/Form.cpp
  src/platform/Controls.cpp
)
