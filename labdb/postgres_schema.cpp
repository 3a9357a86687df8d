/*
 * Creates the annotation tables on the shared PostgreSQL server and keeps their version in
 * virelo_versione. PreparePostgresSchema leaves at once when the stored version is the program's;
 * otherwise it opens a transaction, takes a lock, reads the version again and makes what is
 * needed. Tables, version row and role change belong to that one transaction, so a failure on the
 * way leaves the server as it was.
 */
#include "labdb/postgres_schema.h"

#include <string>

#include "labdb/pg_connection.h"

namespace virelo {
namespace {

// Any number that other programs on the same database do not lock with.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7310431001)";

// The pieces are joined without a separator, so each statement needs its own semicolon. IF NOT
// EXISTS leaves a table that is already there as it is, even if its columns differ.
const char* const kVersion1 =
    "CREATE TABLE IF NOT EXISTS marker ("
    "  NomeFile text NOT NULL, Chiave text NOT NULL, NumeroRecord integer NOT NULL,"
    "  MarkNote text, ModificatoDa text NOT NULL DEFAULT session_user,"
    "  ModificatoAlle timestamptz NOT NULL DEFAULT now(),"
    "  PRIMARY KEY (Chiave, NumeroRecord));"
    "CREATE TABLE IF NOT EXISTS RegInfo ("
    "  NomeFile text NOT NULL, Chiave text PRIMARY KEY, RegNote text,"
    "  mG1 smallint, mG2 smallint, mR1 smallint, mR2 smallint,"
    "  ModificatoDa text NOT NULL DEFAULT session_user,"
    "  ModificatoAlle timestamptz NOT NULL DEFAULT now());"
    "CREATE TABLE IF NOT EXISTS lacune ("
    "  NomeFile text NOT NULL, Chiave text NOT NULL, NumeroRecord bigint NOT NULL,"
    "  Posizione integer NOT NULL, CampioniMancanti bigint NOT NULL, Inizio text, Fine text);"
    "CREATE INDEX IF NOT EXISTS lacune_chiave ON lacune (Chiave, NumeroRecord, Posizione);"
    "CREATE TABLE IF NOT EXISTS eventi ("
    "  NomeFile text NOT NULL, Chiave text NOT NULL, NumeroRecord bigint NOT NULL,"
    "  Canale integer NOT NULL, Tipo text NOT NULL, Inizio double precision NOT NULL,"
    "  Picco double precision NOT NULL, Ampiezza double precision NOT NULL,"
    "  Salita double precision NOT NULL, Semiampiezza double precision NOT NULL);"
    "CREATE INDEX IF NOT EXISTS eventi_chiave ON eventi (Chiave, Inizio);";

int StoredVersion(PgConnection& connection) {
    // to_regclass gives NULL for a missing table, where selecting from it would fail and abort the
    // surrounding transaction. A missing table and an empty one both count as version 0.
    PgRows present = connection.run("SELECT to_regclass('virelo_versione') IS NOT NULL AS present");
    if (present.text(0, "present") != "t")
        return 0;
    PgRows version =
        connection.run("SELECT coalesce(max(versione), 0) AS versione FROM virelo_versione");
    return static_cast<int>(version.integer(0, "versione").value_or(0));
}

void BecomeOwnerWhenMember(PgConnection& connection) {
    PgRows owner = connection.run(
        "SELECT format('SET LOCAL ROLE %I', r.rolname) AS become,"
        " r.rolname <> current_user AND pg_has_role(current_user, d.datdba, 'MEMBER') AS member"
        " FROM pg_database d JOIN pg_roles r ON r.oid = d.datdba"
        " WHERE d.datname = current_database()");
    if (owner.size() == 1 && owner.text(0, "member") == "t")
        connection.execute(*owner.text(0, "become"));
}

}  // namespace

void PreparePostgresSchema(PgConnection& connection) {
    if (StoredVersion(connection) == kPostgresSchemaVersion)
        return;
    PgTransaction transaction(connection);
    connection.execute(kSchemaLock);
    // Another program may have finished while this one waited for the lock; the version then reads
    // 1, the block below is skipped and only the commit is left.
    const int stored = StoredVersion(connection);
    if (stored > kPostgresSchemaVersion)
        throw PgError(
            "le tabelle sul server sono di una versione più recente di questo "
            "programma (" +
                std::to_string(stored) + "): aggiornare il programma",
            false);
    if (stored < kPostgresSchemaVersion) {
        BecomeOwnerWhenMember(connection);
        connection.execute(
            "CREATE TABLE IF NOT EXISTS virelo_versione (versione integer NOT NULL)");
        if (stored < 1)
            connection.execute(kVersion1);
        // Removing the old row first keeps the table at a single version.
        connection.run("DELETE FROM virelo_versione");
        connection.run("INSERT INTO virelo_versione VALUES ($1)",
                       {std::to_string(kPostgresSchemaVersion)});
    }
    transaction.commit();
}

}  // namespace virelo
