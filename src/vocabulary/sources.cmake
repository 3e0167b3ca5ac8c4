list(APPEND TOLVANE_CORE_SOURCES
  src/vocabulary/Collation.cpp
)
list(APPEND TOLVANE_GUI_SOURCES
  src/vocabulary/VocabularyU.cpp
  src/vocabulary/WordListBox.cpp
  src/vocabulary/VocSetup.cpp
  src/vocabulary/AddNew.cpp
  src/vocabulary/ModifyW.cpp
)
list(APPEND TOLVANE_CORE_SOURCES
  src/vocabulary/ExpressionParser.cpp
)
