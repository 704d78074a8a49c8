/*
 * Narrows by plain copying, once every character is within 1 to 127.
 */
#include "opc/OpcDaText.h"

#include <algorithm>

std::string OpcDaHostText(std::wstring_view text) {
    if (!std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 0x80; })) return {};
    return std::string(text.begin(), text.end());
}
