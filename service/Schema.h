#pragma once

class Database;

// Creates the tables of a new database and fills it with the demo world;
// an existing database is left as it is.
void prepareDatabase(Database &db);
