/*
 * Splits a telnet byte stream into text and control sequences one byte at a time, and the text
 * into lines. The parsing state lives in members, so a sequence or a line may be split anywhere
 * between two Feed calls. Feed stops taking bytes while the queue is full, and TakeLine makes room
 * again.
 */
#include "cluster/node_line_reader.h"

namespace spotwright {

namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kSe = 240;
constexpr unsigned char kSb = 250;
constexpr unsigned char kWill = 251;  // WILL, WONT, DO and DONT (251 to 254) take an option byte

}  // namespace

std::size_t NodeLineReader::Feed(std::string_view bytes) {
  std::size_t taken = 0;
  while (taken < bytes.size() && lines_.size() < kMaxWaitingLines) {
    const char byte = bytes[taken++];
    const auto value = static_cast<unsigned char>(byte);
    switch (telnet_) {
      case Telnet::Text:
        if (value == kIac) {
          telnet_ = Telnet::Command;
        } else {
          Text(byte);
        }
        break;
      case Telnet::Command:
        if (value == kIac) {  // IAC IAC: the byte 255 itself
          telnet_ = Telnet::Text;
          Text(byte);
        } else if (value == kSb) {
          telnet_ = Telnet::Sub;
          sub_bytes_ = 0;
        } else if (value >= kWill) {
          // 255 and 250 were taken above, so this leaves 251 to 254.
          telnet_ = Telnet::Option;
        } else {
          telnet_ = Telnet::Text;  // a two-byte command (NOP, GA, ...)
        }
        break;
      case Telnet::Option: telnet_ = Telnet::Text; break;
      case Telnet::Sub:
      case Telnet::SubCommand:
        // The count covers IAC bytes too; the 65th byte after SB ends the skipping and is itself
        // read as text.
        if (++sub_bytes_ > kMaxSubnegotiationBytes) {
          telnet_ = Telnet::Text;
          Text(byte);
        } else if (telnet_ == Telnet::SubCommand) {
          telnet_ = value == kSe ? Telnet::Text : Telnet::Sub;
        } else if (value == kIac) {
          telnet_ = Telnet::SubCommand;
        }
        break;
    }
  }
  return taken;
}

void NodeLineReader::Text(char byte) {
  if (byte == '\r' || byte == '\n' || byte == '\a') {
    // CR LF gives one line: the LF finds current_ empty, and EndLine drops empty lines.
    EndLine();
    return;
  }
  if (byte == '\0' || cutting_) return;
  if (current_.size() == kMaxLineBytes) {
    // Reached by the 513th byte; the flag makes a long line count once in cut_.
    cutting_ = true;
    ++cut_;
    return;
  }
  current_.push_back(byte);
}

void NodeLineReader::EndLine() {
  cutting_ = false;
  if (current_.empty()) return;
  lines_.push_back(std::move(current_));
  current_.clear();
}

bool NodeLineReader::TakeLine(std::string& line) {
  if (lines_.empty()) return false;
  line = std::move(lines_.front());
  lines_.erase(lines_.begin());
  return true;
}

}  // namespace spotwright
