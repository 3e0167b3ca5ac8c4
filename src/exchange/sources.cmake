list(APPEND TOLVANE_CORE_SOURCES
  src/exchange/Formats.cpp
  src/exchange/Readers.cpp
  src/exchange/Merge.cpp
  src/exchange/Writers.cpp
  src/exchange/Headless.cpp
  src/exchange/SyncMerge.cpp
)
