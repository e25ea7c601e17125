// The watch's save alarm (platform/system/save_alarm.h), with real files: what a window standing
// still without focus relies on to see a level maker's saves. It goes off once for a save of a
// watched file, which WatchedFilesChanged then reports; not for other files of the folder; and
// it stops at once when nothing came.
#include "platform/system/save_alarm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "support/test_folder.h"

namespace {

using namespace std::chrono_literals;

std::mutex wakes;
std::condition_variable woken;
int wakeCount = 0;

void Wake() {
  std::lock_guard<std::mutex> lock(wakes);
  ++wakeCount;
  woken.notify_all();
}

// Whether the alarm has gone off `count` times within `limit`.
bool WokenWithin(int count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(wakes);
  return woken.wait_for(lock, limit, [count] { return wakeCount >= count; });
}

class SaveAlarmTest : public testing::Test {
 protected:
  void SetUp() override {
    wakeCount = 0;
    folder_.Write("map.csv", "0\n");
    const std::string path = (folder_.path() / "map.csv").string();
    const char* paths[] = {path.c_str()};
    ASSERT_EQ(WatchFiles(paths, 1), 0);
    ASSERT_EQ(WatchedFilesChanged(), 0);
  }
  void TearDown() override {
    StopSaveAlarm();
    WatchFiles(nullptr, 0);
  }
  TestFolder folder_;
};

TEST_F(SaveAlarmTest, GoesOffOnceForASaveWhichIsThenReported) {
  struct Save {
    const char* name;
    void (*save)(const TestFolder&);
  };
  const Save saves[] = {
      {"written in place", [](const TestFolder& f) { f.Write("map.csv", "1\n"); }},
      {"written beside and renamed",
       [](const TestFolder& f) {
         f.Write("map.csv.saving", "2\n");
         std::filesystem::rename(f.path() / "map.csv.saving", f.path() / "map.csv");
       }},
      {"removed", [](const TestFolder& f) { f.Remove("map.csv"); }},
  };
  for (const Save& save : saves) {
    wakeCount = 0;
    StartSaveAlarm(Wake);
    save.save(folder_);
    EXPECT_TRUE(WokenWithin(1, 5s)) << save.name;
    folder_.Write("map.csv", "3\n");  // a second save: the alarm has gone off already
    StopSaveAlarm();
    EXPECT_EQ(wakeCount, 1) << save.name;
    EXPECT_EQ(WatchedFilesChanged(), 1) << save.name;
    EXPECT_EQ(WatchedFilesChanged(), 0) << save.name;
  }
}

TEST_F(SaveAlarmTest, OtherFilesOfTheFolderDoNotWakeIt) {
  StartSaveAlarm(Wake);
  folder_.Write("notes.txt", "ground too low");
  folder_.Write("map.csv~", "1\n");
  EXPECT_FALSE(WokenWithin(1, 300ms));
  folder_.Write("map.csv", "1\n");
  EXPECT_TRUE(WokenWithin(1, 5s));
  StopSaveAlarm();
  EXPECT_EQ(wakeCount, 1);
  EXPECT_EQ(WatchedFilesChanged(), 1);
}

TEST_F(SaveAlarmTest, StopsAtOnceWhenNoSaveCame) {
  for (int i = 0; i < 3; ++i) {
    StartSaveAlarm(Wake);
    const auto start = std::chrono::steady_clock::now();
    StopSaveAlarm();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  }
  EXPECT_EQ(wakeCount, 0);
  EXPECT_EQ(WatchedFilesChanged(), 0);
  // Stopped, it reports nothing of its own, and a save is seen as ever.
  folder_.Write("map.csv", "1\n");
  EXPECT_EQ(WatchedFilesChanged(), 1);
}

TEST_F(SaveAlarmTest, DoesNothingWhenNothingIsWatched) {
  WatchFiles(nullptr, 0);
  StartSaveAlarm(Wake);
  folder_.Write("map.csv", "1\n");
  EXPECT_FALSE(WokenWithin(1, 300ms));
  StopSaveAlarm();
  EXPECT_EQ(wakeCount, 0);
}

}  // namespace
