// The names the schematic renderer pushes while it draws, and the hit codes picking answers:
// -1 nothing; component i's body i * 1000; its contact number k (1 to 899) i * 1000 + k; grip g
// (2 to 9) of group comment i i * 1000 + 900 + g; link j 10000000 + j. One encoder per kind
// and one decoder serve both the renderer and the design view.
//
// Component indexes stop below 10000, where the names would reach the links' range; such a
// component gets no name and cannot be picked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pick {

inline constexpr int kNoHit = -1;
inline constexpr int kComponentStride = 1000;
inline constexpr int kMaxContactNumber = 899;
inline constexpr int kGripBase = 900;
inline constexpr int kLinkBase = 10000000;
inline constexpr int kMaxPickableComponent = kLinkBase / kComponentStride - 1;

std::optional<int> BodyName(int component);
std::optional<int> ContactName(int component, int contactNumber);
std::optional<int> GripName(int component, int grip);
int LinkName(int link);

enum class HitKind { None, Body, Contact, Grip, Link };
struct Hit {
    HitKind kind = HitKind::None;
    int component = -1;   // body, contact and grip
    int contact = 0;      // the contact number, from 1
    int grip = 0;
    int link = -1;
    bool operator==(const Hit&) const = default;
};
Hit DecodeHit(int code);

// The winner among OpenGL selection hit records: each record is (name count, minimum depth,
// maximum depth, names...). Records without a name are the sheet, grid and band and are
// skipped; the innermost name of the record with the smallest minimum depth wins, the first on
// ties. A hit count of -1 (the buffer overflowed), records that run past the buffer, or nothing
// drawn that can be picked answer kNoHit.
int ParseHitRecords(std::span<const std::uint32_t> buffer, int hitCount, int drawnCount);

}  // namespace pick
