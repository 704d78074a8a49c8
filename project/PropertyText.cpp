/*
 * Converts a property record's slot value to attribute text and back. Both directions switch on
 * the codec passed in: formatting reads the slot into a Variant, coerces it to the codec's type
 * and prints that, while parsing builds a Variant from the text and hands it to StoreSlot. The two
 * must get the same codec for a value to survive the round trip.
 */
#include "project/PropertyText.h"

using namespace ProjectXml;
using com::Variant;

const PropertyType* FileTypeOf(const PropertyRecord& record) { return FindPropertyType(record.m_strTypeName); }

std::wstring FormatPropertyText(const PropertyRecord& record, PropertyCodec codec) {
    const Variant value = SlotValue(record);
    switch (codec) {
    case PropertyCodec::Bool: return FormatBool(value.ToBool());
    case PropertyCodec::Int16: return FormatInteger(value.ToI2());
    case PropertyCodec::Int32: return FormatInteger(value.ToI4());
    // Both unsigned widths share the 32-bit conversion, since a 16-bit value fits it and prints
    // the same digits.
    case PropertyCodec::UInt16:
    case PropertyCodec::UInt32: return FormatInteger(value.ToUI4());
    case PropertyCodec::Int64: return FormatInteger(value.ToI8());
    case PropertyCodec::UInt64: return FormatInteger(value.ToUI8());
    case PropertyCodec::Float: return FormatFloat(value.ToR4());
    case PropertyCodec::Double: return FormatDouble(value.ToR8());
    case PropertyCodec::Text: return value.ToWString();
    }
    // A codec that no case names gives empty text; parsing leaves the slot untouched then.
    return {};
}

void ParsePropertyText(PropertyRecord& record, PropertyCodec codec, std::wstring_view text) {
    switch (codec) {
    case PropertyCodec::Bool: StoreSlot(record, Variant(ParseBool(text))); break;
    case PropertyCodec::Int16: StoreSlot(record, Variant(ParseInt16(text))); break;
    case PropertyCodec::Int32: StoreSlot(record, Variant(ParseInt32(text))); break;
    case PropertyCodec::UInt16: StoreSlot(record, Variant(ParseUInt16(text))); break;
    case PropertyCodec::UInt32: StoreSlot(record, Variant(ParseUInt32(text))); break;
    case PropertyCodec::Int64: StoreSlot(record, Variant(ParseInt64(text))); break;
    case PropertyCodec::UInt64: StoreSlot(record, Variant(ParseUInt64(text))); break;
    case PropertyCodec::Float: StoreSlot(record, Variant(ParseFloat(text))); break;
    case PropertyCodec::Double: StoreSlot(record, Variant(ParseDouble(text))); break;
    case PropertyCodec::Text: StoreSlot(record, Variant(std::wstring(text))); break;
    }
}
