#pragma once

namespace virelo {

class PgConnection;

// The version of the tables this program writes.
constexpr int kPostgresSchemaVersion = 1;

// Makes the annotation tables on the server, or brings them up to the
// program's version, under a lock so that programs starting together do it
// once: marker, RegInfo, lacune and eventi, each with NomeFile (the title as
// first stored) and Chiave (its folded form); who changed a mark or a note
// last and when. When the
// connecting role is a member of the database's owner, the tables are made
// as the owner, so every member may use them. Data stay as they are.
// Throws PgError, also for tables of a newer version than the program's.
void PreparePostgresSchema(PgConnection& connection);

}  // namespace virelo
