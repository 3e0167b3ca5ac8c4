list(APPEND TOLVANE_CORE_SOURCES
  src/teacher/Folding.cpp
  src/teacher/LearningOptions.cpp
  src/teacher/Memory.cpp
  src/teacher/MemoryFit.cpp
  src/teacher/Schedule.cpp
  src/teacher/SideFiles.cpp
  src/teacher/Teacher.cpp
  src/teacher/AnswerHistory.cpp
  src/teacher/Statistics.cpp
  src/teacher/Study.cpp
  src/teacher/StudyMemory.cpp
  src/teacher/StudyOptions.cpp
  src/teacher/Voices.cpp
)
list(APPEND TOLVANE_GUI_SOURCES
  src/teacher/EqulsView.cpp
  src/teacher/EqulsView.ui
  src/teacher/StatisticsU.cpp
  src/teacher/StatisticsU.ui
  src/teacher/StatisticsCharts.cpp
)
