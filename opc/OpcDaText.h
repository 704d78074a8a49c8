// The single-byte form of OPC DA texts where the system takes bytes (a host name for the name
// look-up). All or nothing: a text with a character the code page lacks gives "".
#pragma once

#include <string>
#include <string_view>

std::string OpcDaHostText(std::wstring_view text);
