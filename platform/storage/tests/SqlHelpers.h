// Statements run straight on SQLite by the tests of the store's database
// layers.
#ifndef PLATFORM_STORAGE_TESTS_SQL_HELPERS_H
#define PLATFORM_STORAGE_TESTS_SQL_HELPERS_H

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace sql_test {

// Runs `sql` (one statement or several); fails the test with SQLite's
// message when it does not succeed.
inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error != nullptr ? error : "");
  sqlite3_free(error);
}

// The first column of the first row `sql` gives, as text; "<none>" when it
// gives no row (or fails), "<null>" for a null.
inline std::string Text(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  std::string text = "<none>";
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* value = sqlite3_column_text(statement, 0);
    text = value != nullptr ? reinterpret_cast<const char*>(value) : "<null>";
  }
  sqlite3_finalize(statement);
  return text;
}

}  // namespace sql_test

#endif
