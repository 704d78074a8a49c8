// The program's private per-user folder for files no other user may see or replace: the
// extracted project of a built executable and the single-instance locks.
#pragma once

#include <filesystem>
#include <optional>

// $XDG_RUNTIME_DIR/quorvel, or quorvel-<uid> in the temporary folder when there is no runtime
// folder: created with mode 0700 when missing. None when the folder cannot be made, or when
// what stands there is not a directory of this user's that only this user can reach.
std::optional<std::filesystem::path> PrivateFolder();
