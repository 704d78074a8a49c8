// The string table's loader: every user-visible text of the program is loaded by id through it.
//
// Ids are named in StringIds.h. An id without a text gives empty text and a debug line on stderr,
// so a missing string shows as a gap, never as a failure.
#pragma once

#include <cstdint>
#include <string>

std::wstring LoadResString(std::uint32_t id);
