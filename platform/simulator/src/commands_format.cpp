// FORMAT UNIT (MMC-5 6.5) and BLANK (6.2).
#include "commands.h"
#include "formatting.h"

namespace platform::simulator {
namespace {

// MMC-5 6.5.3: the format list header and its one format descriptor.
struct FormatParameters {
  uint8_t reserved;
  uint8_t flags;  // FOV (7), DCRT (5), Immed (1)
  Be16 descriptorLength;
  Be32 blocks;
  uint8_t type;  // format type (7..2), sub-type (1..0)
  Be24 parameter;
};
static_assert(sizeof(FormatParameters) == 12);

}  // namespace

Outcome FormatUnit(Context& c) {
  auto& d = c.drive;
  // The host must send a format descriptor (FmtData, format code 001b).
  if ((c.cdb[1] & 0x17) != 0x11) return sense::kInvalidFieldInCdb;
  if (!c.OutIs(sizeof(FormatParameters))) return sense::kParameterLengthError;
  const auto p = View(c.out).read<FormatParameters>(0);
  if (p.descriptorLength.Get() != 8) return sense::kParameterLengthError;
  const uint8_t type = p.type >> 2;
  const uint8_t subtype = p.type & 3;
  const auto blocks = static_cast<int64_t>(p.blocks.Get());
  if (auto bad = CheckFormat(d.disc, type, subtype, blocks)) return bad;
  Operation op;
  op.format = true;
  op.clearStore = !KeepsRecordedData(type);
  op.length = d.OperationLength();
  op.result = Formatted(d.disc, type, subtype, blocks);
  d.simulation.reset();
  return d.Perform(p.flags & 0x02, std::move(op));
}

Outcome Blank(Context& c) {
  auto& d = c.drive;
  const bool immediate = c.cdb[1] & 0x10;
  const int type = c.cdb[1] & 0x07;
  if (auto bad = CheckBlank(d.disc, type)) return bad;
  Operation op;
  op.clearStore = true;
  // A full blank takes longer than a minimal one.
  op.length = d.OperationLength() * (type == blank_type::kFull ? 2 : 1);
  op.result = Blanked(d.disc);
  if (d.config.faults.blankError) op.failure = sense::kEraseFailure;
  d.simulation.reset();
  return d.Perform(immediate, std::move(op));
}

}  // namespace platform::simulator
