#pragma once
// ResourceFiles: the checks every resource download and copy goes through before it touches the
// persistent folder: whether a manifest's file name is safe to use as a path below a folder, the
// MD5 digest of a body against the manifest's, the URL of a server file, and the clean-up of
// temporary files that a killed process left behind.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class WebRequest;
}

namespace vantaro {

class ResourceFiles {
 public:
  // Limits on every transfer of a resource (manifests, hot-update files, web bundles, HttpDownLoad),
  // so that a server streaming without end or dripping bytes cannot exhaust memory or hold the
  // update for ever: the largest answer body in bytes (512 MiB by default) and the longest
  // transfer in seconds, counted like the stall limit on the engine's clock (30 minutes by
  // default). 0 switches a limit off. Read when a transfer starts.
  static uint64_t maxFileBytes();
  static void SetMaxFileBytes(uint64_t bytes);
  static double maxTransferSeconds();
  static void SetMaxTransferSeconds(double seconds);
  // Gives a resource request both limits.
  static void Limit(engine::WebRequest& request);

  // Whether downloaded and copied files are checked against the MD5 digests of their manifest.
  // On by default; a deployment whose manifests carry no file digests switches it off.
  static bool verifyMD5();
  static void SetVerifyMD5(bool on);

  // Why `name` must not be used as a path below `folder`, or none when it is safe: breaking the
  // file-name rule the packer follows (engine::fs::RelativeNameProblem: empty, absolute, a NUL, a
  // backslash, a drive letter, an empty, "." or ".." segment), or leading out of `folder` through
  // a symbolic link. Dots inside a segment are ordinary ("skin..v2.ab").
  static std::optional<std::string> UnsafeName(std::string_view name, const std::string& folder);

  // Lower-case hex MD5 of the bytes.
  static std::string Md5Hex(const void* data, size_t size);
  static std::string Md5Hex(std::string_view bytes) { return Md5Hex(bytes.data(), bytes.size()); }
  // The check of a body against its manifest digest (hex compared case-insensitively); none when
  // it passes or the check is off, else the error text naming the file.
  static std::optional<std::string> DigestMismatch(std::string_view name, std::string_view body,
                                                   std::string_view expected);

  // `base` + the name with every byte outside the URL's unreserved set and "/" percent-encoded.
  static std::string FileUrl(std::string_view base, std::string_view name);

  // Deletes the spare file an earlier version kept beside `path` (".<name>.spare", and
  // ".<name>.previous" from a save killed between its steps), which nothing writes any more.
  static void DropSpare(const std::string& path);
  // Flushes a folder's entries (a deletion in it) to the disk; failures only weaken durability.
  static void SyncFolder(const std::string& folder);

  // Deletes, below `folder`, the temporary files of atomic replaces that never finished (a process
  // killed mid-write leaves them); how many it deleted.
  static size_t RemoveStaleTemporaries(const std::string& folder);
};

}  // namespace vantaro
