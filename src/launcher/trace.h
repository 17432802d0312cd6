// SPDX-License-Identifier: MIT
// Where trace events go: a file (--trace) and the robot on standard output
// (--control). Without either, events cost nothing but a check.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace launcher {
// Not owned. With flush_lines every event reaches the file as it happens, for
// readers who follow a run live; otherwise lines are written in blocks.
void SetTraceFile(std::FILE* f, bool flush_lines = false);
void SetTraceEcho(std::function<void(const std::string& json_line)> echo);
bool TraceActive();
// The time stamp events carry.
void SetTraceClock(std::function<unsigned long long()> now);
// Plays a game to its end or its halt and traces how it ended; its exit code.
int PlayTraced(const std::function<void()>& game);
}  // namespace launcher
