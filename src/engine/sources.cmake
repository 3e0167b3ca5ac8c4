list(APPEND TOLVANE_CORE_SOURCES
  src/engine/VocStore.cpp
  src/engine/Equls.cpp
  src/engine/IdIndex.cpp
  src/engine/VocFile.cpp
  src/engine/VocSettings.cpp
  src/engine/LangSet.cpp
  src/engine/Changes.cpp
  src/engine/History.cpp
  src/engine/Collation.cpp
)
