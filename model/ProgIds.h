// The ProgIDs of the component kinds that the model, the views and the run sequencing treat in
// their own way.
#pragma once

inline constexpr wchar_t kFilterProgId[] = L"KYN.Filter.1";
inline constexpr wchar_t kFormulaProgId[] = L"KYN.FormulaChannel.1";
inline constexpr wchar_t kInitializationProgId[] = L"KYN.Initialization.1";
inline constexpr wchar_t kScriptProgId[] = L"KYN.Script.1";
inline constexpr wchar_t kAssistantProgId[] = L"KYN.Assistant.1";
inline constexpr wchar_t kConnectionLinkProgId[] = L"KYN.KynConnLink.1";
inline constexpr wchar_t kBlockProgId[] = L"KYN.BlockCtrl.1";
inline constexpr wchar_t kGeneratorAllProgId[] = L"KYN.GeneratorAll.1";
