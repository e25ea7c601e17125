// The store's SQL connections: see sql.h.
#include "board/sql.h"

#include <charconv>

int64_t SqlRows::Number(size_t row, size_t column) const {
  const std::string& text = rows_[row][column];
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one decimal number that fits 64 bits: "" (a NULL), "12a" and a value
  // too large all throw, where a looser reading would give 0 or 12.
  if (error != std::errc() || end != text.data() + text.size())
    throw StoreError("the store gave '" + text + "' where a number belongs");
  return value;
}

bool IsPostgres(const std::string& db) {
  // Matched as written, case included, so "Host=db" names a SQLite file.
  for (const char* start : {"postgresql://", "postgres://", "host=", "dbname=", "user="})
    if (db.starts_with(start)) return true;
  return false;
}

std::unique_ptr<Sql> OpenSql(const std::string& db) {
  return IsPostgres(db) ? OpenPostgres(db) : OpenSqlite(db);
}
