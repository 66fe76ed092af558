/*
 * Reads and writes ZIP archives through libzip. A Reader owns one open read-only archive; Read
 * finds an entry's index by name, then inflates it chunk by chunk under a byte limit. Opening and
 * reading report failure through a null or false result and a text in `error`. A Writer's Add only
 * queues entries. Finish passes them all to libzip and throws on failure; the archive is produced
 * in zip_close, so the queued bytes must stay in place until that call returns.
 */
#include "engine/asset/Zip.h"

#include "engine/asset/AssetLimits.h"

#include <zip.h>

#include <ctime>
#include <stdexcept>

namespace engine::zip {
namespace {

std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // The text belongs to the error object, so it is copied into a string before zip_error_fini
  // releases it.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

// Entry times are written as local DOS date and time; the time_t for a fixed local date keeps
// the bytes the same whatever the time zone.
time_t FixedEntryTime() {
  std::tm tm{};
  tm.tm_year = 2000 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving applies on that date, so the
  // local hour stays 12.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace

struct Reader::Impl {
  zip_t* archive = nullptr;
  std::vector<uint8_t> bytes;  // backs a memory archive
  // The destructor body runs before the members are destroyed, so the archive is closed while
  // `bytes`, which it may still point into, is alive.
  ~Impl() {
    if (archive) zip_discard(archive);
  }
};

Reader::Reader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Reader::~Reader() = default;

std::unique_ptr<Reader> Reader::OpenFile(const std::string& path, std::string& error) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    error = ErrorText(code);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->archive = archive;
  return std::unique_ptr<Reader>(new Reader(std::move(impl)));
}

std::unique_ptr<Reader> Reader::OpenMemory(std::vector<uint8_t> bytes, std::string& error) {
  auto impl = std::make_unique<Impl>();
  // The bytes move into the Impl before their address is taken: libzip keeps the pointer without
  // copying. The Impl sits on the heap, so the address still holds after the unique_ptr is handed
  // to the Reader.
  impl->bytes = std::move(bytes);
  zip_error_t zerror;
  zip_error_init(&zerror);
  zip_source_t* source =
      zip_source_buffer_create(impl->bytes.data(), impl->bytes.size(), 0, &zerror);
  if (source == nullptr) {
    error = ErrorText(&zerror);
    zip_error_fini(&zerror);
    return nullptr;
  }
  impl->archive = zip_open_from_source(source, ZIP_RDONLY, &zerror);
  if (impl->archive == nullptr) {
    error = ErrorText(&zerror);
    zip_error_fini(&zerror);
    // Only a successful open passes the source to the archive; after a failed one it still has to
    // be freed here.
    zip_source_free(source);
    return nullptr;
  }
  zip_error_fini(&zerror);
  return std::unique_ptr<Reader>(new Reader(std::move(impl)));
}

bool Reader::Contains(std::string_view entry) const {
  // libzip needs a null-terminated name, which a string_view does not promise, hence the copy.
  // With flags 0 the match is exact and case-sensitive.
  return zip_name_locate(impl_->archive, std::string(entry).c_str(), 0) >= 0;
}

bool Reader::Read(std::string_view entry, std::vector<uint8_t>& out, std::string& error) const {
  // Cleared first, so the early failure returns leave no bytes from an earlier call in `out`.
  out.clear();
  std::string name(entry);
  zip_int64_t index = zip_name_locate(impl_->archive, name.c_str(), 0);
  if (index < 0) {
    error = "entry '" + name + "' is missing";
    return false;
  }
  zip_stat_t stat;
  if (zip_stat_index(impl_->archive, zip_uint64_t(index), 0, &stat) != 0) {
    error = "entry '" + name + "': " + zip_strerror(impl_->archive);
    return false;
  }
  // The declared size is never trusted for an allocation: memory follows the bytes actually
  // inflated, which stop at the declared size (more means a damaged or lying entry) and the cap.
  const zip_uint64_t cap = assetLimits().maxBundleEntryBytes;
  // libzip fills in only the fields flagged in `valid`; without the size flag stat.size must not
  // be used, and the cap alone limits the entry.
  const bool declared = (stat.valid & ZIP_STAT_SIZE) != 0;
  if (declared && stat.size > cap) {
    error = "entry '" + name + "' is too large (" + std::to_string(stat.size) + " bytes, the limit is " +
            std::to_string(cap) + ")";
    return false;
  }
  zip_file_t* file = zip_fopen_index(impl_->archive, zip_uint64_t(index), 0);
  if (file == nullptr) {
    error = "entry '" + name + "': " + zip_strerror(impl_->archive);
    return false;
  }
  const zip_uint64_t limit = declared ? stat.size : cap;
  // Reserves at most 16 MiB up front (1 << 24 bytes). An entry that declares 100 MiB starts with
  // 16 and grows only as data arrives.
  if (declared) out.reserve(std::min<zip_uint64_t>(stat.size, 1u << 24));
  uint8_t chunk[65536];
  bool ok = true;
  while (true) {
    zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
    if (n < 0) {
      error = "entry '" + name + "' is damaged: " + zip_file_strerror(file);
      ok = false;
      break;
    }
    if (n == 0) break;
    // Tested before the insert, so `out` never exceeds the limit. With 100000 declared bytes and a
    // first chunk of 65536, a second chunk of 34464 just fits, while 34465 stops the loop.
    if (out.size() + zip_uint64_t(n) > limit) {
      error = declared ? "entry '" + name + "' is damaged: it inflates past its declared " +
                             std::to_string(stat.size) + " bytes"
                       : "entry '" + name + "' is too large (the limit is " + std::to_string(cap) + " bytes)";
      ok = false;
      break;
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  zip_fclose(file);
  // The loop also ends normally when the data runs out early, so a total short of the declared
  // size is caught here.
  if (ok && declared && out.size() != stat.size) {
    error = "entry '" + name + "' is damaged: " + std::to_string(out.size()) + " of " +
            std::to_string(stat.size) + " bytes";
    ok = false;
  }
  // A failed read hands back nothing rather than the part inflated so far.
  if (!ok) out.clear();
  return ok;
}

std::vector<std::string> Reader::Names() const {
  std::vector<std::string> names;
  zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(impl_->archive, zip_uint64_t(i), 0);
    // libzip gives null for a name it cannot return; such entries are left out, so a position in
    // the result need not equal the archive index.
    if (name) names.emplace_back(name);
  }
  return names;
}

Writer::Writer() = default;
Writer::~Writer() = default;

void Writer::Add(std::string name, std::vector<uint8_t> data, bool compress) {
  entries_.push_back({std::move(name), std::move(data), compress});
}

std::vector<uint8_t> Writer::Finish() {
  zip_error_t zerror;
  zip_error_init(&zerror);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zerror);
  if (target == nullptr) {
    std::string text = ErrorText(&zerror);
    zip_error_fini(&zerror);
    throw std::runtime_error("cannot make a ZIP buffer: " + text);
  }
  zip_source_keep(target);  // the archive's close would free it; its bytes are read after
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerror);
  if (archive == nullptr) {
    std::string text = ErrorText(&zerror);
    zip_error_fini(&zerror);
    zip_source_free(target);
    throw std::runtime_error("cannot make a ZIP archive: " + text);
  }
  zip_error_fini(&zerror);
  // The message is built first because its text belongs to the archive, which zip_discard
  // destroys. The extra reference taken by zip_source_keep is then dropped separately. The lambda
  // always throws, so code after a call to it does not run.
  auto fail = [&](const std::string& what) {
    std::string text = what + ": " + zip_strerror(archive);
    zip_discard(archive);
    zip_source_free(target);
    throw std::runtime_error(text);
  };
  const time_t stamp = FixedEntryTime();
  for (const Entry& entry : entries_) {
    // The last argument 0 means libzip borrows entry.data and does not free it.
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    if (source == nullptr) fail("cannot add '" + entry.name + "'");
    // Without the overwrite flag, a name that was already added makes this call fail, so duplicate
    // entries end in an exception. On success the archive takes over the source; on failure it is
    // freed below.
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      fail("cannot add '" + entry.name + "'");
    }
    auto i = zip_uint64_t(index);
    // Level 9 applies to deflated entries. The fixed stamp and the Unix mode 0100644 (regular
    // file, rw-r--r--) in the upper 16 bits keep the metadata independent of the machine and the
    // moment of writing.
    if (zip_set_file_compression(archive, i, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 entry.compress ? 9 : 0) != 0 ||
        zip_file_set_mtime(archive, i, stamp, 0) != 0 ||
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0)
      fail("cannot set up '" + entry.name + "'");
  }
  // A successful close frees the archive and its reference to `target`, leaving the kept one for
  // reading the result. A failed close leaves the archive open, so `fail` can still discard it.
  if (zip_close(archive) != 0) fail("cannot write the ZIP archive");

  std::vector<uint8_t> bytes;
  zip_stat_t stat;
  if (zip_source_stat(target, &stat) != 0 || zip_source_open(target) != 0) {
    zip_source_free(target);
    throw std::runtime_error("cannot read the written ZIP archive");
  }
  bytes.resize(stat.size);
  zip_int64_t n = bytes.empty() ? 0 : zip_source_read(target, bytes.data(), bytes.size());
  zip_source_close(target);
  zip_source_free(target);
  // Checked after the source is released, so the throw leaks nothing. Both a short read and the
  // error value -1 differ from the expected size.
  if (n != zip_int64_t(bytes.size())) throw std::runtime_error("cannot read the written ZIP archive");
  return bytes;
}

}  // namespace engine::zip
