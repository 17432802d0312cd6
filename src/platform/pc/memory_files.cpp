// SPDX-License-Identifier: MIT
#include "platform/pc/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <vector>

#include "platform/pc/dos_names.h"
#include "platform/pc/io_check.h"

namespace pc {
namespace {
// Keyed by DosNameKey; the host path of such a
// file is this prefix and the key, which no real path begins with.
std::map<std::string, std::string> g_memory_files;
constexpr std::string_view kMemoryPrefix = "\x01mem:";
// Streams on memory files still open: a run that ends through Halt in the
// middle of a read never closes its file, and a fuzzer runs thousands.
std::vector<std::FILE*> g_memory_streams;

// The bytes of a memory file for its host path; null for a real path.
const std::string* MemoryFileAt(const std::string& host_path) {
  if (host_path.compare(0, kMemoryPrefix.size(), kMemoryPrefix) != 0) return nullptr;
  auto it = g_memory_files.find(host_path.substr(kMemoryPrefix.size()));
  return it == g_memory_files.end() ? nullptr : &it->second;
}
}  // namespace

void SetMemoryFile(const std::string& name, std::string bytes) {
  g_memory_files[DosNameKey(name)] = std::move(bytes);
}
void ClearMemoryFiles() {
  for (std::FILE* f : g_memory_streams) std::fclose(f);
  g_memory_streams.clear();
  g_memory_files.clear();
}

bool FindMemoryFile(const std::string& name, std::string* host_path) {
  if (g_memory_files.empty() || !g_memory_files.count(DosNameKey(name))) return false;
  *host_path = std::string(kMemoryPrefix) + DosNameKey(name);
  return true;
}

std::FILE* OpenMemoryFile(const std::string& host_path, const Str& name) {
  const std::string* bytes = MemoryFileAt(host_path);
  if (!bytes) return nullptr;
  // An empty buffer cannot be opened as a stream; an empty file can.
  std::FILE* f = bytes->empty() ? std::fopen("/dev/null", "rb")
                                : ::fmemopen(const_cast<char*>(bytes->data()), bytes->size(), "rb");
  if (!f) IOCheckFail(DosErrorFromErrno(errno), name);
  g_memory_streams.push_back(f);
  return f;
}

void CloseStream(std::FILE* f) {
  auto it = std::find(g_memory_streams.begin(), g_memory_streams.end(), f);
  if (it != g_memory_streams.end()) g_memory_streams.erase(it);
  std::fclose(f);
}
}  // namespace pc
