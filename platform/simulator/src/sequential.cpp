/*
 * Keeps a Disc's track and session lists in step as tracks are found, reserved, split and closed
 * and as sessions end. A writer finds its track by next writable address, checks the room and
 * closes the track later; closing the invisible track or a session appends a fresh invisible one
 * while space remains. Positions are rounded and spaced by the family's Layout.
 */
#include "sequential.h"

#include <algorithm>

namespace platform::simulator {
namespace {

// DVD border zones (ECMA-359 / ECMA-349): a larger one closes the first session.
constexpr Layout kCd{1,
                     150,
                     kCdFirstLeadOut + kCdNextLeadIn + 150,
                     kCdNextLeadOut + kCdNextLeadIn + 150,
                     {kCdFirstLeadOut, kCdNextLeadOut}};
// Session 2 starts 0x3000 = 12288 blocks after the aligned lead-out, later sessions 0xC00 = 3072.
constexpr Layout kDvd{16, 0, 0x3000, 0xC00, {0, 0}};
constexpr Layout kBd{32, 0, 0, 0, {0, 0}};

void AppendInvisible(Disc& disc, int64_t start, int session) {
  const auto& layout = LayoutFor(disc.Medium().family);
  Track t;
  t.number = disc.LastTrackNumber() + 1;
  t.session = session;
  t.start = start;
  t.pregap = disc.Medium().family == Family::Cd ? layout.trackGap : 0;
  t.dataMode = disc.Medium().family == Family::Cd ? 0x0F : 1;
  disc.tracks.push_back(t);
}

// Where a track after `end` starts.
int64_t NextTrackStart(const Disc& disc, int64_t end) {
  const auto& layout = LayoutFor(disc.Medium().family);
  // An end of 100 gives 112 on DVD (next multiple of 16, no gap); an end of 1000 gives 1150 on CD.
  return AlignUp(end, layout.alignment) + layout.trackGap;
}

}  // namespace

const Layout& LayoutFor(Family family) {
  switch (family) {
    case Family::Cd:
      return kCd;
    case Family::Bd:
      return kBd;
    default:
      return kDvd;
  }
}

Track* WritableTrackAt(Disc& disc, int64_t lba) {
  const auto* session = disc.OpenSession();
  if (!session) return nullptr;
  for (auto& t : disc.tracks) {
    // A full reserved track can still be open, so its fill is tested as well as its address.
    if (t.session == session->number && !t.closed && t.Nwa() == lba &&
        (!t.Reserved() || t.written < t.size)) {
      return &t;
    }
  }
  return nullptr;
}

Outcome CheckRoom(const Disc& disc, const Track& track, int64_t lba, int64_t blocks) {
  if (track.Reserved()) {
    if (lba + blocks > track.End()) return At(sense::kEndOfUserArea, track.End());
  } else if (lba + blocks > disc.capacity) {
    return At(sense::kLbaOutOfRange, disc.capacity);
  }
  return std::nullopt;
}

void CloseTrack(Disc& disc, Track& track) {
  // Asked before the fields below change, because the answer is needed after closing.
  const bool wasInvisible = &track == disc.InvisibleTrack();
  const auto& layout = LayoutFor(disc.Medium().family);
  if (track.Reserved()) {
    // A reserved track closes at its whole size, however little of it was written.
    track.written = track.size;
  } else {
    // 100 written blocks on DVD become 112, cut short where the disc ends.
    track.written = std::min(AlignUp(track.written, layout.alignment), disc.capacity - track.start);
  }
  track.closed = true;
  if (wasInvisible && NextTrackStart(disc, track.End()) < disc.capacity) {
    // The append may move the tracks, so `track` must not be used after this call.
    AppendInvisible(disc, NextTrackStart(disc, track.End()), track.session);
  }
}

Outcome ReserveInvisible(Disc& disc, int64_t blocks) {
  auto* t = disc.InvisibleTrack();
  if (!t || t->written > 0) return sense::kSequenceError;
  if (disc.tracks.size() >= 99 && disc.Medium().family == Family::Cd)
    return sense::kNoMoreReservations;
  const auto& layout = LayoutFor(disc.Medium().family);
  const int64_t size = AlignUp(blocks, layout.alignment);
  // The rounded size has to fit: 100 blocks on DVD take 112. Nothing has been changed yet when
  // this fails.
  if (blocks <= 0 || t->start + size > disc.capacity) return sense::kInvalidFieldInCdb;
  // Giving the invisible track a size turns it into the reserved one, so a new invisible track is
  // appended if there is room.
  t->size = size;
  const int session = t->session;
  const int64_t next = NextTrackStart(disc, t->End());
  if (next < disc.capacity) AppendInvisible(disc, next, session);
  return std::nullopt;
}

// MMC-6 6.31.3 and 4.5.3.6: the address is a cluster boundary behind the next writable address
// of an open track, which then ends there; the new track keeps the rest, reserved when the
// split one was and open-ended when the split one was the invisible track. A BD-R keeps at most
// 16 open tracks.
Outcome ReserveAtAddress(Disc& disc, int64_t lba) {
  constexpr int kMaxOpenTracks = 16;
  const auto* session = disc.OpenSession();
  if (!session) return sense::kInvalidFieldInCdb;
  const auto& layout = LayoutFor(disc.Medium().family);
  if (lba % layout.alignment != 0) return sense::kInvalidFieldInCdb;
  const auto open = std::count_if(disc.tracks.begin(), disc.tracks.end(), [&](const Track& t) {
    return t.session == session->number && !t.closed;
  });
  for (size_t i = 0; i < disc.tracks.size(); ++i) {
    Track& t = disc.tracks[i];
    if (t.session != session->number || t.closed) continue;
    const int64_t end = t.Reserved() ? t.End() : disc.capacity;
    if (lba < t.start || lba >= end) continue;
    // The next writable address itself is refused, so the shortened track keeps some free blocks:
    // at 64, an `lba` of 64 fails and 96 leaves 32.
    if (lba <= t.Nwa()) return sense::kInvalidFieldInCdb;
    if (open >= kMaxOpenTracks) return sense::kNoMoreReservations;
    Track rest = t;
    rest.start = lba;
    rest.written = 0;
    // Worked out before t.size is set below, which would change what Reserved() and the end mean;
    // 0 keeps the rest open-ended.
    rest.size = t.Reserved() ? end - lba : 0;
    rest.indexes.clear();
    rest.isrc.clear();
    t.size = lba - t.start;
    // Renumbering comes before the insert, which shifts the indexes and can invalidate `t`.
    // Splitting track 2 of 1, 2, 3 makes the new track 3 and the old 3 becomes 4.
    for (size_t j = i + 1; j < disc.tracks.size(); ++j) ++disc.tracks[j].number;
    rest.number = t.number + 1;
    disc.tracks.insert(disc.tracks.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
    return std::nullopt;
  }
  return sense::kInvalidFieldInCdb;
}

bool HasIncompleteTrack(const Disc& disc) {
  const auto* session = const_cast<Disc&>(disc).OpenSession();
  if (!session) return false;
  return std::any_of(disc.tracks.begin(), disc.tracks.end(), [&](const Track& t) {
    // A reserved track counts even while it is empty; an empty invisible one does not.
    return t.session == session->number && !t.closed && (t.written > 0 || t.Reserved());
  });
}

bool SessionHasData(const Disc& disc) {
  const auto* session = const_cast<Disc&>(disc).OpenSession();
  if (!session) return false;
  // Closed tracks count here too, unlike in HasIncompleteTrack, while an empty reservation does
  // not.
  return std::any_of(disc.tracks.begin(), disc.tracks.end(),
                     [&](const Track& t) { return t.session == session->number && t.written > 0; });
}

// Does not close tracks itself, so callers close the written ones first.
Outcome CloseSession(Disc& disc, bool allowNext) {
  auto* session = disc.OpenSession();
  if (!session || !SessionHasData(disc)) return sense::kSequenceError;
  // The empty invisible track goes; so does an empty reserved one at the end.
  while (!disc.tracks.empty() && disc.tracks.back().session == session->number &&
         disc.tracks.back().written == 0) {
    // SessionHasData held above, so a written track stops this loop and back() is valid below.
    disc.tracks.pop_back();
  }
  const auto& layout = LayoutFor(disc.Medium().family);
  session->closed = true;
  session->leadOut = disc.tracks.back().End();
  const bool first = session->number == 1;
  const int64_t gap = first ? layout.firstSessionGap : layout.nextSessionGap;
  // On DVD a first lead-out at 1000 gives 1008 + 12288 = 13296 as the start of session 2.
  const int64_t next = AlignUp(session->leadOut, layout.alignment) + gap;
  if (!allowNext || next >= disc.capacity || disc.tracks.back().number >= 99) {
    disc.complete = true;
    return std::nullopt;
  }
  Session s;
  s.number = session->number + 1;
  // The same number AppendInvisible gives the track it adds below.
  s.firstTrack = disc.LastTrackNumber() + 1;
  s.leadIn = session->leadOut + layout.leadOutBlocks[first ? 0 : 1];
  // This may move the sessions, so `session` is not used afterwards.
  disc.sessions.push_back(s);
  AppendInvisible(disc, next, s.number);
  return std::nullopt;
}

}  // namespace platform::simulator
