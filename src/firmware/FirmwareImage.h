#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/IoError.h"
#include "platform/MappedFile.h"

namespace mirvane {

// A read of the firmware's contents that lies outside the file: its
// structures do not hold together, so it is not a firmware we can read.
class FirmwareFormatError : public IoError {
 public:
  FirmwareFormatError(const std::string& file, int64_t offset, const std::string& reason, int64_t file_size)
      : IoError(file, offset, reason), file_size_(file_size) {}

  // Why the file is not a readable firmware, in plain words ("it is empty").
  std::string PlainReason() const;

 private:
  int64_t file_size_;
};

// The error of a firmware file that changed while it was read.
IoError ChangedWhileRead(const std::string& file);

// The normalised firmware bytes held in memory, read with the same failures
// as reading the file byte by byte: a read that would pass the end of the file
// (or start before it) throws FirmwareFormatError at the first byte that
// cannot be read. The bytes are its own, or the file mapped (see MappedFile).
class FirmwareImage {
 public:
  FirmwareImage(std::string file, std::vector<uint8_t> bytes)
      : file_(std::move(file)), bytes_(std::move(bytes)), data_(bytes_.data()),
        size_(static_cast<int64_t>(bytes_.size())) {}
  FirmwareImage(std::string file, std::unique_ptr<MappedFile> mapped)
      : file_(std::move(file)), mapped_(std::move(mapped)), data_(mapped_->bytes().data()),
        size_(static_cast<int64_t>(mapped_->bytes().size())) {}
  // Bytes that stay the caller's and must outlive the image.
  FirmwareImage(std::string file, std::span<const uint8_t> view)
      : file_(std::move(file)), data_(view.data()), size_(static_cast<int64_t>(view.size())) {}
  FirmwareImage(FirmwareImage&&) = default;
  FirmwareImage& operator=(FirmwareImage&&) = default;

  const std::string& file() const { return file_; }
  int64_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  std::span<const uint8_t> bytes() const { return {data_, static_cast<size_t>(size_)}; }
  // The bytes when they are the image's own; nothing for a mapped file.
  std::vector<uint8_t> TakeBytes() && { return std::move(bytes_); }
  bool mapped() const { return mapped_ != nullptr; }
  // The mapped file was shortened while it was read: nothing read from it
  // may be trusted.
  bool Shortened() const { return mapped_ && mapped_->shortened(); }
  // Throws ChangedWhileRead when it was.
  void CheckNotShortened() const {
    if (Shortened()) throw ChangedWhileRead(file_);
  }

  // Throws unless the n bytes from offset lie inside the file.
  void Need(int64_t offset, int64_t n) const {
    if (offset < 0 || offset + n > size()) Fail(offset);
  }

  uint8_t U8(int64_t offset) const {
    Need(offset, 1);
    return data_[offset];
  }
  // Little-endian 16-bit value.
  uint16_t U16(int64_t offset) const {
    Need(offset, 2);
    const uint8_t* p = data() + offset;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }
  // Little-endian 32-bit value.
  uint32_t U32(int64_t offset) const {
    Need(offset, 4);
    return LoadU32(data() + offset);
  }

  static uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }

 private:
  [[noreturn]] void Fail(int64_t offset) const;

  std::string file_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<MappedFile> mapped_;
  const uint8_t* data_;
  int64_t size_;
};

}  // namespace mirvane
