// The little the board's store asks of a SQL database, so that its queries are written once for
// SQLite and PostgreSQL: statements with parameters ($1, $2, ... in both), rows of text, and
// the few places where the two differ. Every value goes in as a parameter; no SQL is ever made
// from a request.
//
// A connection is used by one thread at a time.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The store failed: the database cannot be reached, written (a full disk) or read.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A parameter: a number or text.
class SqlParam {
 public:
  SqlParam(int64_t value) : value_(value) {}
  SqlParam(int value) : value_(int64_t{value}) {}
  SqlParam(std::string_view value) : value_(value) {}
  SqlParam(const std::string& value) : value_(std::string_view(value)) {}
  SqlParam(const char* value) : value_(std::string_view(value)) {}

  bool IsNumber() const { return std::holds_alternative<int64_t>(value_); }
  int64_t Number() const { return std::get<int64_t>(value_); }
  std::string_view Text() const { return std::get<std::string_view>(value_); }

 private:
  std::variant<int64_t, std::string_view> value_;
};

// The rows a statement gave, each value as text ("" for NULL).
class SqlRows {
 public:
  size_t Count() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  const std::string& Text(size_t row, size_t column) const { return rows_[row][column]; }
  int64_t Number(size_t row, size_t column) const;

  void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

 private:
  std::vector<std::vector<std::string>> rows_;
};

class Sql {
 public:
  virtual ~Sql() = default;

  // Runs one statement, prepared once per connection and kept (so `sql` is a constant).
  // Throws StoreError.
  virtual SqlRows Run(const char* sql, const std::vector<SqlParam>& params = {}) = 0;
  // Runs statements without parameters, one after another (the schema).
  virtual void Script(const std::string& sql) = 0;

  // Where the two differ:
  // the column type of a table's own id, numbered by the database;
  virtual const char* IdColumn() const = 0;
  // a transaction that no other connection's migration runs beside;
  virtual void BeginMigration() = 0;
  // a transaction that reads one state of the store throughout;
  virtual void BeginRead() = 0;
  // a transaction that writes (SQLite takes its write lock at once, so that two writers never
  // meet halfway).
  virtual void BeginWrite() = 0;

  // Ends the transaction under way, keeping what it did.
  virtual void Commit() = 0;
  // Ends the transaction under way, if any, undoing it; never fails.
  virtual void Rollback() noexcept = 0;

  // "board.sqlite", "postgresql://board@127.0.0.1:5432/board": where the data is, no password.
  virtual std::string Describe() const = 0;
};

// Opens the database `db` names: a PostgreSQL URI (postgresql:// or postgres://) or key=value
// connection string beginning "host=", "dbname=" or "user="; else a SQLite file's path, made
// when missing. Throws StoreError naming it.
std::unique_ptr<Sql> OpenSql(const std::string& db);
bool IsPostgres(const std::string& db);

std::unique_ptr<Sql> OpenSqlite(const std::string& path);
std::unique_ptr<Sql> OpenPostgres(const std::string& conninfo);
