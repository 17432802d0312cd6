// SPDX-License-Identifier: MIT
// The whole check of a content directory: each file's checks in turn, each
// file guarded, so that what the game cannot read is reported and the rest
// is still checked.
#include "content_check.h"

#include <algorithm>

#include "catalogue_check.h"
#include "game_text.h"
#include "index_check.h"
#include "launcher/test_machine.h"
#include "natural_guesses.h"
#include "picture_check.h"
#include "picture_sources.h"
#include "platform/pc/io_check.h"
#include "platform/pc/pc.h"
#include "report.h"
#include "word_list_check.h"

namespace check {
namespace {

// One file's check; a failure inside the file layer is reported and checking goes on.
// Its diagnostics are put in line order.
template <typename F>
void Guarded(const std::string& path, std::vector<Diagnostic>& out, F&& check) {
  Report r(out);
  std::size_t start = out.size();
  try {
    check(r);
  } catch (const pc::HaltSignal& h) {
    // The game's own report of the failed file operation.
    r.Error(path, 0, Text("the game cannot read it: ", "das Spiel kann die Datei nicht lesen: ") +
                         (h.io_error ? Text::Same(pc::IOErrorReport(h.code, h.file).utf8())
                                     : Text("it ends with exit code ", "es bricht mit dem Fehlercode ") + Num(h.code) +
                                           Text("", " ab")));
  }
  std::stable_sort(out.begin() + static_cast<long>(start), out.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
}

}  // namespace

std::vector<Diagnostic> CheckContent(const std::string& dir, const Options& options) {
  WordList wl = LoadWordList(options.word_list);
  launcher::TestMachine machine(pc::Adapter::VGA, dir);
  std::vector<Diagnostic> out;
  Guarded(dir + "/015", out, [](Report& r) { CheckCatalogue(r); });
  std::vector<Picture> pics;
  Guarded(dir + "/016", out, [&](Report& r) {
    Index index = CheckIndex(r);
    pics = index.pictures;
    if (wl.loaded) {
      CheckWordList(pics, wl, index.path, r);
      CheckNaturalGuesses(pics, wl, options.list_guesses, index.path, r);
    }
    CheckSourcesNamed(pics, index.path, r);
  });
  for (const Picture& p : pics)
    if (!p.path.empty())
      Guarded(p.path, out, [&](Report& r) { CheckPicture(p.name + "."_cp, p.path, false, r); });
  std::string title;
  Guarded(dir + "/autor", out, [&](Report& r) {
    if (Resolve("autor"_cp, &title))
      CheckPicture("autor"_cp, title, true, r);
    else
      r.Error(title, 0, Text("title picture not found: the game stops before the title screen",
                             "Titelbild nicht gefunden: das Spiel bricht vor dem Titelbild ab"));
  });
  return out;
}

}  // namespace check
