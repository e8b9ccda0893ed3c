#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "file.h"

// Between the shared file policy (file_common.cpp) and the backends (POSIX, Windows, the
// browser's host): the policy decides names, attempts and the order of closing and removing; a
// backend makes only the system calls.
namespace pcm::backend {

// How many names a temporary file is offered before its creation gives up.
inline constexpr unsigned kTempAttempts = 100;

// Whether name is one that CreateTempBeside gives a temporary file, in any folder.
bool IsTempName(const std::string& name);

// Offers create the candidate names beside path in turn and returns the one it made. create
// returns false when the name is taken and raises on any other failure; when every name is
// taken, raiseTaken raises the backend's own error for that.
std::string CreateTempBeside(const std::string& path,
                             const std::function<bool(const std::string&)>& create,
                             const std::function<void()>& raiseTaken);

// With kKeep, raises kFileExists when something has path's name: the one refusal of an output
// that is to be kept, before anything is made.
void RefuseTakenNameIfKept(const std::string& path, ExistingOutput existing);

// Makes an empty file at path, asks whether other names something too, and removes the file
// again, on every way out; nothing when path cannot be made, or was removed meanwhile.
std::optional<bool> OwnFileAnswersTo(const std::string& path, const std::string& other);

// Whether folder folds case where the system says so outright (the browser's host does);
// nothing where only the names in it can tell.
std::optional<bool> FoldsCaseAsTold(const std::string& folder);

// Opens folder ("." for the current one) for holding, with the identity of what was opened;
// kNoHandle where it cannot be held, or where the backend has no folders to hold.
inline constexpr std::intptr_t kNoHandle = -1;
std::intptr_t HoldFolder(const std::string& folder, std::optional<FileIdentity>& identity);

// The backend's part of giving up a file: close a handle, remove a temporary file by name.
// Neither reports failure: they run on the way out of another error.
void CloseQuietly(std::intptr_t handle) noexcept;
void RemoveTempQuietly(const std::string& path) noexcept;

// ReadAtScattered where the system has no such read: one ReadAt of the whole span into a block
// kept for the thread, copied out piece by piece.
std::size_t ReadScatteredThroughSpan(InputFile& file, std::uint64_t offset,
                                     const InputFile::ReadPiece* pieces, std::size_t count);

}  // namespace pcm::backend
