// Writes the seeds of the text group's corpora with the engine's own writers: stored files in
// every layout, CD-Text packs, the configuration container's buffer form, language and options
// files, IFO headers and a small MPEG program stream. Run by fuzz/seeds/text.sh with the corpus
// folder; the files it writes are those kept in the tree.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/builtin_texts.h"
#include "core/config_container.h"
#include "core/texts.h"
#include "devices/cd_text.h"
#include "engine/filesystems/stored/stored_writer.h"
#include "engine/projects/bit_writer.h"
#include "filesystems/readers.h"
#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/stored_file_decoder.h"
#include "filesystems/stored/stored_layout.h"
#include "pieces.h"
#include "projects/options_file.h"
#include "projects/project.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set by main before a seed function runs; both forms of Put write under it, so a call made
// earlier would land in the working folder.
fs::path gCorpora;

// Makes the target's folder when it is not there yet and truncates a file of the same name, so a
// second run replaces the seeds in place. Two seeds of one target must therefore differ in name.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = gCorpora / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void Put(const std::string& target, const std::string& name, const std::string& text) {
  Put(target, name, Bytes(text.begin(), text.end()));
}

// A read may give fewer bytes than the buffer holds, so just the first got bytes are kept. The
// loop stops at zero or at a negative result.
Bytes Drain(IReader& reader) {
  Bytes out;
  Bytes buffer(8192);
  for (int64_t got; (got = reader.Read(buffer)) > 0;) {
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

Bytes TextBytes(size_t size) { return Projects::storedtest::CompressibleText(size); }

// A xorshift generator with a fixed start: the same size gives the same bytes on each run, which
// keeps the seeds reproducible. The start must not be zero, since zero shifts and xors to itself
// for ever.
Bytes Noise(size_t size) {
  Bytes bytes(size);
  uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

// The first byte: the layout (bits 0-1, key given); the second: the read size.
void StoredSeeds() {
  using namespace Projects;
  // The same password as in Key() of stored_fuzz.cpp. With another one the target would decipher
  // the encrypted seeds into noise.
  const Bytes key = PasswordKey(u"fuzz");
  struct File {
    const char* name;
    Bytes bytes;
  };
  const File files[] = {{"empty", {}},
                        {"text-100", TextBytes(100)},
                        {"text-9000", TextBytes(9000)},
                        {"noise-3000", Noise(3000)}};
  // Indexed by the number that is also cast to StoredLayout, so the order here has to follow the
  // values of that type.
  const char* layouts[] = {"plain", "compressed", "encrypted", "compressed-encrypted"};
  // Values 0 to 3 fill bits 0-1 of the seed's first byte and leave bit 2 clear, which the target
  // takes as "key given".
  for (uint8_t layout = 0; layout < 4; ++layout) {
    for (const File& file : files) {
      auto source = std::make_unique<KMemReader>(file.bytes);
      auto reader = Projects::storedtest::StoredWriter(static_cast<StoredLayout>(layout), nullptr,
                                                       std::move(source), 6, key);
      // The target turns the 7 into reads of 7 * 257 + 1 = 1800 bytes, so the 9000-byte text takes
      // at least five of them.
      Bytes seed{layout, 7};
      const Bytes stored = Drain(*reader);
      seed.insert(seed.end(), stored.begin(), stored.end());
      Put("stored", std::string(layouts[layout]) + "-" + file.name, seed);
    }
  }
}

// Copies each pack's memory as it stands, so a seed has the struct's own layout,
// sizeof(CDTextPack) bytes a pack.
Bytes PackBytes(const std::vector<CDTextPack>& packs) {
  Bytes bytes;
  for (const CDTextPack& pack : packs) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&pack);
    bytes.insert(bytes.end(), raw, raw + sizeof pack);
  }
  return bytes;
}

// The first byte: 0 packs as they are, 1 the sub-channel's symbols, 2 a drive's answer to READ
// TOC format 5.
void CDTextSeeds() {
  auto fields = [](std::u16string title, std::u16string performer) {
    CDTextFields f;
    f.fields[CDTextFields::kTitle] = title;
    f.fields[CDTextFields::kPerformer] = performer;
    return f;
  };
  // Empty texts stand among filled ones, and one letter lies outside ASCII. A CD-Text pack carries
  // 12 bytes of text, so the 26-character title runs over several packs in either encoding.
  const std::vector<CDTextFields> album = {
      fields(u"Caf\u00e9 Sessions", u"The Quartet"), fields(u"Opening", u""),
      fields(u"A title of exactly 26 char", u"Guest"), fields(u"", u"The Quartet")};
  for (const bool unicode : {false, true}) {
    const CDTextPackEncoder encoder(album, unicode);
    const Bytes packs = PackBytes(encoder.Packs());
    const std::string kind = unicode ? "double-byte" : "single-byte";
    // Braces make one byte of value 0, the mode; parentheses would make an empty vector and the
    // first pack byte would be read as the mode.
    Bytes seed{0};
    seed.insert(seed.end(), packs.begin(), packs.end());
    Put("cd_text", kind + "-packs", seed);

    // The same packs in two reads, the second one first.
    const size_t half = packs.size() / sizeof(CDTextPack) / 2 * sizeof(CDTextPack);
    // The cut falls between packs, because the division drops any remainder before multiplying
    // back: of 5 packs, the last 3 come first, then the mark, then the first 2.
    Bytes split{0};
    split.insert(split.end(), packs.begin() + static_cast<ptrdiff_t>(half), packs.end());
    split.insert(split.end(), fuzz::kPieceMark.begin(), fuzz::kPieceMark.end());
    split.insert(split.end(), packs.begin(), packs.begin() + static_cast<ptrdiff_t>(half));
    Put("cd_text", kind + "-two-reads", split);

    // A drive's answer: the data length, two reserved bytes, the packs.
    const size_t length = packs.size() + 2;
    // The leading 2 is the mode and no part of the answer. The length is big-endian and counts the
    // two reserved bytes and the packs but not itself: 180 bytes of packs give 182, written 0x00
    // 0xB6.
    Bytes answer{2, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0, 0};
    answer.insert(answer.end(), packs.begin(), packs.end());
    Put("cd_text", kind + "-read-toc", answer);

    Bytes symbols;
    CDTextPacksToSubchannel(encoder.Packs(), symbols);
    Bytes sub{1};
    sub.insert(sub.end(), symbols.begin(), symbols.end());
    Put("cd_text", kind + "-subchannel", sub);
  }
}

void ConfigSeeds() {
  KConfigContainer container;
  container.SetValue("English.ID_0139", "Could not open file \"%ls\"");
  container.SetValue("English.ID_0605", "Importing session # %d");
  container.SetValue("", "");
  container.SetValue("Section.key", "value with = and # inside");
  uint64_t size = 0;
  // Called twice: with no buffer it yields the size needed, then it fills a buffer of that size.
  container.SerializeToBuffer(nullptr, size);
  Bytes buffer(static_cast<size_t>(size));
  container.SerializeToBuffer(buffer.data(), size);
  Put("config", "buffer-form", buffer);
  Put("config", "text-form",
      "\xEF\xBB\xBFkey before = any section\r\n"
      "[English]\n"
      "ID_0139 = Could not open file \"%ls\"   \n"
      "  ID_0605\t=\tImporting session \\# %d # a comment\n"
      "\n"
      "[Unclosed\n"
      "empty =\n");
  // The literal is split after \xE7 because a hex escape takes every hex digit that follows, and
  // the "a" of "ais" is one. The lone high bytes are not valid UTF-8, so the text makes sense only
  // in a single-byte code page.
  Put("config", "windows-1252",
      "[Fran\xE7"
      "ais]\nID_0001 = Caf\xE9 \x80\n");
}

// Language files named "L" with texts that keep, reorder, drop and add placeholders, a few
// texts a file.
void LanguageSeeds() {
  // The two lists run in step, entry i of both being made from the same built-in text, until one
  // last line is added to kept alone.
  std::vector<std::string> kept, changed;
  int count = 0;
  for (const core::BuiltinText& text : core::BuiltinTexts()) {
    // Texts with placeholders are all taken. The count moves only for those without, of which the
    // 1st, 33rd, 65th and so on are kept.
    if (core::Placeholders(text.text).empty() && count++ % 32 != 0) continue;
    const std::string utf8 = KWideString(text.text).GetUTF8();
    char key[32];
    std::snprintf(key, sizeof key, "ID_%04d = ", static_cast<int>(text.code));
    kept.push_back(key + utf8 + " (L)\n");
    // The index is taken after the push, so the first text gets "#####" and the fourth "%s %d %ls
    // " followed by its own words. These strings are only written out here, never used as formats.
    const char* odd[] = {"%s %d %ls ", "#####", "100%% of %ls%n", "%99999ls"};
    changed.push_back(key + std::string(odd[kept.size() % 4]) + (kept.size() % 4 == 0 ? utf8 : "") +
                      "\n");
  }
  kept.push_back("ID_9999 = a text no code has\n");
  // Eight lines a file: 20 lines would give files 0 and 1 with eight each and file 2 with four.
  // The section line is repeated because each file is read on its own.
  for (size_t first = 0, n = 0; first < kept.size(); first += 8, ++n) {
    std::string file = "[L]\n", odd = "[L]\n";
    for (size_t i = first; i < std::min(first + 8, kept.size()); ++i) {
      file += kept[i];
      // The changed list is one shorter than the kept one, so the last index has no partner.
      if (i < changed.size()) odd += changed[i];
    }
    Put("language", "placeholders-kept-" + std::to_string(n), file);
    Put("language", "placeholders-changed-" + std::to_string(n), odd);
  }
}

void OptionsSeeds() {
  // Zeroed first because the copies below bring no terminator: the zeros left behind each text end
  // it.
  PravikProjectOptions options{};
  const std::u16string label = u"Caf\u00e9 \U0001F4BF disc";
  std::copy(label.begin(), label.end(), options.VolumeLabel);
  const std::u16string boot = u"/boot/image.img";
  std::copy(boot.begin(), boot.end(), options.BootImage);
  options.WriteMethod = VX_WRITE_METHOD_DAO96;
  options.JolietFileSystem = 1;
  options.Bootable = 1;
  options.Finalize = Projects::kUnchangedByte;
  options.CacheSize = 4 << 20;
  options.NCopies = 2;
  options.PadDataTracks = 1;
  std::ostringstream out;
  Projects::WriteProjectOptions(options, out);
  Put("options", "written", out.str());
  // Values a reader has to refuse or mend: an unknown method name, a blank before a negative
  // number, a number beyond 32 bits, a number with a letter behind it, bytes that are not UTF-8
  // and an element the record does not have.
  Put("options", "odd-values",
      "<?xml version=\"1.0\"?>\n<PravikProjectOptions><WriteMethod>Unknown</WriteMethod>"
      "<TestBurn> -7</TestBurn><CacheSize>99999999999</CacheSize><NCopies>-3x</NCopies>"
      "<VolumeLabel>\xE9t\xE9 &amp; &#x263A;</VolumeLabel><Other>1</Other>"
      "</PravikProjectOptions>\n");
}

// Most significant byte first: 1000 is 0x3E8 and becomes 00 00 03 E8. Nothing checks the range, so
// at + 4 must not exceed the size.
void Be32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void IFOSeeds() {
  Bytes manager(2 * 2048);
  const std::string vmg = "DVDVIDEO-VMG";
  std::copy(vmg.begin(), vmg.end(), manager.begin());
  Be32(manager, 0x0C, 1000);
  Be32(manager, 0xC0, 16);
  Be32(manager, 0xC4, 1);  // the title search table in sector 1
  manager[2048 + 1] = 3;   // three titles
  for (uint32_t t = 0; t < 3; ++t) {
    // The table has an 8-byte head, then 12 bytes a title, so the second entry starts at 2048 + 8
    // + 12 = 2068.
    const size_t entry = 2048 + 8 + t * 12;
    // Gives the sets 1, 2, 1, so the first and third titles share a set, while the line below
    // gives the three titles 100, 300 and 500.
    manager[entry + 6] = static_cast<uint8_t>(t == 2 ? 1 : t + 1);  // title set
    Be32(manager, entry + 8, 100 + 200 * t);
  }
  Put("ifo", "video-manager", manager);
  Bytes titleSet(2048);
  const std::string vts = "DVDVIDEO-VTS";
  std::copy(vts.begin(), vts.end(), titleSet.begin());
  Be32(titleSet, 0x0C, 500);
  Be32(titleSet, 0xC0, 20);
  Be32(titleSet, 0xC4, 40);
  Put("ifo", "title-set", titleSet);
  // Files cut inside a sector they are read from: no placement may come of them.
  Put("ifo", "video-manager-cut-in-its-title-search-table",
      Bytes(manager.begin(), manager.begin() + 2048 + 100));
  // The 256 bytes still hold the fields at 0xC0 and 0xC4; only the rest of the sector is gone. The
  // manager's cut likewise comes after its three entries, which end 44 bytes into the table.
  Put("ifo", "title-set-cut-in-its-header", Bytes(titleSet.begin(), titleSet.begin() + 0x100));
}

using projecttest::Bits;

// The video elementary stream: a sequence header with its extension, then pictures.
Bytes VideoStream() {
  Bits b;
  // An MPEG sequence header of 352 by 288 at frame rate code 3, 25 a second. The bit rate counts
  // units of 400 bits, so 2880 is 1,152,000 bits a second.
  b.Put(0x000001B3, 32).Put(352, 12).Put(288, 12).Put(2, 4).Put(3, 4).Put(2880, 18).Put(1, 1);
  b.Put(20, 10).Put(0, 3);
  b.Put(0x000001B5, 32).Put(1, 4).Put(0x48, 8).Put(1, 1).Put(1, 2).Put(0, 6).Put(5, 12);
  b.Put(1, 1).Put(0, 16);
  // The codes stand for an I, two B and a P picture. Each is a bare header of 64 bits, with no
  // slices after it.
  for (const uint32_t type : {1u, 3u, 3u, 2u}) {
    b.Put(0x00000100, 32).Put(0, 10).Put(type, 3).Put(0xFFFF, 16).Put(0, 3);
  }
  return b.Take();
}

// Two packs: a system header and a video packet with a time stamp, then an audio packet. The
// packs are not padded to their 2324 bytes: the analyser goes by the lengths, and a small seed
// is a quick one.
void MPEGSeeds() {
  const Bytes video = VideoStream();
  Put("mpeg", "elementary-stream", video);
  Bytes stream;
  // Appends a 14-byte MPEG-2 pack header to stream. The low three bits of 0xF8 are the stuffing
  // length, here none, so the next start code follows at once.
  auto pack = [&] {
    Bits b;
    b.Put(0x000001BA, 32).Put(0x44, 8).Put(0, 64).Put(0xF8, 8);
    const Bytes& header = b.Take();
    stream.insert(stream.end(), header.begin(), header.end());
  };
  pack();
  Bits system;
  system.Put(0x000001BB, 32).Put(6, 16).Put(0xFFFFFFFFFFFF, 48);
  const Bytes& systemHeader = system.Take();
  stream.insert(stream.end(), systemHeader.begin(), systemHeader.end());
  Bits pes;
  // The length counts what follows it: 3 bytes of flags and header length, 5 of time stamp, then
  // the video. A change to the header's fields must change the 8 as well.
  pes.Put(0x000001E0, 32).Put(8 + video.size(), 16).Put(0b10, 2).Put(0, 6).Put(2, 2).Put(1, 6);
  // The 33-bit time stamp is split into 3, 15 and 15 bits, each followed by a marker bit. 9000
  // ticks of the 90 kHz clock are a tenth of a second.
  pes.Put(5, 8).Put(0b0010, 4).Put(0, 3).Put(1, 1).Put(0, 15).Put(1, 1).Put(9000, 15).Put(1, 1);
  const Bytes& pesHeader = pes.Take();
  stream.insert(stream.end(), pesHeader.begin(), pesHeader.end());
  stream.insert(stream.end(), video.begin(), video.end());
  pack();
  Bits audio;
  audio.Put(0x000001C0, 32).Put(100, 16);
  const Bytes& audioHeader = audio.Take();
  stream.insert(stream.end(), audioHeader.begin(), audioHeader.end());
  // Adds the 100 zero bytes that the audio packet's length announces, so the stream ends exactly
  // with the packet.
  stream.resize(stream.size() + 100);
  Put("mpeg", "program-stream", stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPORA\n", argv[0]);
    return 2;
  }
  gCorpora = argv[1];
  StoredSeeds();
  CDTextSeeds();
  ConfigSeeds();
  LanguageSeeds();
  OptionsSeeds();
  IFOSeeds();
  MPEGSeeds();
  return 0;
}
