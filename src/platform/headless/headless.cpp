// SPDX-License-Identifier: MIT
#include "platform/headless/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/pc/render.h"

namespace pc {

ScriptKeys::ScriptKeys(std::vector<ScriptItem> items)
    : script_(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())) {}

uint64_t ScriptKeys::DueTime(ScriptItem& item, uint64_t now) {
  if (!head_due_set_) {
    head_due_ = item.kind == ScriptItem::After ? now + item.ms : item.ms;
    head_due_set_ = true;
  }
  return head_due_;
}

void ScriptKeys::DeliverDue(uint64_t now) {
  while (!script_.empty() && script_.front().kind != ScriptItem::Untimed &&
         DueTime(script_.front(), now) <= now) {
    for (const ScriptKey& k : script_.front().keys) PushCodes(k.codes, k.count);
    script_.pop_front();
    head_due_set_ = false;
  }
}

void ScriptKeys::Pass(uint64_t& now, uint64_t until) {
  while (!script_.empty() && script_.front().kind != ScriptItem::Untimed &&
         DueTime(script_.front(), now) <= until) {
    now = std::max(now, DueTime(script_.front(), now));
    DeliverDue(now);
  }
  now = until;
}

void ScriptKeys::Poll(uint64_t& now, bool blocking) {
  DeliverDue(now);
  if (!blocking || KeysWaiting() > 0) return;
  if (script_.empty()) throw HaltSignal{kExitInterrupted};
  ScriptItem& head = script_.front();
  if (head.kind == ScriptItem::Untimed) {
    const ScriptKey k = head.keys[head_typed_++];
    if (head_typed_ == head.keys.size()) {
      script_.pop_front();
      head_due_set_ = false;
      head_typed_ = 0;
    }
    PushCodes(k.codes, k.count);
  } else {
    now = std::max(now, DueTime(head, now));
    DeliverDue(now);
  }
}

namespace {
// A reply line longer than this is no reply; the rest of it is passed over.
constexpr std::size_t kMaxReplyBytes = 1 << 20;

// Enough of a bad reply to recognise it by, never a flood on stderr.
// `length` is the whole line's, which may be more than was kept of it.
std::string Excerpt(const std::string& line, std::size_t length) {
  constexpr std::size_t kShown = 200;
  if (line.size() <= kShown && length == line.size()) return line;
  std::size_t cut = std::min(kShown, line.size());
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 letters
  return line.substr(0, cut) + "... (" + std::to_string(length) + " bytes)";
}
}  // namespace

bool ParseControlReply(const std::string& line, ControlReply* reply, std::string* error) {
  *reply = ControlReply();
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
  std::fflush(out_);
  std::string line;
  std::size_t length = 0;
  for (int c; (c = std::fgetc(in_)) != EOF && c != '\n'; ++length)
    if (line.size() < kMaxReplyBytes) line += static_cast<char>(c);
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
  if (blocking && codes.empty()) throw HaltSignal{kExitInterrupted};
  PushCodes(codes.data(), static_cast<int>(codes.size()));
}

void HeadlessBackend::StopAtTimeLimit(bool waiting_for_a_key) {
  now_ = limit_ms_;
  std::fprintf(stderr, "korvalint: stopped after %llu s of virtual time (--max-time): %s\n",
               static_cast<unsigned long long>(limit_ms_ / 1000),
               waiting_for_a_key
                   ? "the game waited for a key, and the script's next one comes later"
                   : "the game went on without a key it could use; a plain key script line waits "
                     "for ReadKey, while buzzers during an offer need a timed line (@MS or @+MS)");
  throw HaltSignal{kExitInterrupted};
}

void HeadlessBackend::Wait(uint32_t ms) {
  if (keys_)
    keys_->Pass(now_, now_ + ms);
  else
    now_ += ms;
  if (now_ >= limit_ms_) StopAtTimeLimit(false);
}

// A source may move the clock on to its next key while the game waits for
// one: the limit holds there too, before the key is read.
void HeadlessBackend::PollInput(bool blocking) {
  if (keys_) {
    keys_->Poll(now_, blocking);
    if (now_ >= limit_ms_) StopAtTimeLimit(blocking);
    return;
  }
  if (!blocking) return;
  if (explain_no_keys_)
    std::fprintf(stderr,
                 "korvalint: headless without --keys or --control, no key can come: the run "
                 "stops at the first wait for one\n");
  throw HaltSignal{kExitInterrupted};
}

void HeadlessBackend::Message(const std::string& line) {
  if (!messages_) return;
  std::fwrite(line.data(), 1, line.size(), messages_);
  std::fflush(messages_);
}

}  // namespace pc
