// SPDX-License-Identifier: MIT
// Any bytes as a message from a phone, then as what it means at every wait.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_pc.h"
#include "platform/phones/game_link.h"
#include "platform/phones/phone_protocol.h"
#include "platform/view/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  phones::Message m;
  std::string why;
  bool ok = phones::ParseMessage(bytes, &m, &why);
  FUZZ_CHECK(ok == why.empty());
  if (!ok) return 0;
  FUZZ_CHECK(size <= phones::kMaxMessageBytes);
  if (m.kind == phones::Kind::Take) FUZZ_CHECK(m.place >= 1 && m.place <= phones::kPlaces);
  if (m.kind == phones::Kind::Hello) FUZZ_CHECK(!m.id.empty() && m.id.size() <= 32);
  // Whatever it says, at any wait it means at most a line and its Enter, and
  // never Escape: ending the game stays with the keyboard.
  phones::GameView view;
  view.status = std::string(bytes.substr(0, 255));
  view.headline = std::string(bytes.substr(size / 2, 255));
  view.players = static_cast<int>(size % 4);
  view.digits = static_cast<int>(size % 10);
  view.keyboards_question = size % 2;
  for (phones::Wait w : {phones::Wait::None, phones::Wait::Offer, phones::Wait::AnyKey, phones::Wait::YesNo,
                         phones::Wait::Line}) {
    view.wait = w;
    for (int place = 0; place <= phones::kPlaces; ++place) {
      phones::Controls c = phones::ControlsFor(view, place, static_cast<int>(size % 4));
      if (auto in = phones::InputFor(m, c, place, 7)) {
        std::vector<pc::DosKey> keys = pc::MapText(in->text);
        FUZZ_CHECK(keys.size() <= phones::kMaxLineChars);
        for (const pc::DosKey& k : keys) FUZZ_CHECK(k.ch != 27);
      }
      std::string json = phones::StateJson(view, place, c);
      FUZZ_CHECK(!json.empty());
    }
  }
  return 0;
}
