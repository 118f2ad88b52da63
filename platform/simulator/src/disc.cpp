/*
 * Builds the discs a drive can start with and answers questions about their sessions, tracks and
 * recorded blocks. NewDisc, FormattedDisc and ClosedDisc set up the lists, and the lookups then
 * search them as they stand. The extents hold the form of recorded CD blocks; AddExtent keeps them
 * sorted and free of overlaps, which the binary search in FormAt relies on.
 */
#include "disc.h"

#include <algorithm>

namespace platform::simulator {

Disc NewDisc(MediumType type) {
  Disc d;
  d.type = type;
  // No disc has neither session nor track, so OpenSession and InvisibleTrack return null for it.
  if (type == MediumType::None) return d;
  const auto& m = Info(type);
  d.capacity = m.capacity;
  Session s;
  s.leadIn = m.family == Family::Cd ? kCdLeadInStart : 0;
  d.sessions.push_back(s);
  d.tracks.push_back(Track{});
  if (m.family == Family::Cd) d.tracks.back().pregap = 150;
  if (m.family != Family::Cd) d.tracks.back().dataMode = 1;
  // DVD-RAM comes formatted.
  if (type == MediumType::DvdRam) return FormattedDisc(type, m.capacity);
  return d;
}

Disc FormattedDisc(MediumType type, int64_t capacity) {
  Disc d;
  d.type = type;
  d.formatted = true;
  d.capacity = capacity;
  Session s;
  s.closed = true;
  s.leadOut = capacity;
  d.sessions.push_back(s);
  Track t;
  // The whole capacity counts as written, so RecordedEnd gives the capacity even when the host has
  // not stored anything yet.
  t.written = capacity;
  t.closed = true;
  d.tracks.push_back(t);
  return d;
}

Disc ClosedDisc(MediumType type, int64_t blocks) {
  const auto& m = Info(type);
  // Random-access media ignore the block count: the track covers the full capacity, and the disc
  // is not marked complete.
  if (m.recording == Recording::Random) return FormattedDisc(type, m.capacity);
  Disc d = NewDisc(type);
  d.complete = true;
  auto& s = d.sessions.front();
  s.closed = true;
  s.leadOut = blocks;
  s.format = 0;
  auto& t = d.tracks.front();
  t.written = blocks;
  t.closed = true;
  t.control = 4;
  t.dataMode = 1;
  t.blockType = 8;
  // Without this extent FormAt would report the image's blocks as not recorded. A count of 0 adds
  // none.
  if (m.family == Family::Cd) d.AddExtent(0, blocks, BlockForm::Mode1);
  return d;
}

uint16_t Disc::Profile() const {
  if (type == MediumType::DvdRw && formatted) return profile::kDvdRwOverwrite;
  return Medium().profile;
}

bool Disc::RandomWritable() const {
  return formatted &&
         (Medium().recording == Recording::Random || Medium().recording == Recording::Either);
}

// A session being written at once counts as content even before its tracks show blocks. With no
// disc there is nothing to find, so the answer is true.
bool Disc::Empty() const {
  if (complete || atOnce) return false;
  for (const auto& s : sessions)
    if (s.closed) return false;
  for (const auto& t : tracks)
    if (t.written > 0 || t.Reserved() || t.closed) return false;
  return true;
}

// Only the last session can be open. The pointer goes into the vector and is invalid once a
// session is added.
Session* Disc::OpenSession() {
  if (sessions.empty() || sessions.back().closed) return nullptr;
  return &sessions.back();
}

Track* Disc::InvisibleTrack() {
  if (!OpenSession() || tracks.empty()) return nullptr;
  auto& t = tracks.back();
  return t.closed || t.Reserved() ? nullptr : &t;
}

Track* Disc::FindTrack(int number) {
  for (auto& t : tracks)
    if (t.number == number) return &t;
  return nullptr;
}

const Track* Disc::FindTrack(int number) const {
  for (const auto& t : tracks)
    if (t.number == number) return &t;
  return nullptr;
}

const Track* Disc::TrackAt(int64_t lba) const {
  for (const auto& t : tracks) {
    // The pre-gap belongs to the track: start 0, pre-gap 150 and 300 blocks written cover -150 to
    // 299. A reserved track covers its full size, written or not.
    if (lba >= t.start - t.pregap && lba < t.End()) return &t;
  }
  return nullptr;
}

int64_t Disc::RecordedEnd() const {
  int64_t end = 0;
  for (const auto& t : tracks) {
    // Tracks without blocks are skipped, or an empty reserved track starting at 5000 would push
    // the end to 5000.
    if (t.written > 0) end = std::max(end, t.start + t.written);
  }
  return end;
}

std::optional<BlockForm> Disc::FormAt(int64_t lba) const {
  const auto it = std::upper_bound(extents.begin(), extents.end(), lba,
                                   [](int64_t v, const Extent& e) { return v < e.start; });
  // upper_bound finds the first run that starts after lba, so the run before it is the only one
  // that can hold it. With runs 0-99 and 200-249, lba 120 leads to the first run, which ends at
  // 100, and gives nothing.
  if (it == extents.begin()) return std::nullopt;
  const auto& e = *std::prev(it);
  if (lba >= e.End()) return std::nullopt;
  return e.form;
}

void Disc::AddExtent(int64_t start, int64_t count, BlockForm form) {
  if (count <= 0) return;
  // Blocks are recorded in order, so a new run almost always extends the last one; a
  // rewrite in the middle splits the runs it overlaps.
  if (!extents.empty() && extents.back().End() == start && extents.back().form == form) {
    // The last run has the highest addresses, so no other run can overlap blocks that start at its
    // end.
    extents.back().count += count;
    return;
  }
  std::vector<Extent> out;
  const int64_t end = start + count;
  for (const auto& e : extents) {
    if (e.End() <= start || e.start >= end) {
      out.push_back(e);
      continue;
    }
    // Keeps what sticks out on either side of the new blocks. Writing 20 Main blocks at 40 into a
    // Mode1 run of 0-99 leaves 0-39 and 60-99 as Mode1.
    if (e.start < start) out.push_back({e.start, start - e.start, e.form});
    if (e.End() > end) out.push_back({end, e.End() - end, e.form});
  }
  out.push_back({start, count, form});
  // The new run was put at the end of the list and may belong in the middle.
  std::sort(out.begin(), out.end(),
            [](const Extent& a, const Extent& b) { return a.start < b.start; });
  extents.clear();
  for (const auto& e : out) {
    // Joins neighbours of one form again, so that repeated rewrites do not leave the list in ever
    // smaller pieces.
    if (!extents.empty() && extents.back().End() == e.start && extents.back().form == e.form) {
      extents.back().count += e.count;
    } else {
      extents.push_back(e);
    }
  }
}

}  // namespace platform::simulator
