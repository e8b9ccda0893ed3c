#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/sector_layout.h"

namespace pcm::image {

enum class TrackMode { kMode1Raw, kMode2Raw, kMode1Cooked, kAudio };

struct CueTrack {
  int number = 0;
  TrackMode mode = TrackMode::kAudio;
  std::string file;           // the FILE line above it, as written (relative to the cue)
  std::int64_t index01 = -1;  // in 75ths of a second (sectors) from the file's start
};

// The tracks of a cue sheet, in order. Throws EInOutError (kCueNoFile, kCueMissingTrack,
// kCueBadLine) for a sheet that names no file, skips a track number or lacks an INDEX 01.
std::vector<CueTrack> ParseCueSheet(std::string_view text);

// The first data track, which holds the file system; throws kCueNoDataTrack when all are audio.
const CueTrack& DataTrack(const std::vector<CueTrack>& tracks);

// Where that track's logical sectors lie in its file: block addresses count from its first.
SectorLayout TrackLayout(const CueTrack& track);

}  // namespace pcm::image
