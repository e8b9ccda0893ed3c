#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <functional>
#include <map>

#include "convert/conversion.h"
#include "fuse_stick.h"
#include "test_support.h"

extern char** environ;

namespace pcm::test {
namespace {

struct Result {
  int exit = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out, err;
};

std::string Slurp(const fs::path& path) {
  const Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// As Pcm2wav's stdoutPath: a pipe whose reader has gone before pcm2wav starts, with SIGPIPE
// ignored, so that every write to it fails as a write to such a pipe does.
const std::string kPipeWithoutReader = "|";

// Runs pcm2wav in cwd with its output and errors captured in files (not a terminal); prefix
// is a command that runs it (such as prlimit), stdoutPath where its standard output goes;
// whileRunning is called with its process while it runs.
Result Pcm2wav(const std::vector<std::string>& args, const fs::path& cwd,
               const std::vector<std::string>& prefix = {}, const std::string& stdoutPath = {},
               const std::function<void(pid_t)>& whileRunning = {}) {
  const TempDir capture;
  const std::string out = stdoutPath.empty() ? capture / "out" : stdoutPath;
  const std::string err = capture / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeEnds[2] = {-1, -1};
  // An ignored signal stays ignored in the program started.
  struct sigaction pipeAction {};
  const bool noReader = stdoutPath == kPipeWithoutReader;
  if (noReader) {
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    ::close(pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &pipeAction);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argvS = prefix;
  argvS.push_back(PCM2WAV);
  argvS.insert(argvS.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvS) argv.push_back(a.data());
  argv.push_back(nullptr);

  const fs::path before = fs::current_path();
  fs::current_path(cwd);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  fs::current_path(before);
  posix_spawn_file_actions_destroy(&actions);
  if (noReader) {
    ::close(pipeEnds[1]);
    ::sigaction(SIGPIPE, &pipeAction, nullptr);
  }
  Result run;
  if (rc != 0) return run;
  if (whileRunning) whileRunning(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (stdoutPath.empty()) run.out = Slurp(out);
  run.err = Slurp(err);
  return run;
}

// What the engine writes for the same request, for comparison.
Bytes EngineOutput(const std::string& input, TOutputKind kind, const std::string& khz) {
  const TempDir dir;
  RunConversion({input, dir.Folder(), kind, khz});
  return ReadBytes(dir / MakeOutputName(input, kind));
}

class Pcm2wavTest : public ::testing::Test {
 protected:
  std::string Input(const std::string& relative, std::size_t size, unsigned seed = 1) {
    const fs::path path = in_.Path() / relative;
    fs::create_directories(path.parent_path());
    WriteBytes(path, MakePcm(size, seed));
    return path.string();
  }
  TempDir in_, out_;
};

TEST_F(Pcm2wavTest, FolderGivesItsPcmFilesInAnyCaseAndNamedFilesWhateverTheirName) {
  const std::string a = Input("cd/001.PCM", 1000, 1), b = Input("cd/002.pcm", 501, 2),
                    c = Input("cd/003.Pcm", 2, 3);
  Input("cd/notes.txt", 10);
  Input("cd/deeper/004.pcm", 10);  // not recursive
  fs::create_directory(in_.Path() / "cd" / "folder.pcm");
  const std::string named = Input("readme.txt", 64, 4);

  const Result run =
      Pcm2wav({"--output", out_.Path().string(), (in_.Path() / "cd").string(), named}, in_.Path());
  EXPECT_EQ(run.exit, 0);
  EXPECT_EQ(run.err, "");  // not a terminal: no progress line
  EXPECT_EQ(Listing(out_.Path()),
            (std::vector<std::string>{"001.wav", "002.wav", "003.wav", "readme.wav"}));
  std::uintmax_t bytes = 0;
  for (const auto& [input, name] : std::vector<std::pair<std::string, std::string>>{
           {a, "001.wav"}, {b, "002.wav"}, {c, "003.wav"}, {named, "readme.wav"}}) {
    EXPECT_EQ(ReadBytes(out_ / name), EngineOutput(input, okWav, "16")) << name;
    bytes += fs::file_size(out_ / name);
  }
  EXPECT_EQ(run.out, "4 converted, 0 failed, " + std::to_string(bytes) + " bytes written\n");
}

// A CD image is a folder of the CD: its files in every folder converted, a damaged one given in
// the same run one error line and exit 1; a file in it can be named through it, even to stdout.
TEST_F(Pcm2wavTest, ACdImageIsAFolderOfTheCd) {
  if (std::system("command -v xorriso >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xorriso";
  const std::string a = Input("cd/PCM/001.PCM", 3000, 1), b = Input("cd/TOP.pcm", 501, 2);
  const std::string iso = (in_.Path() / "Game.ISO").string();
  ASSERT_EQ(std::system(("xorriso -as mkisofs -quiet -R -J -o '" + iso + "' '" +
                         (in_.Path() / "cd").string() + "' 2>/dev/null")
                            .c_str()),
            0);
  const std::string cue = (in_.Path() / "disc.cue").string();
  WriteBytes(cue, Bytes{'F', 'I', 'L', 'E', ' ', 'x', '.', 'b', 'i', 'n', '\n'});

  // Into a folder to be made: the image's files are inputs that are there.
  const fs::path made = out_.Path() / "made";
  const Result run = Pcm2wav({"-q", "-o", made.string(), iso, cue}, in_.Path());
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "pcm2wav: " + cue + ": Cue sheet is missing a track or a track's INDEX 01.\n");
  EXPECT_EQ(Listing(made), (std::vector<std::string>{"001.wav", "TOP.wav"}));
  EXPECT_EQ(ReadBytes(made / "001.wav"), EngineOutput(a, okWav, "16"));
  EXPECT_EQ(ReadBytes(made / "TOP.wav"), EngineOutput(b, okWav, "16"));

  const std::string piped = (in_.Path() / "piped.wav").string();
  EXPECT_EQ(Pcm2wav({"--stdout", iso + "/PCM/001.PCM"}, in_.Path(), {}, piped).exit, 0);
  EXPECT_EQ(ReadBytes(piped), EngineOutput(a, okWav, "16"));
}

TEST_F(Pcm2wavTest, RawAndRateAsTheEngineWritesThem) {
  const std::string a = Input("010.PCM", 3000);
  EXPECT_EQ(Pcm2wav({"--raw", a}, out_.Path()).exit, 0);
  EXPECT_EQ(ReadBytes(out_ / "010.raw"), EngineOutput(a, okRaw, ""));
  EXPECT_EQ(Pcm2wav({"--rate", "22", a}, out_.Path()).exit, 0);  // default output: current folder
  EXPECT_EQ(ReadBytes(out_ / "010.wav"), EngineOutput(a, okWav, "22"));
}

TEST_F(Pcm2wavTest, AFailingFileIsReportedAndTheOthersStillConvert) {
  const std::string a = Input("011.PCM", 100), c = Input("013.PCM", 100);
  const std::string missing = (in_.Path() / "012.PCM").string();
  const Result run = Pcm2wav({"--output", out_.Folder(), a, missing, c}, in_.Path());
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "pcm2wav: " + missing + ": File not found.\n");
  EXPECT_EQ(Listing(out_.Path()), (std::vector<std::string>{"011.wav", "013.wav"}));
  EXPECT_EQ(run.out.substr(0, 22), "2 converted, 1 failed,");
}

TEST_F(Pcm2wavTest, CollidingOutputNamesNeverOverwriteThisRunsOutput) {
  const std::string first = Input("a/001.PCM", 400, 1), second = Input("b/001.pcm", 200, 2);
  const Result run = Pcm2wav({"--output", out_.Folder(), first, second}, in_.Path());
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find("pcm2wav: " + second + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("already written by this run"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(out_ / "001.wav"), EngineOutput(first, okWav, "16"));
}

TEST_F(Pcm2wavTest, QuietKeepsOnlyTheErrorLines) {
  const std::string a = Input("020.PCM", 100);
  const Result run = Pcm2wav({"--quiet", a, (in_.Path() / "nothing.PCM").string()}, out_.Path());
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "pcm2wav: " + (in_.Path() / "nothing.PCM").string() + ": File not found.\n");
}

TEST_F(Pcm2wavTest, UsageErrorsExitWith2AndWriteNothing) {
  const std::string a = Input("030.PCM", 100);
  const std::string missingDir = (in_.Path() / "no such folder" / "nor this").string();
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--bogus", a}, "--bogus"},
      {{}, "FILE_OR_FOLDER is required"},
      {{"--rate", "x", a}, "--rate"},
      {{"--rate", "0", a}, "--rate"},
      {{"--rate", "100", a}, "--rate"},
      {{"--rate", "", a}, "--rate needs a number"},
      {{"-r", "", a}, "--rate needs a number"},
      {{"--rate=", a}, "--rate needs a number"},
      {{"--output", "", a}, "--output needs a folder"},
      {{"-o", "", a}, "--output needs a folder"},
      {{"--output=", a}, "--output needs a folder"},
      {{"--rate", "99999999999", a}, "--rate"},
      {{"--output", missingDir, a}, "--output"},
      {{"--output", a, a}, "--output"},  // a file is not a folder
  };
  for (const auto& c : cases) {
    const Result run = Pcm2wav(c.args, out_.Path());
    EXPECT_EQ(run.exit, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'pcm2wav --help'"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(Listing(out_.Path()).empty());
}

// As rsync makes its destination: the output folder is made when its last part alone is
// missing, and a dry run says so and makes nothing.
TEST_F(Pcm2wavTest, AnOutputFolderMissingOnlyItsLastPartIsMade) {
  const std::string a = Input("001.PCM", 100);
  Input("notes/readme.txt", 10);
  const std::string made = out_ / "Quorrin", deeper = (out_.Path() / "no" / "Quorrin").string();
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string out, err;
    bool madeThere;
  };
  const Case cases[] = {
      {{"-o", made, a},
       0,
       "1 converted, 0 failed, 94 bytes written\n",
       "pcm2wav: created the folder '" + made + "'\n",
       true},
      {{"--output", made + "/", a},
       0,
       "1 converted, 0 failed, 94 bytes written\n",
       "pcm2wav: created the folder '" + made + "'\n",
       true},
      {{"-q", "-o", made, a}, 0, "", "", true},
      {{"--dry-run", "-o", made, a},
       0,
       made + "/001.wav\n",
       "pcm2wav: would create the folder '" + made + "'\n",
       false},
      // Nothing to put there: nothing made.
      {{"-o", made, in_ / "notes"},
       1,
       "0 converted, 1 failed, 0 bytes written\n",
       "pcm2wav: " + (in_ / "notes") + ": no .pcm files.\n",
       false},
      {{"-o", made, in_ / "missing.PCM"},
       1,
       "0 converted, 1 failed, 0 bytes written\n",
       "pcm2wav: " + (in_ / "missing.PCM") + ": File not found.\n",
       false},
      // The short option's "-o=out" is "=out", not a folder anyone means to make.
      {{"-o=" + made, a},
       2,
       "",
       "pcm2wav: --output: '=" + made +
           "' is not a folder\nTry 'pcm2wav --help' for more information.\n",
       false},
      {{"-o", deeper, a},
       2,
       "",
       "pcm2wav: --output: '" + deeper +
           "' is not a folder\nTry 'pcm2wav --help' for more information.\n",
       false},
  };
  for (const Case& c : cases) {
    fs::remove_all(out_.Path());
    fs::create_directory(out_.Path());
    const Result run = Pcm2wav(c.args, in_.Path());
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.exit, c.exit) << what;
    EXPECT_EQ(run.out, c.out) << what;
    EXPECT_EQ(run.err, c.err) << what;
    EXPECT_EQ(Listing(out_.Path()),
              c.madeThere ? std::vector<std::string>{"Quorrin"} : std::vector<std::string>{})
        << what;
    if (c.madeThere) {
      EXPECT_EQ(ReadBytes(fs::path(made) / "001.wav"), EngineOutput(a, okWav, "16"));
    }
  }
}

// A parent that takes no folder fails the run as it would fail an output, dry or not.
TEST_F(Pcm2wavTest, AnOutputFolderThatCannotBeMadeFailsTheRun) {
  const std::string a = Input("001.PCM", 100);
  const fs::path readOnly = out_ / "cd";
  fs::create_directory(readOnly);
  if (::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a read-only folder takes root";
  }
  const std::string made = (readOnly / "Quorrin").string();
  for (const bool dry : {false, true}) {
    std::vector<std::string> args = {"-o", made, a};
    if (dry) args.insert(args.begin(), "--dry-run");
    const Result run = Pcm2wav(args, in_.Path());
    EXPECT_EQ(run.exit, 1) << dry;
    EXPECT_EQ(run.out, "") << dry;
    EXPECT_EQ(run.err, "pcm2wav: " + made + ": File access denied.\n") << dry;
  }
  EXPECT_TRUE(Listing(readOnly).empty());
  ::umount2(readOnly.c_str(), MNT_DETACH);
}

TEST_F(Pcm2wavTest, AnOptionLikeNameIsExplainedAndDashDashConvertsIt) {
  const std::string dashed = Input("-dash.pcm", 100);
  const Result refused = Pcm2wav({"-dash.pcm"}, in_.Path());
  EXPECT_EQ(refused.exit, 2);
  EXPECT_NE(refused.err.find("unknown option '-dash.pcm'"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("pcm2wav -- -dash.pcm"), std::string::npos) << refused.err;
  // Named whole, though its first letter is a flag of its own.
  const Result flagLike = Pcm2wav({"-n.pcm"}, in_.Path());
  EXPECT_EQ(flagLike.exit, 2);
  EXPECT_NE(flagLike.err.find("unknown option '-n.pcm'"), std::string::npos) << flagLike.err;
  EXPECT_NE(flagLike.err.find("pcm2wav -- -n.pcm"), std::string::npos) << flagLike.err;
  EXPECT_EQ(Pcm2wav({"--output", out_.Folder(), "--", "-dash.pcm"}, in_.Path()).exit, 0);
  EXPECT_EQ(ReadBytes(out_ / "-dash.wav"), EngineOutput(dashed, okWav, "16"));
}

TEST_F(Pcm2wavTest, AnInputIsNeverReplacedByTheOutputOfAnother) {
  // As the user typed it: a.pcm's output would be the unread input a.wav.
  const Bytes song = MakePcm(200, 7);
  WriteBytes(in_ / "a.wav", song);
  Input("a.pcm", 100);
  const Result run = Pcm2wav({"a.pcm", "a.wav"}, in_.Path());
  EXPECT_EQ(run.exit, 1);
  EXPECT_NE(run.err.find("pcm2wav: a.pcm: I/O error 32 (a.wav is also an input of this run).\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(in_ / "a.wav"), song);

  // The same file under another name, given after: still refused, and the rest converts.
  WriteBytes(out_ / "b.wav", song);
  fs::create_hard_link(out_ / "b.wav", in_ / "other.txt");
  const std::string b = Input("b.pcm", 100);
  const Result linked =
      Pcm2wav({"--output", out_.Folder(), b, (in_.Path() / "other.txt").string()}, in_.Path());
  EXPECT_EQ(linked.exit, 1);
  EXPECT_EQ(linked.err, "pcm2wav: " + b + ": I/O error 32 (" + (out_ / "b.wav") +
                            " is also an input of this run).\n");
  EXPECT_EQ(ReadBytes(out_ / "b.wav"), song);
  EXPECT_EQ(ReadBytes(out_ / "other.wav"), EngineOutput(in_ / "other.txt", okWav, "16"));
}

TEST_F(Pcm2wavTest, AFolderWithoutPcmFilesIsAFailure) {
  Input("empty/notes.txt", 10);
  const std::string folder = (in_.Path() / "empty").string();
  const Result run = Pcm2wav({folder}, out_.Path());
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "pcm2wav: " + folder + ": no .pcm files.\n");
  EXPECT_EQ(run.out, "0 converted, 1 failed, 0 bytes written\n");
}

TEST_F(Pcm2wavTest, TheLineNamesTheFileThatFailedWithItsControlCharactersEscaped) {
  // A write-protected earlier output: the output is to blame, not the input.
  const std::string a = Input("001.PCM", 100);
  WriteBytes(out_ / "001.wav", {1});
  fs::permissions(out_ / "001.wav", fs::perms::owner_read);
  const Result blamed = Pcm2wav({"--output", out_.Folder(), a}, in_.Path());
  EXPECT_EQ(blamed.err, "pcm2wav: " + (out_ / "001.wav") + ": File access denied.\n");

  // A name cannot forge a line of its own or send the terminal an escape sequence.
  // Nor a C1 control (CSI, U+009B) or a byte that is not UTF-8; other characters stay.
  // A backslash is doubled, so that no name passes for another.
  const Result escaped = Pcm2wav({"bad\nname.pcm", "bad\\nname.pcm", "\033[2Jx\t.pcm",
                                  "c1\xC2\x9B"
                                  "31m\xFF\xC3\xA4.pcm"},
                                 in_.Path());
  EXPECT_EQ(escaped.err,
            "pcm2wav: bad\\nname.pcm: File not found.\n"
            "pcm2wav: bad\\\\nname.pcm: File not found.\n"
            "pcm2wav: \\033[2Jx\\t.pcm: File not found.\n"
            "pcm2wav: c1\\302\\23331m\\377\xC3\xA4.pcm: File not found.\n");
}

TEST_F(Pcm2wavTest, AFailedWriteToStandardOutputIsAFailure) {
  const std::string a = Input("050.PCM", 100);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--output", out_.Folder(), a}, {"--help"}}) {
    const Result run = Pcm2wav(args, in_.Path(), {}, "/dev/full");
    EXPECT_EQ(run.exit, 1) << args[0];
    EXPECT_NE(run.err.find("pcm2wav: standard output: "), std::string::npos) << run.err;
  }
}

// A pipe whose reader has gone, with SIGPIPE ignored: the code Windows gives the same event,
// for the samples and for the lines printed there alike.
TEST_F(Pcm2wavTest, APipeWhoseReaderHasGoneIsABrokenPipe) {
  const std::string a = Input("001.PCM", 1000);
  const std::string broken = "pcm2wav: standard output: I/O error 232.\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--stdout", a}, broken + "0 converted, 1 failed\n"},
      {{"-o", out_.Folder(), a}, broken},               // the counts line
      {{"--dry-run", "-o", out_.Folder(), a}, broken},  // the list
  };
  for (const auto& c : cases) {
    const Result run = Pcm2wav(c.args, in_.Path(), {}, kPipeWithoutReader);
    EXPECT_EQ(run.exit, 1) << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
  }
}

// Started with standard output closed: the input must not take its number, and what was to be
// printed there fails the run, after its work; --stdout fails before it reads anything.
TEST_F(Pcm2wavTest, AStandardOutputClosedFromTheStartIsAFailure) {
  const std::string a = Input("001.PCM", 100);
  const Bytes before = ReadBytes(a);
  const std::string closed = "pcm2wav: standard output: Bad file descriptor.\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    int exit;
    std::string err;
    std::vector<std::string> written;
  } cases[] = {
      {"--stdout", {"--stdout", a}, 1, closed, {}},
      {"--stdout of a missing file: nothing is read", {"--stdout", in_ / "no.pcm"}, 1, closed, {}},
      {"a batch, once its files are converted", {"-o", out_.Folder(), a}, 1, closed, {"001.wav"}},
      {"a dry run, whose list is lost", {"--dry-run", "-o", out_.Folder(), a}, 1, closed, {}},
      {"a quiet batch, with nothing to print",
       {"-q", "-o", out_.Folder(), a},
       1,
       closed,
       {"001.wav"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(out_.Path());
    fs::create_directories(out_.Path());
    const Result run = Pcm2wav(c.args, in_.Path(), {"sh", "-c", "exec \"$0\" \"$@\" >&-"});
    EXPECT_EQ(run.exit, c.exit) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(Listing(out_.Path()), c.written) << c.what;
    if (!c.written.empty()) {
      EXPECT_EQ(ReadBytes(out_ / "001.wav"), EngineOutput(a, okWav, "16")) << c.what;
    }
    EXPECT_EQ(ReadBytes(a), before) << c.what;
  }
}

// Started with standard error closed: the input, the first file opened, must not take its
// number, where the lines meant for standard error would go. Seen in the middle of the run,
// held there by a full pipe on standard output.
TEST_F(Pcm2wavTest, NoFileTakesTheNumberOfAClosedStandardError) {
  const std::string a = Input("001.PCM", 1 << 20);
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, 2);
  std::vector<std::string> argvS = {PCM2WAV, "--stdout", "-q", a};
  std::vector<char*> argv;
  for (auto& arg : argvS) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, PCM2WAV, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  ASSERT_EQ(rc, 0);

  const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
  auto target = [&](int fd) {
    std::error_code ec;
    return fs::read_symlink(fds / std::to_string(fd), ec).string();
  };
  bool inputOpen = false;
  for (int tries = 0; tries < 1000 && !inputOpen; ++tries) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fds, ec)) {
      std::error_code ignored;
      inputOpen = inputOpen || fs::read_symlink(entry.path(), ignored) == a;
    }
    if (!inputOpen) usleep(10000);
  }
  EXPECT_TRUE(inputOpen) << "the input was never seen open";
  EXPECT_EQ(target(2), "/dev/null");
  EXPECT_NE(target(0), a);
  EXPECT_NE(target(1), a);

  std::string out;
  char buf[65536];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const Bytes expected = EngineOutput(a, okWav, "16");
  EXPECT_EQ(out, std::string(expected.begin(), expected.end()));
}

TEST_F(Pcm2wavTest, OutOfMemoryIsReportedNeverAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than these limits";
#else
  // From just enough room for the program to start to plenty: at every limit between,
  // wherever an allocation fails (in a conversion, or in listing a folder of many long
  // names), the program says so and ends with 1. Below the start the C runtime and the
  // loader fail on their own, before any of our code runs. Each run writes into a folder of
  // its own.
  const std::string a = Input("060.PCM", 100);
  fs::create_directory(in_.Path() / "cd");
  for (int i = 0; i < 1000; ++i) {
    WriteBytes(in_.Path() / "cd" / (std::to_string(i) + std::string(200, 'x') + ".pcm"), {});
  }
  auto limit = [](int kib) {
    return std::vector<std::string>{"prlimit", "--as=" + std::to_string(kib * 1024)};
  };
  int starts = 0;
  for (int kib = 2000; kib <= 20000 && !starts; kib += 100) {
    if (Pcm2wav({"--version"}, in_.Path(), limit(kib)).exit == 0) starts = kib;
  }
  ASSERT_GT(starts, 0) << "the program did not start under any limit";
  int reported = 0, converted = 0;
  // A margin above the start, for the address space layout that varies from run to run.
  for (int kib = starts + 300; kib <= starts + 4000; kib += 100) {
    const TempDir out;
    const Result run =
        Pcm2wav({"--raw", "--quiet", "--output", out.Folder(), a, (in_.Path() / "cd").string()},
                in_.Path(), limit(kib));
    SCOPED_TRACE(std::to_string(kib) + " KiB: " + run.err);
    EXPECT_TRUE(run.exit == 0 || run.exit == 1) << run.exit;
    if (run.exit == 1) {
      EXPECT_EQ(run.err, "pcm2wav: out of memory.\n");
      ++reported;
    }
    if (run.exit == 0) {
      EXPECT_EQ(Listing(out.Path()).size(), 1001u);
      ++converted;
    }
  }
  EXPECT_GT(reported, 0) << "no limit made an allocation fail";
  EXPECT_GT(converted, 0) << "no limit left room enough";
#endif
}

TEST_F(Pcm2wavTest, WhatIsWrongWithAnInputComesBeforeAnyCollision) {
  const std::string a = Input("a.pcm", 100);
  ASSERT_EQ(::mkfifo((in_.Path() / "f.wav").c_str(), 0644), 0);
  // nodir/a.pcm would collide with a.wav, and the FIFO f.wav with itself; neither is a file.
  const Result run = Pcm2wav({"a.pcm", "nodir/a.pcm", "f.wav"}, in_.Path());
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err,
            "pcm2wav: nodir/a.pcm: Invalid filename.\n"
            "pcm2wav: f.wav: File not found.\n");
  EXPECT_EQ(ReadBytes(in_ / "a.wav"), EngineOutput(a, okWav, "16"));
}

TEST_F(Pcm2wavTest, AFileSizeLimitFailsThatFileAndTheRestConverts) {
  const std::string big = Input("070.PCM", 100000), small = Input("071.PCM", 1000);
  const Result run =
      Pcm2wav({"--output", out_.Folder(), big, small}, in_.Path(), {"prlimit", "--fsize=4096"});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "pcm2wav: " + (out_ / "070.wav") + ": I/O error 223.\n");
  EXPECT_EQ(Listing(out_.Path()), std::vector<std::string>{"071.wav"});
  EXPECT_EQ(ReadBytes(out_ / "071.wav"), EngineOutput(small, okWav, "16"));
}

TEST_F(Pcm2wavTest, ASignalAsTheOutputTakesItsNameLeavesNoTemporaryFile) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  // strace delivers the signal at the very system call that names the output: the output is
  // then put in place whole before the signal ends the program, and nothing else is left.
  struct Case {
    const char* call;
    int signal;
    bool earlier;
  };
  const Case cases[] = {
      {"linkat", SIGTERM, true}, {"linkat", SIGINT, false}, {"rename", SIGHUP, true}};
  const std::string a = Input("080.PCM", 3000);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + ", signal " + std::to_string(c.signal));
    const TempDir out;
    if (c.earlier) WriteBytes(out / "080.wav", {'o', 'l', 'd'});
    const std::string inject =
        std::string("inject=") + c.call + ":signal=" + std::to_string(c.signal);
    const Result run = Pcm2wav(
        {"--output", out.Folder(), a}, in_.Path(),
        {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=linkat,rename", "-e", inject});
    EXPECT_TRUE(run.signal == c.signal || run.exit == 128 + c.signal)
        << "exit " << run.exit << ", signal " << run.signal;
    EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"080.wav"});
    EXPECT_EQ(ReadBytes(out / "080.wav"), EngineOutput(a, okWav, "16"));
  }
}

TEST_F(Pcm2wavTest, HelpAndVersion) {
  const Result help = Pcm2wav({"--help"}, out_.Path());
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("Usage: pcm2wav [OPTIONS] FILE_OR_FOLDER..."), std::string::npos);
  for (const char* option : {"--raw", "--rate", "--output", "--quiet", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Result version = Pcm2wav({"--version"}, out_.Path());
  EXPECT_EQ(version.exit, 0);
  EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "pcm2wav (pcmconvert) 1.0.0");
}

// A dry run refuses what a real run would refuse, with the same line, and writes nothing.
TEST_F(Pcm2wavTest, ADryRunFailsWhereARealRunWould) {
  const std::string a = Input("001.PCM", 100);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string input, err;
  };
  const std::string out = out_ / "001.wav";
  const Case cases[] = {
      {"a write-protected output",
       [&] {
         WriteBytes(out, {1});
         fs::permissions(out, fs::perms::owner_read);
       },
       a, "pcm2wav: " + out + ": File access denied.\n"},
      {"a folder at the output's name", [&] { fs::create_directory(out); }, a,
       "pcm2wav: " + out + ": File access denied.\n"},
      {"an input too large for a WAV header",
       [&] { fs::resize_file(in_ / "big.pcm", std::uintmax_t{9} << 30); }, in_ / "big.pcm",
       "pcm2wav: " + (in_ / "big.pcm") + ": I/O error 223.\n"},
  };
  WriteBytes(in_ / "big.pcm", {});
  for (const Case& c : cases) {
    for (const bool dry : {true, false}) {
      fs::remove_all(out_.Path());
      fs::create_directories(out_.Path());
      c.arrange();
      const std::vector<std::string> before = Listing(out_.Path());
      std::vector<std::string> args = {"-o", out_.Folder(), c.input};
      if (dry) args.insert(args.begin(), "--dry-run");
      const Result run = Pcm2wav(args, in_.Path());
      EXPECT_EQ(run.exit, 1) << c.what << (dry ? ", dry" : "");
      EXPECT_EQ(run.err, c.err) << c.what << (dry ? ", dry" : "");
      if (dry) {
        EXPECT_EQ(run.out, "") << c.what;
      }
      EXPECT_EQ(Listing(out_.Path()), before) << c.what;
    }
  }
}

// Standard output redirected to the input itself would grow the input as it is read.
TEST_F(Pcm2wavTest, StandardOutputThatIsTheInputIsRefused) {
  const std::string a = Input("001.PCM", 100);
  const Bytes before = ReadBytes(a);
  const Result run =
      Pcm2wav({"--stdout", a}, in_.Path(), {"sh", "-c", "exec \"$0\" \"$@\" >>\"$2\""});
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.err, "pcm2wav: " + a + ": I/O error 32.\n0 converted, 1 failed\n");
  EXPECT_EQ(ReadBytes(a), before);
}

// Runs pcm2wav with a terminal for all of standard input, output and error, columns wide (or
// of no size given); gives its exit code and everything it showed there.
std::pair<int, std::string> Pcm2wavOnATerminal(std::vector<std::string> args, int columns = 0) {
  std::vector<char*> argv{const_cast<char*>(PCM2WAV)};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int master = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  // Set on the terminal (TIOCSWINSZ) before the program starts.
  const pid_t pid = forkpty(&master, nullptr, nullptr, columns > 0 ? &size : nullptr);
  if (pid < 0) return {-1, "forkpty failed"};
  if (pid == 0) {
    execv(PCM2WAV, argv.data());
    _exit(127);
  }
  std::string screen;
  char buf[256];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) screen.append(buf, n);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, screen};
}

TEST_F(Pcm2wavTest, ProgressShowsOnATerminal) {
  Input("cd/001.PCM", 100);
  Input("cd/002.PCM", 100);
  const auto [exit, screen] = Pcm2wavOnATerminal({"--output", out_.Folder(), in_ / "cd"});
  EXPECT_EQ(exit, 0);
  EXPECT_NE(screen.find("[0/2] "), std::string::npos) << screen;
  EXPECT_NE(screen.find("[1/2] "), std::string::npos) << screen;
  EXPECT_NE(screen.find("2 converted, 0 failed"), std::string::npos) << screen;
}

// What a terminal columns wide shows once output has been written to it, as xterm does: a
// character in the last column wraps only when another follows. Characters take the columns
// the C library's wcwidth gives them.
struct Screen {
  std::vector<std::string> rows;  // without their trailing blanks
  int widest = 0;                 // the furthest column written to, from 1
};

Screen ShowOnTerminal(const std::string& output, int columns) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::vector<std::vector<std::string>> cells(1, std::vector<std::string>(columns, " "));
  std::size_t row = 0;
  int column = 0;  // columns while the cursor waits to wrap
  Screen screen;
  auto down = [&] {
    if (++row == cells.size()) cells.emplace_back(columns, " ");
  };
  std::mbstate_t state{};
  for (std::size_t i = 0; i < output.size();) {
    const char c = output[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r') column = 0;
      if (c == '\n') down();
      ++i;
    } else if (c == '\033' && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < output.size() && (output[end] < 0x40 || output[end] > 0x7E)) ++end;
      if (end < output.size() && output[end] == 'K') {  // erase to the end of the line
        for (int k = std::min(column, columns - 1); k < columns; ++k) cells[row][k] = " ";
      }
      i = end + 1;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      ++i;
    } else {
      wchar_t wide = 0;
      const std::size_t length = std::mbrtowc(&wide, output.data() + i, output.size() - i, &state);
      if (length == 0 || length > output.size() - i)
        return {{"not UTF-8 at byte " + std::to_string(i)}, 0};
      const std::string character = output.substr(i, length);
      i += length;
      const int width = ::wcwidth(wide);
      if (width == 0 && column > 0) {
        cells[row][column - 1] += character;
        continue;
      }
      if (column + width > columns) {
        down();
        column = 0;
      }
      cells[row][column] = character;
      for (int k = 1; k < width; ++k) cells[row][column + k] = "";
      column += width;
      screen.widest = std::max(screen.widest, column);
    }
  }
  for (const auto& cellsOfRow : cells) {
    std::string text;
    for (const std::string& cell : cellsOfRow) text += cell;
    screen.rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return screen;
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

TEST_F(Pcm2wavTest, AProgressLineFitsTheTerminalAndIsClearedWhole) {
  const struct {
    const char* what;
    std::string name;
    int columns;
  } cases[] = {
      {"a long name", std::string(165, 'x') + ".pcm", 80},
      {"wide characters", Repeated("日本語", 25) + ".pcm", 80},
      {"control characters, shown as escapes", std::string(60, '\n') + "z.pcm", 60},
      {"a narrow terminal", std::string(50, 'w') + "ä.pcm", 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(in_.Path());
    fs::remove_all(out_.Path());
    fs::create_directories(out_.Path());
    Input("cd/" + c.name, 100, 1);
    Input("cd/" + std::string(100, 'v') + ".pcm", 100, 2);
    const auto [exit, output] =
        Pcm2wavOnATerminal({"--output", out_.Folder(), in_ / "cd"}, c.columns);
    EXPECT_EQ(exit, 0);
    const std::string summary = "2 converted, 0 failed, 188 bytes written";
    // Never the last column, where the cursor would wrap; short of it by a wide character at
    // most.
    const int widest = ShowOnTerminal(output.substr(0, output.find(summary)), c.columns).widest;
    EXPECT_LE(widest, c.columns - 1) << output;
    EXPECT_GE(widest, c.columns - 2) << output;
    const Screen screen = ShowOnTerminal(output, c.columns);
    std::vector<std::string> shown;
    for (const std::string& row : screen.rows) {
      if (!row.empty()) shown.push_back(row);
    }
    EXPECT_EQ(shown, std::vector<std::string>{summary}) << output;
  }
}

TEST_F(Pcm2wavTest, SamplesAreNeverWrittenToATerminal) {
  const std::string a = Input("001.PCM", 100);
  const auto [exit, screen] = Pcm2wavOnATerminal({"--stdout", a});
  EXPECT_EQ(exit, 2);
  EXPECT_NE(screen.find("standard output is a terminal"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("RIFF"), std::string::npos) << screen;
}

// The short forms, repeats, --no-clobber, --dry-run and --stdout, each through the program.
TEST_F(Pcm2wavTest, OptionsOfTheCommandLine) {
  const std::string a = Input("cd/001.PCM", 400, 1), b = Input("cd/002.pcm", 300, 2);
  const std::string twin = Input("other/001.PCM", 10, 3);
  const std::string cd = in_ / "cd", o = out_.Folder();
  const std::string kept = "keep";
  const Bytes raw = EngineOutput(a, okRaw, ""), wav22 = EngineOutput(a, okWav, "22");
  const Bytes wavB = EngineOutput(b, okWav, "16");
  const std::string bytesB = std::to_string(wavB.size());
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool earlier;  // o/001.wav holds "keep" before the run
    int exit;
    std::map<std::string, Bytes> after;  // every file in o after the run
    std::string out, err;
  };
  const Bytes keep(kept.begin(), kept.end());
  const Case cases[] = {
      {"short forms", {"-R", "-q", "-o", o, a}, false, 0, {{"001.raw", raw}}, "", ""},
      {"a repeated option takes its last value",
       {"-r", "8", "--rate", "22", "-o", in_ / "nowhere", "-o", o, "-q", a},
       false,
       0,
       {{"001.wav", wav22}},
       "",
       ""},
      {"the rate in hexadecimal",
       {"-r", "$16", "-q", "-o", o, a},
       false,
       0,
       {{"001.wav", wav22}},
       "",
       ""},
      {"no-clobber keeps an earlier output and skips its input",
       {"-n", "-o", o, cd},
       true,
       0,
       {{"001.wav", keep}, {"002.wav", wavB}},
       "1 converted, 1 skipped, 0 failed, " + bytesB + " bytes written\n",
       "pcm2wav: " + o + "001.wav: exists; not overwritten.\n"},
      {"a dry run lists the outputs, checks collisions and writes nothing",
       {"--dry-run", "-o", o, cd, b},
       false,
       1,
       {},
       o + "001.wav\n" + o + "002.wav\n",
       "pcm2wav: " + b + ": " + o + "002.wav was already written by this run; not overwritten.\n"},
      {"no-clobber keeps what this run wrote from a second input of that name",
       {"-n", "-o", o, a, twin},
       false,
       1,
       {{"001.wav", EngineOutput(a, okWav, "16")}},
       "1 converted, 0 skipped, 1 failed, " + std::to_string(44 + 200) + " bytes written\n",
       "pcm2wav: " + twin + ": " + o +
           "001.wav was already written by this run; not overwritten.\n"},
      {"a dry run with no-clobber",
       {"--dry-run", "-n", "-o", o, cd},
       true,
       0,
       {{"001.wav", keep}},
       o + "002.wav\n",
       "pcm2wav: " + o + "001.wav: exists; not overwritten.\n"},
      {"quiet, no-clobber keeps an earlier output without a word",
       {"-q", "-n", "-o", o, cd},
       true,
       0,
       {{"001.wav", keep}, {"002.wav", wavB}},
       "",
       ""},
      {"quiet, no-clobber still says what failed",
       {"-q", "-n", "-o", o, a, twin},
       false,
       1,
       {{"001.wav", EngineOutput(a, okWav, "16")}},
       "",
       "pcm2wav: " + twin + ": " + o +
           "001.wav was already written by this run; not overwritten.\n"},
      {"a quiet dry run with no-clobber lists only what it would write",
       {"--dry-run", "-q", "-n", "-o", o, cd},
       true,
       0,
       {{"001.wav", keep}},
       o + "002.wav\n",
       ""},
      {"stdout takes the bytes, stderr the summary",
       {"--stdout", "-R", a},
       false,
       0,
       {},
       std::string(raw.begin(), raw.end()),
       "1 converted, 0 failed\n"},
      {"stdout takes one input only",
       {"--stdout", cd},
       false,
       2,
       {},
       "",
       "pcm2wav: --stdout takes exactly one input, not 2\nTry 'pcm2wav --help' for more "
       "information.\n"},
      {"stdout and an output folder exclude each other",
       {"--stdout", "-o", o, a},
       false,
       2,
       {},
       "",
       "pcm2wav: --output excludes --stdout\nTry 'pcm2wav --help' for more information.\n"},
      {"-V", {"-V"}, false, 0, {}, "pcm2wav (pcmconvert) 1.0.0\n", ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(out_.Path());
    fs::create_directories(out_.Path());
    if (c.earlier) WriteBytes(out_ / "001.wav", keep);
    const Result run = Pcm2wav(c.args, in_.Path());
    EXPECT_EQ(run.exit, c.exit) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    std::map<std::string, Bytes> after;
    for (const std::string& name : Listing(out_.Path())) after[name] = ReadBytes(out_ / name);
    EXPECT_EQ(after, c.after) << c.what;
  }
}

// For a sanitized program run under strace, where LeakSanitizer cannot work.
constexpr char kNoLeakCheck[] = "ASAN_OPTIONS=detect_leaks=0";

// Waits until the run pid has written a few MiB, well into a large output.
void WaitUntilWellIntoTheCopy(pid_t pid) {
  for (int i = 0; i < 2000 && BytesWrittenBy(pid) < (4 << 20); ++i) ::usleep(5000);
  EXPECT_GE(BytesWrittenBy(pid), 4 << 20) << "the conversion did not get going";
}

// The names in dir that are this program's temporary files.
std::vector<std::string> TemporaryFilesIn(const fs::path& dir) {
  std::vector<std::string> temps;
  for (const std::string& name : Listing(dir)) {
    if (name.size() == 21 && name.rfind(".pcmconv-", 0) == 0 && name != ".pcmconv-notes.tmp") {
      temps.push_back(name);
    }
  }
  return temps;
}

// Needs FUSE: --no-clobber on the sticks whose file systems have neither a move that refuses to
// replace nor links, as the README's resume example uses it.
TEST_F(Pcm2wavTest, NoClobberOnAStickConvertsSkipsAndResumes) {
  std::vector<std::string> inputs;
  for (const char* name : {"001.PCM", "002.PCM", "003.PCM", "004.PCM"}) {
    inputs.push_back(Input(std::string("cd/") + name, 3000, static_cast<unsigned>(inputs.size())));
  }
  const std::string cd = in_ / "cd";
  const std::vector<std::string> outputs = {"001.wav", "002.wav", "003.wav", "004.wav"};
  std::map<std::string, Bytes> converted;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    converted[outputs[i]] = EngineOutput(inputs[i], okWav, "22");
  }
  for (const StickFormat format : {StickFormat::kFat, StickFormat::kExfat}) {
    PCM_SKIP_UNLESS_STICK(format);
    SCOPED_TRACE(StickName(format));
    const FuseStick stick(format);
    const std::string music = stick / "Quorrin";
    fs::create_directory(music);
    auto contents = [&] {
      std::map<std::string, Bytes> found;
      for (const std::string& name : Listing(music))
        found[name] = ReadBytes(fs::path(music) / name);
      return found;
    };
    const std::vector<std::string> resume = {"-r", "22", "-n", "-o", music, cd};

    const Result first = Pcm2wav(resume, in_.Path());
    EXPECT_EQ(first.exit, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out,
              "4 converted, 0 skipped, 0 failed, " + std::to_string(4 * 1544) + " bytes written\n");
    EXPECT_EQ(contents(), converted);

    // Again: every output is kept as it is, the user's change too.
    WriteBytes(fs::path(music) / "002.wav", {'m', 'i', 'n', 'e'});
    std::map<std::string, Bytes> before = contents();
    const Result again = Pcm2wav(resume, in_.Path());
    EXPECT_EQ(again.exit, 0);
    EXPECT_EQ(again.out, "0 converted, 4 skipped, 0 failed, 0 bytes written\n");
    EXPECT_EQ(contents(), before);

    // A run that stopped after two files is finished by the same command.
    fs::remove(fs::path(music) / "003.wav");
    fs::remove(fs::path(music) / "004.wav");
    const Result resumed = Pcm2wav(resume, in_.Path());
    EXPECT_EQ(resumed.exit, 0);
    EXPECT_EQ(resumed.out,
              "2 converted, 2 skipped, 0 failed, " + std::to_string(2 * 1544) + " bytes written\n");
    before["003.wav"] = converted["003.wav"];
    before["004.wav"] = converted["004.wav"];
    EXPECT_EQ(contents(), before);
  }
}

// Needs FUSE: on a FAT stick, the empty file that reserves a kept output's name is never left.
TEST_F(Pcm2wavTest, OnAStickAKeptOutputIsWholeOrAbsentWhateverHappensAsItTakesItsName) {
  PCM_SKIP_UNLESS_STICK(StickFormat::kFat);
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  const std::string a = Input("080.PCM", 3000);
  struct Case {
    const char* inject;  // at the move over the reservation
    int exit, signal;
    bool output;
  };
  const Case cases[] = {
      {"inject=rename:error=EIO", 1, 0, false},
      {"inject=rename:signal=SIGTERM", -1, SIGTERM, true},
      {"inject=rename:signal=SIGQUIT", -1, SIGQUIT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inject);
    const FuseStick stick(StickFormat::kFat);
    const Result run = Pcm2wav({"-n", "-o", stick.Folder(), a}, in_.Path(),
                               {"prlimit", "--core=0", "env", kNoLeakCheck, "strace", "-f", "-qq",
                                "-o", "/dev/null", "-e", "trace=rename", "-e", c.inject});
    EXPECT_EQ(run.exit, c.exit) << run.err;
    EXPECT_EQ(run.signal, c.signal);
    if (c.output) {
      EXPECT_EQ(Listing(stick.Path()), std::vector<std::string>{"080.wav"});
      EXPECT_EQ(ReadBytes(stick / "080.wav"), EngineOutput(a, okWav, "16"));
    } else {
      EXPECT_EQ(run.err, "pcm2wav: " + (stick / "080.wav") + ": I/O error 29.\n");
      EXPECT_EQ(Listing(stick.Path()), std::vector<std::string>{});
    }
  }
}

// Needs FUSE: a FAT stick, where the output goes through a named temporary file.
TEST_F(Pcm2wavTest, WhatAKilledRunLeftIsRemovedByTheNextAndNothingElse) {
  PCM_SKIP_UNLESS_STICK(StickFormat::kFat);
  const std::string a = Input("cd/001.PCM", 3000, 1), b = Input("cd/002.PCM", 3000, 2);
  const std::string big = in_ / "big/003.PCM", later = Input("later/005.PCM", 3000, 5);
  fs::create_directories(in_.Path() / "big");
  WriteBytes(big, {});
  fs::resize_file(big, std::uintmax_t{1} << 30);  // sparse: 512 MiB of output for nothing
  const FuseStick stick(StickFormat::kFat, 256);

  const Result killed =
      Pcm2wav({"-q", "-o", stick.Folder(), a, b, big}, in_.Path(), {}, {}, [](pid_t pid) {
        WaitUntilWellIntoTheCopy(pid);
        ::kill(pid, SIGKILL);
      });
  EXPECT_EQ(killed.signal, SIGKILL);
  const std::vector<std::string> leftover = TemporaryFilesIn(stick.Path());
  ASSERT_EQ(leftover.size(), 1u) << "SIGKILL left no temporary file to remove";

  // A user's file of a like name, and a run that is alive (stopped midway) into the folder.
  WriteBytes(stick / ".pcmconv-notes.tmp", {'n', 'o', 't', 'e', 's'});
  const Result live =
      Pcm2wav({"-q", "-o", stick.Folder(), big}, in_.Path(), {}, {}, [&](pid_t pid) {
        WaitUntilWellIntoTheCopy(pid);
        ::kill(pid, SIGSTOP);
        const Result next = Pcm2wav({"-o", stick.Folder(), later}, in_.Path());
        EXPECT_EQ(next.exit, 0) << next.err;
        // The live run's file alone is left of the two.
        const std::vector<std::string> temps = TemporaryFilesIn(stick.Path());
        EXPECT_EQ(temps.size(), 1u);
        EXPECT_EQ(std::count(temps.begin(), temps.end(), leftover[0]), 0);
        std::vector<std::string> expected = {".pcmconv-notes.tmp", "001.wav", "002.wav", "005.wav"};
        expected.insert(expected.end(), temps.begin(), temps.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listing(stick.Path()), expected);
        ::kill(pid, SIGTERM);  // waits for the SIGCONT
        ::kill(pid, SIGCONT);
      });
  EXPECT_EQ(live.signal, SIGTERM);
  EXPECT_EQ(Listing(stick.Path()),
            (std::vector<std::string>{".pcmconv-notes.tmp", "001.wav", "002.wav", "005.wav"}));
  EXPECT_EQ(ReadBytes(stick / "001.wav"), EngineOutput(a, okWav, "16"));
  EXPECT_EQ(ReadBytes(stick / "002.wav"), EngineOutput(b, okWav, "16"));
  EXPECT_EQ(ReadBytes(stick / "005.wav"), EngineOutput(later, okWav, "16"));
  EXPECT_EQ(ReadBytes(stick / ".pcmconv-notes.tmp"), (Bytes{'n', 'o', 't', 'e', 's'}));
}

// Needs FUSE: a stick detached during a run leaves its mount point, an empty folder of the disk
// below, at the path the run writes to. The output being written and every later one fail,
// each line naming the folder, and none lands in that folder.
TEST_F(Pcm2wavTest, AStickDetachedDuringARunFailsTheRestAndWritesNothingElsewhere) {
  const std::string huge = Input("huge.pcm", 80 << 20, 1), big1 = Input("big1.pcm", 30 << 20, 2),
                    big2 = Input("big2.pcm", 30 << 20, 3);
  for (const StickFormat format : {StickFormat::kFat, StickFormat::kExfat}) {
    PCM_SKIP_UNLESS_STICK(format);
    SCOPED_TRACE(StickName(format));
    FuseStick stick(format, 128);
    const Result run =
        Pcm2wav({"-o", stick.Folder(), huge, big1, big2}, in_.Path(), {}, {}, [&](pid_t) {
          // Once the first output is being written, under its temporary name.
          for (int i = 0; i < 1000 && Listing(stick.Path()).empty(); ++i) ::usleep(10000);
          stick.UnmountLazily();
        });
    EXPECT_EQ(run.exit, 1);
    const std::string line = "pcm2wav: " + stick.Folder() + ": Invalid filename.\n";
    EXPECT_EQ(run.err, line + line + line);
    EXPECT_EQ(run.out, "0 converted, 3 failed, 0 bytes written\n");
    EXPECT_EQ(Listing(stick.Path()), std::vector<std::string>{});
  }
}

// Where the file system gives no locks (here: every lock refused), a leftover is removed only
// once it has been left unchanged for 10 minutes.
TEST_F(Pcm2wavTest, WithoutLocksOnlyALeftoverUnchangedFor10MinutesIsRemoved) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  const std::string a = Input("001.PCM", 100);
  const struct {
    const char* name;
    int minutesAgo;
    bool removed;
  } cases[] = {{".pcmconv-0000000a.tmp", 11, true},
               {".pcmconv-0000000b.tmp", 9, false},
               {".pcmconv-0000000c.tmp", 0, false}};
  for (const auto& c : cases) {
    WriteBytes(out_ / c.name, {'x'});
    const std::time_t when = std::time(nullptr) - c.minutesAgo * 60;
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (out_ / c.name).c_str(), times, 0), 0);
  }
  const Result run = Pcm2wav({"-q", "-o", out_.Folder(), a}, in_.Path(),
                             {"env", kNoLeakCheck, "strace", "-f", "-qq", "-o", "/dev/null", "-e",
                              "inject=fcntl:error=ENOLCK"});
  EXPECT_EQ(run.exit, 0) << run.err;
  std::vector<std::string> expected = {"001.wav"};
  for (const auto& c : cases) {
    if (!c.removed) expected.push_back(c.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(out_.Path()), expected);
}

}  // namespace
}  // namespace pcm::test
