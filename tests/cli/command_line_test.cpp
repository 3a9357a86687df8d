// virelo-cli as a Unix tool: help and version, exit statuses, "-" for the
// standard streams, marks, notes and knobs without SQL, and CSV for an
// Italian spreadsheet.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "annotations/mark_comment.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the virelo-cli binary as a child process and checks its exit status, both output streams
// and the files it leaves. Each test starts with two temporary folders: home_ for the annotation
// database and files_ for recordings and exports. Commands go straight to the program through
// cli(), or through /bin/sh with shell() when a pipe, a redirection or a signal is needed. Both
// use the same home, so what one call stores is seen by later calls and by an AnnotationDb opened
// on that folder. The command names listed first drive the help checks, so a new command is
// checked only once it is added there.
const char* const kCommands[] = {
    "version", "info",   "to-wav",     "spectrum",   "marks",  "info-db",  "mark",      "note",
    "knobs",   "record", "export-edf", "export-csv", "export", "overview", "recorders", "join"};

class CommandLineTest : public ::testing::Test {
  protected:
    // Takes the words by value so that the program's path can go in front as argv[0]. No shell is
    // involved, so spaces, quotes and escape bytes reach the program unchanged.
    ProgramRun cli(std::vector<std::string> words) {
        words.insert(words.begin(), VIRELO_CLI);
        return RunProgram(words, home_.path());
    }
    // A shell line with virelo-cli as $CLI, for pipes.
    ProgramRun shell(const std::string& line) {
        // VIRELO_HOME is exported so that the program inherits it at any place in a pipeline,
        // while CLI is only expanded by this shell. The paths stand in single quotes and so must
        // not contain one. The status returned is that of the last command of the line, which in a
        // pipeline is the last one after "|".
        return RunProgram({"/bin/sh", "-c",
                           "CLI='" + std::string(VIRELO_CLI) + "'; export VIRELO_HOME='" +
                               home_.path() + "'; " + line},
                          home_.path());
    }
    // Returns the full path. The file name alone is the title under which the database keeps the
    // marks and the note, so tests can use either.
    std::string recording(const std::string& name) {
        const std::string path = files_ / name;
        MakeRecording(path, 1300, "serra");
        return path;
    }

    TempFolder home_;
    TempFolder files_;
};

TEST_F(CommandLineTest, EveryCommandHasItsHelpAndTheProgramItsVersion) {
    for (const char* command : kCommands) {
        for (const char* ask : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(command) + " " + ask);
            ProgramRun run = cli({command, ask});
            EXPECT_EQ(run.status, 0) << run.err;
            const std::string usage = std::string("uso: virelo-cli ") + command;
            EXPECT_THAT(run.out, StartsWith(usage));
            // The prefix alone is not enough: "uso: virelo-cli export" also begins the usage of
            // export-edf. The next character must end the command's name.
            EXPECT_TRUE(run.out[usage.size()] == ' ' || run.out[usage.size()] == '\n');
            EXPECT_THAT(run.out, HasSubstr("Stato di uscita: 0 riuscito, 1 non riuscito, 2"));
            EXPECT_EQ(run.err, "");
        }
    }
    // Help wins over anything else on the line, before "--" only.
    EXPECT_EQ(cli({"info", "manca.txt", "--help"}).status, 0);
    EXPECT_EQ(cli({"marks", "--", "--help"}).status, 0);  // a title "--help"

    ProgramRun help = cli({"-h"});
    EXPECT_EQ(help.status, 0);
    // The line break and indent before the name and the space after it keep "info" from being
    // found in the line of "info-db", or "export" in that of "export-csv".
    for (const char* command : kCommands)
        EXPECT_THAT(help.out, HasSubstr(std::string("\n  ") + command + " "));
    ProgramRun version = cli({"--version"});
    EXPECT_EQ(version.status, 0);
    // The version command prints the bare version and --version puts the program's name before it,
    // so the number itself is not written in the test.
    EXPECT_EQ(version.out, "virelo-cli " + cli({"version"}).out);

    ProgramRun nothing = cli({});
    // Without a command the usage is an error message: it goes to standard error with status 2,
    // and standard output stays empty. Asked for with -h, help has status 0.
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.out, "");
    EXPECT_THAT(nothing.err, StartsWith("uso: virelo-cli COMANDO"));
}

TEST_F(CommandLineTest, DashIsStandardInputAndOutput) {
    const std::string path = recording("serra.txt");
    ASSERT_EQ(cli({"mark", "add", "serra.txt", "3", "foglia"}).status, 0);

    // A recording read from a pipe: the same facts, no gaps (it has no name).
    ProgramRun named = cli({"info", path});
    ProgramRun piped = shell("cat '" + path + "' | \"$CLI\" info -");
    EXPECT_EQ(piped.status, 0) << piped.err;
    // The named run prints its gaps last, so its text is cut where "gaps: " begins and the rest
    // must match the piped run byte for byte.
    EXPECT_EQ(piped.out, named.out.substr(0, named.out.find("gaps: ")));
    EXPECT_THAT(piped.out, HasSubstr("records: 3\n"));
    // Record 2 is the first with samples, since record 1 is the header. Its 512 samples give 256
    // lines.
    EXPECT_EQ(shell("\"$CLI\" spectrum - 2 < '" + path + "' | wc -l").out, "256\n");

    // Exports to standard output: what the named file would hold.
    ASSERT_EQ(cli({"export-csv", path, files_ / "dati.csv"}).status, 0);
    ProgramRun csv = shell("\"$CLI\" export-csv '" + path + "' - | cat");
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, ReadText(files_ / "dati.csv"));
    ASSERT_EQ(cli({"export", path, files_ / "note.txt"}).status, 0);
    EXPECT_EQ(cli({"export", path, "-"}).out, ReadText(files_ / "note.txt"));
    ProgramRun edf = cli({"export-edf", path, "-"});
    EXPECT_EQ(edf.status, 0) << edf.err;
    // An EDF header begins with its version field, a "0" padded with spaces to eight bytes.
    EXPECT_THAT(edf.out, StartsWith("0       "));
    // The three dati files and note.txt come from the exports to named files. The exports to "-"
    // must add nothing to the folder, not even a temporary file left behind.
    EXPECT_EQ(files_.names(),
              (std::vector<std::string>{"dati.csv", "dati_info.csv", "dati_marks.csv", "note.txt",
                                        "serra.txt"}));

    // A note from standard input, line breaks kept.
    ProgramRun note = shell("printf 'prima riga\\nseconda' | \"$CLI\" note set serra.txt -");
    EXPECT_EQ(note.status, 0) << note.err;
    // The stored line break is shown as the two characters \n, so that a note of several lines
    // still takes one line of the output.
    EXPECT_THAT(cli({"info-db", "serra.txt"}).out, StartsWith("note: prima riga\\nseconda\n"));
}

TEST_F(CommandLineTest, MarksNotesAndKnobsWithoutSql) {
    const std::string path = recording("orto.txt");
    // By title or by the recording's path: the same title.
    EXPECT_EQ(cli({"mark", "add", "orto.txt", "5", "foglia mossa"}).status, 0);
    EXPECT_EQ(cli({"mark", "add", path, "9"}).status, 0);
    EXPECT_EQ(cli({"mark", "add", path, "9", "dopo l'acqua"}).status, 0);  // the same mark
    // Adding record 9 a second time gave the existing mark its comment instead of making a second
    // one: there is one line for 9, and the lines are in record order.
    EXPECT_EQ(cli({"marks", path}).out, "5\tfoglia mossa\n9\tdopo l'acqua\n");

    // What the window reads for the mark.
    {
        // Opened in a block of its own, so that db is gone before the next cli() call changes the
        // same database.
        AnnotationDb db(home_.path());
        Result<LoadedComment> shown = LoadMarkComment(db, "orto.txt", 5);
        ASSERT_TRUE(shown.ok()) << shown.message();
        EXPECT_EQ(shown.value().state, LoadedComment::State::Comment);
        EXPECT_EQ(shown.value().comment, "foglia mossa");
    }

    EXPECT_EQ(cli({"mark", "delete", "orto.txt", "9"}).status, 0);
    ProgramRun again = cli({"mark", "delete", "orto.txt", "9"});
    // Status 1, not 2: the call is well formed, but there is no longer a mark to delete.
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.err, HasSubstr("nessun mark al record 9 di orto.txt"));
    EXPECT_EQ(cli({"marks", "orto.txt"}).out, "5\tfoglia mossa\n");

    EXPECT_EQ(cli({"note", "set", path, "irrigata alle 9"}).status, 0);
    EXPECT_EQ(cli({"knobs", "set", "orto.txt", "1", "2", "3", "11"}).status, 0);
    // The words set mG1, mR1, mG2 and mR2 in that order, while info-db lists both mG before both
    // mR. Four different values make a swap visible: the second word, 2, must come out as mR1.
    EXPECT_EQ(cli({"info-db", "orto.txt"}).out,
              "note: irrigata alle 9\nmG1: 1\nmG2: 3\nmR1: 2\nmR2: 11\n");

    struct Wrong {
        std::vector<std::string> words;
        std::string says;
    };
    // Each row breaks one rule. The numbers sit just outside their ranges: record 0 where 1 is the
    // lowest, position 12 where 11 is the highest. "cartella/" has nothing after its last slash,
    // which is the part taken as the title.
    const Wrong wrong[] = {
        {{"mark", "add", "orto.txt", "zero"}, "RECORD è un numero intero da 1 in su"},
        {{"mark", "add", "orto.txt", "0"}, "RECORD è un numero intero da 1 in su"},
        {{"mark", "sposta", "orto.txt", "3"}, "mark vuole add o delete"},
        {{"mark", "delete", "orto.txt", "3", "extra"}, "mark delete vuole titolo e record"},
        {{"mark", "add", "cartella/", "3"}, "il titolo è vuoto"},
        {{"note", "set", "orto.txt"}, "note set vuole titolo e testo"},
        {{"knobs", "set", "orto.txt", "1", "2", "3", "12"}, "da 0 a 11, non '12'"},
        {{"knobs", "set", "orto.txt", "1", "2", "3"}, "quattro posizioni"},
    };
    for (const Wrong& w : wrong) {
        ProgramRun run = cli(w.words);
        EXPECT_EQ(run.status, 2) << w.says;
        EXPECT_THAT(run.err, HasSubstr(w.says));
        EXPECT_THAT(run.err, HasSubstr("uso: virelo-cli " + w.words[0]));
    }
    // The refused calls must have changed nothing: the same text as before them, with the knobs
    // still at 1, 2, 3 and 11.
    EXPECT_EQ(cli({"info-db", "orto.txt"}).out,
              "note: irrigata alle 9\nmG1: 1\nmG2: 3\nmR1: 2\nmR2: 11\n");
}

// A control byte other than the line ends and the tabs the output is made
// of.
bool HasRawControl(const std::string& text) {
    // The bytes are read as unsigned because where char is signed the bytes of "è" (0xC3 0xA8)
    // would be negative, hence below 0x20, and the program's Italian messages would count as
    // control bytes. A carriage return does count.
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f)
            return true;
    }
    return false;
}

TEST_F(CommandLineTest, NoControlByteFromAFileOrTheDatabaseReachesTheTerminal) {
    const std::string path = recording("serra.txt");
    // ESC ] 0 ; up to BEL is the sequence with which a terminal is told to change its window
    // title, so printing it raw would have a visible effect.
    const std::string retitle = "\x1b]0;preso\x07";
    ASSERT_EQ(cli({"mark", "add", "serra.txt", "3"}).status, 0);
    {
        // Stored as another program may store it: a lone CR kept.
        AnnotationDb db(home_.path());
        ASSERT_TRUE(db.setMarkNote("serra.txt", 3, retitle + " a capo\rfine"));
    }
    ASSERT_EQ(cli({"note", "set", "serra.txt", "\x1b[2J nota\r\nseconda riga"}).status, 0);
    // Nothing has made a file of this name when info and spectrum run, so the name can come back
    // in their error messages. The list covers names, arguments, an unknown command and stored
    // text.
    const std::string hostile = files_ / ("nome\x1b[31m.txt");
    const std::vector<std::vector<std::string>> runs = {
        {"marks", "serra.txt"},
        {"info-db", "serra.txt"},
        {"info", hostile},
        {"spectrum", hostile, "2"},
        {"export", path, hostile},
        {"export-edf", files_ / "manca\x07.txt", files_ / "x.edf"},
        {"mark", "add", "serra.txt", "\x1b[1m"},
        {"sconosciuto\x1b[0m"},
    };
    for (const std::vector<std::string>& words : runs) {
        ProgramRun run = cli(words);
        // Only the bytes are checked, not the status, since several of these runs are bound to
        // fail. Messages on standard error count as much as the output.
        EXPECT_FALSE(HasRawControl(run.out)) << words[0] << ": " << run.out;
        EXPECT_FALSE(HasRawControl(run.err)) << words[0] << ": " << run.err;
    }
    // A carriage return shows as what it is; the stored line break as one.
    EXPECT_EQ(cli({"marks", "serra.txt"}).out, "3\t\\x1B]0;preso\\x07 a capo\\rfine\n");
    EXPECT_THAT(cli({"info-db", "serra.txt"}).out,
                StartsWith("note: \\x1B[2J nota\\nseconda riga\n"));
}

// An export sent SIGTERM or SIGHUP half way leaves nothing: no output, no
// temporary file.
TEST_F(CommandLineTest, AnInterruptedExportLeavesNoFileBehind) {
    const std::string path = files_ / "lunga.txt";
    MakeRecording(path, 1100, "lunga");
    {
        // Many more data records, copies of the first: an export whose
        // records take far longer than the poll below, so that the signal
        // comes while they are written, not while the finished file is
        // flushed to a busy disk.
        const std::string bytes = ReadText(path);
        // Records are 4104 bytes long and the first is the header, so this is the first data
        // record. The bytes were read before the next line truncates the file.
        const std::string record = bytes.substr(4104, 4104);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        // Header and first data record, then 40000 copies: 40002 blocks of 4104 bytes, about 164
        // MB.
        file << bytes.substr(0, 2 * 4104);
        for (int i = 0; i < 40000; ++i)
            file << record;
        // Flushed and checked here, so that a full disk shows as a failed setup and the export
        // finds the whole file.
        ASSERT_TRUE(file.flush().good());
    }
    for (int signal : {SIGTERM, SIGHUP}) {
        for (const char* command : {"export-csv", "export-edf"}) {
            SCOPED_TRACE(std::string(command) + " " + std::to_string(signal));
            // Character 7 is the one after "export-": 'c' for export-csv, 'e' for export-edf.
            const std::string out =
                files_ / (std::string("uscita.") + (command[7] == 'c' ? "csv" : "edf"));
            // The export runs in the background while the loop looks for a name starting with a
            // dot, the sign that its temporary file exists. It sleeps 0.01 s up to 200 times,
            // about two seconds, and then the signal is sent in any case. The final wait makes the
            // export's status that of the whole line.
            const std::string line = std::string("\"$CLI\" ") + command + " '" + path + "' '" +
                                     out + "' & pid=$!; " + "for i in $(seq 1 200); do " +
                                     "  ls -A '" + files_.path() +
                                     "' | grep -q '^\\.' && break; sleep 0.01; done; " + "kill -" +
                                     std::to_string(signal) + " $pid; wait $pid";
            ProgramRun run = shell(line);
            // A program killed by the signal would give 128 plus its number, 143 for SIGTERM.
            // Status 1 means it caught the signal, cleaned up and ended by itself.
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_THAT(run.err, HasSubstr("esportazione interrotta"));
            // Only the input may remain. A leftover dot file would also end the next round's poll
            // before its export had begun writing.
            EXPECT_EQ(files_.names(), std::vector<std::string>{"lunga.txt"});
        }
    }
}

// Rows of an Italian CSV file, split at ";" (no field here is quoted).
std::vector<std::vector<std::string>> ItalianRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed, so the carriage return of each CRLF is still at the end
        // and would stick to the last cell.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ';');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

TEST_F(CommandLineTest, AnItalianSpreadsheetReadsTheCsvAsNumbers) {
    const std::string path = recording("serra.txt");
    ASSERT_EQ(cli({"mark", "add", "serra.txt", "3", "foglia; mossa, piano"}).status, 0);
    ProgramRun plain = cli({"export-csv", path, files_ / "c.csv"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ProgramRun italian = cli({"export-csv", path, files_ / "i.csv", "--locale", "it"});
    ASSERT_EQ(italian.status, 0) << italian.err;

    const auto rows = ItalianRows(ReadText(files_ / "i.csv"));
    ASSERT_GT(rows.size(), 100u);
    EXPECT_EQ(rows[0][0], "time_s");
    EXPECT_EQ(rows[0].size(), 11u);
    // Sample 101 at 100 a second: 1 s; the volts with a decimal comma, the
    // same numbers as the plain file's.
    const auto plainRows = ItalianRows(ReadText(files_ / "c.csv"));
    // Row 0 holds the column names, so row r is sample r. Each line is turned back into the plain
    // form: decimal commas become points and the cells are joined with commas.
    for (size_t r : {size_t{2}, size_t{101}, size_t{102}}) {
        ASSERT_EQ(rows[r].size(), 11u) << r;
        std::string plainLine;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            std::string cell = rows[r][c];
            if (c != 1)  // the datetime keeps its ISO text
                std::replace(cell.begin(), cell.end(), ',', '.');
            plainLine += (c == 0 ? "" : ",") + cell;
        }
        // The plain file has no ";", so ItalianRows leaves each of its lines whole in cell 0.
        EXPECT_EQ(plainLine, plainRows[r][0]) << r;
    }
    // Sample 102 comes 101 steps of 0.01 s after the first: 1.01 s.
    EXPECT_EQ(rows[102][0], "1,01");
    // Record 3 starts after the 512 samples of record 2, at 512 / 100 = 5.12 s. The comment is
    // quoted because it contains the separator ";".
    EXPECT_EQ(ReadText(files_ / "i_marks.csv"),
              "record;time_s;comment\r\n3;5,12;\"foglia; mossa, piano\"\r\n");
    EXPECT_THAT(ReadText(files_ / "i_info.csv"), HasSubstr("samples_per_second;100\r\n"));

    // Python's csv module, as a spreadsheet reads it: every volt a number.
    if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
        const std::string script =
            "import csv,sys\n"
            "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8',newline=''),delimiter=';'))\n"
            "assert rows[0][2]=='ripple1_V'\n"
            "print(sum(float(r[2].replace(',','.')) for r in rows[1:]) > 0, len(rows)-1)\n";
        ProgramRun python = RunProgram({"python3", "-c", script, files_ / "i.csv"});
        EXPECT_EQ(python.status, 0) << python.err;
        // Two data records of 512 samples make 1024 rows after the header. A cell that is no
        // number makes float() raise, and the script then ends with a status other than 0.
        EXPECT_EQ(python.out, "True 1024\n");
    }
}

// The overview as a picture file: PNG and SVG, the marks drawn, nothing
// replaced, wrong calls and non-recordings refused.
TEST_F(CommandLineTest, OverviewWritesTheDaysAsAPictureFile) {
    const std::string serra = recording("serra.txt");
    ASSERT_EQ(cli({"mark", "add", "serra.txt", "2", "innaffiata"}).status, 0);
    ProgramRun png = cli({"overview", serra, files_ / "giorni.png", "--double", "--channel", "1"});
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png.err, "");
    // No --width was given, so 1200 is the default width.
    EXPECT_EQ(png.out, files_ / "giorni.png" + ": 1 giorni, 1 file, 1200x208\n");
    // A PNG file starts with the byte 0x89, and the three letters follow it.
    EXPECT_EQ(ReadText(files_ / "giorni.png").substr(1, 3), "PNG");
    ProgramRun svg =
        cli({"overview", serra, files_ / "giorni.svg", "--place", "45.46,9.19", "--width", "800"});
    ASSERT_EQ(svg.status, 0) << svg.err;
    const std::string text = ReadText(files_ / "giorni.svg");
    EXPECT_THAT(text, HasSubstr("width=\"800\""));
    EXPECT_THAT(text, HasSubstr("stroke=\"#C08000\""));  // the mark

    // The PNG from the first call is still there: an existing picture is refused with status 1, as
    // a failure and not as a wrong call.
    EXPECT_EQ(cli({"overview", serra, files_ / "giorni.png"}).status, 1);
    // In turn: no output name, a channel that does not exist, a bad --lights value, and a latitude
    // beyond 90 degrees. --place takes the latitude first.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"overview", serra},
          {"overview", serra, "x.png", "--channel", "5"},
          {"overview", serra, "x.png", "--lights", "20"},
          {"overview", serra, "x.png", "--place", "95,10"}}) {
        EXPECT_EQ(cli(wrong).status, 2) << wrong.back();
    }
    // Longer than a 4104-byte record, so that it cannot be refused merely for being too short.
    WriteText(files_ / "nota.txt", std::string(5000, 'x'));
    ProgramRun refused = cli({"overview", files_ / "nota.txt", files_ / "nota.png"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(std::filesystem::exists(files_ / "nota.png"));
    EXPECT_FALSE(std::filesystem::exists(files_ / "x.png"));
}

}  // namespace
}  // namespace virelo::testing
