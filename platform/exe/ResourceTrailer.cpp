/*
 * Reads and writes a resource stored behind an executable's image, located from a fixed-size
 * footer at the very end of the file. FindTrailer validates that footer and derives where the
 * resource begins; ReadResource uses the result to load the bytes, and WriteWithResource uses it
 * to cut off an old trailer before appending a new one. Writing goes through ReplaceFileContents,
 * so the output appears only once image, data and footer are all complete.
 */
#include "platform/exe/ResourceTrailer.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/exe/FileReplace.h"

namespace exe {

namespace {

constexpr char kMagic[] = "QRVLTRLR";
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;
constexpr std::size_t kIdDigits = 8;
constexpr std::size_t kSizeDigits = 16;
static_assert(kMagicSize + kIdDigits + kSizeDigits == kFooterSize);

// Exactly `digits` upper- or lower-case hex digits.
template <class T>
std::optional<T> ParseHex(const char* text, std::size_t digits)
{
    T value = 0;
    const auto [end, error] = std::from_chars(text, text + digits, value, 16);
    if (error != std::errc() || end != text + digits)
        return std::nullopt;
    return value;
}

std::optional<TrailerInfo> ParseFooter(const char* footer, std::uint64_t fileSize)
{
    if (std::memcmp(footer, kMagic, kMagicSize) != 0)
        return std::nullopt;
    const auto id = ParseHex<std::uint32_t>(footer + kMagicSize, kIdDigits);
    const auto size = ParseHex<std::uint64_t>(footer + kMagicSize + kIdDigits, kSizeDigits);
    // The subtraction cannot wrap, because FindTrailer has already rejected files shorter than a
    // footer. In a file of 1000 bytes with a resource of 100, the limit is 968 and the offset 1000
    // - 32 - 100 = 868.
    if (!id || !size || *size > fileSize - kFooterSize)
        return std::nullopt;
    return TrailerInfo{*id, *size, fileSize - kFooterSize - *size};
}

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// Copies exactly count bytes and fails if the input ends early. A count of 150000 goes out as
// 65536, 65536 and 18928 bytes.
bool CopyPrefix(std::ifstream& in, int fd, std::uint64_t count)
{
    char buffer[64 * 1024];
    while (count > 0) {
        const auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(count, sizeof(buffer)));
        if (!in.read(buffer, chunk) || !WriteAll(fd, buffer, static_cast<std::size_t>(chunk)))
            return false;
        count -= static_cast<std::uint64_t>(chunk);
    }
    return true;
}

} // namespace

// Id 358 and size 15 give the magic, "00000166" and "000000000000000F". The buffer has one byte
// more than the footer for snprintf's terminating zero, which the returned string leaves out.
std::string FormatFooter(std::uint32_t id, std::uint64_t size)
{
    char footer[kFooterSize + 1];
    std::snprintf(footer, sizeof(footer), "%s%08X%016llX", kMagic, static_cast<unsigned>(id),
                  static_cast<unsigned long long>(size));
    return std::string(footer, kFooterSize);
}

std::optional<TrailerInfo> FindTrailer(const std::filesystem::path& file)
{
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(file, error);
    if (error || fileSize < kFooterSize)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    char footer[kFooterSize];
    if (!in.seekg(static_cast<std::streamoff>(fileSize - kFooterSize)) || !in.read(footer, kFooterSize))
        return std::nullopt;
    return ParseFooter(footer, fileSize);
}

std::optional<std::vector<std::uint8_t>> ReadResource(const std::filesystem::path& file, std::uint32_t id)
{
    const auto trailer = FindTrailer(file);
    if (!trailer || trailer->id != id)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> data(trailer->size);
    if (!in.seekg(static_cast<std::streamoff>(trailer->offset)) ||
        !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        return std::nullopt;
    // A resource of size 0 comes back as an empty vector, distinct from the nullopt for a missing
    // one.
    return data;
}

bool WriteWithResource(const std::filesystem::path& source, const std::filesystem::path& target,
                       std::uint32_t id, const std::vector<std::uint8_t>& data, std::string* error)
{
    struct stat sourceInfo {};
    if (::stat(source.c_str(), &sourceInfo) != 0) {
        SetError(error, "cannot read " + source.string() + ": " + std::strerror(errno));
        return false;
    }
    const auto oldTrailer = FindTrailer(source);
    // Without an old trailer the whole source is the image. With one, copying stops at its offset,
    // so repeated writes replace the resource instead of stacking trailers.
    const std::uint64_t imageSize = oldTrailer ? oldTrailer->offset : static_cast<std::uint64_t>(sourceInfo.st_size);
    std::ifstream in(source, std::ios::binary);
    const std::string footer = FormatFooter(id, data.size());
    const auto write = [&](int fd) {
        return in && CopyPrefix(in, fd, imageSize) && WriteAll(fd, data.data(), data.size()) &&
               WriteAll(fd, footer.data(), footer.size());
    };
    return ReplaceFileContents(target, target.filename().string() + ".part-", write, error,
                               static_cast<int>(sourceInfo.st_mode & 07777));
}

} // namespace exe
