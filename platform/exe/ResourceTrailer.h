// The resource trailer: data that an executable carries after its ELF image, in place of the
// RCDATA resources of the program's original platform. The loader never maps bytes past the
// image, so a trailer does not change what the executable runs.
//
// Layout at the end of the file: the resource's bytes, then a footer of kFooterSize ASCII bytes,
// "QRVLTRLR" + the resource id in 8 hex digits + the byte count in 16 hex digits. The footer is
// plain text so that the build can stamp the editor's placeholder with CMake alone. A file whose
// last bytes are no valid footer carries no resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace exe {

// The one resource the program embeds: the project of a built executable.
inline constexpr std::uint32_t kEmbeddedProjectId = 358;
// The editor's own executable carries a placeholder of this size; a resource of this size or
// less is no project.
inline constexpr std::uint64_t kPlaceholderSize = 15;
inline constexpr std::size_t kFooterSize = 32;

struct TrailerInfo {
    std::uint32_t id = 0;
    std::uint64_t size = 0;     // bytes of the resource
    std::uint64_t offset = 0;   // where they begin; also the size of the image before them
};

// The trailer of the file, when it has a valid one.
std::optional<TrailerInfo> FindTrailer(const std::filesystem::path& file);
// The resource's bytes when the file's trailer holds that id; none otherwise or on a read error.
std::optional<std::vector<std::uint8_t>> ReadResource(const std::filesystem::path& file, std::uint32_t id);

// Writes target as a copy of source without source's trailer, followed by the resource. The
// target is replaced only by a complete new file, with source's permissions; on failure it is
// left as it was and the error text says why.
bool WriteWithResource(const std::filesystem::path& source, const std::filesystem::path& target,
                       std::uint32_t id, const std::vector<std::uint8_t>& data, std::string* error = nullptr);

// The footer for a resource of that id and size.
std::string FormatFooter(std::uint32_t id, std::uint64_t size);

}  // namespace exe
