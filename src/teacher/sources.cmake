list(APPEND TOLVANE_CORE_SOURCES
  src/teacher/Teacher.cpp
  src/teacher/AnswerHistory.cpp
)
list(APPEND TOLVANE_GUI_SOURCES
  src/teacher/EqulsView.cpp
  src/teacher/EqulsView.ui
)
