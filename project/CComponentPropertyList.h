// CComponentPropertyList: one placed component as a flat list of PropertyRecords, read from its
// control's type information with the current values, or the fixed pair of a group comment. The
// project writer and reader, the twin synchronisation and the panes read and write components
// through it; every value crosses to the control as a property get or put by DISPID.
//
// A record keeps its value in the slot of its VARTYPE (short for VT_I2, long for VT_I4 and
// colours, ...); SlotValue and StoreSlot are the one way in and out of the slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/TypeInfo.h"
#include "platform/com/Variant.h"

class ControlWindow;

struct PropertyRecord {
    std::wstring m_strName;
    std::wstring m_strDescription;
    std::wstring m_strTypeName;   // from PropertyTypeName, or "OLE_COLOR", or empty
    com::VARTYPE m_vt = com::VT_EMPTY;
    com::DISPID m_dispid = 0;
    std::int16_t m_nShort = 0;
    std::int32_t m_nLong = 0;
    float m_fFloat = 0;
    double m_dDouble = 0;
    std::wstring m_strValue;
    bool m_bValue = false;
    std::uint32_t m_nWord = 0;
    std::uint32_t m_nDword = 0;
    std::int64_t m_nLongLong = 0;
    std::uint64_t m_nULongLong = 0;
    std::int32_t m_nInt = 0;
    std::uint32_t m_nUInt = 0;
    int m_nComponentIndex = -1;
};

// The type-name text of a VARTYPE; empty for a type without one.
std::wstring PropertyTypeName(com::VARTYPE vt);

// The value of the record's slot as a variant of its VARTYPE; empty for a type without a slot.
com::Variant SlotValue(const PropertyRecord& record);
// Converts the value to the record's VARTYPE into its slot; throws com::ComError when it does not
// convert, and the slot keeps its value.
void StoreSlot(PropertyRecord& record, const com::Variant& value);

// Which properties ReadFromControl lists.
enum class PropertyScope {
    Selection,   // those with DISPID 200 or above only while exactly one component is selected
    Whole,       // all, as for a single selected component: what files and twins hold
};

class CComponentPropertyList {
public:
    // Replaces the records by the control's properties; a null control changes nothing. Without
    // a window or type information the list is left empty.
    void ReadFromControl(int index, ControlWindow* control, const std::wstring& progId,
                         PropertyScope scope = PropertyScope::Selection);
    // Replaces the records by "GroupName" and "GroupColor" of a group comment; an index outside
    // the component table changes nothing.
    void GetGroupBoxProperties(int index);

    const std::wstring& Name() const { return m_strName; }
    const std::vector<PropertyRecord>& Records() const { return m_Records; }
    std::vector<PropertyRecord>& Records() { return m_Records; }
    ControlWindow* Control() const { return m_pControl; }

private:
    void AddAccessorRecords(const com::TypeInfo& types, int index);
    void AddPropertyRecords(const com::TypeInfo& types, const com::DispatchPtr& object, int index, bool whole);
    void ReadValue(PropertyRecord& record, const com::DispatchPtr& object, int index) const;

    std::wstring m_strName;
    std::vector<PropertyRecord> m_Records;
    ControlWindow* m_pControl = nullptr;
};
