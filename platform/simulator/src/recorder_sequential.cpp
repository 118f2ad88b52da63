// DVD-R, DVD-R DL and DVD-RW in sequential recording (MMC-5 4.5), DVD+R and DVD+R DL (4.7)
// and BD-R in sequential recording mode with or without pseudo-overwrite (4.8).
#include <algorithm>

#include "recorder_families.h"
#include "sequential.h"

namespace platform::simulator {
namespace {

// DVD-R and DVD-RW take the write parameters page; DVD+R and BD-R ignore it.
bool DashFamily(const Disc& disc) {
  return disc.type == MediumType::DvdR || disc.type == MediumType::DvdRDl ||
         disc.type == MediumType::DvdRw;
}

Outcome Record(Writing& w, Track& t, int64_t lba, int64_t blocks, std::span<const uint8_t> data) {
  const int64_t n = BlocksBeforeFault(w.faults, lba, blocks);
  if (w.store && n > 0) w.store->WriteUser(lba, data.first(static_cast<size_t>(n) * kUserBytes));
  t.written = std::max(t.written, lba + n - t.start);
  if (n < blocks) return At(sense::kWriteError, lba + n);
  return std::nullopt;
}

class SequentialRecorder final : public Recorder {
 public:
  Outcome Write(Writing& w, int64_t lba, int64_t blocks, std::span<const uint8_t> data) override {
    auto& disc = w.disc;
    if (disc.complete) return At(sense::kInvalidWriteAddress, lba);
    const bool dash = DashFamily(disc);
    const uint8_t type = w.params.WriteType();
    if (dash && ((type != write_type::kIncremental && type != write_type::kSessionAtOnce) ||
                 w.params.DataBlockType() != block_type::kMode1)) {
      return sense::kIllegalModeForTrack;
    }
    if (disc.pow) return Overwrite(w, lba, blocks, data);
    auto* t = WritableTrackAt(disc, lba);
    if (!t) return At(sense::kInvalidWriteAddress, lba);
    if (data.size() != static_cast<size_t>(blocks) * kUserBytes) return sense::kInvalidFieldInCdb;
    if (dash) {
      // Disc at once writes one reserved track; a track keeps the way it was begun.
      const bool atOnce = type == write_type::kSessionAtOnce;
      if (atOnce && !t->Reserved()) return sense::kSequenceError;
      if (t->written > 0 && t->incremental == atOnce) return sense::kIllegalModeForTrack;
      t->incremental = !atOnce;
    }
    if (auto room = CheckRoom(disc, *t, lba, blocks)) return room;
    return Record(w, *t, lba, blocks, data);
  }

  Outcome Reserve(Writing& w, int64_t blocks) override { return ReserveInvisible(w.disc, blocks); }
  Outcome ReserveAt(Writing& w, int64_t lba) override {
    if (w.disc.type != MediumType::BdR) return sense::kInvalidFieldInCdb;
    return ReserveAtAddress(w.disc, lba);
  }

  Outcome Close(Writing& w, int function, int number) override {
    auto& disc = w.disc;
    const bool plus = disc.type == MediumType::DvdPlusR || disc.type == MediumType::DvdPlusRDl;
    const bool bd = disc.Medium().family == Family::Bd;
    switch (function) {
      case 1: {
        auto* t = disc.FindTrack(number);
        if (!t || t->closed || !disc.OpenSession() || t->session != disc.OpenSession()->number)
          return sense::kInvalidFieldInCdb;
        if (t->written == 0 && !t->Reserved()) return std::nullopt;
        if (w.faults.closeError) return sense::kSessionFixationError;
        CloseTrack(disc, *t);
        return std::nullopt;
      }
      case 2:
        return CloseOpenSession(
            w, DashFamily(disc) ? w.params.MultiSession() == multi_session::kNext : true);
      case 5:
      case 6:
        // Finalizing closes what is open and then the disc (DVD+R, BD-R).
        if (!plus && !bd) return sense::kInvalidFieldInCdb;
        if (disc.complete) return sense::kSequenceError;
        if (SessionHasData(disc)) return CloseOpenSession(w, false);
        if (disc.sessions.size() < 2) return sense::kSequenceError;
        if (w.faults.closeError) return sense::kSessionFixationError;
        disc.sessions.pop_back();
        disc.tracks.pop_back();
        disc.complete = true;
        return std::nullopt;
      default:
        return sense::kInvalidFieldInCdb;
    }
  }

  Outcome Synchronize(Writing& w) override {
    auto& disc = w.disc;
    const auto* session = disc.OpenSession();
    if (!session) return std::nullopt;
    // What the buffer held is recorded up to the end of its link unit.
    const auto& layout = LayoutFor(disc.Medium().family);
    for (auto& t : disc.tracks) {
      if (t.session != session->number || t.closed || t.written == 0) continue;
      const int64_t limit = t.Reserved() ? t.size : disc.capacity - t.start;
      t.written = std::min(AlignUp(t.written, layout.alignment), limit);
    }
    // Disc at once ends with the lead-out once its one track is full, the padding of its last
    // link unit included.
    for (auto& t : disc.tracks) {
      if (DashFamily(disc) && !t.incremental && t.Reserved() && !t.closed && t.written == t.size) {
        if (w.faults.closeError) return sense::kSessionFixationError;
        CloseTrack(disc, t);
        return CloseSession(disc, false);
      }
    }
    return std::nullopt;
  }

  Outcome SendCueSheet(Writing&, const View&) override { return sense::kCannotWriteIncompatible; }

 private:
  static Outcome CloseOpenSession(Writing& w, bool allowNext) {
    auto& disc = w.disc;
    if (!SessionHasData(disc)) return sense::kSequenceError;
    if (w.faults.closeError) return sense::kSessionFixationError;
    // Tracks still open are closed with their session (MMC-5 6.3.2).
    // Closing the invisible track adds another, so walk the tracks as they were.
    const int session = disc.OpenSession()->number;
    for (size_t i = 0, n = disc.tracks.size(); i < n; ++i) {
      auto& t = disc.tracks[i];
      if (t.session == session && !t.closed && t.written > 0) CloseTrack(disc, t);
    }
    return CloseSession(disc, allowNext);
  }

  // BD-R pseudo-overwrite (MMC-5 4.8.4): a recorded block may be written again, and the drive
  // puts the new data in a replacement block; appending works as on any sequential disc.
  static Outcome Overwrite(Writing& w, int64_t lba, int64_t blocks, std::span<const uint8_t> data) {
    auto& disc = w.disc;
    Track* t = nullptr;
    for (auto& tr : disc.tracks)
      if (lba >= tr.start && lba < tr.Nwa()) t = &tr;
    if (!t) t = WritableTrackAt(disc, lba);
    if (!t) return At(sense::kInvalidWriteAddress, lba);
    if (data.size() != static_cast<size_t>(blocks) * kUserBytes) return sense::kInvalidFieldInCdb;
    const int64_t replaced = std::min(blocks, t->Nwa() - lba);
    const int64_t appended = blocks - replaced;
    if (appended > 0) {
      if (t->closed) return At(sense::kInvalidWriteAddress, t->Nwa());
      if (auto room = CheckRoom(disc, *t, t->Nwa(), appended)) return room;
    }
    if (replaced > disc.spare) return sense::kNoSpare;
    disc.spare -= replaced;
    return Record(w, *t, lba, blocks, data);
  }
};

class ReadOnlyRecorder final : public Recorder {
 public:
  Outcome Write(Writing&, int64_t, int64_t, std::span<const uint8_t>) override {
    return sense::kCannotWriteIncompatible;
  }
  Outcome Reserve(Writing&, int64_t) override { return sense::kCannotWriteIncompatible; }
  Outcome Close(Writing&, int, int) override { return sense::kCannotWriteIncompatible; }
  Outcome Synchronize(Writing&) override { return std::nullopt; }
  Outcome SendCueSheet(Writing&, const View&) override { return sense::kCannotWriteIncompatible; }
};

}  // namespace

Recorder& SequentialRecorderInstance() {
  static SequentialRecorder recorder;
  return recorder;
}

Recorder& ReadOnlyRecorderInstance() {
  static ReadOnlyRecorder recorder;
  return recorder;
}

}  // namespace platform::simulator
