#include "platform/exe/ResourceTrailer.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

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
    if (!id || !size || *size > fileSize - kFooterSize)
        return std::nullopt;
    return TrailerInfo{*id, *size, fileSize - kFooterSize - *size};
}

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

bool CopyPrefix(std::ifstream& in, std::ofstream& out, std::uint64_t count)
{
    char buffer[64 * 1024];
    while (count > 0) {
        const auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(count, sizeof(buffer)));
        if (!in.read(buffer, chunk) || !out.write(buffer, chunk))
            return false;
        count -= static_cast<std::uint64_t>(chunk);
    }
    return true;
}

// A temporary name beside the target, so that the final rename stays on one file system.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target)
{
    std::filesystem::path temporary = target;
    temporary += ".part-" + std::to_string(::getpid());
    return temporary;
}

} // namespace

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
    return data;
}

bool WriteWithResource(const std::filesystem::path& source, const std::filesystem::path& target,
                       std::uint32_t id, const std::vector<std::uint8_t>& data, std::string* error)
{
    std::error_code fsError;
    const std::uint64_t sourceSize = std::filesystem::file_size(source, fsError);
    if (fsError) {
        SetError(error, "cannot read " + source.string() + ": " + fsError.message());
        return false;
    }
    const auto oldTrailer = FindTrailer(source);
    const std::uint64_t imageSize = oldTrailer ? oldTrailer->offset : sourceSize;

    const std::filesystem::path temporary = TemporaryBeside(target);
    {
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::string footer = FormatFooter(id, data.size());
        const bool written = in && out && CopyPrefix(in, out, imageSize) &&
                             out.write(reinterpret_cast<const char*>(data.data()),
                                       static_cast<std::streamsize>(data.size())) &&
                             out.write(footer.data(), static_cast<std::streamsize>(footer.size())) &&
                             out.flush();
        if (!written) {
            out.close();
            std::filesystem::remove(temporary, fsError);
            SetError(error, "cannot write " + temporary.string());
            return false;
        }
    }
    std::filesystem::permissions(temporary, std::filesystem::status(source).permissions(), fsError);
    std::filesystem::rename(temporary, target, fsError);
    if (fsError) {
        std::filesystem::remove(temporary, fsError);
        SetError(error, "cannot replace " + target.string());
        return false;
    }
    return true;
}

} // namespace exe
