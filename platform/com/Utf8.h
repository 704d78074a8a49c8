// UTF-8 for texts that leave the program as bytes (files and file names, XML, exception texts):
// the one codec of the program, which the other layers use as well. Wide text is UTF-32 here,
// but text that came through a BSTR may still hold UTF-16 surrogate pairs; a pair is one
// character.
#pragma once

#include <string>
#include <string_view>

namespace com {

// What is no character (a lone surrogate, a value past U+10FFFF) becomes U+FFFD, and so does
// every character that `allowed` refuses; *replaced is set when anything was replaced.
std::string WideToUtf8(std::wstring_view text, bool (*allowed)(char32_t) = nullptr, bool* replaced = nullptr);
// Malformed bytes become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

}  // namespace com
