#pragma once
#include <QSqlError>
#include <string>

namespace tarvok {

// Why the database refused, in German: SQLite's result codes named in words (its own texts and Qt's
// "Unable to ..." are English), PostgreSQL's message as its server words it (in the server's
// language, with its SQLSTATE). Empty when the error says nothing.
std::string SqlErrorText(const QSqlError& error, bool sqlite);

}  // namespace tarvok
