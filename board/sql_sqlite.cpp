// The store on SQLite: one file, in WAL mode so that reads go on beside the writer, with
// synchronous=FULL so that a commit is on the disk (its WAL synced) before it returns: a run
// answered 201 survives a crash or a power cut. Statements are prepared once per connection.
#include <sqlite3.h>

#include <filesystem>
#include <map>

#include "board/sql.h"

namespace {

class SqliteSql : public Sql {
 public:
  explicit SqliteSql(const std::string& path) : path_(path) {
    // The whole path, so that nothing depends on the working directory later.
    std::error_code error;
    const std::string whole = std::filesystem::absolute(path, error).string();
    const int opened =
        sqlite3_open_v2(whole.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
      sqlite3_close(db_);
      throw StoreError("cannot open " + path + ": " + why);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Writers wait for each other rather than fail: several connections of one process, or a
    // --reverify beside a running board.
    sqlite3_busy_timeout(db_, 10'000);
    try {
      Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
      // journal_mode answers with the mode it took; a file that cannot be WAL says so.
      const SqlRows mode = Run("PRAGMA journal_mode", {});
      if (mode.Empty() || mode.Text(0, 0) != "wal")
        throw StoreError("cannot keep " + path + " in WAL mode");
    } catch (...) {
      Close();
      throw;
    }
  }
  ~SqliteSql() override { Close(); }

  SqlRows Run(const char* sql, const std::vector<SqlParam>& params) override {
    sqlite3_stmt* statement = Prepared(sql);
    int index = 1;
    for (const SqlParam& param : params) {
      const std::string name = "$" + std::to_string(index++);
      const int at = sqlite3_bind_parameter_index(statement, name.c_str());
      if (at == 0) continue;
      const int bound = param.IsNumber() ? sqlite3_bind_int64(statement, at, param.Number())
                                         : sqlite3_bind_text(statement, at, param.Text().data(),
                                                             static_cast<int>(param.Text().size()),
                                                             SQLITE_TRANSIENT);
      if (bound != SQLITE_OK) Fail(statement, bound);
    }
    SqlRows rows;
    const int columns = sqlite3_column_count(statement);
    for (;;) {
      const int step = sqlite3_step(statement);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) Fail(statement, step);
      std::vector<std::string> row(columns);
      for (int c = 0; c < columns; ++c)
        if (const unsigned char* text = sqlite3_column_text(statement, c))
          row[c].assign(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, c));
      rows.Add(std::move(row));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rows;
  }

  void Script(const std::string& sql) override {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      const std::string why = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StoreError(path_ + ": " + why);
    }
  }

  const char* IdColumn() const override { return "INTEGER PRIMARY KEY"; }
  // Prepared once, as every statement is: a board read is a transaction of a few statements.
  void BeginMigration() override { Run("BEGIN IMMEDIATE", {}); }
  // A deferred transaction's first read fixes the WAL snapshot its reads all see.
  void BeginRead() override { Run("BEGIN", {}); }
  void BeginWrite() override { Run("BEGIN IMMEDIATE", {}); }
  void Commit() override { Run("COMMIT", {}); }
  std::string Describe() const override { return path_; }
  // Some failures (a full disk, an I/O error) end the transaction by themselves.
  void Rollback() noexcept override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3_stmt* Prepared(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK)
      throw StoreError(path_ + ": " + sqlite3_errmsg(db_));
    statements_.emplace(sql, statement);
    return statement;
  }

  [[noreturn]] void Fail(sqlite3_stmt* statement, int code) {
    const std::string why = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    throw StoreError(path_ + ": " + (why.empty() ? sqlite3_errstr(code) : why));
  }

  void Close() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Sql> OpenSqlite(const std::string& path) {
  return std::make_unique<SqliteSql>(path);
}
