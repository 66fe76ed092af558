#pragma once
// ManifestJournal: the records of a running update, appended beside the persistent manifest
// (".<name>.journal") instead of writing the whole manifest after every file. Each record is one
// line; the manifest as the next launch sees it is the file plus its journal replayed in order.
// A saved manifest (Loader::SaveVersion) takes the journal in and deletes it.
//
// Files are written without waiting for the disk and made durable a batch at a time; before a
// batch touches a file, its name is declared in doubt and the declaration is synced. A commit
// record after the batch's sync settles the doubt. On recovery every name still in doubt is
// checked against its record: a file that does not hold its recorded digest loses its record and
// is deleted, so it is fetched again. A killed process loses nothing but the record of the file
// it was writing; a power cut, at most the files of one batch.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/VersionConfig.h"

namespace vantaro {

class ManifestJournal {
 public:
  // The journal of the manifest at `manifestPath`; opened when the first record is written.
  explicit ManifestJournal(std::string manifestPath);
  ~ManifestJournal();
  ManifestJournal(const ManifestJournal&) = delete;
  ManifestJournal& operator=(const ManifestJournal&) = delete;

  // Records; each throws engine::IoError when it cannot be written.
  void Doubt(const std::vector<std::string>& names);
  void Set(std::string_view name, std::string_view digest);  // added or changed
  void Remove(std::string_view name);
  void Commit();
  // Waits until the records so far are on the disk.
  void Sync();

  static std::string PathFor(const std::string& manifestPath);
  static bool Exists(const std::string& manifestPath);
  // Deletes the journal (after the manifest was saved with everything it recorded).
  static void Discard(const std::string& manifestPath);
  // Replays the journal onto `record`; the names in doubt (declared and not yet committed), in
  // order. A torn last line (a killed write) ends the replay.
  static std::vector<std::string> Replay(const std::string& manifestPath, VersionConfig& record);
  // The manifest file with its journal replayed; none when the file is missing or unreadable.
  static std::optional<VersionConfig> Load(const std::string& manifestPath);
  // The launch after an interrupted update: replays the journal onto `record` (the parsed manifest
  // file), checks the files in doubt below `folder`, saves the result as the manifest file, deletes
  // the files that lost their record and then the journal. Whether there was a journal.
  static bool Recover(const std::string& manifestPath, const std::string& folder, VersionConfig& record);

 private:
  void Append(const std::string& line);
  std::string path_;
  int fd_ = -1;
};

}  // namespace vantaro
