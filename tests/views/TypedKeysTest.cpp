/*
 * Feeds key codes one at a time into a key buffer and checks at which key a typed code turns the
 * service mode on or off, first with the default codes and then with codes read from a profile.
 */
#include <gtest/gtest.h>

#include <map>

#include "views/ProfileSettings.h"
#include "views/TypedKeys.h"

namespace {

// A key missing from the map yields the caller's default, so an empty fake exercises the default
// codes.
class FakeProfile : public ProfileSettings {
public:
    std::wstring ReadString(const std::wstring& key, const std::wstring& defaultValue) const override {
        const auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    std::map<std::wstring, std::wstring> values;
};

// The switches seen while the keys are released, in order: '1' on, '0' off.
std::wstring Type(const std::string& keys, const ProfileSettings& profile) {
    // A fresh buffer for each call keeps the keys of one case from completing a code in the next.
    TypedKeyBuffer buffer;
    std::wstring switches;
    for (char key : keys)
        if (const auto mode = buffer.OnKeyUp(static_cast<unsigned char>(key), profile)) switches += *mode ? L'1' : L'0';
    return switches;
}

TEST(TypedKeys, TheLastThreeKeysSwitchTheServiceMode) {
    const FakeProfile defaults;
    struct Case {
        std::string keys;
        std::wstring switches;
    } cases[] = {
        {"WF1", L"1"}, {"XWF1", L"1"}, {"WF0", L"0"}, {"wf0", L"0"}, {"WF1WF0", L"10"},
        {"W F1", L""}, {"WF", L""}, {"WWF11", L"1"}, {"FW1", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Type(c.keys, defaults), c.switches) << c.keys;
}

TEST(TypedKeys, TheBufferKeepsOnlyAsManyKeysAsTheLongerCode) {
    const FakeProfile defaults;
    TypedKeyBuffer buffer;
    for (char key : std::string("ABCDEFG")) buffer.OnKeyUp(static_cast<unsigned char>(key), defaults);
    EXPECT_EQ(buffer.Keys(), L"efg");
}

TEST(TypedKeys, TheCodesComeFromTheProfile) {
    FakeProfile profile;
    profile.values[kServiceCodeOnKey] = L"Kyn7";
    profile.values[kServiceCodeOffKey] = L"";   // an empty code never switches
    // Kyn7 matches the typed KYN7 because case is ignored; the default codes WF1 and WF0 that
    // follow no longer count, so a single '1' remains.
    EXPECT_EQ(Type("XKYN7WF1WF0", profile), L"1");
}

}  // namespace
