// Journal files in memory. A file can refuse a number of appends (as held by another program
// or for another reason) before it takes them, or refuse all; the files made beside it live in
// the same folder, which a test can read.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/spot_journal.h"

namespace spotwright::testing {

class MemoryJournalFile : public JournalFile {
 public:
  // The files of one folder, by name; shared by the files made beside each other.
  using Folder = std::map<std::u16string, std::string>;

  MemoryJournalFile() : folder_(std::make_shared<Folder>()) {}

  std::optional<JournalWriteFailure> Append(std::string_view header,
                                            std::string_view lines) override {
    ++appends;
    if (failing || refusals > 0) {
      if (refusals > 0) --refusals;
      return JournalWriteFailure{held, held ? "The process cannot access the file because it "
                                              "is being used by another process."
                                            : "Access is denied."};
    }
    if (content.empty()) content += header;
    content += lines;
    return std::nullopt;
  }

  std::unique_ptr<JournalFile> Beside(std::u16string_view name) const override {
    if (no_room_beside) return std::make_unique<Refusing>();
    return std::make_unique<InFolder>(folder_, std::u16string(name));
  }

  // The file's lines, without their CRLF.
  std::vector<std::string> Lines() const { return LinesOf(content); }
  // The files written beside this one.
  const Folder& folder() const { return *folder_; }

  static std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  std::string content;
  bool failing = false;         // refuses every append
  int refusals = 0;             // refuses this many appends, then takes them
  bool held = false;            // refuses as a file held by another program
  bool no_room_beside = false;  // files beside it cannot be written either
  int appends = 0;

 private:
  class InFolder : public JournalFile {
   public:
    InFolder(std::shared_ptr<Folder> folder, std::u16string name)
        : folder_(std::move(folder)), name_(std::move(name)) {}
    std::optional<JournalWriteFailure> Append(std::string_view header,
                                              std::string_view lines) override {
      std::string& text = (*folder_)[name_];
      if (text.empty()) text += header;
      text += lines;
      return std::nullopt;
    }
    std::unique_ptr<JournalFile> Beside(std::u16string_view name) const override {
      return std::make_unique<InFolder>(folder_, std::u16string(name));
    }

   private:
    std::shared_ptr<Folder> folder_;
    std::u16string name_;
  };
  class Refusing : public JournalFile {
   public:
    std::optional<JournalWriteFailure> Append(std::string_view, std::string_view) override {
      return JournalWriteFailure{false, "There is not enough space on the disk."};
    }
    std::unique_ptr<JournalFile> Beside(std::u16string_view) const override {
      return std::make_unique<Refusing>();
    }
  };

  std::shared_ptr<Folder> folder_;
};

}  // namespace spotwright::testing
