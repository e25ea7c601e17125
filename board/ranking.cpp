// The board's order and its texts: see ranking.h.
#include "board/ranking.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

RankKey RankKeyOf(const RunResult& result) {
  // Scores are negated so that the higher one sorts first, and widened before that, so the lowest
  // int cannot overflow.
  if (result.end == RunEnd::Won) return {0, result.playFrames, -int64_t{result.score}};
  return {1, -int64_t{result.score}, -result.playFrames};
}

std::string TimeText(int64_t playFrames) {
  // Adding half the divisor rounds to the nearest hundredth: 550 frames give 55030 / 60 = 917, so
  // "0:09.17".
  const int64_t hundredths = (playFrames * 100 + 30) / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64 ".%02" PRId64, hundredths / 6000,
                hundredths / 100 % 60, hundredths % 100);
  return text;
}

std::string IsoTime(int64_t micros) {
  const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(micros / 1000 % 1000));
  return text;
}

int64_t RankCounter::Next(const RankKey& key) {
  // A new key takes its place in the list as its rank, skipping those a tie used up. The first
  // entry keeps the constructor's rank, since its tie may have begun on an earlier page.
  if (started_ && key != last_) rank_ = position_ + 1;
  started_ = true;
  last_ = key;
  ++position_;
  return rank_;
}
