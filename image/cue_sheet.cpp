/*
 * Parses a cue sheet's text into its tracks, line by line. Words splits each line and Upper folds
 * the command. A FILE line sets the file that later TRACK lines take, and INDEX 01 sets the start
 * of the latest track. DataTrack then picks the first non-audio track, and TrackLayout turns its
 * mode and start into a SectorLayout for reading that file.
 */
#include "image/cue_sheet.h"

#include <cctype>
#include <optional>

#include "platform/in_out_error.h"

namespace pcm::image {

namespace {

namespace C = file_error_code;

// A line's words, a quoted one (a FILE name with spaces) as one word without its quotes.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
    } else if (line[i] == '"') {
      // A quote with no closing quote on its line makes the whole sheet fail with kCueBadLine.
      const std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) throw EInOutError(C::kCueBadLine);
      words.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
      words.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

std::string Upper(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// A number of one to three digits, below `limit`.
int SmallNumber(std::string_view digits, int limit) {
  // Allowing at most three digits keeps the value below 1000, so it cannot overflow before the
  // limit check.
  if (digits.empty() || digits.size() > 3) throw EInOutError(C::kCueBadLine);
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw EInOutError(C::kCueBadLine);
    value = value * 10 + (c - '0');
  }
  if (value >= limit) throw EInOutError(C::kCueBadLine);
  return value;
}

// mm:ss:ff, minutes, seconds and 75ths of a second.
std::int64_t Frames(std::string_view msf) {
  // A and b are the first and last colons; a equal to b means there is only one. A third colon
  // leaves one in the middle part, which SmallNumber rejects as a non-digit.
  const std::size_t a = msf.find(':'), b = msf.rfind(':');
  if (a == std::string_view::npos || a == b) throw EInOutError(C::kCueBadLine);
  const int minutes = SmallNumber(msf.substr(0, a), 1000);
  const int seconds = SmallNumber(msf.substr(a + 1, b - a - 1), 60);
  const int frames = SmallNumber(msf.substr(b + 1), 75);
  // For example, "01:02:03" gives (1 * 60 + 2) * 75 + 3 = 4653 frames.
  return (static_cast<std::int64_t>(minutes) * 60 + seconds) * 75 + frames;
}

TrackMode Mode(const std::string& word) {
  const std::string mode = Upper(word);
  if (mode == "MODE1/2352") return TrackMode::kMode1Raw;
  if (mode == "MODE2/2352") return TrackMode::kMode2Raw;
  if (mode == "MODE1/2048") return TrackMode::kMode1Cooked;
  if (mode == "AUDIO") return TrackMode::kAudio;
  throw EInOutError(C::kCueBadLine);
}

void AddTrack(std::vector<CueTrack>& tracks, const std::optional<std::string>& file,
              const std::vector<std::string>& words) {
  if (!file) throw EInOutError(C::kCueNoFile);
  if (words.size() < 3) throw EInOutError(C::kCueBadLine);
  const int number = SmallNumber(words[1], 100);
  // Track numbers must rise by one, and the previous track must already have its INDEX 01 when the
  // next TRACK appears.
  if (!tracks.empty() && number != tracks.back().number + 1) throw EInOutError(C::kCueMissingTrack);
  if (!tracks.empty() && tracks.back().index01 < 0) throw EInOutError(C::kCueMissingTrack);
  // Index01 starts at -1 and stays there until an INDEX 01 line sets it.
  tracks.push_back(CueTrack{number, Mode(words[2]), *file, -1});
}

}  // namespace

std::vector<CueTrack> ParseCueSheet(std::string_view text) {
  std::vector<CueTrack> tracks;
  std::optional<std::string> file;
  // Sheets written on Windows may begin with a UTF-8 byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::vector<std::string> words = Words(text.substr(0, end));
    // A last line with no newline is taken whole. A trailing '\r' from CRLF endings counts as
    // whitespace in Words.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (words.empty()) continue;
    const std::string command = Upper(words[0]);
    if (command == "FILE") {
      if (words.size() < 2 || words[1].empty()) throw EInOutError(C::kCueNoFile);
      file = words[1];
    } else if (command == "TRACK") {
      AddTrack(tracks, file, words);
    } else if (command == "INDEX" && !tracks.empty()) {
      if (words.size() < 3) throw EInOutError(C::kCueBadLine);
      if (SmallNumber(words[1], 100) == 1) tracks.back().index01 = Frames(words[2]);
    }
    // REM, TITLE, PERFORMER, FLAGS, PREGAP and the like say nothing about where data lies.
  }
  if (!file) throw EInOutError(C::kCueNoFile);
  // These checks catch a sheet whose final track never got its INDEX 01.
  if (tracks.empty() || tracks.back().index01 < 0) throw EInOutError(C::kCueMissingTrack);
  return tracks;
}

// The result refers into tracks, so that vector must outlive it.
const CueTrack& DataTrack(const std::vector<CueTrack>& tracks) {
  for (const CueTrack& track : tracks)
    if (track.mode != TrackMode::kAudio) return track;
  throw EInOutError(C::kCueNoDataTrack);
}

SectorLayout TrackLayout(const CueTrack& track) {
  if (track.mode == TrackMode::kMode1Cooked)
    return SectorLayout{kLogicalSectorSize, 0,
                        static_cast<std::uint64_t>(track.index01) * kLogicalSectorSize};
  // Raw MODE2 data follows 24 bytes of sync, header and subheader, and MODE1 data follows 16. With
  // index01 = 150, a raw track starts at 150 * 2352 = 352800 bytes.
  const std::uint32_t dataOffset = track.mode == TrackMode::kMode2Raw ? 24 : 16;
  return SectorLayout{kRawSectorSize, dataOffset,
                      static_cast<std::uint64_t>(track.index01) * kRawSectorSize};
}

}  // namespace pcm::image
