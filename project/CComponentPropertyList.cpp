/*
 * Turns one component into a list of PropertyRecords by walking its control's type information and
 * reading the current values through automation. ReadFromControl obtains the automation object,
 * then AddAccessorRecords appends the get and put functions and AddPropertyRecords the variables
 * after them, with ReadValue filling the slot of each variable. Accessor records carry only text
 * and keep VT_EMPTY, so SlotValue yields an empty variant for them. GetGroupBoxProperties builds
 * its two records from the component table without asking a control. Both ways of filling clear
 * m_Records first, so references into an earlier list do not survive.
 */
#include "project/CComponentPropertyList.h"

#include <algorithm>
#include <cwctype>

#include "model/CCommon.h"
#include "model/ComponentDispids.h"
#include "model/ControlWindow.h"
#include "platform/com/Dispatch.h"
#include "project/ProjectFormat.h"
#include "res/StringIds.h"
#include "res/Strings.h"

namespace {

using namespace com;

// Properties from this DISPID on are the common ones, listed only for a single component.
constexpr DISPID kFirstCommonDispid = 200;
// A boolean the components declare but the list never shows.
constexpr DISPID kHiddenBoolDispid = 224;

struct TypeNameEntry {
    VARTYPE vt;
    const wchar_t* name;
};

// A type missing here gets an empty name, and AddPropertyRecords then leaves the property out.
// VT_LPSTR and VT_LPWSTR are named, so they are listed although no slot holds their value.
constexpr TypeNameEntry kTypeNames[] = {
    {VT_I2, L"short"},     {VT_I4, L"long"},         {VT_R4, L"float"},      {VT_R8, L"double"},
    {VT_BSTR, L"LPCOLESTR"}, {VT_BOOL, L"VARIANT_BOOL"}, {VT_UI2, L"WORD"},     {VT_UI4, L"DWORD"},
    {VT_I8, L"LONGLONG"},  {VT_UI8, L"ULONGLONG"},   {VT_INT, L"int"},       {VT_UINT, L"UINT"},
    {VT_LPSTR, L"VT_LPSTR"}, {VT_LPWSTR, L"VT_LPWSTR"},
};

// A colour has no VARTYPE of its own: its record keeps VT_I4 and the long slot, and only this type
// name sets it apart.
constexpr const wchar_t* kColorTypeName = L"OLE_COLOR";

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

bool IsGeometryName(const std::wstring& lowerName) {
    return Contains(lowerName, L"width") || Contains(lowerName, L"left") || Contains(lowerName, L"top") ||
           Contains(lowerName, L"height");
}

// A design instance's geometry lives in its record, not in its control.
void ReadRecordGeometry(PropertyRecord& record, const std::wstring& lowerName, const ComponentRecord& component) {
    const win::RECT& box = component.m_rcDisplayBox;
    record.m_nDword = 0;
    if (lowerName == L"width") record.m_nLong = box.right - box.left;
    else if (lowerName == L"height") record.m_nLong = box.bottom - box.top;
    else if (lowerName == L"left") record.m_nLong = box.left;
    else if (lowerName == L"top") record.m_nLong = box.top;
}

// Gives "short, float" for VT_I2 and VT_R4, and an empty text for no parameters. A type without a
// name leaves its place between the commas empty.
std::wstring JoinTypeNames(const std::vector<VARTYPE>& types) {
    std::wstring text;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) text += L", ";
        text += PropertyTypeName(types[i]);
    }
    return text;
}

}  // namespace

std::wstring PropertyTypeName(VARTYPE vt) {
    for (const TypeNameEntry& entry : kTypeNames)
        if (entry.vt == vt) return entry.name;
    return {};
}

Variant SlotValue(const PropertyRecord& record) {
    switch (record.m_vt) {
    case VT_I2: return Variant(record.m_nShort);
    case VT_I4: return Variant(record.m_nLong);
    case VT_R4: return Variant(record.m_fFloat);
    case VT_R8: return Variant(record.m_dDouble);
    case VT_BSTR: return Variant(record.m_strValue);
    case VT_BOOL: return Variant(record.m_bValue);
    // m_nWord is 32 bits wide; the cast makes the variant from a 16-bit value instead of a 32-bit
    // one like the VT_UI4 case.
    case VT_UI2: return Variant(static_cast<std::uint16_t>(record.m_nWord));
    case VT_UI4: return Variant(record.m_nDword);
    case VT_I8: return Variant(record.m_nLongLong);
    case VT_UI8: return Variant(record.m_nULongLong);
    // m_nInt has the same C++ type as m_nLong, so a plain constructor could not tell VT_INT from
    // VT_I4; the named factories keep the two apart, and likewise VT_UINT from VT_UI4.
    case VT_INT: return Variant::Int(record.m_nInt);
    case VT_UINT: return Variant::UInt(record.m_nUInt);
    default: return {};
    }
}

void StoreSlot(PropertyRecord& record, const Variant& value) {
    switch (record.m_vt) {
    case VT_I2: record.m_nShort = value.ToI2(); break;
    case VT_I4: record.m_nLong = value.ToI4(); break;
    case VT_R4: record.m_fFloat = value.ToR4(); break;
    case VT_R8: record.m_dDouble = value.ToR8(); break;
    case VT_BSTR: record.m_strValue = value.ToWString(); break;
    case VT_BOOL: record.m_bValue = value.ToBool(); break;
    case VT_UI2: record.m_nWord = value.ToUI2(); break;
    case VT_UI4: record.m_nDword = value.ToUI4(); break;
    case VT_I8: record.m_nLongLong = value.ToI8(); break;
    case VT_UI8: record.m_nULongLong = value.ToUI8(); break;
    case VT_INT: record.m_nInt = value.ToI4(); break;
    case VT_UINT: record.m_nUInt = value.ToUI4(); break;
    // Types without a slot, such as VT_EMPTY or VT_LPSTR, are ignored without an error.
    default: break;
    }
}

void CComponentPropertyList::ReadFromControl(int index, ControlWindow* control, const std::wstring& progId,
                                             PropertyScope scope) {
    if (!control) return;
    m_pControl = control;
    m_strName = progId;
    DispatchPtr object;
    // Without a window the control is not asked at all; object stays null and the list ends up
    // empty.
    if (control->GetSafeHwnd()) {
        try {
            object = control->GetProperty(dispid::DISPID_KYN_DISPATCH).ToDispatch();
        } catch (const ComError&) {
            // Without its automation object a component lists no properties.
        }
    }
    m_Records.clear();
    const TypeInfo* types = object ? object->GetTypeInfo() : nullptr;
    if (!types) return;
    AddAccessorRecords(*types, index);
    // Counts the selection at the time of the call, not whether this component is the selected
    // one.
    const bool whole = scope == PropertyScope::Whole || Common().m_SelectedComponents.size() == 1;
    AddPropertyRecords(*types, object, index, whole);
}

void CComponentPropertyList::AddAccessorRecords(const TypeInfo& types, int index) {
    // The type information has no count to loop over: a null description marks the end.
    for (std::size_t i = 0; const FuncDesc* func = types.GetFuncDesc(i); ++i) {
        if (func->invokeKind != InvokeKind::PropertyGet && func->invokeKind != InvokeKind::PropertyPut) continue;
        PropertyRecord& record = m_Records.emplace_back();
        record.m_strName = func->name;
        // A getter X returning VT_I4 with one VT_I2 parameter reads "long X(short)", with its
        // documentation on the next line.
        record.m_strDescription = PropertyTypeName(func->returnType) + L" " + func->name + L"(" +
                                  JoinTypeNames(func->paramTypes) + L")\n" + func->doc;
        record.m_nComponentIndex = index;
    }
}

void CComponentPropertyList::AddPropertyRecords(const TypeInfo& types, const DispatchPtr& object, int index,
                                                bool whole) {
    for (std::size_t i = 0; const VarDesc* var = types.GetVarDesc(i); ++i) {
        // This DISPID lies above kFirstCommonDispid, so the test below would let it through for a
        // whole listing; it needs its own check.
        if (var->type == VT_BOOL && var->memid == kHiddenBoolDispid) continue;
        // The name is compared in lower case, so a VT_I4 called "BackColor" counts as a colour,
        // while a VT_UI4 of that name does not.
        const bool colour = var->type == VT_I4 && Contains(Lower(var->name), L"color");
        const std::wstring typeName = colour ? kColorTypeName : PropertyTypeName(var->type);
        // With several components selected and Selection scope, DISPID 199 is listed and 200 is
        // not.
        if (typeName.empty() || (var->memid >= kFirstCommonDispid && !whole)) continue;
        PropertyRecord& record = m_Records.emplace_back();
        record.m_strName = var->name;
        record.m_strDescription = var->doc;
        record.m_strTypeName = typeName;
        record.m_vt = var->type;
        record.m_dispid = var->memid;
        record.m_nComponentIndex = index;
        // Type and DISPID must be set before this call: ReadValue picks the slot by the one and
        // asks the control by the other.
        ReadValue(record, object, index);
    }
}

// A value that cannot be read leaves the record with its zero value.
void CComponentPropertyList::ReadValue(PropertyRecord& record, const DispatchPtr& object, int index) const {
    if (record.m_vt == VT_LPSTR || record.m_vt == VT_LPWSTR) return;
    const CCommon& model = Common();
    // The index is checked before it is used on the table. Other types, and instances with
    // m_bOperate set, go on to the control below.
    if (record.m_vt == VT_UI4 && model.IsValidComponent(index) && !model.m_Components[index].m_bOperate) {
        const std::wstring lowerName = Lower(record.m_strName);
        if (IsGeometryName(lowerName)) {
            ReadRecordGeometry(record, lowerName, model.m_Components[index]);
            return;
        }
    }
    // The catch is per property, so one unreadable value does not cost the rest of the list.
    try {
        StoreSlot(record, GetProperty(object, record.m_dispid));
    } catch (const ComError&) {
        // A property the control will not read shows its default value.
    }
}

void CComponentPropertyList::GetGroupBoxProperties(int index) {
    const CCommon& model = Common();
    // Checked before anything is cleared, so a bad index leaves the earlier list and name in
    // place.
    if (!model.IsValidComponent(index)) return;
    const ComponentRecord& component = model.m_Components[index];
    m_Records.clear();
    m_strName = component.m_strProgID;

    PropertyRecord& name = m_Records.emplace_back();
    name.m_strName = ProjectXml::ComponentAttr::GroupName;
    name.m_strTypeName = PropertyTypeName(VT_BSTR);
    name.m_vt = VT_BSTR;
    name.m_strDescription = LoadResString(IDS_GROUP_NAME);
    name.m_strValue = component.m_strCaption;
    name.m_nComponentIndex = index;

    // Appending may reallocate m_Records, so the name reference above must not be used from here
    // on.
    PropertyRecord& colour = m_Records.emplace_back();
    colour.m_strName = ProjectXml::ComponentAttr::GroupColor;
    colour.m_strTypeName = kColorTypeName;
    colour.m_vt = VT_I4;
    colour.m_strDescription = LoadResString(IDS_GROUP_COLOR);
    // The record is VT_I4, so the colour goes into the signed long slot, where SlotValue looks for
    // it.
    colour.m_nLong = static_cast<std::int32_t>(component.m_crColor);
    colour.m_nComponentIndex = index;
}
