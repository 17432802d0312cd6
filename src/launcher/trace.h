// SPDX-License-Identifier: MIT
// Where trace events go: a file (--trace) and the robot on standard output
// (--control). Without either, events cost nothing but a check.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace pc {
void SetTraceFile(std::FILE* f);  // not owned
void SetTraceEcho(std::function<void(const std::string& json_line)> echo);
bool TraceActive();
// The time stamp events carry.
void SetTraceClock(std::function<unsigned long long()> now);
}  // namespace pc
