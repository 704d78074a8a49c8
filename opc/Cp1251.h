// Windows-1251: the single-byte text of OPC DA servers and of older OPC UA servers.
// Both conversions are all or nothing: text that has no form in the other encoding gives an
// empty result, never a partly converted one.
#pragma once

#include <string>
#include <string_view>

std::wstring Cp1251ToWide(std::string_view bytes);
std::string WideToCp1251(std::wstring_view text);
