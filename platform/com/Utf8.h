// Implementation detail of the COM layer: UTF-8 for texts that leave the program as bytes
// (exception texts, file names). Not part of the layer's interface.
#pragma once

#include <string>
#include <string_view>

namespace com::detail {

std::string WideToUtf8(std::wstring_view text);
// Malformed bytes become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

}  // namespace com::detail
