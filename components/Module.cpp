// The module's class table: every ProgID of the library with its fixed class id, registered by
// the entry point the class registry calls when it loads the module from the scada folder.
#include <functional>

#include "components/Kinds.h"
#include "platform/com/ClassRegistry.h"

namespace components {
namespace {

using com::Guid;

// Binds a class id and a ProgID to a factory for each component kind and hands these bindings to a
// registrar. The table is a function-local static, filled on the first call, and the exported
// entry point walks it once per call, in table order. No component is created on the way: the
// registrar receives factories, and a component comes into being when one of them is called. Kinds
// that differ only in waveform or caption share a factory function, with the difference bound in a
// lambda.
struct ComponentClass {
    Guid clsid;
    const wchar_t* progId;
    // Takes no arguments, so whatever a kind needs, such as its waveform or caption, must already
    // be bound when the entry is made.
    std::function<com::DispatchPtr()> factory;
};

// The lambda copies the caption's pointer, not its text, so the caption must outlive the table;
// the string literals passed below do. Each call of the lambda makes a fresh wide string from it
// and a new generator.
std::function<com::DispatchPtr()> Generator(Waveform waveform, const wchar_t* caption) {
    return [=] { return MakeGenerator(waveform, caption); };
}

const std::vector<ComponentClass>& Classes() {
    // Built on first use rather than at load time, so it does not depend on the order in which
    // static objects are initialised. A new kind needs an entry here with a class id and a ProgID
    // that no other entry uses.
    static const std::vector<ComponentClass> classes{
        {Guid::FromString(L"{4397978B-7813-4840-927A-56833C3A88BF}"), L"KYN.GeneratorSinus.1",
         Generator(Waveform::Sinus, L"Генератор синуса")},
        {Guid::FromString(L"{238D7617-F319-4793-B3E0-411C795A5B5F}"), L"KYN.GeneratorRadioImp.1",
         Generator(Waveform::RadioImpulse, L"Генератор радиоимпульсов")},
        {Guid::FromString(L"{297040A8-6486-43A4-BCA5-4E8CA205FC52}"), L"KYN.GeneratorNoise.1",
         Generator(Waveform::Noise, L"Генератор шума")},
        {Guid::FromString(L"{93C43A26-9478-4AB4-BA95-E4E6A7FE8194}"), L"KYN.GeneratorLinCHM.1",
         Generator(Waveform::LinearChirp, L"Генератор линейной ЧМ")},
        {Guid::FromString(L"{7BC2105B-0529-4916-B46A-9F99AEDF7CDF}"), L"KYN.GeneratorLogCHM.1",
         Generator(Waveform::LogChirp, L"Генератор логарифмической ЧМ")},
        {Guid::FromString(L"{0BD5A43F-1EFB-4C74-9DC7-4E65FCA50182}"), L"KYN.GeneratorImp.1",
         Generator(Waveform::Impulse, L"Генератор импульсов")},
        {Guid::FromString(L"{664C1A41-C024-47D4-AAF4-872528CDCB44}"), L"KYN.GeneratorFile.1",
         Generator(Waveform::File, L"Генератор из файла")},
        {Guid::FromString(L"{69C23D06-35DA-425D-A42F-0A74A830DBB3}"), L"KYN.GeneratorAM.1",
         Generator(Waveform::Am, L"Генератор АМ")},
        {Guid::FromString(L"{F89C6B88-AEFB-4037-880A-DF103A8A769C}"), L"KYN.GeneratorCHM.1",
         Generator(Waveform::Fm, L"Генератор ЧМ")},
        {Guid::FromString(L"{0149AEE4-2FA7-4A81-9A6B-B097614DC577}"), L"KYN.GeneratorSaw.1",
         Generator(Waveform::Saw, L"Генератор пилы")},
        {Guid::FromString(L"{4F9F16A9-6162-41DD-A506-52BE6ED4DEAC}"), L"KYN.GeneratorInput.1",
         Generator(Waveform::Input, L"Генератор от входа")},
        {Guid::FromString(L"{0ACD39AA-924E-4F65-9CF8-E80F1262F036}"), L"KYN.GeneratorBarker.1",
         Generator(Waveform::Barker, L"Генератор кода Баркера")},
        {Guid::FromString(L"{876326BD-52F9-4959-AD7A-ADD7302FC6D1}"), L"KYN.GeneratorAll.1", MakeGeneratorAll},
        {Guid::FromString(L"{3464B531-7AA6-4CA7-802B-EE22FA6B57A6}"), L"KYN.Filter.1", MakeFilter},
        {Guid::FromString(L"{39EE0C6D-B176-402E-A366-F5716016B355}"), L"KYN.FormulaChannel.1", MakeFormulaChannel},
        {Guid::FromString(L"{E0A84FB0-1020-4B93-96B1-7D6AAB8AA4A5}"), L"KYN.Script.1", [] { return MakeRegistrar(L"Скрипт"); }},
        {Guid::FromString(L"{AD38A8F7-9D48-42FA-ADB0-B90E65A62912}"), L"KYN.Assistant.1",
         [] { return MakeRegistrar(L"Помощник"); }},
        {Guid::FromString(L"{9DF55EF1-73A0-4279-8938-01AE11B3D08D}"), L"KYN.Initialization.1", MakeInitialization},
        {Guid::FromString(L"{205DAE67-2FA3-45DA-9458-886FEEBF6018}"), L"KYN.OPCInput.1", MakeOpcInput},
        {Guid::FromString(L"{387ABACC-3F20-4CA3-8840-18AAD460FCC5}"), L"KYN.OpcUaNode.1", MakeOpcUaNode},
        {Guid::FromString(L"{5FE40A15-6461-4052-A003-111ED0AB82A9}"), L"KYN.GroupBoxCtrl.1", [] { return MakeFrame(L"Группа"); }},
        {Guid::FromString(L"{B5814414-0D2D-4CAD-AF2F-AA9009679C79}"), L"KYN.BlockCtrl.1", [] { return MakeFrame(L"Блок"); }},
        {Guid::FromString(L"{42CFC660-FB5F-4571-9013-9F7A7BE9F0F5}"), L"KYN.KynConnLink.1",
         [] { return MakePassThrough(L"Связь"); }},
        {Guid::FromString(L"{02FEC173-EC9A-46A5-9443-A51CB466E781}"), L"KYN.ExternalConnect.1", MakeExternalConnect},
        {Guid::FromString(L"{ADF233E3-D255-45A1-B5C4-A873C45ABACB}"), L"KYN.ExternalContrCtrl.1",
         [] { return MakePassThrough(L"Переход на страницу"); }},
    };
    return classes;
}

}  // namespace
}  // namespace components

// C linkage keeps the exported name unmangled and default visibility keeps it exported even if the
// module is built with hidden symbols. A caller that looks the function up by name depends on
// both, and on the spelling.
extern "C" __attribute__((visibility("default"))) void QuorvelRegisterClasses(com::ModuleRegistrar& registrar) {
    for (const components::ComponentClass& entry : components::Classes()) {
        registrar.RegisterClass(entry.clsid, entry.progId, entry.factory);
    }
}
