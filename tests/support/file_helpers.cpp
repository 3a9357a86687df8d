/*
 * Moves whole files in and out of memory and runs other programs with their output captured.
 * RunProgram collects standard output through a pipe with ReadAll and standard error through a
 * scratch file with ReadText, then returns both with the exit status.
 */
#include "tests/support/file_helpers.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace virelo::testing {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open yields no characters, which is how a missing file becomes an
    // empty text.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

namespace {

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    // read gives 0 only once every write end of the pipe is closed; an error also ends the loop.
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& home) {
    // Standard error goes to a file, so that neither pipe can fill up while
    // the other is read.
    TempFolder scratch;
    // The scratch folder lives until RunProgram returns, so the file is still there when it is
    // read at the end.
    const std::string errPath = scratch / "stderr";
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    pid_t child = fork();
    if (child == 0) {
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out[1], STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        if (!home.empty())
            setenv("VIRELO_HOME", home.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the parent, and the caller sees status 127.
        _exit(127);
    }
    // The parent must give up its own write end, or ReadAll would wait for ever for the end of the
    // output.
    close(out[1]);
    ProgramRun run;
    // Reading comes before waitpid because a child that prints more than the pipe holds blocks
    // until someone reads.
    run.out = ReadAll(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadText(errPath);
    return run;
}

}  // namespace virelo::testing
