// drive.ini and the state file, read as the drive reads them.
#include "config.h"
#include "disc.h"
#include "fixture.h"

namespace simtest {
namespace {

using namespace platform::simulator;

TEST(DriveIni, KeysAndValues) {
  std::string error;
  // The mixed case of [Disc] and TYPE checks that names are matched without regard to case, and
  // yes and 1 both stand for true. The folder argument is what the relative image path is joined
  // to.
  const auto c = ParseDriveIni(
      "; a comment\n[Disc]\nTYPE = DVD+R\nimage = a.iso\n\n[faults]\nunreadable = 100-103, 500\n"
      "write_error = 2000\nbusy = 3\nclose_error = yes\nblank_error = 1\nremoved_after_writes = 4\n"
      "[speed]\nwrite_delay_ms = 20\noperation_ms = 5\n",
      "/drives/one", &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->type, MediumType::DvdPlusR);
  EXPECT_EQ(c->image, "/drives/one/a.iso");
  ASSERT_EQ(c->faults.unreadable.size(), 2u);
  // A range takes in both ends: 100-103 holds 103 but not 104, and a lone 500 is a range of one.
  EXPECT_TRUE(c->faults.unreadable[0].Contains(103));
  EXPECT_FALSE(c->faults.unreadable[0].Contains(104));
  EXPECT_TRUE(c->faults.unreadable[1].Contains(500));
  EXPECT_EQ(c->faults.writeError, 2000);
  EXPECT_EQ(c->faults.busy, 3);
  EXPECT_TRUE(c->faults.closeError);
  EXPECT_TRUE(c->faults.blankError);
  EXPECT_EQ(c->faults.removedAfterWrites, 4);
  EXPECT_EQ(c->timing.writeDelay, std::chrono::milliseconds(20));
  EXPECT_EQ(c->timing.operation, std::chrono::milliseconds(5));
}

TEST(DriveIni, MistakesAreRefusedWithTheirLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"[disc]\ntype = dvd+rx\n", "line 2"},
      {"[disc]\ntype = cd-r\ncolour = blue\n", "line 3"},
      {"[faults]\nunreadable = 9-3\n", "line 2"},
      {"[faults]\nbusy = -1\n", "line 2"},
      {"[faults]\nclose_error = perhaps\n", "line 2"},
      {"[disc\ntype = cd-r\n", "line 1"},
      {"[disc]\ntype\n", "line 2"},
      {"[speed]\noperation_ms = 1s\n", "line 2"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseDriveIni(c.text, "/d", &error)) << c.text;
    EXPECT_NE(error.find(c.line), std::string::npos) << c.text << ": " << error;
  }
}

TEST(DiscState, RoundTripsEveryField) {
  Disc d = NewDisc(MediumType::CdRw);
  d.mcn = "1234567890123";
  d.sessions[0].closed = true;
  d.sessions[0].leadOut = 1000;
  d.sessions[0].cdText = {0x80, 0x00, 0x01};
  d.tracks[0].written = 1000;
  d.tracks[0].closed = true;
  d.tracks[0].isrc = "GBXYZ9900001";
  d.tracks[0].indexes = {10, 20};
  d.tracks[0].control = 2;
  // The two extents meet at 500 but differ in form, so they must stay two; together they cover the
  // 1000 blocks written.
  d.AddExtent(0, 500, BlockForm::Main);
  d.AddExtent(500, 500, BlockForm::Mode1);
  AtOnce a;
  a.kind = AtOnce::Kind::Raw;
  // The address lies ahead of block 0, so the sign has to survive the text form.
  a.nwa = -11634;
  a.end = 359849;
  a.regions.push_back({-150, 150, 2352, 0x01, 0, 1});
  a.tracks.push_back(Track{});
  a.cdText = {1, 2, 3};
  d.atOnce = a;
  const auto text = Serialize(d);
  const auto back = Deserialize(text);
  ASSERT_TRUE(back);
  // Equal text shows that what was read is written again unchanged. A field that Serialize left
  // out would be missing from both texts, which is why some are also compared directly below.
  EXPECT_EQ(Serialize(*back), text);
  EXPECT_EQ(back->tracks[0].indexes, (std::vector<int64_t>{10, 20}));
  EXPECT_EQ(back->extents.size(), 2u);
  EXPECT_EQ(back->atOnce->nwa, -11634);
}

TEST(DiscState, DamageIsRefused) {
  const auto good = Serialize(NewDisc(MediumType::DvdPlusR));
  // The unharmed text has to be accepted first; otherwise the refusals below would prove nothing
  // about the damage.
  ASSERT_TRUE(Deserialize(good));
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"dvd+r", "dvd+z"},
                                                        {"track 1", "track one"},
                                                        {"quillmere", "quill"},
                                                        {"session 1 0", "session 1 0 7 7"}}) {
    auto bad = good;
    const auto at = bad.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bad.replace(at, from.size(), to);
    EXPECT_FALSE(Deserialize(bad)) << to;
  }
  EXPECT_FALSE(Deserialize(good + "extent 0 -5 1\n"));
  EXPECT_FALSE(Deserialize(good + "region 0 1 2 3 4 5\n"));  // a region outside an at-once session
}

}  // namespace
}  // namespace simtest
