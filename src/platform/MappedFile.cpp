#include "platform/MappedFile.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/FileIo.h"
#include "platform/IoError.h"

namespace mirvane {
namespace {

// The guarded mapping, [begin, end) in whole pages; begin 0 when none.
std::atomic<uintptr_t> g_begin{0};
std::atomic<uintptr_t> g_end{0};
std::atomic<bool> g_shortened{false};
uintptr_t g_page = 4096;
struct sigaction g_previous {};

// Only async-signal-safe calls: mmap, sigaction.
void OnBusError(int, siginfo_t* info, void*) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
  const uintptr_t begin = g_begin.load();
  const uintptr_t end = g_end.load();
  if (begin != 0 && at >= begin && at < end) {
    // Zero pages in place of the file's vanished ones: the read that failed
    // is made again on return and finds zeros.
    const uintptr_t page = at & ~(g_page - 1);
    if (::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
               0) != MAP_FAILED) {
      g_shortened = true;
      return;
    }
  }
  // Not a read of the guarded mapping: whatever was set before handles the
  // fault when the instruction is made again.
  ::sigaction(SIGBUS, &g_previous, nullptr);
}

bool InstallHandler() {
  g_page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  return ::sigaction(SIGBUS, &action, &g_previous) == 0;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
  static std::once_flag once;
  static bool handler = false;
  std::call_once(once, [] { handler = InstallHandler(); });

  struct stat st {};
  const UniqueFd fd = OpenRegularFile(path, st);
  if (!handler || st.st_size <= 0 || g_begin.load() != 0) return nullptr;

  const size_t size = static_cast<size_t>(st.st_size);
  const size_t mapped = (size + g_page - 1) & ~(g_page - 1);
  // Populated at once: one call maps every page the cache holds, instead of
  // a fault per page.
  void* at = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (at == MAP_FAILED) return nullptr;
  g_shortened = false;
  g_end = reinterpret_cast<uintptr_t>(at) + mapped;
  g_begin = reinterpret_cast<uintptr_t>(at);
  return std::unique_ptr<MappedFile>(new MappedFile(static_cast<const uint8_t*>(at), size, mapped));
}

bool MappedFile::shortened() const { return g_shortened.load(); }

MappedFile::~MappedFile() {
  g_begin = 0;
  g_end = 0;
  ::munmap(const_cast<uint8_t*>(data_), mapped_);
}

}  // namespace mirvane
