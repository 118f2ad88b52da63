// What the disc and its tracks are: READ DISC INFORMATION (MMC-5 6.22), READ TRACK
// INFORMATION (6.27), READ DISC STRUCTURE (6.22), READ FORMAT CAPACITIES (6.24), READ BUFFER
// CAPACITY (6.21) and GET PERFORMANCE (6.7).
#include <algorithm>

#include "cd_sector.h"
#include "commands.h"
#include "formatting.h"
#include "sequential.h"
#include "speeds.h"

namespace platform::simulator {
namespace {

// MMC-5 Table 496: standard disc information.
struct DiscInformation {
  // Counts the bytes after this field, so 32 for the whole structure.
  Be16 length;
  uint8_t status;  // erasable (bit 4), state of the last session (3..2), disc status (1..0)
  uint8_t firstTrack;
  uint8_t sessionsLsb, firstTrackLastSessionLsb, lastTrackLastSessionLsb;
  uint8_t flags;  // DID_V, DBC_V, URU, DAC_V, Dbit, background format status
  uint8_t discType;
  uint8_t sessionsMsb, firstTrackLastSessionMsb, lastTrackLastSessionMsb;
  Be32 discId;
  Be32 lastLeadIn;
  Be32 lastLeadOut;
  uint8_t barCode[8];
  uint8_t applicationCode;
  uint8_t opcTables;
};
// The structure is copied into the reply as raw bytes; padding or a changed field would shift
// everything behind it, and this stops the build first.
static_assert(sizeof(DiscInformation) == 34);

// MMC-5 Table 535: track information.
struct TrackInformation {
  // Counts the bytes after this field: 46.
  Be16 length;
  uint8_t trackLsb, sessionLsb, reserved4;
  uint8_t trackFlags;  // damage (5), copy (4), track mode (3..0)
  uint8_t dataFlags;   // RT (7), blank (6), packet/incremental (5), FP (4), data mode (3..0)
  uint8_t validity;    // LRA_V (1), NWA_V (0)
  Be32 start, nwa, freeBlocks, packetSize, size, lastRecorded;
  uint8_t trackMsb, sessionMsb, reserved34[2];
  Be32 readCompatibility, nextLayerJump, lastLayerJump;
};
static_assert(sizeof(TrackInformation) == 48);

// The two-bit disc status that goes into bits 1..0 of DiscInformation::status.
enum DiscStatus : uint8_t { kEmpty = 0, kIncomplete = 1, kComplete = 2, kOther = 3 };

// CD addresses in disc information are MSF, others LBA.
Be32 DiscAddress(const Disc& d, int64_t lba) {
  // Minute, second and frame go in as plain numbers, one byte each, with no BCD step here: LBA 0
  // is 00:02:00 and becomes 00000200h.
  if (d.Medium().family != Family::Cd) return MakeBe32(static_cast<uint32_t>(lba));
  const auto m = ToMsf(lba);
  return MakeBe32(uint32_t{m.minute} << 16 | uint32_t{m.second} << 8 | m.frame);
}

bool Writable(const Disc& d) { return d.Medium().recording != Recording::ReadOnly && !d.complete; }

}  // namespace

// Only data type 0, the standard information, is answered. The disc's state is first reduced to
// the two status fields, then session, track and address fields are filled in around them.
Outcome ReadDiscInformation(Context& c) {
  if (c.cdb[1] & 0x07) return sense::kInvalidFieldInCdb;
  c.allocation = Cdb16(c.c(), 7);
  const auto& d = c.drive.Shown();
  DiscInformation info{};
  info.length.Set(sizeof info - 2);
  // `last` is the state of the last session: 0 empty, 1 incomplete, 3 complete. The defaults
  // describe a disc that can still be appended to.
  uint8_t status = kIncomplete, last = 1;
  // The order of these tests matters: overwritable discs are settled first, then unformatted ones
  // of random-access media, so neither is judged by the Empty or complete tests meant for the
  // rest.
  if (d.RandomWritable()) {
    status = d.type == MediumType::DvdRam || d.type == MediumType::BdRe ? kOther : kComplete;
    last = 3;
  } else if (d.Medium().recording == Recording::Random && !d.formatted) {
    status = kEmpty;
    last = 0;
  } else if (d.Empty()) {
    status = kEmpty;
    last = 0;
  } else if (d.complete) {
    status = kComplete;
    last = 3;
  } else {
    // Status stays incomplete; a last session that holds no data yet is reported as empty.
    last = SessionHasData(d) ? 1 : 0;
  }
  // An erasable disc with a complete last session and complete status gives 10h + 0Ch + 02h = 1Eh.
  info.status = static_cast<uint8_t>((d.Medium().erasable ? 0x10 : 0) | last << 2 | status);
  info.firstTrack = 1;
  // The conditional makes a temporary, either a default Session or a copy of the last one, and the
  // reference keeps it alive to the end of the function. A disc without sessions therefore needs
  // no special case below.
  const auto& session = d.sessions.empty() ? Session{} : d.sessions.back();
  const int lastTrack = d.LastTrackNumber();
  info.sessionsLsb = static_cast<uint8_t>(d.sessions.size());
  info.firstTrackLastSessionLsb = static_cast<uint8_t>(session.firstTrack);
  info.lastTrackLastSessionLsb = static_cast<uint8_t>(lastTrack);
  info.sessionsMsb = static_cast<uint8_t>(d.sessions.size() >> 8);
  info.firstTrackLastSessionMsb = static_cast<uint8_t>(session.firstTrack >> 8);
  info.lastTrackLastSessionMsb = static_cast<uint8_t>(lastTrack >> 8);
  if (d.type == MediumType::DvdPlusRw) info.flags = d.formatted ? 3 : 0;  // background format
  info.discType =
      d.Medium().family == Family::Cd && !d.sessions.empty() ? d.sessions.front().format : 0;
  // These addresses make sense only while another session or track can be added. In all other
  // cases both fields are FFFFFFFFh.
  if (Writable(d) && !d.RandomWritable() && !session.closed) {
    info.lastLeadIn = DiscAddress(d, session.leadIn);
    info.lastLeadOut = DiscAddress(d, d.capacity);
  } else {
    info.lastLeadIn.Set(0xFFFFFFFF);
    info.lastLeadOut.Set(0xFFFFFFFF);
  }
  c.in.Append(info);
  return std::nullopt;
}

// Finds a track by address, track number or session number, then derives its flags and sizes. A
// failed search in any of the three ways ends in the same refused CDB.
Outcome ReadTrackInformation(Context& c) {
  const auto& d = c.drive.Shown();
  c.allocation = Cdb16(c.c(), 7);
  const uint8_t addressType = c.cdb[1] & 0x03;
  const uint32_t number = Cdb32(c.c(), 2);
  const Track* t = nullptr;
  switch (addressType) {
    case 0:
      for (const auto& tr : d.tracks) {
        // A closed or reserved track has a fixed end, whereas an open one reaches to the disc's
        // capacity, so an address in the blank area still finds the track that would receive it.
        const int64_t end = tr.closed || tr.Reserved() ? tr.End() : d.capacity;
        if (static_cast<int64_t>(number) >= tr.start && static_cast<int64_t>(number) < end) t = &tr;
      }
      break;
    case 1:
      // FFh on CD names the invisible or incomplete track.
      t = number == 0xFF && d.Medium().family == Family::Cd && !d.tracks.empty() &&
                  !d.tracks.back().closed
              ? &d.tracks.back()
              : d.FindTrack(static_cast<int>(number));
      break;
    case 2:
      // A session number stands for the first track of that session.
      for (const auto& s : d.sessions)
        if (static_cast<uint32_t>(s.number) == number) t = d.FindTrack(s.firstTrack);
      break;
    default:
      return sense::kInvalidFieldInCdb;
  }
  if (!t) return sense::kInvalidFieldInCdb;
  const bool open = !t->closed && Writable(d);
  // The invisible track is the open, unreserved one at the end of the list. Comparing addresses
  // works because t points into the same d.tracks, which cannot be empty once t is set.
  const bool invisible = open && !t->Reserved() && t == &d.tracks.back();
  const auto family = d.Medium().family;
  int64_t nwa = t->Nwa();
  // While an at-once recording is under way, the next writable address comes from its own state
  // and not from the track's.
  if (d.atOnce && invisible) nwa = d.atOnce->nwa;
  TrackInformation info{};
  info.length.Set(sizeof info - 2);
  info.trackLsb = static_cast<uint8_t>(t->number);
  info.trackMsb = static_cast<uint8_t>(t->number >> 8);
  info.sessionLsb = static_cast<uint8_t>(t->session);
  info.sessionMsb = static_cast<uint8_t>(t->session >> 8);
  info.trackFlags = static_cast<uint8_t>(family == Family::Cd ? t->control & 0x0F : 0x04);
  // Set only for media other than CD, and cleared for overwritable discs even when the track is
  // marked incremental.
  const bool packet = family != Family::Cd && t->incremental && !d.RandomWritable();
  info.dataFlags = static_cast<uint8_t>((t->Reserved() ? 0x80 : 0) | (t->written == 0 ? 0x40 : 0) |
                                        (packet ? 0x20 : 0) | (t->dataMode & 0x0F));
  // A reserved track is writable until its own size is used up, any other open track until the
  // disc's capacity is reached.
  const bool hasNwa = open && (t->Reserved() ? t->written < t->size : nwa < d.capacity);
  info.validity = static_cast<uint8_t>((t->written > 0 ? 0x02 : 0) | (hasNwa ? 0x01 : 0));
  info.start.Set(static_cast<uint32_t>(t->start));
  if (hasNwa) info.nwa.Set(static_cast<uint32_t>(nwa));
  // The invisible track counts all the space up to the capacity. Starting at 1000 on a disc of
  // 5000 blocks, with 1200 next to write, its size is 4000 and its free blocks 1000 + 4000 - 1200
  // = 3800.
  const int64_t size = t->Reserved() ? t->size : invisible ? d.capacity - t->start : t->written;
  info.size.Set(static_cast<uint32_t>(size));
  info.freeBlocks.Set(static_cast<uint32_t>(hasNwa ? t->start + size - nwa : 0));
  if (family != Family::Cd) info.packetSize.Set(static_cast<uint32_t>(d.Medium().alignment));
  // Guarded by the written count, because an unwritten track has no last block and would otherwise
  // show the one before its start.
  if (t->written > 0) info.lastRecorded.Set(static_cast<uint32_t>(t->Nwa() - 1));
  c.in.Append(info);
  return std::nullopt;
}

Outcome ReadDiscStructure(Context& c) {
  const auto& d = c.drive.disc;
  const uint8_t mediaType = c.cdb[1] & 0x0F;
  const uint8_t format = c.cdb[7];
  c.allocation = Cdb16(c.c(), 8);
  const auto family = d.Medium().family;
  // The media type in the CDB must agree with the disc's family: 0 for DVD, 1 for BD. A CD
  // therefore always ends here.
  if ((mediaType == 0 && family != Family::Dvd) || (mediaType == 1 && family != Family::Bd) ||
      mediaType > 1)
    return sense::kCannotReadIncompatible;
  // The length covers the two reserved bytes and the data but not itself, so 2048 bytes of data
  // are announced as 2050.
  const auto header = [&](size_t length) {
    c.in.Append(MakeBe16(length + 2));
    c.in.AppendZeros(2);
  };
  if (format == 0xFF) {
    // The structures this drive returns, each readable (RDS) and with its length.
    const std::vector<std::pair<uint8_t, uint16_t>> list =
        mediaType == 0
            ? std::vector<std::pair<uint8_t, uint16_t>>{{0x00, 2052}, {0x01, 8}, {0xFF, 0}}
            : std::vector<std::pair<uint8_t, uint16_t>>{{0x00, 4100}, {0xFF, 0}};
    // Each list entry takes four bytes: format code, flags and a 16-bit length. The lengths listed
    // include the 4-byte header, as in 2048 + 4 = 2052.
    header(4 * list.size());
    for (const auto& [code, length] : list) {
      for (const uint8_t b :
           {code, uint8_t{0x40}, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)})
        c.in.Put(b);
    }
    return std::nullopt;
  }
  if (mediaType == 0 && format == 0x00) {
    // ECMA-267 3.7.2.1: physical format information of layer 0.
    std::vector<uint8_t> p(2048);
    const auto& m = d.Medium();
    p[0] = static_cast<uint8_t>(m.bookType << 4 | 1);
    p[1] = 0x0F;  // 120 mm, maximum rate not specified
    const uint8_t layerType = m.recording == Recording::ReadOnly ? 1 : m.erasable ? 4 : 2;
    // Bits 6..5 hold the layer count less one, bit 4 the track path and the low bits the layer
    // type: a write-once disc of two layers gives 20h + 10h + 2 = 32h.
    p[2] = static_cast<uint8_t>((m.layers - 1) << 5 | (m.layers > 1 ? 0x10 : 0) | layerType);
    const uint32_t startPsn = 0x30000;
    // At least one block, so that the end of the data area never falls before its start.
    const int64_t used = std::max<int64_t>(d.capacity, 1);
    const uint32_t layer0End =
        static_cast<uint32_t>(startPsn + (m.layers > 1 ? used / 2 : used) - 1);
    // With two layers the end is the bit-by-bit complement of the start, FCFFFFh; with one it is
    // the last used sector, 303E7h for 1000 blocks.
    const uint32_t end = m.layers > 1 ? (~startPsn & 0xFFFFFF) : layer0End;
    // Each address is 24 bits, big-endian, in the last three bytes of a four-byte field whose
    // first byte stays 0.
    for (int i = 0; i < 3; ++i) {
      p[5 + i] = static_cast<uint8_t>(startPsn >> (16 - 8 * i));
      p[9 + i] = static_cast<uint8_t>(end >> (16 - 8 * i));
      p[13 + i] = static_cast<uint8_t>(layer0End >> (16 - 8 * i));
    }
    header(p.size());
    c.in.Append(p);
    return std::nullopt;
  }
  if (mediaType == 0 && format == 0x01) {
    header(4);
    c.in.AppendZeros(4);  // no copy protection, all regions
    return std::nullopt;
  }
  if (mediaType == 1 && format == 0x00) {
    // BD disc information: one DI unit, "DI", with the disc type identifier at byte 8.
    std::vector<uint8_t> di(4096);
    di[0] = 'D';
    di[1] = 'I';
    di[2] = 1;
    di[3] = 0x08;
    // Any type other than BD-RE and BD-R is given the read-only identifier.
    const char* id = d.type == MediumType::BdRe ? "BDW" : d.type == MediumType::BdR ? "BDR" : "BDO";
    std::copy_n(id, 3, di.begin() + 8);
    di[11] = 0x11;  // one layer, 120 mm
    header(di.size());
    c.in.Append(di);
    return std::nullopt;
  }
  return sense::kInvalidFieldInCdb;
}

Outcome ReadFormatCapacities(Context& c) {
  const auto& d = c.drive.disc;
  c.allocation = Cdb16(c.c(), 7);
  const auto options = FormatOptions(d);
  c.in.AppendZeros(3);
  // The list length must fit one byte: 8 for the current capacity and 8 for each option, so three
  // options give 32.
  c.in.Put(static_cast<uint8_t>(8 * (1 + options.size())));
  const auto descriptor = [&](int64_t blocks, uint8_t byte4, uint32_t parameter) {
    c.in.Append(MakeBe32(static_cast<uint32_t>(blocks)));
    c.in.Put(byte4);
    c.in.Append(MakeBe24(parameter));
  };
  // The current capacity: formatted, or the most an unformatted disc can hold.
  if (d.formatted) {
    // The low bits of byte 4 tell the host how to read the capacity: 2 for formatted media, 1 for
    // unformatted.
    descriptor(d.capacity, 0x02, kUserBytes);
  } else {
    descriptor(d.Medium().capacity, 0x01, kUserBytes);
  }
  // The format type sits in bits 7..2 with a sub-type of 0, the same layout FORMAT UNIT takes
  // apart, so type 26h is sent as 98h.
  for (const auto& o : options)
    descriptor(o.blocks, static_cast<uint8_t>(o.type << 2), o.parameter);
  return std::nullopt;
}

// MMC-5 6.25.3: the buffer's length and what of it is free, in bytes; with the Block bit only
// what is free, in blocks, and the bit given back in byte 3.
Outcome ReadBufferCapacity(Context& c) {
  const auto& d = c.drive;
  const auto free = static_cast<uint32_t>(Drive::kBufferBytes - d.buffered);
  c.allocation = Cdb16(c.c(), 7);
  const bool blocks = c.cdb[1] & 1;
  c.in.Append(MakeBe16(10));
  c.in.Put(0);
  c.in.Put(static_cast<uint8_t>(blocks ? 1 : 0));
  if (blocks) {
    c.in.AppendZeros(4);
    // The division rounds down, so a partly free block is not offered to the host.
    c.in.Append(MakeBe32(free / kUserBytes));
  } else {
    c.in.Append(MakeBe32(static_cast<uint32_t>(Drive::kBufferBytes)));
    c.in.Append(MakeBe32(free));
  }
  return std::nullopt;
}

Outcome GetPerformance(Context& c) {
  const uint8_t dataType = c.cdb[1] & 0x1F;
  const uint8_t type = c.cdb[10];
  const size_t most = Cdb16(c.c(), 8);
  // Room for the 8-byte header plus 16 bytes for each descriptor the host will take: two
  // descriptors make 40.
  c.allocation = 8 + 16 * most;
  const auto& d = c.drive.disc;
  // The command is allowed without a disc, and then the CD speeds are reported.
  const auto family = c.drive.MediumPresent() ? d.Medium().family : Family::Cd;
  const int64_t end = std::max<int64_t>(d.capacity - 1, 0);
  const auto header = [&](uint8_t flags) {
    c.in.Append(MakeBe32(0));
    c.in.Put(flags);
    c.in.AppendZeros(3);
  };
  if (type == 0x00) {
    // Nominal performance, constant across the disc.
    const bool write = dataType & 0x04;
    const uint32_t speed = write ? WriteSpeeds(family)[0] : MaxReadSpeed(family);
    header(static_cast<uint8_t>(write ? 2 : 0));
    // One descriptor: start address and speed, end address and speed. The same speed at both ends
    // is what makes the performance constant.
    for (const uint32_t v : {uint32_t{0}, speed, static_cast<uint32_t>(end), speed})
      c.in.Append(MakeBe32(v));
  } else if (type == 0x03) {
    header(0);
    // One 16-byte descriptor for each write speed of the family, all with the same end address and
    // read speed.
    for (const uint16_t speed : WriteSpeeds(family)) {
      c.in.Put(0x00);
      c.in.AppendZeros(3);
      for (const uint32_t v :
           {static_cast<uint32_t>(end), uint32_t{MaxReadSpeed(family)}, uint32_t{speed}})
        c.in.Append(MakeBe32(v));
    }
  } else {
    return sense::kInvalidFieldInCdb;
  }
  // Leaves out the length field itself: a header and one descriptor are 24 bytes and give 20.
  c.in.Patch(0, MakeBe32(c.in.size() - 4));
  return std::nullopt;
}

}  // namespace platform::simulator
