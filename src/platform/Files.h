#pragma once
// The program's only way to read and write files. Paths are byte strings in the program's
// code page, like every other text; relative paths are relative to the working directory.
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Reads the whole file into bytes. False when it cannot be opened or read; then `error`
// (when given) holds the system's message naming the file, and `bytes` is unchanged.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

// Reads the file from its start in pieces of at most `pieceSize` bytes and hands each to
// `take`, in order, so that a big file need not be held whole. False, with `error` as above,
// when the file cannot be opened or read.
using TakePieceFn = std::function<void(std::string_view piece)>;
bool ReadFileInPieces(const std::string& path, std::size_t pieceSize, const TakePieceFn& take,
                      std::string* error = nullptr);

// Replaces the whole file atomically: the bytes go to a temporary file beside the target,
// are synced, and the temporary file is renamed over the target. False on any failure, and
// then the previous file is untouched and no temporary file is left. `error` as above.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The same, with the bytes handed over piece by piece as they are made, so that a large file
// need not be built whole in memory first: `produce` calls `write` with each piece in order,
// and a false from either (a failed write, or a producer that gives up) cancels the save.
using WritePieceFn = std::function<bool(std::string_view piece)>;
bool ReplaceFileWith(const std::string& path, const std::function<bool(const WritePieceFn& write)>& produce,
                     std::string* error = nullptr);

bool FileExists(const std::string& path);

}  // namespace Platform
