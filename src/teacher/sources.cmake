list(APPEND TOLVANE_GUI_SOURCES
  src/teacher/EqulsView.cpp
)
