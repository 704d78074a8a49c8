/*
 * Answers existence checks on wide paths; a failed lookup counts as absent instead of throwing.
 */
#include "platform/services/KynFile.h"

#include <filesystem>
#include <system_error>

#include "platform/services/Folders.h"

int kfFileExistsW(const wchar_t* path) {
    if (!path || !*path) return 0;
    std::error_code error;
    return std::filesystem::exists(services::WideToPath(path), error) ? 1 : 0;
}
