// The board's store on a real database: SQLite in a temporary folder, or the PostgreSQL that
// TESSARUN_BOARD_DB names (tests/board/with_postgres.py starts one). The board's order from a
// table of results, shared ranks, paging and `you`, a removal and a run that no longer holds
// giving the name's next best, the schema made once and refused when newer.
#include "board/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "board/keys.h"
#include "files/sha256.h"

namespace {

// A SQLite file in a folder of its own, removed when the tests end.
struct Scratch {
  std::filesystem::path folder;
  Scratch() {
    std::string made = (std::filesystem::temp_directory_path() / "tessarun-store-test-XXXXXX");
    folder = mkdtemp(made.data());
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

std::string Database() {
  if (const char* db = std::getenv("TESSARUN_BOARD_DB")) return db;
  static const Scratch scratch;
  return (scratch.folder / "board.sqlite").string();
}

// A fresh store each test: the tables emptied.
class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    store_ = Store::Open(Database());
    sql_ = OpenSql(Database());
    sql_->Script(
        "DELETE FROM bests; DELETE FROM level_counts; DELETE FROM runs;"
        " DELETE FROM players;");
  }

  // A run of `name` with this result, kept; its answer.
  SentAnswer Keep(const std::string& name, RunEnd end, int64_t frames, int32_t score,
                  const std::string& level = "aaaaaaaaaaaa") {
    NewRun run;
    run.name = name;
    run.presentedKeyHash = run.newKeyHash = KeyHash("key of " + name);
    run.bytes = "run " + std::to_string(++made_);
    run.sha256 = Sha256Hex(run.bytes);
    run.level = level;
    run.mapSha256 = run.collisionSha256 = std::string(64, 'a');
    run.result = {end, score, 80, frames};
    run.gameVersion = run.verifiedBy = "1.0.0";
    run.submitted = made_;  // in the order kept
    return store_->Add({run}).front();
  }

  std::vector<std::pair<std::string, int64_t>> NamesAndRanks(const BoardPage& page) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const BoardEntry& entry : page.entries) out.emplace_back(entry.name, entry.rank);
    return out;
  }

  std::unique_ptr<Store> store_;
  std::unique_ptr<Sql> sql_;
  int made_ = 0;
};

constexpr RunEnd Won = RunEnd::Won, Fell = RunEnd::LostByFalling, Hit = RunEnd::LostByHitPoints;

TEST_F(StoreTest, TheBoardsOrderFromATableOfResults) {
  struct Case {
    const char* name;
    RunEnd end;
    int64_t frames;
    int32_t score;
  };
  // Kept in this order; the board below is what the best-run rule makes of them.
  const Case kept[] = {
      {"lost long", Fell, 900, 300},  {"won slow", Won, 700, 1800},
      {"won fast", Won, 549, 0},      {"won fast scored", Won, 549, 1800},
      {"tied", Won, 549, 1800},       {"lost scored", Hit, 300, 500},
      {"lost short", Fell, 100, 300}, {"won slow too", Won, 700, 1800},
  };
  for (const Case& c : kept) Keep(c.name, c.end, c.frames, c.score);
  const BoardPage page = store_->Board("aaaaaaaaaaaa", 100, 0, "");
  const std::vector<std::pair<std::string, int64_t>> wanted = {
      {"won fast scored", 1}, {"tied", 1},        {"won fast", 3},  {"won slow", 4},
      {"won slow too", 4},    {"lost scored", 6}, {"lost long", 7}, {"lost short", 8},
  };
  EXPECT_EQ(NamesAndRanks(page), wanted);
  EXPECT_EQ(page.total, 8);
}

TEST_F(StoreTest, OneEntryPerNameItsBestAndEachRunsPlace) {
  struct Case {
    RunEnd end;
    int64_t frames;
    int32_t score;
    bool personalBest;
    int64_t rank;
  };
  Keep("Other", Won, 600, 0);
  const Case sent[] = {
      {Fell, 200, 0, true, 2},    // a loss is a best before any win
      {Won, 650, 0, true, 2},     // any win beats it
      {Won, 580, 0, true, 1},     // faster, past Other
      {Won, 580, 0, false, 1},    // a tie keeps the older
      {Won, 700, 900, false, 2},  // slower, whatever its score: its place is behind Other
      {Won, 550, 100, true, 1},   // faster again
  };
  for (const Case& c : sent) {
    const SentAnswer answer = Keep("Ann", c.end, c.frames, c.score);
    EXPECT_EQ(answer.sent, Sent::Added);
    EXPECT_EQ(answer.personalBest, c.personalBest) << c.frames;
    EXPECT_EQ(answer.rank, c.rank) << c.frames;
  }
  const BoardPage page = store_->Board("aaaaaaaaaaaa", 10, 0, "Ann");
  ASSERT_EQ(page.entries.size(), 2u);
  EXPECT_EQ(page.entries[0].result.playFrames, 550);
  EXPECT_EQ(page.entries[1].name, "Other");
  ASSERT_TRUE(page.you);
  EXPECT_EQ(page.you->rank, 1);
  EXPECT_EQ(store_->Summary("aaaaaaaaaaaa").runs, 7);
}

TEST_F(StoreTest, PagingAndYouWhereverTheyStand) {
  // Ranks 1, 2, 2, 4, 4, 6, ...: pairs of equal runs.
  for (int i = 0; i < 30; ++i) Keep("P" + std::to_string(i), Won, 600 + i / 2 * 2, 0);
  const BoardPage all = store_->Board("aaaaaaaaaaaa", 100, 0, "");
  ASSERT_EQ(all.entries.size(), 30u);
  for (int64_t offset : {0, 1, 2, 3, 17, 29, 30}) {
    for (int64_t limit : {1, 2, 7}) {
      const BoardPage page = store_->Board("aaaaaaaaaaaa", limit, offset, "P21");
      const size_t end = std::min<size_t>(30, offset + limit);
      ASSERT_EQ(page.entries.size(), end - std::min<size_t>(30, offset));
      for (size_t i = 0; i < page.entries.size(); ++i) {
        EXPECT_EQ(page.entries[i].name, all.entries[offset + i].name);
        EXPECT_EQ(page.entries[i].rank, all.entries[offset + i].rank) << offset << " " << limit;
      }
      ASSERT_TRUE(page.you);
      EXPECT_EQ(page.you->rank, 21);
    }
  }
  EXPECT_EQ(all.entries[1].rank, 1);
  EXPECT_EQ(all.entries[2].rank, 3);
  EXPECT_FALSE(store_->Board("aaaaaaaaaaaa", 5, 0, "Nobody").you);
  EXPECT_TRUE(store_->Board("bbbbbbbbbbbb", 5, 0, "").entries.empty());
}

TEST_F(StoreTest, RemovedOrLegacyTheNamesNextBestStands) {
  const SentAnswer slow = Keep("Ann", Won, 700, 0);
  const SentAnswer fast = Keep("Ann", Won, 600, 0);
  const SentAnswer lost = Keep("Ann", Fell, 100, 0);
  Keep("Bob", Won, 650, 0);
  EXPECT_EQ(store_->Remove(fast.id, KeyHash("key of Bob"), false), Removal::WrongKey);
  EXPECT_EQ(store_->Remove(fast.id, "", false), Removal::WrongKey);
  EXPECT_EQ(store_->Remove(fast.id, KeyHash("key of Ann"), false), Removal::Removed);
  EXPECT_EQ(store_->Remove(999999, "", true), Removal::NoSuchRun);
  BoardPage page = store_->Board("aaaaaaaaaaaa", 10, 0, "Ann");
  EXPECT_EQ(page.you->run, slow.id);
  EXPECT_EQ(page.you->rank, 2);
  store_->MarkLegacy(slow.id);
  page = store_->Board("aaaaaaaaaaaa", 10, 0, "Ann");
  EXPECT_EQ(page.you->run, lost.id);
  store_->MarkLegacy(lost.id);
  page = store_->Board("aaaaaaaaaaaa", 10, 0, "Ann");
  EXPECT_FALSE(page.you);
  EXPECT_EQ(page.total, 1);
  EXPECT_EQ(store_->Legacy("aaaaaaaaaaaa", 10, 0).size(), 2u);
  const LevelSummary summary = store_->Summary("aaaaaaaaaaaa");
  EXPECT_EQ(summary.runs, 1);
  EXPECT_EQ(summary.players, 1);
  EXPECT_TRUE(store_->Info(fast.id)->removed);
  EXPECT_TRUE(store_->Info(slow.id)->legacy);
}

TEST_F(StoreTest, TheSameBytesAndTheNamesKey) {
  const SentAnswer first = Keep("Ann", Won, 600, 0);
  NewRun again;
  again.name = "Ann";
  again.presentedKeyHash = KeyHash("key of Ann");
  again.newKeyHash = KeyHash("unused");
  again.bytes = "run 1";
  again.sha256 = Sha256Hex(again.bytes);
  again.level = "aaaaaaaaaaaa";
  again.result = {Won, 0, 80, 600};
  SentAnswer answer = store_->Add({again}).front();
  EXPECT_EQ(answer.sent, Sent::AlreadyYours);
  EXPECT_EQ(answer.id, first.id);
  again.presentedKeyHash = KeyHash("a wrong key");
  EXPECT_EQ(store_->Add({again}).front().sent, Sent::WrongKey);
  again.name = "Bob";
  EXPECT_EQ(store_->Add({again}).front().sent, Sent::OthersRun);
  // Bob's name was not taken by a run refused.
  EXPECT_EQ(store_->Check("Bob", "", "another").sent, Sent::Unchecked);
  EXPECT_EQ(store_->Check("Ann", "", "another").sent, Sent::WrongKey);
  EXPECT_EQ(store_->Summary("aaaaaaaaaaaa").runs, 1);
}

TEST(StoreSchema, MadeOnceAndANewerOneRefused) {
  auto first = Store::Open(Database());
  auto second = Store::Open(Database());  // migrated already: nothing to do
  auto sql = OpenSql(Database());
  sql->Script("UPDATE schema_version SET version = version + 1");
  try {
    Store::Open(Database());
    ADD_FAILURE() << "a store of a newer schema was opened";
  } catch (const StoreError& error) {
    EXPECT_NE(std::string(error.what()).find("newer than this board's"), std::string::npos)
        << error.what();
  }
  sql->Script("UPDATE schema_version SET version = version - 1");
}

}  // namespace
