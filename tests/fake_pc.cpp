/*
 * Keeps the devices of a PC in memory so that a test can feed them and look at them afterwards.
 * Keys queued through Pc come out of Console::readKey, and printer bytes and files gather in
 * public members. Injected failures are thrown as pc::Error, while an empty key queue throws
 * OutOfKeys, which ends the run.
 */
#include "fake_pc.h"

#include "pc/error.h"

namespace fake {

std::optional<pc::Key> Console::readKey(int timeout_ms) {
  if (timeout_ms >= 0) {
    // -1 means that no countdown has begun for the next key. With timeouts_before_next_key = 2,
    // two timed calls return nothing and the third returns the key; a negative timeout skips the
    // countdown.
    if (pending_timeouts_ < 0) pending_timeouts_ = timeouts_before_next_key;
    if (pending_timeouts_ > 0) {
      --pending_timeouts_;
      ++timeouts_seen;
      return std::nullopt;
    }
  }
  pending_timeouts_ = -1;
  if (keys.empty()) throw OutOfKeys{};
  const pc::Key k = keys.front();
  keys.pop_front();
  return k;
}

void PrinterDevice::write(std::string_view data, bool) {
  // Thrown before the append, so bytes holds only what was written before the failure.
  if (fail_with) throw pc::Error(static_cast<pc::ErrorNumber>(*fail_with));
  bytes.append(data);
}

namespace {

class MemoryInput : public pc::InputFile {
 public:
  // The reader owns a copy, so writing the same name while it is open does not change what it
  // reads.
  explicit MemoryInput(std::string data) : data_(std::move(data)) {}
  std::optional<std::uint8_t> next() override {
    if (pos_ >= data_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(data_[pos_++]);
  }

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

class MemoryOutput : public pc::OutputFile {
 public:
  MemoryOutput(FileSystem& fs, std::string name) : fs_(fs), name_(std::move(name)) {}
  void write(std::string_view bytes) override {
    if (fs_.disk_free) {
      // A write that does not fit is refused whole and uses up no space; one that fits exactly
      // succeeds.
      if (bytes.size() > *fs_.disk_free) throw pc::Error(pc::ErrorNumber::kDiskFull);
      *fs_.disk_free -= bytes.size();
    }
    data_.append(bytes);
  }
  // The file appears, or replaces an older one, only here; an output dropped without a commit
  // leaves files as it was.
  void commit() override { fs_.files[name_] = data_; }

 private:
  FileSystem& fs_;
  std::string name_;
  std::string data_;
};

}  // namespace

std::unique_ptr<pc::InputFile> FileSystem::openRead(const std::string& name) {
  if (fail_open_with) throw pc::Error(static_cast<pc::ErrorNumber>(*fail_open_with));
  const auto it = files.find(name);
  if (it == files.end()) throw pc::Error(pc::ErrorNumber::kFileNotFound);
  return std::make_unique<MemoryInput>(it->second);
}

std::unique_ptr<pc::OutputFile> FileSystem::openWrite(const std::string& name) {
  if (fail_open_with) throw pc::Error(static_cast<pc::ErrorNumber>(*fail_open_with));
  if (name.empty()) throw pc::Error(pc::ErrorNumber::kBadFileName);
  return std::make_unique<MemoryOutput>(*this, name);
}

std::string FileSystem::writeRescue(const std::string& stem, std::string_view bytes) {
  if (fail_open_with) throw pc::Error(static_cast<pc::ErrorNumber>(*fail_open_with));
  std::string name = stem;
  // An existing rescue is never overwritten: with the stem and ".1" taken, the name becomes the
  // stem with ".2".
  for (int n = 1; files.count(name) != 0; ++n) name = stem + "." + std::to_string(n);
  files[name] = std::string(bytes);
  return name;
}

std::optional<std::string> FileSystem::findRescue(const std::string& stem) {
  if (files.count(stem) != 0) return stem;
  return std::nullopt;
}

Pc::Pc() = default;

Pc& Pc::type(std::string_view text) {
  for (char c : text) console.keys.push_back(pc::Key::ordinary(static_cast<std::uint8_t>(c)));
  return *this;
}

Pc& Pc::line(std::string_view text) {
  type(text);
  console.keys.push_back(pc::Key::ordinary(pc::keys::kEnter));
  return *this;
}

Pc& Pc::key(std::uint8_t extended_code) {
  console.keys.push_back(pc::Key::ext(extended_code));
  return *this;
}

std::string Pc::screenText() const {
  std::string all;
  for (int r = 1; r <= pc::Screen::kRows; ++r) all += row(r) + "\n";
  return all;
}

}  // namespace fake
