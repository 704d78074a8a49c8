/*
 * Checks that GUIDs turn into text and back without loss, that text in another form is refused,
 * and that GUIDs compare by value. Parse and ToString are checked against each other on newly
 * created GUIDs and on fixed text. Parse reports bad text through an empty result, while
 * FromString throws a ComError.
 */
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <unordered_set>

namespace com {
namespace {

TEST(Guid, CreatedGuidsAreDistinctAndRoundTrip) {
    std::unordered_set<Guid> seen;
    for (int i = 0; i < 100; ++i) {
        const Guid guid = Guid::Create();
        EXPECT_FALSE(guid.IsNull());
        EXPECT_TRUE(seen.insert(guid).second);
        const std::wstring text = guid.ToString();
        ASSERT_EQ(text.size(), Guid::kTextLength);
        EXPECT_EQ(Guid::Parse(text), guid);
        for (const wchar_t c : text) EXPECT_FALSE(std::iswlower(c)) << text;
    }
}

TEST(Guid, TextIsTheRegistryForm) {
    constexpr Guid guid = Guid::FromString(L"{0123abcd-4567-89ef-0A1B-2c3d4e5f6071}");
    EXPECT_EQ(guid.ToString(), L"{0123ABCD-4567-89EF-0A1B-2C3D4E5F6071}");
    // The bytes follow the order of the text: the first pair of digits is bytes[0] and the last is
    // bytes[15].
    EXPECT_EQ(guid.bytes[0], 0x01);
    EXPECT_EQ(guid.bytes[15], 0x71);
}

TEST(Guid, MalformedTextIsNoGuid) {
    // Apart from the empty one, each text departs from the valid form in one respect. The last has
    // the right length, but its final digit lies outside ASCII.
    for (const wchar_t* text : {
             L"",
             L"0123ABCD-4567-89EF-0A1B-2C3D4E5F6071",      // no braces
             L"{0123ABCD-4567-89EF-0A1B-2C3D4E5F6071",     // one brace
             L"{0123ABCD-4567-89EF-0A1B-2C3D4E5F607}",     // short
             L"{0123ABCD-4567-89EF-0A1B-2C3D4E5F60711}",   // long
             L"{0123ABCD 4567-89EF-0A1B-2C3D4E5F6071}",    // separator
             L"{0123ABCD-4567-89EF-0A1B2-C3D4E5F6071}",    // hyphen misplaced
             L"{0123ABCG-4567-89EF-0A1B-2C3D4E5F6071}",    // not hex
             L"{0123ABCD-4567-89EF-0A1B-2C3D4E5F607\u0661}",   // non-ASCII digit
         }) {
        EXPECT_FALSE(Guid::Parse(text)) << text;
    }
    EXPECT_THROW(Guid::FromString(L"{nope}"), ComError);
}

TEST(Guid, ComparesByValue) {
    const Guid a = Guid::FromString(L"{00000000-0000-0000-0000-000000000001}");
    const Guid b = Guid::FromString(L"{00000000-0000-0000-0000-000000000002}");
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, *Guid::Parse(a.ToString()));
    EXPECT_TRUE(Guid{}.IsNull());
}

}  // namespace
}  // namespace com
