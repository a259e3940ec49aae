#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace mirvane {

// A regular file's bytes mapped for reading, without a copy. A mapping reads
// the file as it is now, and a file that another program shortens in place
// while it is mapped would end the reader with SIGBUS at the first page past
// its new end. So a read there is caught: the pages from there to the end of
// the mapping read as zeros from then on, and `shortened` turns true. The
// reader must not trust anything it read once `shortened` is true (it asks
// again at its end). One mapping at a time is guarded; the bytes stay valid
// as long as the object lives.
class MappedFile {
 public:
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Nothing when the file cannot be mapped (empty, a file system without
  // mappings, another mapping still guarded): the caller reads it instead.
  // Throws IoError when it cannot be opened or is not a regular file.
  static std::unique_ptr<MappedFile> Open(const std::string& path);

  std::span<const uint8_t> bytes() const { return {data_, size_}; }
  bool shortened() const;

 private:
  MappedFile(const uint8_t* data, size_t size, size_t mapped) : data_(data), size_(size), mapped_(mapped) {}

  const uint8_t* data_;
  size_t size_;
  size_t mapped_;  // whole pages
};

}  // namespace mirvane
