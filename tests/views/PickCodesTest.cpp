/*
 * Checks the integer names given to bodies, contacts, grips and links, and the choice of one name
 * from a buffer of hit records. A name packs a component with its part, or a link index, and must
 * decode to the same values. Link names start above those of the last pickable component, so the
 * encoders give no name to components beyond it. The record parser returns the winning name, or
 * kNoHit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "views/PickCodes.h"

namespace {

using namespace pick;

TEST(PickNames, EachKindDecodesToWhatWasEncoded) {
    struct Case {
        std::optional<int> name;
        // In order: kind, component, contact, grip, link. A link hit has component -1, the other
        // kinds have link -1.
        Hit hit;
    } cases[] = {
        {BodyName(0), {HitKind::Body, 0, 0, 0, -1}},
        {ContactName(0, 1), {HitKind::Contact, 0, 1, 0, -1}},
        {ContactName(7, 899), {HitKind::Contact, 7, 899, 0, -1}},
        {GripName(3, 2), {HitKind::Grip, 3, 0, 2, -1}},
        {GripName(3, 9), {HitKind::Grip, 3, 0, 9, -1}},
        {BodyName(kMaxPickableComponent), {HitKind::Body, kMaxPickableComponent, 0, 0, -1}},
        {LinkName(0), {HitKind::Link, -1, 0, 0, 0}},
        {LinkName(4321), {HitKind::Link, -1, 0, 0, 4321}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.name);
        EXPECT_EQ(DecodeHit(*c.name), c.hit) << *c.name;
    }
    // 12 * 1000 + 5: each component has a thousand names to itself.
    EXPECT_EQ(*ContactName(12, 5), 12005);
    EXPECT_EQ(DecodeHit(kNoHit).kind, HitKind::None);
}

// Names of component 10000 would read as link 0.
TEST(PickNames, ComponentsAtTheLinkRangeAndContactsOutOfRangeGetNoName) {
    EXPECT_FALSE(BodyName(kMaxPickableComponent + 1));
    EXPECT_FALSE(ContactName(kMaxPickableComponent + 1, 1));
    EXPECT_FALSE(GripName(kMaxPickableComponent + 1, 2));
    EXPECT_FALSE(BodyName(-1));
    EXPECT_FALSE(ContactName(1, 0));
    EXPECT_FALSE(ContactName(1, 900));
    // The highest contact name, 9999 * 1000 + 899 = 9999899, stays below link 0 at 10000000.
    EXPECT_LT(*ContactName(kMaxPickableComponent, 899), LinkName(0));
}

// Records: name count, minimum depth, maximum depth, names.
TEST(PickRecords, TheNearestNamedRecordWinsAndUnnamedOnesAreSkipped) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> buffer;
        // hits is the record count, or -1 on overflow. With drawn at 0 even a recorded link gives
        // kNoHit, and a count of 2 over a single record discards that record's 5000 too.
        int hits, drawn, expected;
    } cases[] = {
        {"contact nearer than body nearer than link",
         {1, 900, 900, 10000000, 1, 500, 500, 0, 1, 300, 400, 1}, 3, 1, 1},
        {"the sheet's record before them is skipped",
         {0, 10, 20, 1, 500, 500, 2000, 1, 400, 400, 2003}, 3, 1, 2003},
        {"a single hit on component 0's contact 1", {1, 77, 77, 1}, 1, 1, 1},
        {"a single hit on component 0's body", {1, 77, 77, 0}, 1, 1, 0},
        {"the first of equal depths", {1, 50, 60, 3000, 1, 50, 70, 4000}, 2, 2, 3000},
        {"the innermost name of a record", {2, 50, 60, 7, 5001}, 1, 1, 5001},
        {"only unnamed records", {0, 1, 1, 0, 2, 2}, 2, 5, kNoHit},
        {"nothing drawn that can be picked", {1, 10, 10, 10000003}, 1, 0, kNoHit},
        {"overflow", {1, 10, 10, 5000}, -1, 3, kNoHit},
        {"no hits", {}, 0, 3, kNoHit},
        {"a record running past the buffer", {3, 10, 10, 5000}, 1, 3, kNoHit},
        {"a count beyond the records", {1, 10, 10, 5000}, 2, 3, kNoHit},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHitRecords(c.buffer, c.hits, c.drawn), c.expected) << c.what;
}

}  // namespace
