#pragma once
// ZIP archives for asset bundles: a reader over a file or bytes, and a writer whose output is
// the same bytes for the same entries (fixed order, time stamps and attributes).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::zip {

class Reader {
 public:
  // Null with `error` set when the file cannot be opened or is no ZIP archive.
  static std::unique_ptr<Reader> OpenFile(const std::string& path, std::string& error);
  static std::unique_ptr<Reader> OpenMemory(std::vector<uint8_t> bytes, std::string& error);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool Contains(std::string_view entry) const;
  // The entry's uncompressed bytes; false with `error` set when it is missing, too large or
  // its data is damaged (bad compressed stream or checksum).
  bool Read(std::string_view entry, std::vector<uint8_t>& out, std::string& error) const;
  // Entry names in archive order.
  std::vector<std::string> Names() const;

 private:
  struct Impl;
  explicit Reader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Writer {
 public:
  Writer();
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Entries are written in the order added. `compress` deflates at a fixed level; data that is
  // already compressed (PNG, JPEG) is better stored.
  void Add(std::string name, std::vector<uint8_t> data, bool compress);
  // The archive's bytes; throws std::runtime_error when libzip fails.
  std::vector<uint8_t> Finish();

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> data;
    bool compress;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine::zip
