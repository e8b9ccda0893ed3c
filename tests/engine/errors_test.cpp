/*
 * Checks the error text and the errno mapping. InOutErrorMessage gives a fixed message for each
 * code in its table and "I/O error N" for the others, and EInOutError keeps its code and reports
 * that same text. WindowsCodeFromErrno turns an errno, together with the kind of file operation,
 * into a Windows-style code.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/in_out_error.h"
#include "platform/os_error_map.h"

namespace pcm::test {
namespace {

TEST(InOutErrorMessage, TableAndGenericForm) {
  struct Case {
    int code;
    const char* message;
  };
  const Case cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {32, "I/O error 32"},
      {112, "I/O error 112"},
      {223, "I/O error 223"},
      {0, "I/O error 0"},
      {100005, "I/O error 100005"},
  };
  // Codes outside the table, 0 and the 100000-offset form among them, still get the generic text.
  for (const auto& c : cases) {
    EXPECT_EQ(InOutErrorMessage(c.code), c.message);
    const EInOutError e(c.code);
    EXPECT_EQ(e.ErrorCode(), c.code);
    EXPECT_STREQ(e.what(), c.message);
  }
}

TEST(WindowsCodeFromErrno, MapsOntoTheWindowsCodes) {
  struct Case {
    int err;
    FileOp op;
    int code;
  };
  // The operation decides some codes: ENOENT is 2 only when opening an input and 3 otherwise, and
  // EIO is 23 on reads and listings but 29 on writes and replacement. EINVAL, which has no code of
  // its own here, comes back as 100000 plus its value.
  const Case cases[] = {
      {ENOENT, FileOp::kOpenInput, 2},     {ENOENT, FileOp::kCreateOutput, 3},
      {ENOENT, FileOp::kReplace, 3},       {ENOENT, FileOp::kListFolder, 3},
      {ENOTDIR, FileOp::kCreateOutput, 3}, {ENOTDIR, FileOp::kOpenInput, 3},
      {EMFILE, FileOp::kOpenInput, 4},     {ENFILE, FileOp::kCreateOutput, 4},
      {EACCES, FileOp::kCreateOutput, 5},  {EPERM, FileOp::kReplace, 5},
      {EROFS, FileOp::kCreateOutput, 5},   {EISDIR, FileOp::kReplace, 5},
      {EBUSY, FileOp::kReplace, 32},       {ETXTBSY, FileOp::kCreateOutput, 32},
      {ENOSPC, FileOp::kWrite, 112},       {EIO, FileOp::kRead, 23},
      {EIO, FileOp::kListFolder, 23},      {EIO, FileOp::kWrite, 29},
      {EIO, FileOp::kReplace, 29},         {ENAMETOOLONG, FileOp::kCreateOutput, 206},
      {EFBIG, FileOp::kWrite, 223},        {EINVAL, FileOp::kRead, 100000 + EINVAL},
#ifdef EDQUOT
      {EDQUOT, FileOp::kWrite, 112},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsCodeFromErrno(c.err, c.op), c.code)
        << "errno " << c.err << ", operation " << static_cast<int>(c.op);
  }
}

}  // namespace
}  // namespace pcm::test
