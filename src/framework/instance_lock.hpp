#pragma once
// One running program per data folder, whatever session bus it was started on: a lock file in the
// data folder is taken at start and held until the process ends (the system drops it then, also
// after a kill). A start that finds it held learns the holder's process id from the file.
#include <filesystem>
#include <optional>

namespace kova::framework::instance_lock {

struct Outcome {
    bool taken = false;               // this process holds the lock now
    std::optional<long> holder;       // the process holding it, when another one does and wrote its id
};

// Takes the lock `<data_dir>/instance.lock` (creating the folder owner-only). A folder or file that
// cannot be made (a full or read-only disk) counts as taken: the program then starts without it.
Outcome take(const std::filesystem::path& data_dir);

// Whether the process is stopped (SIGSTOP, or held by a tracer): it answers nobody until continued.
bool is_stopped(long pid);

}  // namespace kova::framework::instance_lock
