list(APPEND TOLVANE_CORE_SOURCES
  src/tasks/TaskStore.cpp
  src/tasks/TaskHistory.cpp
)
list(APPEND TOLVANE_GUI_SOURCES
  src/tasks/Dovaziva.cpp
  src/tasks/Dovaziva.ui
  src/tasks/AddNewTaskU.cpp
  src/tasks/AddNewTaskU.ui
  src/tasks/EditTaskU.cpp
  src/tasks/Warning.cpp
  src/tasks/Warning.ui
)
