// The outbox on the real file system: each rewrite replaces the file whole through its copy, which
// is gone afterwards; a copy a crash left behind is cleared at start; a missing outbox reads as
// empty, while one that cannot be read is never written over.
#include "spots/outbox_file_win.h"

#include <windows.h>

#include <gtest/gtest.h>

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
    copy_ = path_ + u".saving";
    Delete();
  }
  ~OutboxOnDisk() override { Delete(); }

  static const wchar_t* W(const std::u16string& path) {
    return reinterpret_cast<const wchar_t*>(path.c_str());
  }
  void Delete() {
    DeleteFileW(W(path_));
    DeleteFileW(W(copy_));
  }
  bool Exists(const std::u16string& path) const {
    return GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES;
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
  std::u16string copy_;
  OutboxFilesWin files_;
};

TEST_F(OutboxOnDisk, EachChangeReplacesTheFileWholeAndLeavesNoCopy) {
  EXPECT_EQ(files_.Read(path_), std::string());  // none yet
  SpotOutbox outbox(files_, path_);
  EXPECT_TRUE(outbox.Load().empty());
  const std::uint64_t first = outbox.Add(Entry(u"K1ABC"));
  outbox.Add(Entry(u"G0ABC"));
  EXPECT_TRUE(outbox.written());
  EXPECT_FALSE(Exists(copy_));
  EXPECT_EQ(files_.Read(path_), OutboxText(outbox.entries()));

  outbox.Remove({first});
  SpotOutbox next(files_, path_);
  const auto left = next.Load();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].callsign, u"G0ABC");
}

TEST_F(OutboxOnDisk, ACopyACrashLeftIsClearedAtStart) {
  ASSERT_TRUE(files_.WriteThrough(copy_, "half a"));
  SpotOutbox outbox(files_, path_);
  EXPECT_TRUE(outbox.Load().empty());
  EXPECT_FALSE(Exists(copy_));
}

// Held open by another program that lets nobody read it: not read, and left as it was. (Wine
// will not replace a file held open even with FILE_SHARE_DELETE, so here this holds by the
// replace failing as well; the outbox's own refusal to write over what it could not read is
// tested natively.)
TEST_F(OutboxOnDisk, AnOutboxThatCannotBeReadIsNotWrittenOver) {
  ASSERT_TRUE(files_.WriteThrough(path_, OutboxText({Entry(u"K1ABC")})));
  {
    const FileHandle held(CreateFileW(W(path_), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    SpotOutbox outbox(files_, path_);
    EXPECT_TRUE(outbox.Load().empty());
    outbox.Add(Entry(u"G0ABC"));
    EXPECT_FALSE(outbox.written());
  }
  SpotOutbox next(files_, path_);
  const auto left = next.Load();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].callsign, u"K1ABC");
}

}  // namespace
}  // namespace spotwright::wintest
