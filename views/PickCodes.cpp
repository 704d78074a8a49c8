/*
 * Packs what was drawn into one integer and unpacks it after picking. The renderer's names come
 * back through ParseHitRecords, whose winner DecodeHit splits by division and remainder. The
 * encoders refuse values that would spill into a neighbouring range, so decoding stays
 * unambiguous.
 */
#include "views/PickCodes.h"

namespace pick {

namespace {

bool IsPickableComponent(int component) { return component >= 0 && component <= kMaxPickableComponent; }

}  // namespace

std::optional<int> BodyName(int component) {
    if (!IsPickableComponent(component)) return std::nullopt;
    return component * kComponentStride;
}

std::optional<int> ContactName(int component, int contactNumber) {
    if (!IsPickableComponent(component) || contactNumber < 1 || contactNumber > kMaxContactNumber) return std::nullopt;
    return component * kComponentStride + contactNumber;
}

std::optional<int> GripName(int component, int grip) {
    // Grips 0 to 99 fit below the next component's body: component 12 with grip 3 gives 12903.
    if (!IsPickableComponent(component) || grip < 0 || grip >= kComponentStride - kGripBase) return std::nullopt;
    return component * kComponentStride + kGripBase + grip;
}

int LinkName(int link) { return kLinkBase + link; }

Hit DecodeHit(int code) {
    Hit hit;
    if (code < 0) return hit;
    // Links come first, or 10000003 would read as contact 3 of component 10000.
    if (code >= kLinkBase) {
        hit.kind = HitKind::Link;
        hit.link = code - kLinkBase;
        return hit;
    }
    hit.component = code / kComponentStride;
    const int rest = code % kComponentStride;
    if (rest == 0) {
        hit.kind = HitKind::Body;
    } else if (rest <= kMaxContactNumber) {
        hit.kind = HitKind::Contact;
        hit.contact = rest;
    } else {
        hit.kind = HitKind::Grip;
        hit.grip = rest - kGripBase;
    }
    return hit;
}

int ParseHitRecords(std::span<const std::uint32_t> buffer, int hitCount, int drawnCount) {
    if (hitCount <= 0 || drawnCount <= 0) return kNoHit;
    constexpr std::size_t kHeaderWords = 3;
    int winner = kNoHit;
    std::uint32_t nearest = 0;
    std::size_t at = 0;
    for (int record = 0; record < hitCount; ++record) {
        // Cannot wrap: at moves on only after the names are known to fit, so it never passes the
        // buffer's size.
        if (buffer.size() - at < kHeaderWords) return kNoHit;
        const std::uint32_t names = buffer[at];
        const std::uint32_t minDepth = buffer[at + 1];
        if (buffer.size() - at - kHeaderWords < names) return kNoHit;
        at += kHeaderWords + names;
        if (names == 0) continue;
        // The strict comparison keeps the earlier record on equal depths.
        if (winner == kNoHit || minDepth < nearest) {
            // at already points past this record, so at - 1 is its last, innermost name.
            winner = static_cast<int>(buffer[at - 1]);
            nearest = minDepth;
        }
    }
    return winner;
}

}  // namespace pick
