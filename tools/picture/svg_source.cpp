// SPDX-License-Identifier: MIT
#include "svg_source.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

// Recognises SVG input and turns it into PNG bytes by running rsvg-convert as a child process. The
// child writes the PNG to one pipe and its messages to another, and a single poll loop collects
// both under one deadline. However that loop ends, the pipes are closed and the child is waited
// for before the result is judged. The limits are checked ahead of the exit status, since a child
// killed for passing one would otherwise be reported as a plain failure.
extern char** environ;

namespace picture {

namespace {

// A drawing that takes longer is no drawing anyone means to convert; its
// renderer is stopped rather than left to hang the tool.
constexpr int kRenderSeconds = 60;
// A PNG at twice the largest box is a few megabytes; more is a broken renderer.
constexpr std::size_t kMaxOutput = 256u << 20;

bool EndsWithSvg(const std::string& path) {
  if (path.size() < 4) return false;
  // Compared in lower case, so "MAP.SVG" counts as well.
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
  return end == ".svg";
}

}  // namespace

bool LooksLikeSvg(const std::string& path, const std::vector<uint8_t>& data) {
  if (EndsWithSvg(path)) return true;
  std::size_t i = 0;
  // A UTF-8 byte order mark may stand before the markup; i starts past its three bytes.
  if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) i = 3;
  while (i < data.size() && std::isspace(data[i])) ++i;
  auto starts = [&](const char* s) {
    std::size_t n = std::strlen(s);
    // i never exceeds data.size(), so the unsigned subtraction cannot wrap, even for an empty
    // file.
    return data.size() - i >= n && std::memcmp(data.data() + i, s, n) == 0;
  };
  return starts("<?xml") || starts("<svg");
}

bool RenderSvg(const std::string& path, int width, int height, std::vector<uint8_t>* png,
               std::string* error) {
  // A name that starts with a dash would be read as an option.
  std::string source = !path.empty() && path[0] != '/' ? "./" + path : path;
  std::string w = "--width=" + std::to_string(width), h = "--height=" + std::to_string(height);
  // The array only borrows the strings' buffers, so w, h and source must stay unchanged until the
  // spawn call returns.
  const char* argv[] = {"rsvg-convert", "--format=png", "--keep-aspect-ratio", w.c_str(), h.c_str(),
                        source.c_str(), nullptr};
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = std::string("cannot start rsvg-convert: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    *error = std::string("cannot start rsvg-convert: ") + std::strerror(errno);
    close(out[0]);
    close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The duplicates on 1 and 2 lack the close-on-exec flag, so they survive into the renderer while
  // the pipes' original descriptors vanish there.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid;
  // The error comes back as the return value, not through errno.
  int spawned = posix_spawnp(&pid, "rsvg-convert", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent still held these write ends, its reads would never see end of file.
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    *error = spawned == ENOENT ? "SVG needs rsvg-convert (Debian: librsvg2-bin)"
                               : std::string("cannot start rsvg-convert: ") + std::strerror(spawned);
    return false;
  }
  std::string messages;
  png->clear();
  bool too_long = false, too_much = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRenderSeconds);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_pipes = 2;
  while (open_pipes > 0) {
    // Worked out afresh each round, so output that trickles in cannot extend the deadline.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      too_long = true;
      break;
    }
    int ready = poll(fds, 2, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    for (pollfd& p : fds) {
      // A finished pipe has fd -1, which poll ignores. A hang-up also leads to a read, which
      // drains what is left before returning 0.
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = read(p.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(p.fd);
        p.fd = -1;
        --open_pipes;
        continue;
      }
      if (p.fd == out[0]) {
        png->insert(png->end(), buffer, buffer + n);
        if (png->size() > kMaxOutput) too_much = true;
      } else if (messages.size() < 4096) {
        // Beyond 4096 bytes messages are still read but dropped; an unread, full pipe would block
        // the renderer.
        messages.append(buffer, std::size_t(n));
      }
    }
    if (too_much) break;
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  if (too_long || too_much) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (too_long) {
    *error = "rsvg-convert took longer than " + std::to_string(kRenderSeconds) + " s";
    return false;
  }
  if (too_much) {
    *error = "rsvg-convert gave more than a drawing can need";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    while (!messages.empty() && std::isspace(static_cast<unsigned char>(messages.back()))) messages.pop_back();
    *error = "rsvg-convert failed" + (messages.empty() ? std::string() : ": " + messages);
    return false;
  }
  return true;
}

}  // namespace picture
