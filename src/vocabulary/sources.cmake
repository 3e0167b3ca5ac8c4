list(APPEND TOLVANE_CORE_SOURCES
  src/vocabulary/Collation.cpp
)
list(APPEND TOLVANE_GUI_SOURCES
  src/vocabulary/VocabularyU.cpp
  src/vocabulary/VocabularyU.ui
  src/vocabulary/WordListBox.cpp
  src/vocabulary/VocSetup.cpp
  src/vocabulary/VocSetup.ui
  src/vocabulary/AddNew.cpp
  src/vocabulary/AddNew.ui
  src/vocabulary/ModifyW.cpp
  src/vocabulary/ModifyW.ui
  src/vocabulary/RestoreU.cpp
  src/vocabulary/RestoreU.ui
)
list(APPEND TOLVANE_CORE_SOURCES
  src/vocabulary/ExpressionParser.cpp
)
