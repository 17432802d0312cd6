/*
 * Runs the emulated PC on a virtual clock, now_, which moves only when the game waits or blocks
 * for a key, never with real time. Keys come from a script queue or, when control_in_ is set, from
 * a line-by-line JSON dialogue that takes the script's place in PollInput. Wait and PollInput both
 * pass through DeliverDue, which moves script items that are due into the key buffer. Input that
 * runs out while the game blocks, a bad reply or the time limit ends the run with HaltSignal 130.
 */
#include "platform/headless.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "platform/render.h"

namespace pc {

void HeadlessBackend::SetScript(std::vector<ScriptItem> items) {
  script_.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  head_due_set_ = false;
  head_typed_ = 0;
}

// An After item counts from the moment it is first looked at as head of the queue, and the result
// is kept until that item is popped. With now_ at 500 and ms 200 it is due at 700, and still at
// 700 when asked again at 600. Each pop must therefore clear head_due_set_, or the next item would
// inherit the old time.
uint64_t HeadlessBackend::DueTime(ScriptItem& item) {
  if (!head_due_set_) {
    head_due_ = item.kind == ScriptItem::After ? now_ + item.ms : item.ms;
    head_due_set_ = true;
  }
  return head_due_;
}

// Stops at the first untimed item, which holds back the timed ones behind it until blocking polls
// have used it up.
void HeadlessBackend::DeliverDue() {
  while (!script_.empty() && script_.front().kind != ScriptItem::Untimed &&
         DueTime(script_.front()) <= now_) {
    for (const ScriptKey& k : script_.front().keys) PushCodes(k.codes, k.count);
    script_.pop_front();
    head_due_set_ = false;
  }
}

void HeadlessBackend::StopAtTimeLimit() {
  now_ = limit_ms_;
  std::fprintf(stderr,
               "korvalint: stopped after %llu s of virtual time (--max-time): the game went on "
               "without a key it could use; a plain key script line waits for ReadKey, while "
               "buzzers during an offer need a timed line (@MS or @+MS)\n",
               static_cast<unsigned long long>(limit_ms_ / 1000));
  throw HaltSignal{130};
}

// Moves from one due time to the next instead of jumping to the target, so that a relative item
// counts from the delivery before it. From 0, a wait of 100 over two After items of 30 delivers at
// 30 and 60, then ends at 100.
void HeadlessBackend::Wait(uint32_t ms) {
  uint64_t target = now_ + ms;
  while (!script_.empty() && script_.front().kind != ScriptItem::Untimed &&
         DueTime(script_.front()) <= target) {
    // An item whose time has already passed must not turn the clock back.
    now_ = std::max(now_, DueTime(script_.front()));
    DeliverDue();
  }
  now_ = target;
  if (now_ >= limit_ms_) StopAtTimeLimit();
}

void HeadlessBackend::PollInput(bool blocking) {
  if (control_in_) return Control(blocking);
  DeliverDue();
  if (!blocking || KeysWaiting() > 0) return;
  if (script_.empty()) throw HaltSignal{130};
  ScriptItem& head = script_.front();
  if (head.kind == ScriptItem::Untimed) {
    // An untimed item gives one key for each blocking poll. The key is copied because pop_front
    // may destroy the item that holds it.
    const ScriptKey k = head.keys[head_typed_++];
    if (head_typed_ == head.keys.size()) {
      script_.pop_front();
      head_due_set_ = false;
      head_typed_ = 0;
    }
    PushCodes(k.codes, k.count);
  } else {
    // Nothing else can happen while the game blocks, so the clock jumps straight to the item's due
    // time.
    now_ = std::max(now_, DueTime(head));
    DeliverDue();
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
  // If a three-byte letter fills bytes 199 to 201, the cut at 200 falls inside it and moves back
  // to 199, dropping the letter whole.
  std::size_t cut = std::min(kShown, line.size());
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 letters
  return line.substr(0, cut) + "... (" + std::to_string(length) + " bytes)";
}
}  // namespace

// Use the reply only when this returns true: a bad code part-way leaves the earlier ones in it. A
// reply without keys is valid and gives no codes.
bool ParseControlReply(const std::string& line, ControlReply* reply, std::string* error) {
  *reply = ControlReply();
  // With the last argument false, a syntax error yields a discarded value instead of an exception.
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

void HeadlessBackend::Control(bool blocking) {
  nlohmann::ordered_json poll;
  poll["ev"] = "poll";
  poll["t"] = now_;
  poll["block"] = blocking;
  std::string out = poll.dump() + "\n";
  std::fputs(out.c_str(), control_out_);
  // The other side must see the poll before this side blocks on its answer, or both would wait for
  // ever.
  std::fflush(control_out_);
  std::string line;
  std::size_t length = 0;
  // Length counts the dropped bytes too, so a difference from line.size() marks a reply as too
  // long. Reading on to the newline keeps its tail from being taken as the next reply.
  for (int c; (c = std::fgetc(control_in_)) != EOF && c != '\n'; ++length)
    if (line.size() < kMaxReplyBytes) line += static_cast<char>(c);
  if (line.empty() && std::feof(control_in_)) throw HaltSignal{130};
  ControlReply reply;
  std::string error;
  bool whole = length == line.size();
  if (!whole) error = "not a reply: " + Excerpt(line, length);
  if (!whole || !ParseControlReply(line, &reply, &error)) {
    std::fprintf(stderr, "korvalint: control: %s\n", error.c_str());
    throw HaltSignal{130};
  }
  if (reply.has_screenshot && !SaveScreenshot(reply.screenshot))
    std::fprintf(stderr, "korvalint: control: cannot write %s\n", reply.screenshot.c_str());
  const std::vector<uint8_t>& codes = reply.codes;
  // No keys is a normal answer to a poll that does not block. The screenshot is handled before
  // this, so it is taken even when the run ends here.
  if (blocking && codes.empty()) throw HaltSignal{130};
  PushCodes(codes.data(), static_cast<int>(codes.size()));
}

}  // namespace pc
