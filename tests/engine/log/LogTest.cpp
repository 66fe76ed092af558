/*
 * Checks the process-wide logger through its three outputs: stderr, an optional file and any live
 * LogCapture. One Log call feeds whichever of them are active, so the tests read the results back
 * from a redirected stderr, from disk or from the capture. The terminal switch, the file and its
 * limit are static state shared by all tests. Tests that change them therefore put them back
 * before they end, and file tests detach the log file while their temporary folder still exists.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TempDir.h"

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Opens the file afresh each time, so it sees just what has reached the disk so far, newlines
// unconverted. A file that cannot be opened reads as empty text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A final newline adds no empty entry, so the number of entries equals the number of lines
// written.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  return lines;
}

// Runs `fn` with stderr sent to a file and returns what it wrote there.
template <class Fn>
std::string CaptureStderr(const std::string& path, Fn fn) {
  // Pushes out text buffered earlier, which would otherwise land in the capture file.
  std::fflush(stderr);
  // Keeps a second descriptor to the real stderr, since dup2 below replaces descriptor 2.
  int saved = dup(2);
  std::FILE* f = std::fopen(path.c_str(), "w");
  dup2(fileno(f), 2);
  fn();
  // Has to come before descriptor 2 is restored, or text still buffered would go to the real
  // stderr and be missing from the result.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(f);
  return ReadAll(path);
}

}  // namespace

TEST(Log, TerminalLinesCarryTheLevelPrefix) {
  testsupport::TempDir dir;
  std::string out = CaptureStderr(dir / "stderr.txt", [] {
    Log::Info("starting");
    Log::Warning("disk almost full");
    Log::Error("错误！！！ timeout");
    // Switched off inside the captured call, so the absence of "hidden" from the output proves
    // that the switch works.
    Log::SetTerminal(false);
    Log::Info("hidden");
    Log::SetTerminal(true);
  });
  EXPECT_EQ(out, "[I] starting\n[W] disk almost full\n[E] 错误！！！ timeout\n");
}

TEST(Log, CaptureRecordsLevelsAndAnswersQueries) {
  Log::SetTerminal(false);
  LogCapture capture;
  Log::Info("loaded bundle lua.ab");
  Log::Warning("slow frame");
  Log::Write(LogLevel::Error, "HTTP/1.1 404 Not Found");

  // The capture receives lines although the terminal is off, and stores level and text apart,
  // without the "[I] " prefix.
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_EQ(lines[0].text, "loaded bundle lua.ab");
  EXPECT_EQ(lines[2].level, LogLevel::Error);

  EXPECT_TRUE(capture.Contains(LogLevel::Info, "lua.ab"));
  EXPECT_FALSE(capture.Contains(LogLevel::Warning, "lua.ab"));
  EXPECT_TRUE(capture.Contains("404"));
  EXPECT_FALSE(capture.Contains("500"));
  EXPECT_TRUE(capture.Has(LogLevel::Error, "HTTP/1.1 404 Not Found"));
  // Has compares the whole text while Contains accepts any part of it, so the shortened message
  // fails here although "404" was found above.
  EXPECT_FALSE(capture.Has(LogLevel::Error, "HTTP/1.1 404"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1u);

  capture.Clear();
  EXPECT_TRUE(capture.Lines().empty());
  // Clear drops the recorded lines but leaves the capture attached, so this line is recorded as
  // the only one.
  Log::Info("after clear");
  EXPECT_EQ(capture.Lines().size(), 1u);
  Log::SetTerminal(true);
}

TEST(Log, SeveralCapturesEachSeeLinesWrittenWhileTheyLive) {
  Log::SetTerminal(false);
  LogCapture outer;
  Log::Info("one");
  {
    LogCapture inner;
    Log::Info("two");
    // The inner capture sees only "two", not the line from before it existed; the outer one goes
    // on recording through the inner one's lifetime and after it.
    EXPECT_EQ(inner.Lines().size(), 1u);
  }
  Log::Info("three");
  EXPECT_EQ(outer.Lines().size(), 3u);
  Log::SetTerminal(true);
}

TEST(Log, FileIsAppendedAndFlushedPerLine) {
  Log::SetTerminal(false);
  testsupport::TempDir dir;
  std::string path = dir / "app.log";
  {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the logger opens it.
    std::ofstream(path) << "[I] earlier run\n";
  }
  Log::SetFile(path);
  EXPECT_EQ(Log::File(), path);
  Log::Info("first");
  // Readable before the file is closed: every line is flushed as it is written.
  EXPECT_EQ(ReadAll(path), "[I] earlier run\n[I] first\n");
  Log::Error("second");
  EXPECT_EQ(ReadAll(path), "[I] earlier run\n[I] first\n[E] second\n");

  // Ends file output: File no longer names the path, and the next line must leave the file's
  // content unchanged.
  Log::SetFile("");
  EXPECT_EQ(Log::File(), "");
  Log::Info("not in the file");
  EXPECT_EQ(ReadAll(path), "[I] earlier run\n[I] first\n[E] second\n");
  Log::SetTerminal(true);
}

// The file starts anew before a line would take it past the limit; the full one is kept as
// "<file>.1", so the newest lines are always on disk and the two files stay bounded.
TEST(Log, FileStartsAnewAtItsLimitKeepingTheFullOne) {
  Log::SetTerminal(false);
  testsupport::TempDir dir;
  const std::string path = dir / "app.log";
  // The first 94-byte line brings the file to 994 bytes and still fits in 1000; a second would
  // make 1088, so the file starts anew before it.
  std::ofstream(path) << std::string(899, 'e') << "\n";  // an earlier run's 900 bytes
  Log::SetFileLimit(1000);
  Log::SetFile(path);
  for (int i = 0; i < 100; ++i) {
    char text[128];
    std::snprintf(text, sizeof text, "line %03d %s", i, std::string(80, 'x').c_str());
    Log::Info(text);  // 94 bytes with prefix and newline
  }
  Log::SetFile("");
  Log::SetFileLimit(Log::kDefaultFileLimit);

  const auto current = SplitLines(ReadAll(path));
  const auto kept = SplitLines(ReadAll(path + ".1"));
  EXPECT_LE(ReadAll(path).size(), 1000u);
  EXPECT_LE(ReadAll(path + ".1").size(), 1000u);
  ASSERT_FALSE(current.empty());
  ASSERT_EQ(kept.size(), 10u);  // ten whole lines fit in 1000 bytes
  EXPECT_EQ(current.back().substr(0, 12), "[I] line 099");
  // The two files hold the newest lines in order, without a gap or a torn line.
  std::vector<std::string> all(kept.begin(), kept.end());
  all.insert(all.end(), current.begin(), current.end());
  for (size_t i = 0; i < all.size(); ++i) {
    char expected[32];
    // Counts back from the last line, 099: with 10 + 9 = 19 lines on disk, the first expected
    // number is 100 - 19 = 81.
    std::snprintf(expected, sizeof expected, "[I] line %03zu ", 100 - all.size() + i);
    EXPECT_EQ(all[i].substr(0, 13), expected);
    EXPECT_EQ(all[i].size(), 93u);
  }
  // Each regular file adds 1. Two in total means that an older full file is replaced, not kept
  // under a further name.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);

  // Without a limit the file only grows.
  Log::SetFileLimit(0);
  Log::SetFile(path);
  for (int i = 0; i < 20; ++i) Log::Info(std::string(100, 'y'));
  Log::SetFile("");
  Log::SetFileLimit(Log::kDefaultFileLimit);
  // The 20 new lines of 105 bytes make 2100 by themselves, on top of what the file already held.
  EXPECT_GT(ReadAll(path).size(), 2000u);
  Log::SetTerminal(true);
}

TEST(Log, UnopenableFileIsReportedAndLoggingGoesOn) {
  Log::SetTerminal(false);
  testsupport::TempDir dir;
  // Has to exist before SetFile, because the failure is reported as a log line of its own.
  LogCapture capture;
  Log::SetFile(dir / "missing/folder/app.log");
  EXPECT_EQ(Log::File(), "");
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cannot open log file"));
  Log::Info("still logging");
  EXPECT_TRUE(capture.Has(LogLevel::Info, "still logging"));
  Log::SetTerminal(true);
}

TEST(Log, ConcurrentWritersNeitherLoseNorTearLines) {
  Log::SetTerminal(false);
  testsupport::TempDir dir;
  std::string path = dir / "threads.log";
  Log::SetFile(path);
  LogCapture capture;
  constexpr int kThreads = 8, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Takes t by value, as the loop changes it while the threads run; kLines is a constant and
    // needs no capture.
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        Log::Warning("thread " + std::to_string(t) + " line " + std::to_string(i) + " payload");
    });
  }
  // All writers must be done before the file is detached, or their last lines would miss it.
  for (auto& th : threads) th.join();
  Log::SetFile("");

  EXPECT_EQ(capture.Count(LogLevel::Warning), size_t(kThreads * kLines));
  auto lines = SplitLines(ReadAll(path));
  // A lost line lowers the count of 2400, and two merged ones do as well; the loop then finds torn
  // lines by their start and end. The order between threads is left open.
  ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
  for (const auto& line : lines) {
    ASSERT_EQ(line.rfind("[W] thread ", 0), 0u) << line;
    ASSERT_TRUE(line.ends_with(" payload")) << line;
  }
  Log::SetTerminal(true);
}
