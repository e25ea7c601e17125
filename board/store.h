// Where the board keeps its players and runs: one interface, the same schema and queries on
// SQLite (one process, one file) and PostgreSQL (any number of processes), made or migrated at
// start. Each Store is one connection, used by one thread at a time; every call is one
// transaction. A call that fails throws StoreError and changes nothing.
//
// What is kept:
// - players: a name (NFC) and its key's SHA-256;
// - runs: the bytes as sent, their SHA-256 (a run is one row, whoever sends it again), the
//   level, the result, when it came, the game version that recorded it and the board version
//   that verified it, and whether it was removed or no longer holds (legacy): neither is ever
//   deleted;
// - bests: each name's best run on each level, in the board's order (board/ranking.h), which a
//   board read pages through by an index;
// - level_counts: each level's runs and players, kept as runs come and go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/ranking.h"
#include "board/sql.h"
#include "runs/run_file.h"

// A run to keep, verified.
struct NewRun {
  std::string name;              // NFC
  std::string presentedKeyHash;  // the hash of the key sent, "" for none
  std::string newKeyHash;        // the hash of the key a free name takes
  std::string bytes, sha256;     // the run as sent, and its SHA-256
  std::string level, mapSha256, collisionSha256;
  RunResult result;
  std::string gameVersion;  // the game that recorded it, as the run says
  std::string verifiedBy;   // the board's version
  int64_t submitted = 0;    // microseconds since 1970
};

// What became of a run sent.
enum class Sent {
  Added,         // kept now
  AlreadyYours,  // the same bytes, sent before by the same name: the run kept then
  OthersRun,     // the same bytes, sent before by another name
  WrongKey,      // the name is taken, and the key is missing or wrong
  Unchecked,     // (before play) nothing stands in the way yet
};
struct SentAnswer {
  Sent sent = Sent::Unchecked;
  int64_t id = 0;
  std::string level;
  RunResult result;
  int64_t rank = 0;  // the run's place on its level's board, as if no other run of its name were
  bool personalBest = false;
  bool tookName = false;
};

struct BoardEntry {
  int64_t rank = 0;
  std::string name;
  int64_t run = 0;
  RunResult result;
  int64_t submitted = 0;
};
struct BoardPage {
  int64_t total = 0;  // names on the board
  std::vector<BoardEntry> entries;
  std::optional<BoardEntry> you;
};
struct LevelSummary {
  int64_t runs = 0, players = 0;
  std::optional<BoardEntry> best;
};

struct RunRow {
  int64_t id = 0;
  std::string name, level, mapSha256, collisionSha256;
  RunResult result;
  int64_t submitted = 0;
  std::string gameVersion, verifiedBy;
  bool removed = false, legacy = false;
};

enum class Removal { Removed, NoSuchRun, WrongKey };

class Store {
 public:
  // Opens the database `db` names (board/sql.h), making or migrating its schema. Throws
  // StoreError naming what failed.
  static std::unique_ptr<Store> Open(const std::string& db);
  // Another connection to a store opened already.
  static std::unique_ptr<Store> Connect(const std::string& db);
  explicit Store(std::unique_ptr<Sql> sql) : sql_(std::move(sql)) {}

  std::string Describe() const { return sql_->Describe(); }
  // The store answers.
  void Ping();

  // Before a run is played: what the name's key and the run's bytes already decide (WrongKey,
  // OthersRun, AlreadyYours with the answer given then), or Unchecked.
  SentAnswer Check(const std::string& name, const std::string& presentedKeyHash,
                   const std::string& sha256);
  // Keeps runs verified, in one transaction, one answer each. Throws StoreError when the commit
  // fails: then none is kept.
  std::vector<SentAnswer> Add(const std::vector<NewRun>& runs);

  // The level's board, `limit` entries from `offset`, and the named player's entry (name "" for
  // none).
  BoardPage Board(const std::string& level, int64_t limit, int64_t offset, const std::string& name);
  LevelSummary Summary(const std::string& level);
  // The runs of a level that no longer hold.
  std::vector<RunRow> Legacy(const std::string& level, int64_t limit, int64_t offset);

  std::optional<RunRow> Info(int64_t id);
  std::optional<std::string> Bytes(int64_t id);
  // Takes a run off its board, with its name's key's hash or as the board's keeper (admin).
  Removal Remove(int64_t id, const std::string& presentedKeyHash, bool admin);

  // Every run still held, in the order kept, from after `afterId`, at most `limit`: id, level's
  // files and bytes, for playing them again.
  struct KeptRun {
    int64_t id;
    std::string mapSha256, collisionSha256, bytes;
  };
  std::vector<KeptRun> RunsAfter(int64_t afterId, int64_t limit);
  // The run no longer holds: it leaves its board, kept as legacy.
  void MarkLegacy(int64_t id);

 private:
  void Migrate();
  SentAnswer AddOne(const NewRun& run);
  SentAnswer Resent(int64_t runId, int64_t runPlayer, int64_t playerId);
  int64_t RankOf(const std::string& level, int64_t playerId, const RankKey& key);
  void RecomputeBest(const std::string& level, int64_t playerId);
  template <typename Work>
  auto InTransaction(bool read, Work work);

  std::unique_ptr<Sql> sql_;
};
