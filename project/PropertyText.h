// Implementation detail of the project writer and reader: a property record's value as the text
// of its per-property attribute, converted by the codec of the record's type name.
#pragma once

#include <string>
#include <string_view>

#include "project/CComponentPropertyList.h"
#include "project/ProjectFormat.h"

// The file's entry for the record's type name; null when the record is neither written nor read.
const ProjectXml::PropertyType* FileTypeOf(const PropertyRecord& record);

std::wstring FormatPropertyText(const PropertyRecord& record, ProjectXml::PropertyCodec codec);
// Throws com::ComError when the value does not fit the record's VARTYPE; the slot is then kept.
void ParsePropertyText(PropertyRecord& record, ProjectXml::PropertyCodec codec, std::wstring_view text);
