// The outbox on the real file system: held for the run, so that a second Spotwright cannot take
// it; each rewrite goes in place, and the finished copy beside it is gone afterwards; a copy a
// crash left unfinished is cleared at start, a finished one is taken; a read-only outbox is read,
// not written; one that cannot be read is never written over.
#include "spots/outbox_file_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/handles_win.h"

namespace spotwright::wintest {
namespace {

class OutboxOnDisk : public ::testing::Test {
 protected:
  OutboxOnDisk() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    path_ = std::u16string(folder, folder + lstrlenW(folder)) + u"spotwright-outbox-test.csv";
    saving_ = path_ + u".saving";
    saved_ = path_ + u".saved";
    Delete();
  }
  ~OutboxOnDisk() override { Delete(); }

  static const wchar_t* W(const std::u16string& path) {
    return reinterpret_cast<const wchar_t*>(path.c_str());
  }
  void Delete() {
    for (const std::u16string* path : {&path_, &saving_, &saved_}) {
      SetFileAttributesW(W(*path), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(W(*path));
    }
  }
  bool Exists(const std::u16string& path) const {
    return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES;
  }
  // The file's bytes, read as any other program would.
  std::string Bytes(const std::u16string& path) {
    OutboxFilesWin reader;
    return reader.Read(path).value_or("(none)");
  }
  void Plant(const std::u16string& path, const std::string& bytes) {
    OutboxFilesWin writer;
    ASSERT_TRUE(writer.WriteThrough(path, bytes));
  }

  static OutboxEntry Entry(std::u16string callsign) {
    OutboxEntry entry;
    entry.id = 1;  // Add gives it the next one
    entry.heard_at = 1798386372;
    entry.first_due = 1798386372;
    entry.callsign = std::move(callsign);
    entry.frequency_hertz = u"14230000";
    entry.frequency_khz = u"14230";
    return entry;
  }

  std::u16string path_;
  std::u16string saving_;
  std::u16string saved_;
};

TEST_F(OutboxOnDisk, EachChangeRewritesTheFileWholeAndLeavesNoCopy) {
  {
    OutboxFilesWin files;
    SpotOutbox outbox(files, path_);
    EXPECT_TRUE(outbox.Load().empty());
    EXPECT_EQ(outbox.hold(), OutboxHold::Absent);
    const std::uint64_t first = outbox.Add(Entry(u"K1ABC"));
    outbox.Add(Entry(u"G0ABC"));
    EXPECT_TRUE(outbox.written());
    EXPECT_FALSE(Exists(saving_));
    EXPECT_FALSE(Exists(saved_));
    EXPECT_EQ(Bytes(path_), OutboxText(outbox.entries()));
    outbox.Remove({first});
    EXPECT_EQ(Bytes(path_), OutboxText(outbox.entries()));  // shorter: nothing left behind
  }

  OutboxFilesWin next_files;
  SpotOutbox next(next_files, path_);
  const auto left = next.Load();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].callsign, u"G0ABC");
}

// While one Spotwright holds the outbox, a second one (another Windows session on this folder)
// finds it held and writes nothing; once the first has gone, it is free again.
TEST_F(OutboxOnDisk, TheOutboxIsHeldForTheRun) {
  auto first_files = std::make_unique<OutboxFilesWin>();
  SpotOutbox first(*first_files, path_);
  first.Load();
  first.Add(Entry(u"K1ABC"));
  const std::string held = Bytes(path_);  // others may still read it

  OutboxFilesWin second_files;
  SpotOutbox second(second_files, path_);
  EXPECT_TRUE(second.Load().empty());
  EXPECT_EQ(second.hold(), OutboxHold::HeldElsewhere);
  second.Add(Entry(u"G0ABC"));
  EXPECT_FALSE(second.written());
  EXPECT_EQ(Bytes(path_), held);

  first_files.reset();
  OutboxFilesWin third_files;
  SpotOutbox third(third_files, path_);
  EXPECT_EQ(third.Load().size(), 1u);
  EXPECT_EQ(third.hold(), OutboxHold::Held);
}

TEST_F(OutboxOnDisk, AnUnfinishedCopyIsClearedAndAFinishedOneTaken) {
  Plant(path_, OutboxText({Entry(u"K1ABC")}));
  Plant(saving_, "half a");
  {
    OutboxFilesWin files;
    SpotOutbox outbox(files, path_);
    EXPECT_EQ(outbox.Load().size(), 1u);
    EXPECT_FALSE(Exists(saving_));
  }
  // A rewrite in place cut short: the file is torn, the finished copy whole.
  Plant(saved_, OutboxText({Entry(u"G0ABC"), Entry(u"F4XYZ")}));
  Plant(path_, OutboxText({Entry(u"G0ABC")}).substr(0, 120));
  OutboxFilesWin files;
  SpotOutbox outbox(files, path_);
  const auto left = outbox.Load();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1].callsign, u"F4XYZ");
  EXPECT_FALSE(Exists(saved_));
  EXPECT_EQ(Bytes(path_), OutboxText(left));
}

// A read-only outbox is read, never written; Wine run as root may write it all the same, so
// only what Windows does is checked.
TEST_F(OutboxOnDisk, AReadOnlyOutboxIsReadNotWritten) {
  Plant(path_, OutboxText({Entry(u"K1ABC")}));
  ASSERT_TRUE(SetFileAttributesW(W(path_), FILE_ATTRIBUTE_READONLY));
  const FileHandle probe(CreateFileW(W(path_), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (probe) GTEST_SKIP() << "this system lets a read-only file be written";
  OutboxFilesWin files;
  SpotOutbox outbox(files, path_);
  EXPECT_EQ(outbox.Load().size(), 1u);
  EXPECT_EQ(outbox.hold(), OutboxHold::ReadOnly);
  EXPECT_FALSE(outbox.CanTakeOut());
}

// Held open by another program that lets nobody write it: not written over.
TEST_F(OutboxOnDisk, AnOutboxThatCannotBeOpenedIsNotWrittenOver) {
  Plant(path_, OutboxText({Entry(u"K1ABC")}));
  {
    const FileHandle held(CreateFileW(W(path_), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    OutboxFilesWin files;
    SpotOutbox outbox(files, path_);
    EXPECT_TRUE(outbox.Load().empty());
    outbox.Add(Entry(u"G0ABC"));
    EXPECT_FALSE(outbox.written());
  }
  OutboxFilesWin files;
  SpotOutbox next(files, path_);
  const auto left = next.Load();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].callsign, u"K1ABC");
}

}  // namespace
}  // namespace spotwright::wintest
