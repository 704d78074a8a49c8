/*
 * Checks how callers reach an object's members by DISPID through a table of rows. Meter supplies
 * the object: its table ties numbers to lambdas that read, write or act on its fields, and the
 * tests call them through DispatchPtr with GetProperty, PutProperty, CallMethod or Invoke.
 * Arguments and results pass as Variants and are converted to the types the row declares. Further
 * tests cover the error codes of refused calls, the type information the table yields, tables
 * derived from another, and the lifetime of the object, which g_destroyed tracks.
 */
#include "platform/com/Dispatch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ErrorCode.h"

namespace com {
namespace {

constexpr DISPID kLevel = 3;
constexpr DISPID kName = 4;
constexpr DISPID kSerial = 5;
constexpr DISPID kScale = 10;
constexpr DISPID kSplit = 11;
constexpr DISPID kItem = 12;
constexpr DISPID kExtra = 40;
constexpr DISPID kFaulty = 41;

// Counts destroyed Meters across the whole test program, so a test that reads it has to set it to
// zero first.
int g_destroyed = 0;

class Meter : public TableDispatchObject {
public:
    // A test may hand in another table, such as one derived from Table(), and so give the same
    // class extra rows.
    explicit Meter(std::shared_ptr<const MemberTable> table = Table()) : TableDispatchObject(std::move(table)) {}
    ~Meter() override { ++g_destroyed; }

    static std::shared_ptr<const MemberTable> Table() {
        // Built once, on the first call, and shared by the Meters that are made without a table of
        // their own.
        static const auto table = [] {
            auto t = std::make_shared<MemberTable>(L"Meter");
            t->Property<Meter>(kLevel, L"Level", VT_R4, L"Current level",
                               [](Meter& m) { return Variant(m.level); },
                               [](Meter& m, const Variant& v) { m.level = v.ToR4(); });
            t->Property<Meter>(kName, L"Name", VT_BSTR, L"Shown name", [](Meter& m) { return Variant(m.name); },
                               [](Meter& m, const Variant& v) { m.name = v.ToWString(); });
            // The getter answers with text although the row declares VT_I4, so reading it shows
            // the conversion of results: L"77" arrives as 77. Without a setter, a put is refused
            // with DISP_E_MEMBERNOTFOUND.
            t->Property<Meter>(kSerial, L"Serial", VT_I4, L"Read-only", [](Meter&) { return Variant(L"77"); });
            // Throws a standard exception rather than a ComError; the caller still gets a
            // ComError, with DISP_E_EXCEPTION.
            t->Property<Meter>(kFaulty, L"Faulty", VT_I4, L"Fails inside",
                               [](Meter&) -> Variant { throw std::out_of_range("no such channel"); });
            t->Method<Meter>(kScale, L"Scale", VT_R8, {VT_R8, VT_I4}, L"Scaled level",
                             [](Meter& m, std::vector<Variant>& args) {
                                 return Variant(m.level * args[0].ToR8() + args[1].ToI4());
                             });
            // The two VT_BYREF parameters are outputs: Store writes through them into the caller's
            // variables. The returned true becomes -1, since the row declares VT_I4.
            t->Method<Meter>(kSplit, L"Split", VT_I4, {VT_R8, VT_BYREF | VT_I4, VT_BYREF | VT_R4}, L"Whole and part",
                             [](Meter&, std::vector<Variant>& args) {
                                 const double value = args[0].ToR8();
                                 // The cast cuts toward zero, so 3.25 gives 3 here and 0.25 in the
                                 // next line.
                                 args[1].Store(Variant(static_cast<std::int32_t>(value)));
                                 args[2].Store(Variant(value - static_cast<std::int32_t>(value)));
                                 return Variant(true);
                             });
            // A getter that takes an index. It is registered through Method with
            // InvokeKind::PropertyGet, so it is invoked as a property yet listed among the
            // functions.
            t->Method<Meter>(kItem, L"Item", VT_BSTR, {VT_I4}, L"Indexed text",
                             [](Meter&, std::vector<Variant>& args) { return Variant(L"#" + args[0].ToWString()); },
                             InvokeKind::PropertyGet);
            return std::shared_ptr<const MemberTable>(t);
        }();
        return table;
    }

    float level = 1.5f;
    std::wstring name = L"M1";
    std::int32_t handle = 0;
};

TEST(Dispatch, PropertiesGetAndPutWithConversion) {
    // Both pointers refer to one object: calls go through object, while meter lets the test look
    // at the field directly.
    const auto meter = MakeDispatch<Meter>();
    const DispatchPtr object = meter;
    EXPECT_EQ(GetProperty(object, kLevel).Type(), VT_R4);
    PutProperty(object, kLevel, Variant(L"2.5"));
    EXPECT_EQ(meter->level, 2.5f);
    PutProperty(object, kName, Variant(12));
    EXPECT_EQ(GetProperty(object, kName).ToWString(), L"12");
    // A getter's answer is given in the declared type.
    EXPECT_EQ(GetProperty(object, kSerial), Variant(77));
}

TEST(Dispatch, MethodsTakeConvertedArgumentsAndWriteOutParameters) {
    const DispatchPtr object = MakeDispatch<Meter>();
    // The int 2 becomes 2.0 and the text becomes 1, so the result is 1.5 * 2.0 + 1 = 4.0.
    EXPECT_EQ(CallMethod(object, kScale, 2, L"1").ToR8(), 4.0);

    std::int32_t whole = 0;
    float part = 0;
    const Variant result = CallMethod(object, kSplit, 3.25, Variant::ByRef(&whole), Variant::ByRef(&part));
    EXPECT_EQ(result, Variant(-1));
    EXPECT_EQ(whole, 3);
    EXPECT_EQ(part, 0.25f);

    std::vector<Variant> index{Variant(4)};
    EXPECT_EQ(object->Invoke(kItem, InvokeKind::PropertyGet, index).ToWString(), L"#4");
}

TEST(Dispatch, FailedCallsThrowTheLayersError) {
    const DispatchPtr object = MakeDispatch<Meter>();
    std::int16_t wrongType = 0;
    float part = 0;
    struct Case {
        const char* name;
        std::function<void()> call;
        HRESULT code;
    };
    // The lambdas capture the locals by reference and run in the loop below. A member called with
    // the wrong kind gets the same code as an unknown DISPID.
    const Case cases[] = {
        {"unknown DISPID", [&] { GetProperty(object, 999); }, DISP_E_MEMBERNOTFOUND},
        {"method called as property", [&] { GetProperty(object, kScale); }, DISP_E_MEMBERNOTFOUND},
        {"property called as method", [&] { CallMethod(object, kLevel); }, DISP_E_MEMBERNOTFOUND},
        {"read-only put", [&] { PutProperty(object, kSerial, Variant(1)); }, DISP_E_MEMBERNOTFOUND},
        {"too few arguments", [&] { CallMethod(object, kScale, 2.0); }, DISP_E_BADPARAMCOUNT},
        {"argument of no number", [&] { CallMethod(object, kScale, L"two", 1); }, DISP_E_TYPEMISMATCH},
        {"put of no number", [&] { PutProperty(object, kLevel, Variant(L"high")); }, DISP_E_TYPEMISMATCH},
        {"value for a reference",
         [&] { CallMethod(object, kSplit, 1.0, 2, Variant::ByRef(&part)); }, DISP_E_TYPEMISMATCH},
        {"reference of another type",
         [&] { CallMethod(object, kSplit, 1.0, Variant::ByRef(&wrongType), Variant::ByRef(&part)); },
         DISP_E_TYPEMISMATCH},
        {"no object", [&] { GetProperty(DispatchPtr(), kLevel); }, E_POINTER},
        {"object fails inside", [&] { GetProperty(object, kFaulty); }, DISP_E_EXCEPTION},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.name;
    EXPECT_EQ(dynamic_cast<Meter&>(*object).level, 1.5f) << "a refused call changed nothing";
}

TEST(Dispatch, TypeInformationListsTheTableInOrder) {
    const DispatchPtr object = MakeDispatch<Meter>();
    const TypeInfo* info = object->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Name(), L"Meter");

    // Properties and functions are indexed separately, in the order of registration. Table() adds
    // four properties and three functions, so indexes 4 and 3 are the first ones past the end and
    // give null.
    const VarDesc* level = info->GetVarDesc(0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name, L"Level");
    EXPECT_EQ(level->doc, L"Current level");
    EXPECT_EQ(level->memid, kLevel);
    EXPECT_EQ(level->type, VT_R4);
    EXPECT_EQ(info->GetVarDesc(2)->name, L"Serial");
    EXPECT_EQ(info->GetVarDesc(4), nullptr);

    const FuncDesc* split = info->GetFuncDesc(1);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->name, L"Split");
    EXPECT_EQ(split->invokeKind, InvokeKind::Method);
    EXPECT_EQ(split->returnType, VT_I4);
    EXPECT_EQ(split->paramTypes, (std::vector<VARTYPE>{VT_R8, VT_BYREF | VT_I4, VT_BYREF | VT_R4}));
    EXPECT_EQ(info->GetFuncDesc(2)->invokeKind, InvokeKind::PropertyGet);
    EXPECT_EQ(info->GetFuncDesc(3), nullptr);
}

TEST(Dispatch, DerivedTableKeepsTheBaseRowsFirst) {
    // Copies the base rows, so the row added next goes to this table alone and takes index 4,
    // after the four inherited ones.
    auto derived = std::make_shared<MemberTable>(*Meter::Table(), L"BigMeter");
    derived->Property<Meter>(kExtra, L"Extra", VT_BOOL, L"", [](Meter&) { return Variant(true); });
    const DispatchPtr object = MakeDispatch<Meter>(derived);

    EXPECT_EQ(object->GetTypeInfo()->Name(), L"BigMeter");
    EXPECT_EQ(object->GetTypeInfo()->GetVarDesc(4)->name, L"Extra");
    EXPECT_EQ(GetProperty(object, kExtra), Variant(true));
    EXPECT_EQ(GetProperty(object, kName).ToWString(), L"M1");
    EXPECT_EQ(Meter::Table()->Types().GetVarDesc(4), nullptr) << "the base table is untouched";
}

// Rows the program calls by number but that are no setting: answered, never described, also in
// a table derived from them.
TEST(Dispatch, HiddenPropertiesAreAnsweredButNotListed) {
    constexpr DISPID kHandle = 211;
    auto withHidden = std::make_shared<MemberTable>(*Meter::Table(), L"HandleMeter");
    withHidden->Property<Meter>(kHandle, L"Handle", VT_I4, L"Window handle", [](Meter& m) { return Variant(m.handle); },
                                [](Meter& m, const Variant& v) { m.handle = v.ToI4(); }, Listing::Hidden);
    // Added after the hidden row, yet still the fifth listed variable: four from the base table
    // and this one.
    withHidden->Property<Meter>(kExtra, L"Extra", VT_BOOL, L"", [](Meter&) { return Variant(true); });
    const auto derived = std::make_shared<MemberTable>(*withHidden, L"Derived");

    for (const auto& table : {withHidden, derived}) {
        const DispatchPtr object = MakeDispatch<Meter>(table);
        PutProperty(object, kHandle, Variant(L"4711"));
        EXPECT_EQ(GetProperty(object, kHandle), Variant(4711));
        const std::vector<VarDesc>& vars = object->GetTypeInfo()->Vars();
        ASSERT_EQ(vars.size(), 5u);
        EXPECT_EQ(vars.back().name, L"Extra");
        for (const VarDesc& var : vars) EXPECT_NE(var.memid, kHandle) << var.name.size();
        // A hidden row still takes its DISPID.
        EXPECT_THROW(MemberTable(*table, L"Again").Property<Meter>(kHandle, L"Again", VT_I4, L"",
                                                                   [](Meter&) { return Variant(1); }),
                     ComError);
    }
}

TEST(Dispatch, SecondRowForADispidIsRefused) {
    MemberTable table;
    table.Property<Meter>(kLevel, L"Level", VT_R4, L"", [](Meter& m) { return Variant(m.level); });
    EXPECT_THROW(table.Property<Meter>(kLevel, L"Again", VT_I4, L"", [](Meter&) { return Variant(1); }), ComError);
    EXPECT_EQ(table.Types().Vars().size(), 1u);
}

TEST(Dispatch, LastReferenceDeletesTheObjectOnce) {
    g_destroyed = 0;
    {
        DispatchPtr first = MakeDispatch<Meter>();
        DispatchPtr second = first;
        // A Variant that holds an object keeps it alive, so after both pointers are reset the
        // Meter exists until this goes out of scope.
        Variant held(first);
        first.reset();
        second.reset();
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 1);
}

}  // namespace
}  // namespace com
