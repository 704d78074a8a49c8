// What an OPC UA value becomes for a component, and what a component's value becomes for a
// node of a given type.
#pragma once

#include <optional>
#include <string>

#include "opc/OpcUaAdapter.h"
#include "platform/com/Variant.h"

// VT_EMPTY, with known false, for a type that has no VARIANT form.
com::Variant UaToVariant(const UaValue& value, bool& known);

// The value for a node whose values are of type target; none, with the reason, when it has no
// form in that type or does not fit it.
std::optional<UaValue> VariantToUa(const com::Variant& value, UaType target, std::wstring& whyNot);

// The value as the debug lines show it.
std::wstring UaValueText(const UaValue& value);

// The library's DateTime (100 ns ticks since 1601) and the VARIANT date (days since 1899-12-30).
double UaDateTimeToDate(std::int64_t ticks);
std::optional<std::int64_t> DateToUaDateTime(double days);
