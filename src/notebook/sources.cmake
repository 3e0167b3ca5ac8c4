list(APPEND TOLVANE_GUI_SOURCES
  src/notebook/notebook.cpp
  src/notebook/notebook.ui
)
