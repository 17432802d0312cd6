// SPDX-License-Identifier: MIT
#include "platform/headless/keyscript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/pc/cp437.h"

namespace pc {
namespace {
// Gives -1 for a character that is not a hex digit, so the caller tests the sign before it
// combines two digits.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Works in two passes: the text becomes a flat list of codes, then the codes are grouped into
// keys. *keys is touched only in the second pass, so a fault leaves it as it was.
bool DecodeKeys(const std::string& text, std::vector<ScriptKey>* keys, std::string* error) {
  std::vector<uint8_t> codes;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\\') {
      if (i + 1 >= text.size()) {
        *error = "a lone \\ at the end";
        return false;
      }
      char e = text[i + 1];
      i += 2;
      switch (e) {
        case 'e': codes.push_back(27); break;
        case 'r': codes.push_back(13); break;
        case 'b': codes.push_back(8); break;
        case 't': codes.push_back(9); break;
        case '\\': codes.push_back('\\'); break;
        case 'x': {
          // i already stands behind the "x", so both digits must lie at i and i + 1. In "\x4B"
          // they give 4 * 16 + 11 = 75.
          int h = i + 1 < text.size() ? Hex(text[i]) : -1;
          int l = i + 1 < text.size() ? Hex(text[i + 1]) : -1;
          if (h < 0 || l < 0) {
            *error = "\\x needs two hex digits";
            return false;
          }
          codes.push_back(static_cast<uint8_t>(h * 16 + l));
          i += 2;
          break;
        }
        default:
          *error = std::string("unknown escape \\") + e;
          return false;
      }
      continue;
    }
    char32_t cp = cp437::DecodeUtf8(text, i);
    int b = cp437::FromUnicode(cp);
    if (b < 0 || cp == 0xFFFD) {
      *error = "a character that the keyboard cannot type (not in code page 437)";
      return false;
    }
    codes.push_back(static_cast<uint8_t>(b));
  }
  // A 0 takes the code after it as its scan code, however the two were written: "\x00\x48" is one
  // key of two codes. A 0 with nothing behind it stays a key of one code.
  for (std::size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] == 0 && k + 1 < codes.size()) {
      keys->push_back({{0, codes[k + 1]}, 2});
      ++k;
    } else {
      keys->push_back({{codes[k], 0}, 1});
    }
  }
  return true;
}

// Splits at the first two blanks only, so further blanks stay in the argument: "phone2 line der
// Hund" gives phone 2 the text "der Hund". Whether the press means anything at the time is left to
// the input rule.
bool DecodeGuest(const std::string& text, ScriptGuest* guest, std::string* error) {
  using input::GuestEvent;
  using input::SourceKind;
  std::size_t blank = text.find(' ');
  std::string source = text.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string() : text.substr(blank + 1);
  std::size_t arg_at = rest.find(' ');
  std::string what = rest.substr(0, arg_at);
  std::string arg = arg_at == std::string::npos ? std::string() : rest.substr(arg_at + 1);
  if (source == "pad") {
    guest->source = SourceKind::Controller;
  } else if (source == "touch") {
    guest->source = SourceKind::Touch;
  } else if (source.size() == 6 && source.starts_with("phone") && source[5] >= '1' && source[5] <= '3') {
    guest->source = SourceKind::Phone;
    guest->number = source[5] - '0';
  } else {
    *error = "! wants pad, touch or phone1..phone3, then what it did";
    return false;
  }
  // Any digit passes here, even "buzz 9"; InputRule::Take drops players outside 1 to 3 when the
  // press is submitted.
  bool one_digit = arg.size() == 1 && std::isdigit(static_cast<unsigned char>(arg[0]));
  if (what == "buzz" && one_digit) guest->event = GuestEvent::Buzz(arg[0] - '0');
  else if (what == "digit" && one_digit) guest->event = GuestEvent::Digit(arg[0]);
  else if (what == "yes" && arg.empty()) guest->event = GuestEvent::Yes();
  else if (what == "no" && arg.empty()) guest->event = GuestEvent::No();
  else if (what == "key" && arg.empty()) guest->event = GuestEvent::AnyKey();
  else if (what == "esc" && arg.empty()) guest->event = GuestEvent::Escape();
  else if (what == "line") guest->event = GuestEvent::Line(arg, true);
  else if (what == "edit") guest->event = GuestEvent::Line(arg, false);
  else {
    *error = "a buzzer does buzz P, yes, no, digit D, key, esc, line TEXT or edit TEXT";
    return false;
  }
  return true;
}

bool ReadKeyScriptFile(const std::string& path, std::string* text, std::string* error) {
  // Opened without waiting, so that a pipe without a writer cannot hold the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot read key script " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  struct stat st;
  bool ok = false;
  // Asked of the open descriptor and not of the path, so that the file checked is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "key script " + path + " is not a plain file";
  } else if (st.st_size > kMaxKeyScriptBytes) {
    *error = "key script " + path + " is larger than 64 MB";
  } else {
    text->clear();
    char buf[65536];
    ssize_t n;
    // The size is checked again while reading, since the file may grow after fstat; the loop ends
    // with the first block that goes over the limit.
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && static_cast<long>(text->size()) <= kMaxKeyScriptBytes)
      text->append(buf, static_cast<std::size_t>(n));
    if (n < 0)
      *error = "cannot read key script " + path + " (" + std::strerror(errno) + ")";
    else if (static_cast<long>(text->size()) > kMaxKeyScriptBytes)
      *error = "key script " + path + " is larger than 64 MB";
    else
      ok = true;
  }
  ::close(fd);
  return ok;
}

// Items are appended as their lines are parsed, so after a fault *items still holds those of the
// lines before it.
bool ParseKeyScript(const std::string& text, std::vector<ScriptItem>* items, std::string* error) {
  std::size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines and comments count too, so that the number in a message is the one an editor
    // shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') {
      if (end == text.size()) break;
      continue;
    }
    ScriptItem item;
    item.line = number;
    std::string keys = line;
    if (line[0] == '@') {
      std::size_t p = 1;
      item.kind = ScriptItem::At;
      if (p < line.size() && line[p] == '+') {
        item.kind = ScriptItem::After;
        ++p;
      }
      std::size_t digits = p;
      uint64_t ms = 0;
      while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) {
        ms = ms * 10 + static_cast<uint64_t>(line[p] - '0');
        // Stops long before 64 bits could overflow. p then still stands on a digit, not on a
        // blank, so the test below refuses the line.
        if (ms > 1000000000000ULL) break;
        ++p;
      }
      if (p == digits || (p < line.size() && line[p] != ' ')) {
        *error = "line " + std::to_string(number) + ": @ wants milliseconds, a blank, then keys";
        return false;
      }
      item.ms = ms;
      keys = p < line.size() ? line.substr(p + 1) : std::string();
    }
    std::string why;
    item.guest = !keys.empty() && keys[0] == '!';
    if (item.guest ? !DecodeGuest(keys.substr(1), &item.what, &why) : !DecodeKeys(keys, &item.keys, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    // A timed line without keys is dropped and makes no pause: a following @+MS counts from the
    // item before it. Poll relies on an untimed item of keys having at least one.
    if (item.guest || !item.keys.empty()) items->push_back(std::move(item));
    if (end == text.size()) break;
  }
  return true;
}

ScriptKeys::ScriptKeys(std::vector<ScriptItem> items)
    : script_(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())) {}

// The due time is fixed at the first look at the head and kept until the item is popped. With the
// clock at 1000, "@+250" is due at 1250; worked out afresh at each look, it would move away with
// the clock. Whoever pops the head must therefore clear head_due_set_.
uint64_t ScriptKeys::DueTime(ScriptItem& item, uint64_t now) {
  if (!head_due_set_) {
    head_due_ = item.kind == ScriptItem::After ? now + item.ms : item.ms;
    head_due_set_ = true;
  }
  return head_due_;
}

void ScriptKeys::Deliver(const ScriptItem& item) {
  if (!item.guest) {
    for (const ScriptKey& k : item.keys) PushCodes(k.codes, k.count);
    return;
  }
  // Without an attached rule a guest's press is lost, while plain keys still reach the buffer.
  if (!rule_) return;
  // One registration for each source the script names.
  int id = static_cast<int>(item.what.source) * 16 + item.what.number;
  // The registration is kept for the next press of the same source: destroying it would drop its
  // queued presses, and a new id would keep an edit from replacing the earlier one.
  auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.first == id; });
  if (it == sources_.end()) {
    std::string name = input::KindName(item.what.source);
    if (item.what.number) name += " " + std::to_string(item.what.number);
    sources_.emplace_back(id, rule_->Register(item.what.source, name));
    it = sources_.end() - 1;
  }
  it->second->Submit(item.what.event);
}

// An untimed head holds up everything behind it, even timed items whose time has passed, so the
// script keeps its order.
void ScriptKeys::DeliverDue(uint64_t now) {
  while (!script_.empty() && script_.front().kind != ScriptItem::Untimed &&
         DueTime(script_.front(), now) <= now) {
    Deliver(script_.front());
    script_.pop_front();
    head_due_set_ = false;
  }
}

void ScriptKeys::Pass(uint64_t& now, uint64_t until) {
  while (!script_.empty() && script_.front().kind != ScriptItem::Untimed &&
         DueTime(script_.front(), now) <= until) {
    // The clock stops at each due time, so that a following @+MS counts from there and not from
    // `until`. Passing from 0 to 1000, "@300 a" and "@+200 b" arrive at 300 and 500. The max keeps
    // an @MS already past from turning the clock back.
    now = std::max(now, DueTime(script_.front(), now));
    DeliverDue(now);
  }
  now = until;
}

// Timed items that are due go first; the rest happens only when the game waits with an empty
// buffer.
void ScriptKeys::Poll(uint64_t& now, bool blocking) {
  DeliverDue(now);
  if (!blocking || KeysWaiting() > 0) return;
  if (script_.empty()) throw HaltSignal{kExitInterrupted};
  ScriptItem& head = script_.front();
  if (head.kind == ScriptItem::Untimed && head.guest) {
    // Moved out before the pop, which destroys the head. Within a blocking look the rule can turn
    // the press into a key at once; if it drops the press, this look brings no key.
    ScriptItem item = std::move(head);
    script_.pop_front();
    head_due_set_ = false;
    Deliver(item);
  } else if (head.kind == ScriptItem::Untimed) {
    // One key for each blocking look, copied because the pop may destroy its item. "ja" thus takes
    // two looks, with head_typed_ at 1 between them.
    const ScriptKey k = head.keys[head_typed_++];
    if (head_typed_ == head.keys.size()) {
      script_.pop_front();
      head_due_set_ = false;
      head_typed_ = 0;
    }
    PushCodes(k.codes, k.count);
  } else {
    // Nothing else can end the wait, so the clock jumps to the head's time: from 2000 straight to
    // 5000 for "@5000". Items due at that same moment are delivered with it.
    now = std::max(now, DueTime(head, now));
    DeliverDue(now);
  }
}

}  // namespace pc
