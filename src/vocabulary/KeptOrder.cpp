/*
 * Stores a word order as a 64-byte header followed by raw indexes, and reads it back only if it
 * still fits the vocabulary file. Writer and reader build the header with the same function, so a
 * match is a plain byte comparison. Reading streams through a callback that may get the file cut
 * at any byte, while writing hands over bounded pieces. Refused contents and exhausted memory give
 * an empty result or false.
 */
#include "vocabulary/KeptOrder.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

namespace Collation {
namespace {

// "Tolvane order 1\n", the stamp's five numbers, the count; then an index in four bytes a
// word. Numbers are little-endian.
constexpr std::string_view Magic("Tolvane order 1\n", 16);
// 16 bytes of magic and six 8-byte numbers make 64, so a file for 1000 words is 64 + 4 * 1000 =
// 4064 bytes long.
constexpr std::size_t HeaderSize = Magic.size() + 6 * 8;
constexpr std::size_t IndexesAPiece = 1u << 16;

// Shifting keeps the file the same whatever the machine's byte order: 258 in four bytes becomes 02
// 01 00 00.
void PutNumber(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

std::string Header(const Platform::FileStamp& stamp, std::size_t count) {
    std::string header(Magic);
    for (const std::uint64_t n :
         {stamp.device, stamp.inode, static_cast<std::uint64_t>(stamp.size),
          static_cast<std::uint64_t>(stamp.modifiedNs), static_cast<std::uint64_t>(stamp.changedNs),
          static_cast<std::uint64_t>(count)})
        PutNumber(header, n, 8);
    return header;
}

}  // namespace

std::string KeptOrderFile(const std::string& name) { return name + ".order"; }

std::optional<TOrderedWords> ReadKeptOrder(const std::string& name,
                                           const Platform::FileStamp& stamp, std::size_t count) {
    const std::string path = KeptOrderFile(name);
    if (!Platform::PlainFileOrNothing(path)) return std::nullopt;
    const std::optional<std::int64_t> size = Platform::RegularFileSize(path);
    // Checked before the reserve below, so a count that doesn't match the file costs no memory and
    // no reading.
    if (!size || static_cast<std::uint64_t>(*size) != HeaderSize + std::uint64_t{4} * count)
        return std::nullopt;
    try {
        const std::string header = Header(stamp, count);
        std::string head;
        TOrderedWords indexes;
        indexes.reserve(count);
        std::array<unsigned char, 4> part{};  // an index cut by the end of a piece
        std::size_t partSize = 0;
        bool good = true;
        const auto take = [&](std::string_view piece) {
            if (head.size() < HeaderSize) {
                const std::size_t n = std::min(piece.size(), HeaderSize - head.size());
                head.append(piece.substr(0, n));
                piece.remove_prefix(n);
                // Compared once, when the last header byte has arrived; later pieces skip this
                // block and go straight to the indexes.
                if (head.size() == HeaderSize && head != header) good = false;
            }
            const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
            const auto* const end = p + piece.size();
            while (good && p < end) {
                std::uint32_t index = 0;
                // Whole indexes are taken directly only when no cut one is pending. If a piece
                // ends with 6 bytes left, 4 make an index and 2 wait in `part` for the next
                // piece's first 2.
                if (partSize == 0 && end - p >= 4) {
                    index = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
                    p += 4;
                } else {
                    part[partSize++] = *p++;
                    if (partSize < 4) continue;
                    partSize = 0;
                    index = part[0] | part[1] << 8 | part[2] << 16 | std::uint32_t{part[3]} << 24;
                }
                // Only range and number are checked here: for two words, 0, 0 passes as well as 1,
                // 0.
                if (index >= count || indexes.size() == count) good = false;
                indexes.push_back({index});
            }
            return good;
        };
        // Read as one of several threads may read: a side file that cannot be read is marked
        // nowhere and told to nobody, it is simply made again.
        if (!Platform::ReadFileRangeInPieces(path, 0, static_cast<std::uint64_t>(*size),
                                             std::size_t{1} << 20, take))
            return std::nullopt;
        // `good` is tested again because a refusal in the last piece must also discard the result.
        if (!good || head.size() != HeaderSize || indexes.size() != count || partSize != 0)
            return std::nullopt;
        return indexes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool WriteKeptOrder(const std::string& name, const Platform::FileStamp& stamp,
                    const TOrderedWords& order) {
    const std::string path = KeptOrderFile(name);
    // A link or anything else in its place is left as it is: the save would follow a link to
    // whatever file it names.
    if (!Platform::PlainFileOrNothing(path)) return false;
    const auto produce = [&](const Platform::WritePieceFn& write) {
        std::string piece = Header(stamp, order.size());
        for (std::size_t first = 0; first < order.size(); first += IndexesAPiece) {
            const std::size_t last = std::min(order.size(), first + IndexesAPiece);
            piece.reserve(piece.size() + 4 * (last - first));
            for (std::size_t place = first; place < last; ++place)
                PutNumber(piece, order[place].Index, 4);
            if (!write(piece)) return false;
            piece.clear();
        }
        // An empty order never enters the loop, so its header is still unwritten here; otherwise
        // the piece was cleared.
        return piece.empty() || write(piece);
    };
    try {
        return Platform::ReplaceFileWith(path, produce, nullptr, Platform::TOldVersion::NoBackup);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace Collation
