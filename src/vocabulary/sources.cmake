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
  src/vocabulary/ImportU.cpp
  src/vocabulary/ImportU.ui
  src/vocabulary/ExportU.cpp
  src/vocabulary/ExportU.ui
  src/vocabulary/MergeU.cpp
  src/vocabulary/MergeU.ui
  src/vocabulary/WorkProgress.cpp
  src/vocabulary/StudyU.cpp
  src/vocabulary/StudyU.ui
  src/vocabulary/VoicesU.cpp
  src/vocabulary/VoicesU.ui
  src/vocabulary/WelcomeU.cpp
  src/vocabulary/WelcomeU.ui
  src/vocabulary/Examples.qrc
)
list(APPEND TOLVANE_CORE_SOURCES
  src/vocabulary/ExpressionParser.cpp
)
