// The board's store: see store.h. The schema and every query, written once for both databases.
#include "board/store.h"

#include "board/keys.h"

namespace {

// The schema, step by step: step N takes a store of version N - 1 to version N. A step is never
// changed once released; a new one is added instead. `id` is the database's own id column type.
std::vector<std::string> SchemaSteps(const std::string& id) {
  // One string is one step, and may hold many statements, which is why Migrate gives it to Script
  // and not to Run. Of these tables, runs is the record and two others follow from it: bests
  // copies one run per level and player, and level_counts holds the number of runs neither removed
  // nor legacy and the number of bests rows. Whatever writes to runs must keep both in step, as
  // AddOne, Remove and MarkLegacy do.
  return {
      "CREATE TABLE players ("
      "  id " +
          id +
          ","
          "  name TEXT NOT NULL UNIQUE,"
          "  key_sha256 TEXT NOT NULL,"
          "  created BIGINT NOT NULL);"
          "CREATE TABLE runs ("
          "  id " +
          id +
          ","
          "  player_id BIGINT NOT NULL REFERENCES players (id),"
          "  sha256 TEXT NOT NULL UNIQUE,"
          "  level TEXT NOT NULL,"
          "  map_sha256 TEXT NOT NULL,"
          "  collision_sha256 TEXT NOT NULL,"
          "  bytes TEXT NOT NULL,"
          "  result TEXT NOT NULL,"
          "  frames BIGINT NOT NULL,"
          "  score BIGINT NOT NULL,"
          "  hit_points BIGINT NOT NULL,"
          "  rank_outcome BIGINT NOT NULL,"
          "  rank_first BIGINT NOT NULL,"
          "  rank_second BIGINT NOT NULL,"
          "  submitted BIGINT NOT NULL,"
          "  game_version TEXT NOT NULL,"
          "  verified_by TEXT NOT NULL,"
          "  removed SMALLINT NOT NULL DEFAULT 0,"
          "  legacy SMALLINT NOT NULL DEFAULT 0);"
          "CREATE INDEX runs_by_player ON runs (level, player_id, rank_outcome, rank_first,"
          "  rank_second, submitted, id);"
          "CREATE INDEX runs_legacy ON runs (level, legacy, id);"
          "CREATE TABLE bests ("
          "  level TEXT NOT NULL,"
          "  player_id BIGINT NOT NULL REFERENCES players (id),"
          "  run_id BIGINT NOT NULL REFERENCES runs (id),"
          "  rank_outcome BIGINT NOT NULL,"
          "  rank_first BIGINT NOT NULL,"
          "  rank_second BIGINT NOT NULL,"
          "  submitted BIGINT NOT NULL,"
          "  result TEXT NOT NULL,"
          "  frames BIGINT NOT NULL,"
          "  score BIGINT NOT NULL,"
          "  hit_points BIGINT NOT NULL,"
          "  PRIMARY KEY (level, player_id));"
          // The board's order, with all a page is found by: paging through a board and counting
          // the entries ahead of one read this index alone.
          "CREATE INDEX bests_in_order ON bests (level, rank_outcome, rank_first, rank_second,"
          "  submitted, run_id, player_id);"
          "CREATE TABLE level_counts ("
          "  level TEXT PRIMARY KEY,"
          "  runs BIGINT NOT NULL,"
          "  players BIGINT NOT NULL);",
  };
}

// For an answer with no run to tell of: everything but `sent` keeps its default.
SentAnswer Answer(Sent sent) {
  SentAnswer answer;
  answer.sent = sent;
  return answer;
}

// The way back from RunEndWords, found by comparing with the words of each end listed here. An end
// missing from this list could be written to the store but would throw when read.
RunEnd EndOfWords(const std::string& words) {
  for (RunEnd end : {RunEnd::Won, RunEnd::LostByFalling, RunEnd::LostByHitPoints})
    if (words == RunEndWords(end)) return end;
  throw StoreError("the store holds a run whose result is '" + words + "'");
}

// Takes four neighbouring columns from `column` on: result, frames, score, hit_points. Every
// SELECT that feeds it must keep them together and in that order.
RunResult ResultOf(const SqlRows& rows, size_t row, size_t column) {
  RunResult result;
  result.end = EndOfWords(rows.Text(row, column));
  result.playFrames = rows.Number(row, column + 1);
  result.score = static_cast<int32_t>(rows.Number(row, column + 2));
  result.hitPoints = static_cast<int32_t>(rows.Number(row, column + 3));
  return result;
}

// The columns of a board entry, in BoardEntryOf's order: all in bests, so that a page of the
// board reads no run.
#define BOARD_ENTRY_COLUMNS                                                             \
  "b.rank_outcome, b.rank_first, b.rank_second, p.name, b.run_id, b.result, b.frames, " \
  "b.score, b.hit_points, b.submitted"
// For one entry looked up by name. A page goes through BOARD_PAGE instead, which skips to its
// offset before it joins any names.
#define BOARD_ENTRY_TABLES "bests b JOIN players p ON p.id = b.player_id"
// A page of a level's board ($1): the names on it found in the index alone, however far down it
// starts ($3), then their entries.
#define BOARD_PAGE                                                                              \
  "SELECT " BOARD_ENTRY_COLUMNS                                                                 \
  " FROM (SELECT player_id FROM bests WHERE level = $1"                                         \
  " ORDER BY rank_outcome, rank_first, rank_second, submitted, run_id LIMIT $2 OFFSET $3) page" \
  " JOIN bests b ON b.level = $1 AND b.player_id = page.player_id"                              \
  " JOIN players p ON p.id = b.player_id"                                                       \
  " ORDER BY b.rank_outcome, b.rank_first, b.rank_second, b.submitted, b.run_id"

// Reads by position, so the numbers here follow BOARD_ENTRY_COLUMNS: 0 to 2 are the key, 5 to 8
// the result. The key goes out through `key` because the entry's rank depends on the other
// entries; the caller works it out and sets it.
BoardEntry BoardEntryOf(const SqlRows& rows, size_t row, RankKey& key) {
  key = {rows.Number(row, 0), rows.Number(row, 1), rows.Number(row, 2)};
  BoardEntry entry;
  entry.name = rows.Text(row, 3);
  entry.run = rows.Number(row, 4);
  entry.result = ResultOf(rows, row, 5);
  entry.submitted = rows.Number(row, 9);
  return entry;
}

// RunRowOf reads these by position. A column put in the middle shifts all the numbers after it
// there.
#define RUN_ROW_COLUMNS                                                                    \
  "r.id, p.name, r.level, r.map_sha256, r.collision_sha256, r.result, r.frames, r.score, " \
  "r.hit_points, r.submitted, r.game_version, r.verified_by, r.removed, r.legacy"

// The result takes columns 5 to 8, so `submitted` is column 9. The two flags are stored as 0 or 1.
RunRow RunRowOf(const SqlRows& rows, size_t row) {
  RunRow run;
  run.id = rows.Number(row, 0);
  run.name = rows.Text(row, 1);
  run.level = rows.Text(row, 2);
  run.mapSha256 = rows.Text(row, 3);
  run.collisionSha256 = rows.Text(row, 4);
  run.result = ResultOf(rows, row, 5);
  run.submitted = rows.Number(row, 9);
  run.gameVersion = rows.Text(row, 10);
  run.verifiedBy = rows.Text(row, 11);
  run.removed = rows.Number(row, 12) != 0;
  run.legacy = rows.Number(row, 13) != 0;
  return run;
}

}  // namespace

// Work must return a value, since it is held in `result` across the commit; MarkLegacy returns a 0
// for this alone. Calls must not be nested, as each begins its own transaction: AddOne, Resent,
// RankOf and RecomputeBest therefore run inside the one their caller began.
template <typename Work>
auto Store::InTransaction(bool read, Work work) {
  // A read transaction matters where several statements must agree, such as a board's total, its
  // page and the ranks counted for it.
  if (read)
    sql_->BeginRead();
  else
    sql_->BeginWrite();
  try {
    auto result = work();
    // The result leaves only after the commit, so no caller hears of a run that was not kept. A
    // commit that throws lands in the catch below like any other failure.
    sql_->Commit();
    return result;
  } catch (...) {
    // Rollback never throws, so the first error is the one the caller gets.
    sql_->Rollback();
    throw;
  }
}

std::unique_ptr<Store> Store::Open(const std::string& db) {
  auto store = Connect(db);
  store->Migrate();
  return store;
}

// Leaves the schema alone: the queries need the tables that Open has made through Migrate.
std::unique_ptr<Store> Store::Connect(const std::string& db) {
  return std::make_unique<Store>(OpenSql(db));
}

void Store::Migrate() {
  const std::vector<std::string> steps = SchemaSteps(sql_->IdColumn());
  // A store of this schema already is only read: a board can start on a database it may not
  // write (reads go on; runs are answered 503 until it may).
  try {
    // Read outside any transaction, so a missing table leaves nothing to roll back. Any version
    // but the current one, older or newer, also goes on to the migration below.
    const SqlRows rows = sql_->Run("SELECT version FROM schema_version");
    if (!rows.Empty() && rows.Number(0, 0) == static_cast<int64_t>(steps.size())) return;
  } catch (const StoreError&) {
    // No schema yet: made below.
  }
  sql_->BeginMigration();
  try {
    sql_->Script("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
    // Read again now that no other migration can run: another process may have made the schema
    // since the first look, and its steps must not run twice.
    const SqlRows rows = sql_->Run("SELECT version FROM schema_version");
    const int64_t version = rows.Empty() ? 0 : rows.Number(0, 0);
    if (version > static_cast<int64_t>(steps.size()))
      throw StoreError(Describe() + " is of schema version " + std::to_string(version) +
                       ", newer than this board's " + std::to_string(steps.size()) +
                       ": a newer tessarun-board made it");
    // The version is a single row, put in once as 0, so that the UPDATE below has a row to change.
    if (rows.Empty()) sql_->Run("INSERT INTO schema_version (version) VALUES (0)");
    // The steps count from 0 and the versions from 1. A new store has version 0, so steps[0] runs
    // and the version becomes 1; a store of version 1 would start at steps[1]. All steps share one
    // transaction: if one fails, the store stays at the version it had.
    for (int64_t step = version; step < static_cast<int64_t>(steps.size()); ++step) {
      sql_->Script(steps[step]);
      sql_->Run("UPDATE schema_version SET version = $1", {step + 1});
    }
    sql_->Commit();
  } catch (...) {
    sql_->Rollback();
    throw;
  }
}

// Touches no table, so it tells only whether the database answers; it throws StoreError when it
// does not.
void Store::Ping() { sql_->Run("SELECT 1"); }

// Smaller keys rank first, and only strictly smaller ones are counted, so equal results share a
// rank: with keys A, B, B, C both Bs have one entry ahead and are 2nd, and C has three and is 4th.
int64_t Store::RankOf(const std::string& level, int64_t playerId, const RankKey& key) {
  // The entries ahead, counted in the index alone, less the name's own best if it is one.
  const int64_t ahead = sql_->Run(
                                "SELECT COUNT(*) FROM bests WHERE level = $1 AND"
                                " (rank_outcome, rank_first, rank_second) < ($2, $3, $4)",
                                {level, key.outcome, key.first, key.second})
                            .Number(0, 0);
  // The run ranked need not be the name's best. With 4 entries ahead, one of them the name's own
  // best, 3 other names are ahead and the run is 4th; without this the name would be counted as
  // ahead of itself.
  const SqlRows own = sql_->Run(
      "SELECT rank_outcome, rank_first, rank_second FROM bests"
      " WHERE level = $1 AND player_id = $2",
      {level, playerId});
  const bool ownAhead =
      !own.Empty() && RankKey{own.Number(0, 0), own.Number(0, 1), own.Number(0, 2)} < key;
  return ahead - (ownAhead ? 1 : 0) + 1;
}

// Answers for bytes the store already holds. `playerId` is 0 when the sender's name has no player
// yet; no row's id is 0, so that gives OthersRun. Writes nothing.
SentAnswer Store::Resent(int64_t runId, int64_t runPlayer, int64_t playerId) {
  SentAnswer answer;
  if (runPlayer != playerId) {
    answer.sent = Sent::OthersRun;
    return answer;
  }
  const SqlRows run = sql_->Run(
      "SELECT level, result, frames, score, hit_points, rank_outcome, rank_first, rank_second"
      " FROM runs WHERE id = $1",
      {runId});
  answer.sent = Sent::AlreadyYours;
  answer.id = runId;
  answer.level = run.Text(0, 0);
  answer.result = ResultOf(run, 0, 1);
  // Ranked by the run's own key against the board as it is now, so the rank can differ from the
  // one given when the run was added.
  answer.rank =
      RankOf(answer.level, playerId, {run.Number(0, 5), run.Number(0, 6), run.Number(0, 7)});
  // Asks whether bests still points at this very run, not whether its result equals the best one:
  // a tie with an older best is no personal best.
  answer.personalBest = !sql_->Run(
                                 "SELECT 1 FROM bests WHERE level = $1 AND player_id = $2"
                                 " AND run_id = $3",
                                 {answer.level, playerId, runId})
                             .Empty();
  return answer;
}

// The same two looks as AddOne, but in a read transaction and keeping nothing. Unchecked means
// only that neither look settled the matter; AddOne must look again, as another connection may
// write in between.
SentAnswer Store::Check(const std::string& name, const std::string& presentedKeyHash,
                        const std::string& sha256) {
  return InTransaction(true, [&] {
    int64_t playerId = 0;
    const SqlRows player = sql_->Run("SELECT id, key_sha256 FROM players WHERE name = $1", {name});
    if (!player.Empty()) {
      // The key is judged before the bytes are looked up, so a sender without the name's key
      // learns nothing about its runs. An empty hash, no key given, is refused before any
      // comparison.
      if (presentedKeyHash.empty() || !SameKeyHash(presentedKeyHash, player.Text(0, 1)))
        return Answer(Sent::WrongKey);
      playerId = player.Number(0, 0);
    }
    const SqlRows same = sql_->Run("SELECT id, player_id FROM runs WHERE sha256 = $1", {sha256});
    if (!same.Empty()) return Resent(same.Number(0, 0), same.Number(0, 1), playerId);
    return Answer(Sent::Unchecked);
  });
}

// Needs the write transaction and the savepoint of Add, for it may write a player and then refuse
// the run. Only the answer Added means that what it wrote is to stay.
SentAnswer Store::AddOne(const NewRun& run) {
  int64_t playerId = 0;
  const SqlRows player =
      sql_->Run("SELECT id, key_sha256 FROM players WHERE name = $1", {run.name});
  if (!player.Empty()) {
    if (run.presentedKeyHash.empty() || !SameKeyHash(run.presentedKeyHash, player.Text(0, 1)))
      return Answer(Sent::WrongKey);
    playerId = player.Number(0, 0);
  }
  const SqlRows same = sql_->Run("SELECT id, player_id FROM runs WHERE sha256 = $1", {run.sha256});
  if (!same.Empty()) return Resent(same.Number(0, 0), same.Number(0, 1), playerId);

  SentAnswer answer;
  if (playerId == 0) {
    // Another board process may take the name between the look and this: then it is taken.
    const SqlRows made = sql_->Run(
        "INSERT INTO players (name, key_sha256, created) VALUES ($1, $2, $3)"
        " ON CONFLICT (name) DO NOTHING RETURNING id",
        {run.name, run.newKeyHash, run.submitted});
    if (made.Empty()) return Answer(Sent::WrongKey);
    playerId = made.Number(0, 0);
    answer.tookName = true;
  }
  // Stored with the run and copied to bests, so that the database can sort and compare results by
  // itself. A change to RankKeyOf would leave the stored keys as they were.
  const RankKey key = RankKeyOf(run.result);
  const SqlRows kept = sql_->Run(
      "INSERT INTO runs (player_id, sha256, level, map_sha256, collision_sha256, bytes, result,"
      " frames, score, hit_points, rank_outcome, rank_first, rank_second, submitted,"
      " game_version, verified_by)"
      " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)"
      " ON CONFLICT (sha256) DO NOTHING RETURNING id",
      {playerId, run.sha256, run.level, run.mapSha256, run.collisionSha256, run.bytes,
       RunEndWords(run.result.end), run.result.playFrames, int64_t{run.result.score},
       int64_t{run.result.hitPoints}, key.outcome, key.first, key.second, run.submitted,
       run.gameVersion, run.verifiedBy});
  // The conflict clause gives no row, and no error, when the hash is there already; an error would
  // end the whole batch.
  if (kept.Empty()) {
    // The same bytes came in through another process a moment ago.
    const SqlRows again =
        sql_->Run("SELECT id, player_id FROM runs WHERE sha256 = $1", {run.sha256});
    // A name taken just now is passed as 0, since it cannot own the earlier run and Add is about
    // to undo it.
    return Resent(again.Number(0, 0), again.Number(0, 1), answer.tookName ? 0 : playerId);
  }
  answer.sent = Sent::Added;
  answer.id = kept.Number(0, 0);
  answer.level = run.level;
  answer.result = run.result;

  // The run as the name's best: $1 and $2 say whose, the rest what it is and how it ranks.
  const std::vector<SqlParam> best = {run.level,
                                      playerId,
                                      answer.id,
                                      key.outcome,
                                      key.first,
                                      key.second,
                                      run.submitted,
                                      RunEndWords(run.result.end),
                                      run.result.playFrames,
                                      int64_t{run.result.score},
                                      int64_t{run.result.hitPoints}};
  // A row comes back only when the name had no entry on this level, either because this is its
  // first run there or because its earlier ones were all removed or made legacy. It then counts as
  // a new player.
  const bool newOnBoard =
      !sql_->Run(
               "INSERT INTO bests (level, player_id, run_id, rank_outcome, rank_first,"
               " rank_second, submitted, result, frames, score, hit_points)"
               " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)"
               " ON CONFLICT (level, player_id) DO NOTHING RETURNING run_id",
               best)
           .Empty();
  // The UPDATE runs only when the name had an entry, and changes it only for a strictly better
  // key. With a best of (0, 500, 0), a run of (0, 480, 0) replaces it; another (0, 500, 0) does
  // not, so the older run keeps its place.
  answer.personalBest =
      newOnBoard ||
      !sql_->Run(
               "UPDATE bests SET run_id = $3, rank_outcome = $4, rank_first = $5,"
               " rank_second = $6, submitted = $7, result = $8, frames = $9, score = $10,"
               " hit_points = $11 WHERE level = $1 AND player_id = $2"
               " AND (rank_outcome, rank_first, rank_second) > ($4, $5, $6) RETURNING run_id",
               best)
           .Empty();
  // A level's first run makes the row as 1 run and 1 player. After that runs grows by 1 each time
  // and players by $2: at 9 runs and 4 players, one more run by a name already there gives 10 and
  // 4.
  sql_->Run(
      "INSERT INTO level_counts (level, runs, players) VALUES ($1, 1, $2)"
      " ON CONFLICT (level) DO UPDATE SET runs = level_counts.runs + 1,"
      " players = level_counts.players + excluded.players",
      {run.level, newOnBoard ? 1 : 0});
  answer.rank = RankOf(run.level, playerId, key);
  return answer;
}

// One transaction for the whole batch: a StoreError at any run undoes those before it too, and no
// answers are given. The answers stand in the order of `runs`, and a later run sees what an
// earlier one added.
std::vector<SentAnswer> Store::Add(const std::vector<NewRun>& runs) {
  return InTransaction(false, [&] {
    std::vector<SentAnswer> answers;
    answers.reserve(runs.size());
    for (const NewRun& run : runs) {
      // What a run refused here wrote (a name taken for it) goes with it.
      sql_->Script("SAVEPOINT one_run");
      answers.push_back(AddOne(run));
      // ROLLBACK TO undoes the work but leaves the savepoint open, so it is released as well;
      // otherwise each refused run would leave one more open. Script is used because this may be
      // two statements.
      sql_->Script(answers.back().sent == Sent::Added ? "RELEASE SAVEPOINT one_run"
                                                      : "ROLLBACK TO SAVEPOINT one_run; "
                                                        "RELEASE SAVEPOINT one_run");
    }
    return answers;
  });
}

BoardPage Store::Board(const std::string& level, int64_t limit, int64_t offset,
                       const std::string& name) {
  return InTransaction(true, [&] {
    BoardPage page;
    const SqlRows counts = sql_->Run("SELECT players FROM level_counts WHERE level = $1", {level});
    // The kept count, which spares counting the level's entries on each request. A level without a
    // row has had no runs.
    page.total = counts.Empty() ? 0 : counts.Number(0, 0);
    const SqlRows rows = sql_->Run(BOARD_PAGE, {level, limit, offset});
    // Counts every strictly better entry. RankOf's correction is not needed here, since the keys
    // given to it are those of entries on the board, and none is ahead of itself.
    auto ahead = [&](const RankKey& key) {
      return sql_
          ->Run(
              "SELECT COUNT(*) FROM bests WHERE level = $1 AND"
              " (rank_outcome, rank_first, rank_second) < ($2, $3, $4)",
              {level, key.outcome, key.first, key.second})
          .Number(0, 0);
    };
    // Made at the first row, because its key is needed to count what is ahead; an empty page makes
    // no count.
    std::optional<RankCounter> ranks;
    for (size_t row = 0; row < rows.Count(); ++row) {
      RankKey key;
      BoardEntry entry = BoardEntryOf(rows, row, key);
      // The offset alone does not give the first rank, as a tie may run across the page's start.
      // With keys A, B, B and an offset of 2, the page starts at the second B, but only 1 entry is
      // ahead of it. At offset 0 nothing can be ahead, so the query is spared.
      if (!ranks) ranks.emplace(offset, offset == 0 ? 0 : ahead(key));
      entry.rank = ranks->Next(key);
      page.entries.push_back(std::move(entry));
    }
    // Looked up apart from the page, so the name's entry is given wherever it stands. A name with
    // no entry on this level leaves `you` empty.
    if (!name.empty()) {
      const SqlRows you = sql_->Run("SELECT " BOARD_ENTRY_COLUMNS " FROM " BOARD_ENTRY_TABLES
                                    " WHERE b.level = $1 AND p.name = $2",
                                    {level, name});
      if (!you.Empty()) {
        RankKey key;
        page.you = BoardEntryOf(you, 0, key);
        page.you->rank = ahead(key) + 1;
      }
    }
    return page;
  });
}

LevelSummary Store::Summary(const std::string& level) {
  return InTransaction(true, [&] {
    LevelSummary summary;
    const SqlRows counts =
        sql_->Run("SELECT runs, players FROM level_counts WHERE level = $1", {level});
    if (!counts.Empty()) {
      summary.runs = counts.Number(0, 0);
      summary.players = counts.Number(0, 1);
    }
    // The board's first page cut to one entry, so it is the same run that Board shows on top.
    // Nothing is ahead of it, hence rank 1 without a count.
    const SqlRows top = sql_->Run(BOARD_PAGE, {level, 1, 0});
    if (!top.Empty()) {
      RankKey key;
      summary.best = BoardEntryOf(top, 0, key);
      summary.best->rank = 1;
    }
    return summary;
  });
}

// Ordered by id, the order in which the database numbered them, not by rank. Removed runs are
// among them, with their flag set.
std::vector<RunRow> Store::Legacy(const std::string& level, int64_t limit, int64_t offset) {
  return InTransaction(true, [&] {
    const SqlRows rows = sql_->Run("SELECT " RUN_ROW_COLUMNS
                                   " FROM runs r JOIN players p ON p.id = r.player_id"
                                   " WHERE r.level = $1 AND r.legacy = 1 ORDER BY r.id"
                                   " LIMIT $2 OFFSET $3",
                                   {level, limit, offset});
    std::vector<RunRow> runs;
    for (size_t row = 0; row < rows.Count(); ++row) runs.push_back(RunRowOf(rows, row));
    return runs;
  });
}

// Finds removed and legacy runs too; the flags in the row tell the caller. One statement needs no
// transaction of its own.
std::optional<RunRow> Store::Info(int64_t id) {
  const SqlRows rows = sql_->Run("SELECT " RUN_ROW_COLUMNS
                                 " FROM runs r JOIN players p ON p.id = r.player_id"
                                 " WHERE r.id = $1",
                                 {id});
  if (rows.Empty()) return std::nullopt;
  return RunRowOf(rows, 0);
}

// Nothing means no such run. Removing a run only sets its flag, so its bytes stay in the store.
std::optional<std::string> Store::Bytes(int64_t id) {
  const SqlRows rows = sql_->Run("SELECT bytes FROM runs WHERE id = $1", {id});
  if (rows.Empty()) return std::nullopt;
  return rows.Text(0, 0);
}

// Call it inside a write transaction and after the run's flag is set: the search below skips
// flagged runs, and would otherwise choose the same run again. The old entry is deleted first
// because bests takes one row per level and player.
void Store::RecomputeBest(const std::string& level, int64_t playerId) {
  const bool had = !sql_->Run(
                            "DELETE FROM bests WHERE level = $1 AND player_id = $2"
                            " RETURNING run_id",
                            {level, playerId})
                        .Empty();
  // The same order as the board's, so that of equal runs the earliest is taken. The index
  // runs_by_player begins with these columns.
  const SqlRows best = sql_->Run(
      "SELECT id, rank_outcome, rank_first, rank_second, submitted, result, frames, score,"
      " hit_points FROM runs WHERE level = $1 AND player_id = $2 AND removed = 0 AND legacy = 0"
      " ORDER BY rank_outcome, rank_first, rank_second, submitted, id LIMIT 1",
      {level, playerId});
  if (!best.Empty())
    sql_->Run(
        "INSERT INTO bests (level, player_id, run_id, rank_outcome, rank_first, rank_second,"
        " submitted, result, frames, score, hit_points)"
        " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
        {level, playerId, best.Number(0, 0), best.Number(0, 1), best.Number(0, 2),
         best.Number(0, 3), best.Number(0, 4), best.Text(0, 5), best.Number(0, 6),
         best.Number(0, 7), best.Number(0, 8)});
  // Another run stepping in gives 1 - 1 = 0 and the count stays; losing the only run gives 0 - 1 =
  // -1, and the level has one player fewer.
  const int64_t change = (best.Empty() ? 0 : 1) - (had ? 1 : 0);
  if (change != 0)
    sql_->Run("UPDATE level_counts SET players = players + $2 WHERE level = $1", {level, change});
}

Removal Store::Remove(int64_t id, const std::string& presentedKeyHash, bool admin) {
  return InTransaction(false, [&] {
    const SqlRows row = sql_->Run(
        "SELECT r.player_id, r.level, r.removed, r.legacy, p.key_sha256"
        " FROM runs r JOIN players p ON p.id = r.player_id WHERE r.id = $1",
        {id});
    if (row.Empty()) return Removal::NoSuchRun;
    // The key is that of the name owning the run; an admin needs none. This comes before the look
    // at the flag, so a wrong key is told the same whether or not the run is removed.
    if (!admin && (presentedKeyHash.empty() || !SameKeyHash(presentedKeyHash, row.Text(0, 4))))
      return Removal::WrongKey;
    // Removing a run twice gives the same answer but must not lower the count a second time.
    if (row.Number(0, 2) != 0) return Removal::Removed;
    sql_->Run("UPDATE runs SET removed = 1 WHERE id = $1", {id});
    // A legacy run left the count and the board when it was marked, so only its flag changes here.
    // MarkLegacy makes the same check the other way round.
    if (row.Number(0, 3) == 0) {
      sql_->Run("UPDATE level_counts SET runs = runs - 1 WHERE level = $1", {row.Text(0, 1)});
      RecomputeBest(row.Text(0, 1), row.Number(0, 0));
    }
    return Removal::Removed;
  });
}

// Pages by id: the caller gives the last id it got, and an empty answer is the end. Runs marked
// legacy along the way shift nothing, as they would with an offset. Removed runs are included.
std::vector<Store::KeptRun> Store::RunsAfter(int64_t afterId, int64_t limit) {
  const SqlRows rows = sql_->Run(
      "SELECT id, map_sha256, collision_sha256, bytes FROM runs"
      " WHERE id > $1 AND legacy = 0 ORDER BY id LIMIT $2",
      {afterId, limit});
  std::vector<KeptRun> runs;
  for (size_t row = 0; row < rows.Count(); ++row)
    runs.push_back({rows.Number(row, 0), rows.Text(row, 1), rows.Text(row, 2), rows.Text(row, 3)});
  return runs;
}

void Store::MarkLegacy(int64_t id) {
  InTransaction(false, [&] {
    const SqlRows row =
        sql_->Run("SELECT player_id, level, removed, legacy FROM runs WHERE id = $1", {id});
    // No such run, or one marked before: nothing to do, so a repeated call is harmless to the
    // counts.
    if (row.Empty() || row.Number(0, 3) != 0) return 0;
    sql_->Run("UPDATE runs SET legacy = 1 WHERE id = $1", {id});
    // A removed run has already been taken off the count and the board, so it is only flagged.
    if (row.Number(0, 2) == 0) {
      sql_->Run("UPDATE level_counts SET runs = runs - 1 WHERE level = $1", {row.Text(0, 1)});
      RecomputeBest(row.Text(0, 1), row.Number(0, 0));
    }
    return 0;
  });
}
