list(APPEND TOLVANE_GUI_SOURCES
  src/vocabulary/VocabularyU.cpp
  src/vocabulary/VocSetup.cpp
  src/vocabulary/AddNew.cpp
  src/vocabulary/ModifyW.cpp
)
