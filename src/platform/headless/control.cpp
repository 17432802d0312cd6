// SPDX-License-Identifier: MIT
#include "platform/headless/control.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/view/render_png.h"

namespace pc {

namespace {
// A reply line longer than this is no reply; the rest of it is passed over.
constexpr std::size_t kMaxReplyBytes = 1 << 20;

// Enough of a bad reply to recognise it by, never a flood on stderr.
// `length` is the whole line's, which may be more than was kept of it.
std::string Excerpt(const std::string& line, std::size_t length) {
  constexpr std::size_t kShown = 200;
  if (line.size() <= kShown && length == line.size()) return line;
  // line[cut] is the first byte left out. While it is a continuation byte the cut moves back, so a
  // two-byte letter at 199 and 200 is dropped whole and 199 bytes stay.
  std::size_t cut = std::min(kShown, line.size());
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 letters
  return line.substr(0, cut) + "... (" + std::to_string(length) + " bytes)";
}
}  // namespace

// Other fields are ignored, as is a screenshot that is not a string. When a bad code is refused,
// the good ones before it are already in reply->codes, so use the reply only on true.
bool ParseControlReply(const std::string& line, ControlReply* reply, std::string* error) {
  *reply = ControlReply();
  // With false as the third argument broken JSON gives a discarded value instead of an exception.
  nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object() || (j.contains("keys") && !j["keys"].is_array())) {
    *error = "not a reply: " + Excerpt(line, line.size());
    return false;
  }
  if (j.contains("screenshot") && j["screenshot"].is_string()) {
    reply->has_screenshot = true;
    reply->screenshot = j["screenshot"].get<std::string>();
  }
  if (j.contains("keys")) {
    for (const auto& k : j["keys"]) {
      if (!k.is_number_integer() || k.get<long>() < 0 || k.get<long>() > 255) {
        *error = "key codes are numbers 0..255";
        return false;
      }
      reply->codes.push_back(static_cast<uint8_t>(k.get<long>()));
    }
  }
  return true;
}

void ControlKeys::Poll(uint64_t& now, bool blocking) {
  nlohmann::ordered_json poll;
  poll["ev"] = "poll";
  poll["t"] = now;
  poll["block"] = blocking;
  std::string out = poll.dump() + "\n";
  std::fputs(out.c_str(), out_);
  // A poll left in the stream's buffer would leave both sides waiting for each other.
  std::fflush(out_);
  std::string line;
  std::size_t length = 0;
  // length also counts the bytes that are not kept, so a difference from line.size() marks a line
  // over the limit.
  for (int c; (c = std::fgetc(in_)) != EOF && c != '\n'; ++length)
    if (line.size() < kMaxReplyBytes) line += static_cast<char>(c);
  // A last reply without a newline is still parsed; an empty line before the end of input is
  // refused as no reply.
  if (line.empty() && std::feof(in_)) throw HaltSignal{kExitInterrupted};
  ControlReply reply;
  std::string error;
  bool whole = length == line.size();
  if (!whole) error = "not a reply: " + Excerpt(line, length);
  if (!whole || !ParseControlReply(line, &reply, &error)) {
    std::fprintf(stderr, "korvalint: control: %s\n", error.c_str());
    throw HaltSignal{kExitInterrupted};
  }
  if (reply.has_screenshot && !SaveScreenshot(reply.screenshot))
    std::fprintf(stderr, "korvalint: control: cannot write %s: %s\n", reply.screenshot.c_str(),
                 std::strerror(errno));
  const std::vector<uint8_t>& codes = reply.codes;
  // Tested after the screenshot, so one reply without keys can save a last picture and end the
  // run.
  if (blocking && codes.empty()) throw HaltSignal{kExitInterrupted};
  PushCodes(codes.data(), static_cast<int>(codes.size()));
}

}  // namespace pc
