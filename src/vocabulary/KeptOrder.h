#pragma once
// The order of a big table's words kept beside its vocabulary file, as "<file>.order", so that
// the next start need not sort them again: the indexes in their order, under the stamp of the
// version of the file they were made for. It is only a shortcut: the reader checks that every
// word comes after the one before, and sorts when anything is amiss.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "vocabulary/Collation.h"

namespace Collation {

// The side file of the vocabulary file `name`.
std::string KeptOrderFile(const std::string& name);

// The order of `count` words kept for the version `stamp` of `name`, each index below `count`;
// nothing when there is no side file (or a link, or anything but a plain file, in its place), or it
// was made for another version or count, or it is not one this program writes. Shares nothing with
// other threads, so that the order can be read on one while the windows are made.
std::optional<TOrderedWords> ReadKeptOrder(const std::string& name,
                                           const Platform::FileStamp& stamp, std::size_t count);

// Keeps the order beside `name` for its version `stamp`, through the one save routine (with no
// backup: it is made again whenever it is missing), unless something other than a plain file
// stands in its place. False when it is not written; nobody is told, the next start sorts
// instead.
bool WriteKeptOrder(const std::string& name, const Platform::FileStamp& stamp,
                    const TOrderedWords& order);

}  // namespace Collation
