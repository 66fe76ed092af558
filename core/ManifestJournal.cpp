/*
 * Turns manifest changes into length-prefixed text lines appended to a file, and turns those lines
 * back into changes on a VersionConfig. The writing side builds each record as one string and
 * passes it to Append, which opens the file on first use. The reading side is static and works
 * from the manifest path alone: JournalReader parses the text, Replay applies it, and Load and
 * Recover build on Replay. Recover also compares the files still in doubt with their digests
 * before it saves.
 */
#include "core/ManifestJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"

// Records, one per line, every text field length-prefixed ("<bytes>:<text>") so that names may
// hold any byte:
//   D <count> <name>...   the names the next batch may touch
//   S <name> <digest>     a file added or changed
//   R <name>              a file deleted
//   C                     everything before is on the disk
namespace vantaro {
namespace {

// The size counts bytes, so a name with spaces, colons or newlines needs no escaping: "a b"
// becomes " 3:a b".
void AddField(std::string& line, std::string_view text) {
  line += ' ';
  line += std::to_string(text.size());
  line += ':';
  line += text;
}

// Reads the records of a journal's text in order.
class JournalReader {
 public:
  explicit JournalReader(std::string_view text) : text_(text) {}

  // The next whole record's kind ('D', 'S', 'R', 'C'), or 0 at the end or at a torn or foreign line.
  char Next(std::vector<std::string>& fields) {
    // On a 0 return pos_ stays where it was, so further calls return 0 again, and `fields` may
    // hold part of the rejected record.
    fields.clear();
    if (pos_ >= text_.size()) return 0;
    const char kind = text_[pos_];
    size_t at = pos_ + 1;
    size_t count = 0;
    switch (kind) {
      case 'S': count = 2; break;
      case 'R': count = 1; break;
      case 'C': count = 0; break;
      case 'D': {
        if (at >= text_.size() || text_[at] != ' ') return 0;
        ++at;
        const char* end = text_.data() + text_.size();
        auto [p, ec] = std::from_chars(text_.data() + at, end, count);
        // A count larger than the whole text cannot be real, since every field takes several
        // bytes; rejecting it bounds the loop below.
        if (ec != std::errc() || count > text_.size()) return 0;
        at = static_cast<size_t>(p - text_.data());
        break;
      }
      default: return 0;
    }
    for (size_t i = 0; i < count; ++i) {
      std::string field;
      if (!Field(at, field)) return 0;
      fields.push_back(std::move(field));
    }
    // The newline is what proves a record whole: a line cut off exactly after its last field is
    // still refused.
    if (at >= text_.size() || text_[at] != '\n') return 0;
    pos_ = at + 1;
    return kind;
  }

 private:
  // Reads one " <bytes>:<text>" at `at` and moves `at` past it. With " 2:ab" at 0, the digits end
  // at 2, the text starts at 3 and `at` ends at 5.
  bool Field(size_t& at, std::string& field) {
    if (at >= text_.size() || text_[at] != ' ') return false;
    ++at;
    size_t size = 0;
    const char* end = text_.data() + text_.size();
    auto [p, ec] = std::from_chars(text_.data() + at, end, size);
    if (ec != std::errc() || p == end || *p != ':') return false;
    at = static_cast<size_t>(p - text_.data()) + 1;
    // Compared by subtraction because `at + size` could wrap for a huge size; `at` is at most the
    // text's length here, so the difference cannot go below zero.
    if (size > text_.size() - at) return false;
    field.assign(text_.substr(at, size));
    at += size;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

// Only `recorded` is lowercased, so `actual` must already be in lowercase.
bool SameDigest(std::string_view actual, std::string_view recorded) {
  if (actual.size() != recorded.size()) return false;
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != std::tolower(static_cast<unsigned char>(recorded[i]))) return false;
  return true;
}

}  // namespace

ManifestJournal::ManifestJournal(std::string manifestPath) : path_(PathFor(manifestPath)) {}

ManifestJournal::~ManifestJournal() {
  if (fd_ >= 0) ::close(fd_);
}

// "data/list.txt" gives "data/.list.txt.journal", and a bare "list.txt" gives ".list.txt.journal".
std::string ManifestJournal::PathFor(const std::string& manifestPath) {
  const size_t slash = manifestPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : manifestPath.substr(0, slash + 1);
  return folder + "." + manifestPath.substr(slash == std::string::npos ? 0 : slash + 1) + ".journal";
}

bool ManifestJournal::Exists(const std::string& manifestPath) { return engine::fs::IsFile(PathFor(manifestPath)); }

void ManifestJournal::Discard(const std::string& manifestPath) { ::unlink(PathFor(manifestPath).c_str()); }

void ManifestJournal::Append(const std::string& line) {
  if (fd_ < 0) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd_ < 0) throw engine::IoError("cannot write " + path_ + ": " + std::strerror(errno));
  }
  // One write per record: a killed process leaves whole records and at most one torn last line.
  const char* data = line.data();
  size_t left = line.size();
  // A write may take only part of the line, so the loop goes on from the first unwritten byte; an
  // interrupted call is simply repeated.
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw engine::IoError("cannot write " + path_ + ": " + std::strerror(errno));
    data += n;
    left -= static_cast<size_t>(n);
  }
}

// Two names "a" and "bc" give "D 2 1:a 2:bc". The leading count tells the reader how many fields
// to expect.
void ManifestJournal::Doubt(const std::vector<std::string>& names) {
  std::string line = "D " + std::to_string(names.size());
  for (const std::string& name : names) AddField(line, name);
  line += '\n';
  Append(line);
}

void ManifestJournal::Set(std::string_view name, std::string_view digest) {
  std::string line = "S";
  AddField(line, name);
  AddField(line, digest);
  line += '\n';
  Append(line);
}

void ManifestJournal::Remove(std::string_view name) {
  std::string line = "R";
  AddField(line, name);
  line += '\n';
  Append(line);
}

void ManifestJournal::Commit() { Append("C\n"); }

void ManifestJournal::Sync() {
  // With no record written yet there is no open file, and nothing to wait for.
  if (fd_ >= 0 && ::fdatasync(fd_) != 0) throw engine::IoError("cannot sync " + path_ + ": " + std::strerror(errno));
}

std::vector<std::string> ManifestJournal::Replay(const std::string& manifestPath, VersionConfig& record) {
  std::vector<std::string> doubt;
  const std::optional<std::string> text = engine::fs::ReadText(PathFor(manifestPath));
  if (!text) return doubt;
  JournalReader reader(*text);
  std::vector<std::string> fields;
  // Setting and erasing by name give the same result when repeated, so a journal can be replayed
  // onto a manifest that already contains its changes. Recover relies on this.
  for (char kind; (kind = reader.Next(fields)) != 0;) {
    switch (kind) {
      // Declarations add up until a commit clears them all, so a name declared twice appears twice
      // in the result.
      case 'D': doubt.insert(doubt.end(), fields.begin(), fields.end()); break;
      case 'S': record.fileList.insert_or_assign(fields[0], fields[1]); break;
      case 'R': record.fileList.erase(fields[0]); break;
      case 'C': doubt.clear(); break;
    }
  }
  return doubt;
}

std::optional<VersionConfig> ManifestJournal::Load(const std::string& manifestPath) {
  const std::optional<std::string> text = engine::fs::ReadText(manifestPath);
  if (!text) return std::nullopt;
  VersionConfig record = VersionConfig::Parse(*text);
  // The names in doubt are ignored here: no file is checked, and their recorded digests stay in
  // the result.
  Replay(manifestPath, record);
  return record;
}

bool ManifestJournal::Recover(const std::string& manifestPath, const std::string& folder, VersionConfig& record) {
  if (!Exists(manifestPath)) return false;
  const std::vector<std::string> doubt = Replay(manifestPath, record);
  std::vector<std::string> dropped;
  std::unordered_set<std::string> seen;
  for (const std::string& name : doubt) {
    // Repeated names are checked once, and names that UnsafeName rejects for this folder are
    // neither read nor deleted.
    if (!seen.insert(name).second || ResourceFiles::UnsafeName(name, folder)) continue;
    const std::string path = folder + "/" + name;
    auto it = record.fileList.find(name);
    if (it != record.fileList.end()) {
      const std::optional<std::string> body = engine::fs::ReadText(path);
      // A file that matches its record is kept. One that is missing or differs loses its record,
      // and a name with no record goes straight to the deletion check.
      if (body && SameDigest(ResourceFiles::Md5Hex(*body), it->second)) continue;
      record.fileList.erase(name);
    }
    // Only collected here; deletion waits until the manifest without these records has been saved.
    if (engine::fs::IsFile(path)) dropped.push_back(path);
  }
  // The saved manifest first, the files it no longer records next, the journal last: killed in
  // between, the next launch replays the same journal onto the saved manifest and comes to the
  // same result.
  engine::fs::AtomicReplace(manifestPath, record.ToFileText());
  for (const std::string& path : dropped) engine::fs::DeleteFile(path);
  Discard(manifestPath);
  if (!dropped.empty())
    engine::Log::Info("the interrupted update's records were taken in; " + std::to_string(dropped.size()) +
                      " file(s) will be fetched again");
  return true;
}

}  // namespace vantaro
