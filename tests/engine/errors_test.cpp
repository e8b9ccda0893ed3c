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
  const Case cases[] = {
      {ENOENT, FileOp::OpenInput, 2},     {ENOENT, FileOp::CreateOutput, 3},
      {ENOENT, FileOp::Replace, 3},       {ENOENT, FileOp::ListFolder, 3},
      {ENOTDIR, FileOp::CreateOutput, 3}, {ENOTDIR, FileOp::OpenInput, 3},
      {EMFILE, FileOp::OpenInput, 4},     {ENFILE, FileOp::CreateOutput, 4},
      {EACCES, FileOp::CreateOutput, 5},  {EPERM, FileOp::Replace, 5},
      {EROFS, FileOp::CreateOutput, 5},   {EISDIR, FileOp::Replace, 5},
      {EBUSY, FileOp::Replace, 32},       {ETXTBSY, FileOp::CreateOutput, 32},
      {ENOSPC, FileOp::Write, 112},       {EIO, FileOp::Read, 23},
      {EIO, FileOp::ListFolder, 23},      {EIO, FileOp::Write, 29},
      {EIO, FileOp::Replace, 29},         {ENAMETOOLONG, FileOp::CreateOutput, 206},
      {EFBIG, FileOp::Write, 223},        {EINVAL, FileOp::Read, 100000 + EINVAL},
#ifdef EDQUOT
      {EDQUOT, FileOp::Write, 112},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsCodeFromErrno(c.err, c.op), c.code)
        << "errno " << c.err << ", operation " << static_cast<int>(c.op);
  }
}

}  // namespace
}  // namespace pcm::test
