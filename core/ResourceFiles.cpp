/*
 * Holds the process-wide transfer settings and the checks on names, digests and URLs that a
 * download relies on. Limit copies the current settings onto a request, so a later change does not
 * reach a transfer already set up. A name is judged twice, first as text and then as a path with
 * links resolved, while a digest is taken over a whole body in memory. The name and digest checks
 * answer with an error text, or with nothing when they pass, and leave the reaction to the caller.
 */
#include "core/ResourceFiles.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/io/Files.h"
#include "engine/web/WebRequest.h"

namespace vantaro {
namespace {

// Each setting is an atomic of its own: one value can be changed while another thread reads it,
// but the three are not read as one consistent set.
std::atomic<bool> g_verifyMD5{true};
std::atomic<uint64_t> g_maxFileBytes{uint64_t(512) << 20};
std::atomic<double> g_maxTransferSeconds{1800.0};

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// ".<name>.tmp-<pid>-<n>": the temporary file of an atomic replace.
bool IsTemporaryName(std::string_view name) {
  if (name.size() < 2 || name.front() != '.') return false;
  // The last ".tmp-" counts, so a file name that holds the tag itself still works.
  // ".a.ab.tmp-12-3" has it at 5, leaving "12-3", whose two halves are digits. A tag at 0 would
  // mean that no file name stands before it.
  const size_t tag = name.rfind(".tmp-");
  if (tag == std::string_view::npos || tag == 0) return false;
  std::string_view rest = name.substr(tag + 5);
  const size_t dash = rest.find('-');
  return dash != std::string_view::npos && AllDigits(rest.substr(0, dash)) && AllDigits(rest.substr(dash + 1));
}

// Compares whole path segments, so "/data/ab" is not below "/data/a". Equal paths pass too, which
// is why UnsafeName tests for equality separately.
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // the trailing "" of a root ending in "/"
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

bool ResourceFiles::verifyMD5() { return g_verifyMD5.load(); }
void ResourceFiles::SetVerifyMD5(bool on) { g_verifyMD5.store(on); }

uint64_t ResourceFiles::maxFileBytes() { return g_maxFileBytes.load(); }
void ResourceFiles::SetMaxFileBytes(uint64_t bytes) { g_maxFileBytes.store(bytes); }
double ResourceFiles::maxTransferSeconds() { return g_maxTransferSeconds.load(); }
void ResourceFiles::SetMaxTransferSeconds(double seconds) {
  // Negative, infinite and NaN values all become 0, which means no limit.
  g_maxTransferSeconds.store(seconds > 0 && std::isfinite(seconds) ? seconds : 0.0);
}

void ResourceFiles::Limit(engine::WebRequest& request) {
  request.SetMaxBodyBytes(maxFileBytes());
  request.SetTransferLimit(maxTransferSeconds());
}

std::optional<std::string> ResourceFiles::UnsafeName(std::string_view name, const std::string& folder) {
  // Cut at the first NUL, so the name cannot end the message early where it is read as a C string.
  const std::string quoted = "\"" + std::string(name.substr(0, name.find('\0'))) + "\"";
  // The rule the packer names bundles by: whatever it writes is accepted here.
  if (auto problem = engine::fs::RelativeNameProblem(name)) return "the file name " + quoted + " " + *problem;

  // Lexically the name stays below the folder now; a symbolic link inside it could still lead out.
  std::error_code ec;
  // weakly_canonical resolves the part of a path that exists and normalises the rest, so a file
  // not yet downloaded can be checked. Both sides are resolved, because a folder reached through a
  // link would otherwise not match its own files.
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return "the folder of " + quoted + " cannot be resolved: " + ec.message();
  const std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::path(folder) / name, ec);
  if (ec) return "the file name " + quoted + " cannot be resolved: " + ec.message();
  if (!IsBelow(target, root) || target == root) return "the file name " + quoted + " leads out of " + folder;
  return std::nullopt;
}

std::string ResourceFiles::Md5Hex(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x0a gives "0a". The 16 bytes of an MD5 give 32 characters.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

std::optional<std::string> ResourceFiles::DigestMismatch(std::string_view name, std::string_view body,
                                                         std::string_view expected) {
  if (!verifyMD5()) return std::nullopt;
  const std::string actual = Md5Hex(body);
  // The length test comes first because the loop indexes both texts by the size of `actual`. Only
  // `expected` is lowered, as Md5Hex already writes lower case.
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i)
    same = actual[i] == std::tolower(static_cast<unsigned char>(expected[i]));
  if (same) return std::nullopt;
  return "MD5 mismatch for \"" + std::string(name) + "\": the manifest gives \"" + std::string(expected) +
         "\", the download has " + actual;
}

std::string ResourceFiles::FileUrl(std::string_view base, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url(base);
  url.reserve(base.size() + name.size());
  // Works on bytes, so a UTF-8 character becomes several escapes and "a b.ab" becomes "a%20b.ab".
  // A "%" is escaped as well, so the name must come in unencoded.
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      url += c;
    } else {
      url += '%';
      url += kHex[u >> 4];
      url += kHex[u & 15];
    }
  }
  return url;
}

namespace {

// Puts a dot before the file name and the suffix after it, in the same folder: "d/a.ab" with
// ".spare" gives "d/.a.ab.spare".
std::string Beside(const std::string& path, const char* suffix) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + base + suffix;
}

}  // namespace

void ResourceFiles::DropSpare(const std::string& path) {
  ::unlink(Beside(path, ".spare").c_str());
  ::unlink(Beside(path, ".previous").c_str());
}

void ResourceFiles::SyncFolder(const std::string& folder) { engine::fs::SyncFolder(folder); }

size_t ResourceFiles::RemoveStaleTemporaries(const std::string& folder) {
  size_t removed = 0;
  std::error_code ec;
  // A missing or unreadable folder sets `ec`, the loop does not run and the result is 0.
  std::filesystem::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || !IsTemporaryName(it->path().filename().native())) continue;
    // A separate error code, so that a file that cannot be deleted is left uncounted and the scan
    // goes on.
    std::error_code gone;
    if (std::filesystem::remove(it->path(), gone)) ++removed;
  }
  return removed;
}

}  // namespace vantaro
